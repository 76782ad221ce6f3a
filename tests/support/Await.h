#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace Orzola::Testing {

namespace Detail {

template <typename T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T>
QCoro::Task<> Settle(QCoro::Task<T> task, std::optional<Stored<T>> &result, std::exception_ptr &failure)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result.emplace();
        } else {
            result = co_await std::move(task);
        }
    } catch (...) {
        failure = std::current_exception();
    }
}

} // namespace Detail

// Runs task to its end in a local event loop, then gives its result or throws its exception
// (QCoro::waitFor alone never returns from a task that fails).
template <typename T>
T Await(QCoro::Task<T> task)
{
    std::optional<Detail::Stored<T>> result;
    std::exception_ptr failure;
    QCoro::waitFor(Detail::Settle(std::move(task), result, failure));
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace Orzola::Testing
