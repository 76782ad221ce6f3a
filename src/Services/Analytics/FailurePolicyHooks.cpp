#include "Services/Analytics/FailurePolicyHooks.h"

#include "Mvvm/Execute.h"
#include "Mvvm/IoC.h"
#include "Services/Analytics/IAnalyticsService.h"
// The hooks are where the failure policy meets the services: an ended sign-in is ended by the
// authentication service, looked up when it happens. Authentication needs nothing of Analytics.
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Platform/IPlatformService.h"

namespace Orzola {

ExceptionHandler::Hooks FailurePolicyHooks()
{
    return {
        [] { return Mvvm::IoC::Get<IPlatformService>()->IsInternetAvailable(); },
        [](std::exception_ptr ex, const QMap<QString, QString> &properties) {
            Mvvm::IoC::Get<IAnalyticsService>()->SendException(ex, properties);
        },
        [] { Mvvm::Execute::FireAndForget(Mvvm::IoC::Get<IAuthenticationService>()->EndSessionAsync()); },
    };
}

} // namespace Orzola
