#pragma once

#include <QString>

namespace Orzola {

/// Replaces HTML character references in service texts by the characters they stand for.
class HtmlEntityDecoder
{
public:
    HtmlEntityDecoder() = delete;

    /// Decodes the named references of HTML 4 (with "&apos;"), and the decimal "&#38;" and
    /// hexadecimal "&#x26;" forms; each needs its closing ";". A reference that is unknown or
    /// names no valid character stays as written. No text stays no text.
    static QString Decode(const QString &text);
};

} // namespace Orzola
