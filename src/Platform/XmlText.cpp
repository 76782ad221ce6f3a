/*
 * Builds the escaped copy in one pass over the UTF-16 units, replacing markup characters and
 * leaving out what XML does not allow.
 */
#include "Platform/XmlText.h"

namespace Orzola::Platform {

QString XmlText::Escaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        switch (character.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'\'':
            escaped += QStringLiteral("&apos;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        case u'\t':
        case u'\n':
        case u'\r':
            // Written raw, a tab or line break in an attribute value would be read back as a
            // space, and a carriage return in text as a line feed.
            escaped += QStringLiteral("&#%1;").arg(character.unicode());
            break;
        default:
            // A character above U+FFFF takes two units, kept only as a pair; ++i steps over the
            // second. A lone surrogate fails both tests and is dropped, like other control
            // characters below 0x20 and the units 0xFFFE and 0xFFFF.
            if (character.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                escaped += character;
                escaped += text.at(++i);
            } else if (character.unicode() >= 0x20 && !character.isSurrogate() && character.unicode() < 0xFFFE) {
                escaped += character;
            }
        }
    }
    return escaped;
}

} // namespace Orzola::Platform
