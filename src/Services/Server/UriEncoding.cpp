#include "Services/Server/UriEncoding.h"

#include <stdexcept>
#include <string_view>

namespace Orzola {

namespace {

constexpr std::string_view formMarks = "-_.!*()";
// The unreserved and reserved characters of an address (RFC 3986), and "%" of its escapes.
constexpr std::string_view addressMarks = "-._~:/?#[]@!$&'()*+,;=%";

bool IsAlphanumeric(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

/// The UTF-8 bytes of text, each written "%XX" unless it is alphanumeric or one of marks;
/// with blankAsPlus a blank is written "+".
QByteArray Escaped(const QString &text, std::string_view marks, bool blankAsPlus)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    QByteArray escaped;
    for (const char c : text.toUtf8()) {
        if (IsAlphanumeric(c) || marks.find(c) != std::string_view::npos) {
            escaped.append(c);
        } else if (blankAsPlus && c == ' ') {
            escaped.append('+');
        } else {
            const auto byte = static_cast<unsigned char>(c);
            escaped.append('%').append(hexDigits[byte >> 4]).append(hexDigits[byte & 0x0F]);
        }
    }
    return escaped;
}

} // namespace

QByteArray UriEncoding::FormUrlEncode(const QString &value)
{
    return Escaped(value, formMarks, true);
}

QString UriEncoding::HtmlEncode(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\'', QLatin1StringView("&#39;"));
}

QByteArray UriEncoding::PercentEncode(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

QByteArray UriEncoding::EscapeAddress(const QString &address)
{
    return Escaped(address.trimmed(), addressMarks, false);
}

QUrl UriEncoding::AbsoluteUrl(const QByteArray &encoded)
{
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw std::invalid_argument("The text is not an absolute address.");
    return url;
}

} // namespace Orzola
