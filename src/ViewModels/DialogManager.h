#pragma once

#include "Mvvm/IoC.h"
#include "ViewModels/AlertBaseViewModel.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace Orzola::ViewModels {

class IDialogHost;

/// The one way view models show alerts. It keeps the stack of open dialogs (only the top
/// alert is active), lets the caller await an alert until it closes, and closes the
/// active alert for the back key. The views register the host that draws the dialogs.
/// UI thread only.
class DialogManager
{
public:
    static inline const QString NullViewModelMessage = QStringLiteral("ViewModel argument cannot be null!");

    /// The views' dialog maker; null unregisters it (the caller's host is going away).
    static void SetHost(IDialogHost *host);
    static IDialogHost *Host();

    /// Shows the view of `viewModel` over everything and completes with the same view model
    /// once it has closed. Fails with std::invalid_argument for a null view model, and
    /// without showing anything when the view model has no view.
    template <typename TViewModel>
    static QCoro::Task<std::shared_ptr<TViewModel>> ShowDialogAsync(std::shared_ptr<TViewModel> viewModel)
    {
        static_assert(std::is_base_of_v<AlertBaseViewModel, TViewModel>, "Dialogs show alert view models");
        if (!viewModel) {
            throw std::invalid_argument(NullViewModelMessage.toStdString());
        }
        QCoro::Task<std::shared_ptr<AlertBaseViewModel>> shown = showCoreAsync(viewModel);
        const std::shared_ptr<AlertBaseViewModel> closed = co_await shown;
        co_return std::dynamic_pointer_cast<TViewModel>(closed);
    }

    /// The same for the container's instance of TViewModel.
    template <typename TViewModel>
    static QCoro::Task<std::shared_ptr<TViewModel>> ShowDialogAsync()
    {
        QCoro::Task<std::shared_ptr<TViewModel>> shown = ShowDialogAsync(GetDataContext<TViewModel>());
        co_return co_await shown;
    }

    /// Closes the dialog that shows `viewModel`; nothing when no visible dialog shows it.
    static void CloseDialog(const AlertBaseViewModel *viewModel);

    /// Hides the alert of `viewModelToHide` (its shade stays), shows `viewModelToShow` until
    /// it closes, then shows the first alert again; completes with `viewModelToShow`.
    template <typename TNext>
    static QCoro::Task<std::shared_ptr<TNext>> ContinueWith(const AlertBaseViewModel *viewModelToHide,
                                                            std::shared_ptr<TNext> viewModelToShow)
    {
        static_assert(std::is_base_of_v<AlertBaseViewModel, TNext>, "Dialogs show alert view models");
        if (!viewModelToShow) {
            throw std::invalid_argument(NullViewModelMessage.toStdString());
        }
        QCoro::Task<std::shared_ptr<AlertBaseViewModel>> shown =
            continueWithCoreAsync(viewModelToHide, viewModelToShow);
        const std::shared_ptr<AlertBaseViewModel> closed = co_await shown;
        co_return std::dynamic_pointer_cast<TNext>(closed);
    }

    /// The same for the container's instance of TNext.
    template <typename TNext>
    static QCoro::Task<std::shared_ptr<TNext>> ContinueWith(const AlertBaseViewModel *viewModelToHide)
    {
        QCoro::Task<std::shared_ptr<TNext>> shown = ContinueWith(viewModelToHide, GetDataContext<TNext>());
        co_return co_await shown;
    }

    /// Closes the active alert (back key); false when none is active.
    static bool TryCloseDialog();

    /// The container's instance of TViewModel (a new one for per-request alerts).
    template <typename TViewModel>
    static std::shared_ptr<TViewModel> GetDataContext()
    {
        return Mvvm::IoC::Get<TViewModel>();
    }

    /// The dialogs open now, hidden ones included.
    static qsizetype OpenDialogCount();
    /// Whether a dialog open now (hidden ones included) shows an alert that matches.
    static bool IsOpen(const std::function<bool(const AlertBaseViewModel &)> &matches);

private:
    static QCoro::Task<std::shared_ptr<AlertBaseViewModel>>
    showCoreAsync(std::shared_ptr<AlertBaseViewModel> viewModel);
    static QCoro::Task<std::shared_ptr<AlertBaseViewModel>>
    continueWithCoreAsync(const AlertBaseViewModel *viewModelToHide,
                          std::shared_ptr<AlertBaseViewModel> viewModelToShow);
};

} // namespace Orzola::ViewModels
