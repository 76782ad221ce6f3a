#pragma once

#include <QString>
#include <QUrl>

namespace Orzola::Platform {

/// What a screen offers to share: a title and any of a text, an HTML body and a web link.
class DataPackage
{
public:
    QString Title;
    QString Text;
    /// An HTML fragment; shown as it is, so whoever fills it escapes what it quotes.
    QString Html;
    QUrl WebLink;

    /// Nothing worth sharing: no title, text, HTML nor link.
    bool IsEmpty() const;
};

} // namespace Orzola::Platform
