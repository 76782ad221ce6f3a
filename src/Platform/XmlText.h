#pragma once

#include <QString>

namespace Orzola::Platform {

/// Text put into the XML documents the application builds (tile, toast).
class XmlText
{
public:
    XmlText() = delete;

    /// Escaped for both attribute values (in either quote) and character data. Line breaks and
    /// tabs become references, so that parsing gives them back unchanged; characters that XML
    /// cannot carry at all are dropped.
    static QString Escaped(const QString &text);
};

} // namespace Orzola::Platform
