#pragma once

#include "Infrastructure/Exceptions/ServerException.h"

namespace Orzola {

/// The service no longer accepts the signed-in user's token (a signed-in request answered 401).
/// It is a server failure to every caller that handles those; the failure policy ends the
/// sign-in instead of showing the server-error alert.
class SessionEndedException : public ServerException
{
public:
    using ServerException::ServerException;
};

} // namespace Orzola
