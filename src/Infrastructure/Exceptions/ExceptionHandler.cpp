#include "Infrastructure/Exceptions/ExceptionHandler.h"

#include "Infrastructure/Exceptions/NetworkException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Models/Messages/NetworkErrorMessage.h"
#include "Models/Messages/ServerErrorMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/IoC.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Platform/IPlatformService.h"

namespace Orzola {

namespace {

template<typename TException>
bool isA(std::exception_ptr ex)
{
    try {
        std::rethrow_exception(ex);
    } catch (const TException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

void ExceptionHandler::HandleException(std::exception_ptr ex)
{
    Mvvm::Execute::OnUIThread([ex] {
        const auto eventAggregator = Mvvm::IoC::Get<Mvvm::EventAggregator>();
        const auto platformService = Mvvm::IoC::Get<IPlatformService>();
        if (platformService->IsInternetAvailable() && !isA<NetworkException>(ex)) {
            if (!isA<ServerException>(ex)) {
                SendException(ex);
            }
            eventAggregator->PublishOnUIThread(ServerErrorMessage{});
        } else {
            eventAggregator->PublishOnUIThread(NetworkErrorMessage{});
        }
    });
}

void ExceptionHandler::SendException(std::exception_ptr ex)
{
    Mvvm::IoC::Get<IAnalyticsService>()->SendException(ex);
}

void ExceptionHandler::SendException(std::exception_ptr ex, const QMap<QString, QString> &properties)
{
    Mvvm::IoC::Get<IAnalyticsService>()->SendException(ex, properties);
}

void ExceptionHandler::Install()
{
    Mvvm::Execute::SetFailureHook(&ExceptionHandler::HandleException);
    Mvvm::Execute::SetReportHook([](std::exception_ptr ex) { SendException(ex); });
}

} // namespace Orzola
