/*
 * Offers an email's address and text for copying when the message could not be passed to an email
 * composer. Compose is the way in: it tries EmailManager first and otherwise starts showAsync,
 * which awaits the alert through DialogManager. Address and Text are worked out from the stored
 * message on each call.
 */
#include "ViewModels/Partials/Alerts/EmailFallbackAlertViewModel.h"

#include "Mvvm/Execute.h"
#include "Platform/EmailManager.h"
#include "ViewModels/DialogManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

namespace Orzola::ViewModels::Partials::Alerts {

namespace {

void copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

EmailFallbackAlertViewModel::EmailFallbackAlertViewModel(Platform::EmailMessage message, QObject *parent)
    : AlertBaseViewModel(parent)
    , m_message(std::move(message))
{
}

EmailFallbackAlertViewModel::~EmailFallbackAlertViewModel() = default;

void EmailFallbackAlertViewModel::Compose(const Platform::EmailMessage &message)
{
    if (Platform::EmailManager::ShowComposeNewEmail(message))
        return;
    Mvvm::Execute::FireAndForget(showAsync(message));
}

// The message is taken by value because the coroutine can outlive the caller's object, and a
// reference could dangle once it suspends.
QCoro::Task<> EmailFallbackAlertViewModel::showAsync(Platform::EmailMessage message)
{
    QCoro::Task<std::shared_ptr<EmailFallbackAlertViewModel>> shown =
        DialogManager::ShowDialogAsync(std::make_shared<EmailFallbackAlertViewModel>(std::move(message)));
    co_await shown;
}

QString EmailFallbackAlertViewModel::Address() const
{
    return m_message.To.trimmed();
}

QString EmailFallbackAlertViewModel::Text() const
{
    QStringList parts;
    for (const QString &part : {m_message.Subject, m_message.Body}) {
        // A blank part is dropped together with its separator: the subject "Hi" with a blank body
        // gives just "Hi".
        if (!part.trimmed().isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral("\n\n"));
}

bool EmailFallbackAlertViewModel::HasAddress() const
{
    return !Address().isEmpty();
}

// The alert stays: the user may want the address and the text, one after the other.
void EmailFallbackAlertViewModel::CopyAddress()
{
    if (HasAddress())
        copyToClipboard(Address());
}

void EmailFallbackAlertViewModel::CopyText()
{
    copyToClipboard(Text());
}

} // namespace Orzola::ViewModels::Partials::Alerts
