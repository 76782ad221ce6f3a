#pragma once

#include "ViewModels/IDialogHost.h"

#include <QPointer>

class QQmlEngine;
class QQuickItem;

namespace Orzola::Views::Dialogs {

/// Draws the DialogManager's dialogs on the window's dialog layer. Registers itself with
/// the manager for its lifetime.
class DialogHost : public ViewModels::IDialogHost
{
public:
    DialogHost(QQmlEngine &engine, QQuickItem *dialogLayer);
    ~DialogHost() override;
    DialogHost(const DialogHost &) = delete;
    DialogHost &operator=(const DialogHost &) = delete;

    /// Throws std::runtime_error, leaving the layer as it was, when the view model has no
    /// view or its view cannot be made.
    std::shared_ptr<ViewModels::IDialog>
    CreateDialog(const std::shared_ptr<ViewModels::AlertBaseViewModel> &viewModel) override;

private:
    QQmlEngine &m_engine;
    QPointer<QQuickItem> m_layer;
};

} // namespace Orzola::Views::Dialogs
