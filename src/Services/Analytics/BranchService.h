#pragma once

#include <QCoroTask>

#include <memory>

namespace Orzola {

class IPlatformService;

/// Sends the install ping to the deep-link attribution service once an installation has its
/// identifier.
class BranchService
{
public:
    /// Posts the ping with the installation identifier of `platformService` (the caller makes
    /// one for the purpose); a failed request or answer is ignored, never retried.
    static QCoro::Task<> Ping(std::shared_ptr<IPlatformService> platformService);
};

} // namespace Orzola
