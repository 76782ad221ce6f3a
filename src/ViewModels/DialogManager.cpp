#include "ViewModels/DialogManager.h"

#include "ViewModels/IDialog.h"
#include "ViewModels/IDialogHost.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QList>

#include <algorithm>
#include <functional>

namespace Orzola::ViewModels {

namespace {

struct OpenDialog
{
    std::shared_ptr<IDialog> dialog;
    std::shared_ptr<AlertBaseViewModel> viewModel;
};

// Oldest first; the last one is on top.
QList<OpenDialog> &openDialogs()
{
    static QList<OpenDialog> dialogs;
    return dialogs;
}

IDialogHost *&host()
{
    static IDialogHost *current = nullptr;
    return current;
}

qsizetype indexWhere(const std::function<bool(const OpenDialog &)> &matches)
{
    const QList<OpenDialog> &dialogs = openDialogs();
    const auto found = std::find_if(dialogs.cbegin(), dialogs.cend(), matches);
    return found == dialogs.cend() ? -1 : found - dialogs.cbegin();
}

qsizetype indexOf(const AlertBaseViewModel *viewModel)
{
    return indexWhere([viewModel](const OpenDialog &open) { return open.viewModel.get() == viewModel; });
}

qsizetype indexOf(const IDialog *dialog)
{
    return indexWhere([dialog](const OpenDialog &open) { return open.dialog.get() == dialog; });
}

// Only the top dialog takes input; the ones beneath keep their shades.
void updateInteractive()
{
    const QList<OpenDialog> &dialogs = openDialogs();
    for (qsizetype i = 0; i < dialogs.size(); ++i) {
        dialogs.at(i).dialog->SetInteractive(i == dialogs.size() - 1);
    }
}

} // namespace

void DialogManager::SetHost(IDialogHost *dialogHost)
{
    host() = dialogHost;
}

IDialogHost *DialogManager::Host()
{
    return host();
}

qsizetype DialogManager::OpenDialogCount()
{
    return openDialogs().size();
}

bool DialogManager::IsOpen(const std::function<bool(const AlertBaseViewModel &)> &matches)
{
    const QList<OpenDialog> &dialogs = openDialogs();
    return std::any_of(dialogs.cbegin(), dialogs.cend(),
                       [&](const OpenDialog &open) { return open.viewModel && matches(*open.viewModel); });
}

QCoro::Task<std::shared_ptr<AlertBaseViewModel>>
DialogManager::showCoreAsync(std::shared_ptr<AlertBaseViewModel> viewModel)
{
    if (!host()) {
        throw std::logic_error("There is no dialog layer to show an alert on");
    }
    // Made before anything is recorded: a view model without a view fails here and leaves
    // no shade behind that nobody could close.
    const std::shared_ptr<IDialog> dialog = host()->CreateDialog(viewModel);
    const AlertBaseViewModel *shown = viewModel.get();
    QObject::connect(dialog.get(), &IDialog::Closing, dialog.get(), [shown] { CloseDialog(shown); });
    QObject::connect(viewModel.get(), &AlertBaseViewModel::CloseRequested, dialog.get(),
                     [shown] { CloseDialog(shown); });
    QObject::connect(dialog.get(), &IDialog::Closed, dialog.get(), [raw = dialog.get()] {
        if (const qsizetype index = indexOf(raw); index >= 0) {
            openDialogs().removeAt(index);
            updateInteractive();
        }
    });
    openDialogs().append({dialog, viewModel});
    for (const OpenDialog &open : openDialogs()) {
        open.viewModel->SetIsActive(false);
    }
    viewModel->SetIsActive(true);
    updateInteractive();
    Q_EMIT viewModel->Opened();
    dialog->Open();
    co_await qCoro(dialog.get(), &IDialog::Closed);
    // Resumed inside the dialog's own Closed signal: it must outlive that emission.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [dialog] {}, Qt::QueuedConnection);
    co_return viewModel;
}

void DialogManager::CloseDialog(const AlertBaseViewModel *viewModel)
{
    const qsizetype index = indexOf(viewModel);
    // A hidden alert is active again as soon as the one above it starts closing, before it has
    // slid back in: back pressed meanwhile closes it rather than doing nothing.
    if (index < 0 || !(openDialogs().at(index).dialog->IsVisible() || viewModel->IsActive())) {
        return;
    }
    // Kept alive here: the entry goes before Closed reaches the view model's handlers.
    const OpenDialog closing = openDialogs().at(index);
    closing.dialog->Close();
    closing.viewModel->SetIsActive(false);
    openDialogs().removeAt(index);
    if (!openDialogs().isEmpty()) {
        openDialogs().constLast().viewModel->SetIsActive(true);
    }
    updateInteractive();
    Q_EMIT closing.viewModel->Closed();
}

QCoro::Task<std::shared_ptr<AlertBaseViewModel>>
DialogManager::continueWithCoreAsync(const AlertBaseViewModel *viewModelToHide,
                                     std::shared_ptr<AlertBaseViewModel> viewModelToShow)
{
    std::shared_ptr<IDialog> hidden;
    if (const qsizetype index = indexOf(viewModelToHide); index >= 0) {
        const OpenDialog &open = openDialogs().at(index);
        if (open.dialog->IsVisible()) {
            hidden = open.dialog;
            open.dialog->Hide();
            open.viewModel->SetIsActive(false);
        }
    }
    QCoro::Task<std::shared_ptr<AlertBaseViewModel>> shown = showCoreAsync(std::move(viewModelToShow));
    std::shared_ptr<AlertBaseViewModel> closed = co_await shown;
    // The hidden alert may have been closed meanwhile; only one still open comes back.
    if (const qsizetype index = indexOf(viewModelToHide);
        hidden && index >= 0 && openDialogs().at(index).dialog == hidden) {
        hidden->Show();
        openDialogs().at(index).viewModel->SetIsActive(true);
        updateInteractive();
    }
    co_return closed;
}

bool DialogManager::TryCloseDialog()
{
    const QList<OpenDialog> dialogs = openDialogs();
    for (const OpenDialog &open : dialogs) {
        if (open.viewModel->IsActive()) {
            open.viewModel->Close();
            return true;
        }
    }
    return false;
}

} // namespace Orzola::ViewModels
