#pragma once

#include <memory>

namespace Orzola {

/// Tells an operation that its caller no longer wants the result. Copies share one state:
/// the caller keeps a copy, hands one to the operation and cancels its own.
class CancellationToken
{
public:
    void Cancel() { *m_cancelled = true; }
    bool IsCancellationRequested() const { return *m_cancelled; }

private:
    std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
};

} // namespace Orzola
