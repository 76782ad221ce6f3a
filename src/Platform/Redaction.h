#pragma once

#include <QString>

namespace Orzola::Platform {

/// Takes secrets out of texts that leave the device in reports.
class Redaction
{
public:
    /// The text with every URL's user information masked and its query and fragment removed;
    /// the value of every password, token, secret, key, code, code verifier or state masked,
    /// whether assigned plainly, percent-encoded or as a JSON member; bearer credentials, a
    /// JSON library's excerpt of what it last read, and local file paths masked.
    static QString Redact(const QString &text);
};

} // namespace Orzola::Platform
