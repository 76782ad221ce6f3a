#pragma once

namespace Orzola {

/// The user signed out.
struct LogoutMessage
{
};

} // namespace Orzola
