/*
 * Shows a validation alert from a coroutine of its own, so that the caller need not wait for it.
 */
#include "ViewModels/Partials/ValidationAlert.h"

#include "Mvvm/Execute.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/ValidationAlertViewModel.h"

namespace Orzola::ViewModels::Partials {

namespace {

// Both texts are taken by value, since the coroutine can outlive the references given to
// ShowValidationAlert.
QCoro::Task<> showAsync(QString message, QString title)
{
    QCoro::Task<std::shared_ptr<Alerts::ValidationAlertViewModel>> shown =
        DialogManager::ShowDialogAsync(std::make_shared<Alerts::ValidationAlertViewModel>(message, title));
    co_await shown;
}

} // namespace

void ShowValidationAlert(const QString &message, const QString &title)
{
    Mvvm::Execute::FireAndForget(showAsync(message, title));
}

} // namespace Orzola::ViewModels::Partials
