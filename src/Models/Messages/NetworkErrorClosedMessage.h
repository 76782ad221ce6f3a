#pragma once

namespace Orzola {

/// The network-error alert was closed.
struct NetworkErrorClosedMessage
{
};

} // namespace Orzola
