#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Orzola {

/// The encodings of the sign-in addresses and forms. The results are encoded bytes that
/// go into a QUrl unchanged, so Qt never encodes a value a second time.
class UriEncoding
{
public:
    UriEncoding() = delete;

    /// Form-URL encoding: letters, digits and - _ . ! * ( ) stay, a blank becomes "+", every
    /// other UTF-8 byte becomes "%XX" (upper case), "~" included.
    static QByteArray FormUrlEncode(const QString &value);
    /// One query value, percent-encoded as UTF-8 (RFC 3986: only unreserved characters stay).
    static QByteArray PercentEncode(const QString &value);
    /// Markup characters as character references, as the service expects of source titles.
    static QString HtmlEncode(const QString &text);
    /// A whole address made valid: blanks around are dropped, characters that may not appear
    /// in an address are percent-encoded, reserved characters and existing escapes stay.
    static QByteArray EscapeAddress(const QString &address);
    /// The encoded bytes as an absolute address; anything else throws std::invalid_argument
    /// (whose message never holds the address: it may carry a password).
    static QUrl AbsoluteUrl(const QByteArray &encoded);
};

} // namespace Orzola
