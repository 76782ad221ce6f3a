#pragma once

#include "ViewModels/AlertBaseViewModel.h"

namespace Orzola::ViewModels::Partials::Alerts {

/// The alert for a failure of the recipe service; its texts belong to its view.
class ServerErrorAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")

public:
    explicit ServerErrorAlertViewModel(QObject *parent = nullptr);
    ~ServerErrorAlertViewModel() override;
};

} // namespace Orzola::ViewModels::Partials::Alerts
