#pragma once

#include <exception>

namespace Orzola {

/// Reads what a failed request to the recipe service says about the service's state, through
/// the exceptions that wrap the transport's failure.
class ServiceFailure
{
public:
    ServiceFailure() = delete;

    static constexpr int NotFoundStatus = 404;
    static constexpr int UnauthorizedStatus = 401;
    static constexpr int BadRequestStatus = 400;
    static constexpr int ForbiddenStatus = 403;

    /// Whether a write answered with `status` was refused: a bad or a forbidden request.
    static constexpr bool IsRefusal(int status) { return status == BadRequestStatus || status == ForbiddenStatus; }

    /// The HTTP status of the answer behind the failure; 0 when no answer arrived.
    static int StatusOf(std::exception_ptr failure);
    /// Whether a write answered with `status` met a failure of the service itself (5xx).
    static constexpr bool IsServerFault(int status) { return status >= 500 && status <= 599; }

    /// Whether a write that failed so may have been applied all the same: the service did not
    /// answer in time, its answer was cut off, it answered with a failure of its own (5xx), or
    /// an answer with a success status could not be read. False for a definite refusal (any
    /// other status that is not a success, an answer that says no) and for a request that
    /// never reached the service.
    static bool IsOutcomeUnknown(std::exception_ptr failure);
};

} // namespace Orzola
