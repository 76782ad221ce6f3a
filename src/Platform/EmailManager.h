#pragma once

#include "Platform/EmailMessage.h"

#include <QUrl>

namespace Orzola::Platform {

/// Hands a new e-mail to the desktop's mail program as a mailto: link.
class EmailManager
{
public:
    /// The message as a mailto: link (RFC 6068): every character of the subject and body but
    /// the unreserved ones percent-encoded as UTF-8, line breaks as CRLF.
    static QUrl MailtoLink(const EmailMessage &message);

    /// Opens the mail program with the message; false when the desktop could not.
    static bool ShowComposeNewEmail(const EmailMessage &message);
};

} // namespace Orzola::Platform
