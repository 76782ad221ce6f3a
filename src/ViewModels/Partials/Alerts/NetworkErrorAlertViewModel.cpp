/*
 * Closing this alert publishes a NetworkErrorClosedMessage on the UI thread, which is how
 * listeners learn that it is gone.
 */
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"

#include "Models/Messages/NetworkErrorClosedMessage.h"
#include "Mvvm/EventAggregator.h"

namespace Orzola::ViewModels::Partials::Alerts {

NetworkErrorAlertViewModel::NetworkErrorAlertViewModel(std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                                       QObject *parent)
    : AlertBaseViewModel(parent)
    , _eventAggregator(std::move(eventAggregator))
{
}

NetworkErrorAlertViewModel::~NetworkErrorAlertViewModel() = default;

void NetworkErrorAlertViewModel::OnClose()
{
    // Without an aggregator the alert still closes, but nobody is told.
    if (_eventAggregator)
        _eventAggregator->PublishOnUIThread(NetworkErrorClosedMessage{});
}

} // namespace Orzola::ViewModels::Partials::Alerts
