#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"

namespace Orzola::ViewModels::Partials::Alerts {

SessionEndedAlertViewModel::SessionEndedAlertViewModel(QObject *parent)
    : AlertBaseViewModel(parent)
{
}

SessionEndedAlertViewModel::~SessionEndedAlertViewModel() = default;

void SessionEndedAlertViewModel::SignIn()
{
    _signInRequested = true;
    Close();
}

} // namespace Orzola::ViewModels::Partials::Alerts
