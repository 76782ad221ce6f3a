/*
 * Holds one weak reference for the whole process and locks it at each lookup, so a caller shares
 * ownership only as long as it keeps the result.
 */
#include "Mvvm/IoC.h"

#include <stdexcept>

namespace Orzola::Mvvm {

namespace {

std::weak_ptr<SimpleContainer> &current()
{
    // Built on first use, so start-up order does not matter.
    static std::weak_ptr<SimpleContainer> container;
    return container;
}

} // namespace

void IoC::SetContainer(const std::shared_ptr<SimpleContainer> &container)
{
    current() = container;
}

std::shared_ptr<SimpleContainer> IoC::Container()
{
    auto container = current().lock();
    if (!container) {
        throw std::logic_error("The static container lookup is used before a container was set");
    }
    return container;
}

std::shared_ptr<SimpleContainer> IoC::TryContainer() noexcept
{
    return current().lock();
}

} // namespace Orzola::Mvvm
