#pragma once

#include "ViewModels/AlertBaseViewModel.h"

#include <memory>

namespace Orzola::ViewModels::Partials::Alerts {

/// The alert for a missing connection; closing it tells the screens that wait for it.
class NetworkErrorAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")

public:
    explicit NetworkErrorAlertViewModel(std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                        QObject *parent = nullptr);
    ~NetworkErrorAlertViewModel() override;

protected:
    void OnClose() override;

private:
    std::shared_ptr<Mvvm::EventAggregator> _eventAggregator;
};

} // namespace Orzola::ViewModels::Partials::Alerts
