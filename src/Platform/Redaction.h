#pragma once

#include <QString>

namespace Orzola::Platform {

/// Takes secrets out of texts that leave the device in reports.
class Redaction
{
public:
    /// The text with every URL's user information masked and its query and fragment removed,
    /// and the value of every password, token, secret or key assignment masked.
    static QString Redact(const QString &text);
};

} // namespace Orzola::Platform
