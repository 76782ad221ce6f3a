#pragma once

namespace Orzola::Mvvm {

/// Implemented by an event-aggregator subscriber once for every message type it handles.
template <typename TMessage>
class IHandle
{
public:
    virtual ~IHandle() = default;
    virtual void Handle(const TMessage &message) = 0;

protected:
    IHandle() = default;
    IHandle(const IHandle &) = default;
    IHandle &operator=(const IHandle &) = default;
};

} // namespace Orzola::Mvvm
