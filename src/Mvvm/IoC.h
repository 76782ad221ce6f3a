#pragma once

#include "Mvvm/SimpleContainer.h"

#include <memory>

namespace Orzola::Mvvm {

/// The static lookup for code that is not built by the container. It answers from the
/// container that the application sets, without keeping it alive.
class IoC
{
public:
    static void SetContainer(const std::shared_ptr<SimpleContainer> &container);

    /// The container set last; throws std::logic_error when there is none (any more).
    static std::shared_ptr<SimpleContainer> Container();
    /// The container set last, or null.
    static std::shared_ptr<SimpleContainer> TryContainer() noexcept;

    template <typename TService>
    static std::shared_ptr<TService> Get(const QString &key = {})
    {
        return Container()->GetInstance<TService>(key);
    }

    template <typename TService>
    static QList<std::shared_ptr<TService>> GetAll()
    {
        return Container()->GetAllInstances<TService>();
    }
};

} // namespace Orzola::Mvvm
