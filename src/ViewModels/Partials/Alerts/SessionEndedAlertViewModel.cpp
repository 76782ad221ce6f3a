/*
 * Holds the reason shown to the user and records in a flag whether they asked to sign in.
 */
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"

namespace Orzola::ViewModels::Partials::Alerts {

SessionEndedAlertViewModel::SessionEndedAlertViewModel(QObject *parent)
    : AlertBaseViewModel(parent)
{
}

SessionEndedAlertViewModel::~SessionEndedAlertViewModel() = default;

void SessionEndedAlertViewModel::SetMessage(const QString &message)
{
    // An unchanged text sends no signal, so bindings are not evaluated again for nothing.
    if (message == _message)
        return;
    _message = message;
    Q_EMIT MessageChanged();
}

void SessionEndedAlertViewModel::SignIn()
{
    _signInRequested = true;
    Close();
}

} // namespace Orzola::ViewModels::Partials::Alerts
