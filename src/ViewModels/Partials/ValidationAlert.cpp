#include "ViewModels/Partials/ValidationAlert.h"

#include "Mvvm/Execute.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/ValidationAlertViewModel.h"

namespace Orzola::ViewModels::Partials {

namespace {

QCoro::Task<> showAsync(QString message)
{
    QCoro::Task<std::shared_ptr<Alerts::ValidationAlertViewModel>> shown =
        DialogManager::ShowDialogAsync(std::make_shared<Alerts::ValidationAlertViewModel>(message));
    co_await shown;
}

} // namespace

void ShowValidationAlert(const QString &message)
{
    Mvvm::Execute::FireAndForget(showAsync(message));
}

} // namespace Orzola::ViewModels::Partials
