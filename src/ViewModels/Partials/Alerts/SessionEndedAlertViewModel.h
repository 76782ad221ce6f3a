#pragma once

#include "ViewModels/AlertBaseViewModel.h"

#include <QString>

namespace Orzola::ViewModels::Partials::Alerts {

/// Tells the user that a sign-in ended without them signing out, and offers to sign in again.
class SessionEndedAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Alerts are shown by the dialog manager")
    Q_PROPERTY(QString Message READ Message NOTIFY MessageChanged FINAL)

public:
    static inline const QString EndedMessage =
        QStringLiteral("Your sign-in has ended, so Orzola signed you out. Your saved recipes are safe with Orzola and "
                       "come back when you sign in again.");
    static inline const QString LostWithDatabaseMessage =
        QStringLiteral("Orzola could not read the data it keeps on this device and had to make it anew, which "
                       "signed you out. Your saved recipes are safe with Orzola and come back when you sign in "
                       "again.");

    explicit SessionEndedAlertViewModel(QObject *parent = nullptr);
    ~SessionEndedAlertViewModel() override;

    /// Why the sign-in ended.
    QString Message() const { return _message; }
    void SetMessage(const QString &message);

    /// Whether the user closed the alert by asking to sign in.
    bool SignInRequested() const { return _signInRequested; }
    Q_INVOKABLE void SignIn();

Q_SIGNALS:
    void MessageChanged();

private:
    QString _message = EndedMessage;
    bool _signInRequested = false;
};

} // namespace Orzola::ViewModels::Partials::Alerts
