#pragma once

#include "ViewModels/AlertBaseViewModel.h"

namespace Orzola::ViewModels::Partials::Alerts {

/// The alert for a missing connection; closing it tells the screens that wait for it.
class NetworkErrorAlertViewModel : public AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")

public:
    explicit NetworkErrorAlertViewModel(QObject *parent = nullptr);
    ~NetworkErrorAlertViewModel() override;

protected:
    void OnClose() override;
};

} // namespace Orzola::ViewModels::Partials::Alerts
