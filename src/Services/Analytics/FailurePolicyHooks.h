#pragma once

#include "Infrastructure/Exceptions/ExceptionHandler.h"

namespace Orzola {

/// The failure policy's hooks over the application's container: the network state of the
/// platform service, reports through the analytics service, the end of a refused sign-in through
/// the authentication service.
ExceptionHandler::Hooks FailurePolicyHooks();

} // namespace Orzola
