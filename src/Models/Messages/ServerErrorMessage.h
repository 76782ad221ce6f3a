#pragma once

namespace Orzola {

/// The service failed a request; the active screen shows the server-error alert.
struct ServerErrorMessage
{
};

} // namespace Orzola
