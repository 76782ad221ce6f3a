#pragma once

#include "ViewModels/AlertBaseViewModel.h"

namespace Orzola::ViewModels::Partials::Alerts {

/// Tells the user that a sign-in ended without them signing out, and offers to sign in again.
class SessionEndedAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")

public:
    explicit SessionEndedAlertViewModel(QObject *parent = nullptr);
    ~SessionEndedAlertViewModel() override;

    /// Whether the user closed the alert by asking to sign in.
    bool SignInRequested() const { return _signInRequested; }
    Q_INVOKABLE void SignIn();

private:
    bool _signInRequested = false;
};

} // namespace Orzola::ViewModels::Partials::Alerts
