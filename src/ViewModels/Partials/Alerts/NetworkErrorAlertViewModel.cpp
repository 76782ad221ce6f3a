#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"

#include "Models/Messages/NetworkErrorClosedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/IoC.h"

namespace Orzola::ViewModels::Partials::Alerts {

NetworkErrorAlertViewModel::NetworkErrorAlertViewModel(QObject *parent)
    : AlertBaseViewModel(parent)
{
}

NetworkErrorAlertViewModel::~NetworkErrorAlertViewModel() = default;

void NetworkErrorAlertViewModel::OnClose()
{
    Mvvm::IoC::Get<Mvvm::EventAggregator>()->PublishOnUIThread(NetworkErrorClosedMessage{});
}

} // namespace Orzola::ViewModels::Partials::Alerts
