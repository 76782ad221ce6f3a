#pragma once

#include "Platform/EmailMessage.h"
#include "ViewModels/AlertBaseViewModel.h"

#include <QCoroTask>
#include <QString>

namespace Orzola::ViewModels::Partials::Alerts {

/// Offers to copy an e-mail that the desktop could not open in a mail program: its text and
/// the address it goes to, for the user to send it their own way.
class EmailFallbackAlertViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown when no mail program opens an e-mail")
    Q_PROPERTY(QString Address READ Address CONSTANT FINAL)
    Q_PROPERTY(QString Text READ Text CONSTANT FINAL)
    Q_PROPERTY(bool HasAddress READ HasAddress CONSTANT FINAL)

public:
    explicit EmailFallbackAlertViewModel(Platform::EmailMessage message, QObject *parent = nullptr);
    ~EmailFallbackAlertViewModel() override;

    /// Hands the message to the desktop's mail program; where the desktop cannot open it, this
    /// alert offers to copy it instead.
    static void Compose(const Platform::EmailMessage &message);

    QString Address() const;
    /// The subject and the body, a blank line apart.
    QString Text() const;
    bool HasAddress() const;

    Q_INVOKABLE void CopyAddress();
    Q_INVOKABLE void CopyText();

private:
    static QCoro::Task<> showAsync(Platform::EmailMessage message);

    Platform::EmailMessage m_message;
};

} // namespace Orzola::ViewModels::Partials::Alerts
