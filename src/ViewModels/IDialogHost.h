#pragma once

#include <memory>

namespace Orzola::ViewModels {

class AlertBaseViewModel;
class IDialog;

/// What the views register with the DialogManager: the maker of overlay dialogs.
class IDialogHost
{
public:
    virtual ~IDialogHost() = default;

    /// A new dialog on the dialog layer showing the view of `viewModel`, not yet opened.
    /// Throws, and puts nothing on the layer, when the view model has no view.
    virtual std::shared_ptr<IDialog> CreateDialog(const std::shared_ptr<AlertBaseViewModel> &viewModel) = 0;

protected:
    IDialogHost() = default;
    IDialogHost(const IDialogHost &) = default;
    IDialogHost &operator=(const IDialogHost &) = default;
};

} // namespace Orzola::ViewModels
