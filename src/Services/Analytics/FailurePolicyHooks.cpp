#include "Services/Analytics/FailurePolicyHooks.h"

#include "Infrastructure/Exceptions/SessionEndedException.h"
#include "Mvvm/Execute.h"
#include "Mvvm/IoC.h"
#include "Services/Analytics/IAnalyticsService.h"
// The hooks are where the failure policy meets the services: an ended sign-in is ended by the
// authentication service, looked up when it happens. Authentication needs nothing of Analytics.
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Platform/IPlatformService.h"
#include "Services/ServicesLogging.h"

namespace Orzola {

namespace {

QCoro::Task<> endRefusedSessionAsync(QByteArray refusedToken)
{
    const std::shared_ptr<IAuthenticationService> auth = Mvvm::IoC::Get<IAuthenticationService>();
    QCoro::Task<std::optional<User>> current = auth->GetCurrentUserAsync();
    const std::optional<User> user = co_await current;
    // A late answer to a request of a sign-in that has ended since: whoever is signed in now
    // stays signed in.
    if (!user || SessionEndedException::TokenDigest(user->Token) != refusedToken) {
        qCInfo(lcAuth) << "A refusal of an earlier sign-in arrived; nobody is signed out";
        co_return;
    }
    QCoro::Task<> ended = auth->EndSessionAsync();
    co_await ended;
}

} // namespace

ExceptionHandler::Hooks FailurePolicyHooks()
{
    return {
        [] { return Mvvm::IoC::Get<IPlatformService>()->IsInternetAvailable(); },
        [](std::exception_ptr ex, const QMap<QString, QString> &properties) {
            Mvvm::IoC::Get<IAnalyticsService>()->SendException(ex, properties);
        },
        [](const QByteArray &refusedToken) { Mvvm::Execute::FireAndForget(endRefusedSessionAsync(refusedToken)); },
    };
}

} // namespace Orzola
