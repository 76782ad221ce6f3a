#include "Platform/EmailManager.h"

#include "Platform/PlatformLogging.h"

#include <QDesktopServices>

namespace Orzola::Platform {

namespace {

QByteArray headerValue(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return QUrl::toPercentEncoding(text);
}

} // namespace

QUrl EmailManager::MailtoLink(const EmailMessage &message)
{
    // The address keeps its '@'; anything that would end it early ('?', '#', '%', ',') is encoded.
    const QByteArray link = "mailto:" + QUrl::toPercentEncoding(message.To.trimmed(), "@!$'()*+;=") +
                            "?subject=" + headerValue(message.Subject) + "&body=" + headerValue(message.Body);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

bool EmailManager::ShowComposeNewEmail(const EmailMessage &message)
{
    // The link holds the whole message: it stays out of the log.
    const bool opened = QDesktopServices::openUrl(MailtoLink(message));
    if (!opened)
        qCInfo(lcLauncher) << "The desktop opened no mail program for a new e-mail";
    return opened;
}

} // namespace Orzola::Platform
