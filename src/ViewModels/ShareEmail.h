#pragma once

#include <QString>
#include <QStringList>

namespace Orzola::ViewModels {

/// The parts that the share e-mails (a recipe, a saved-recipe collection) have in common:
/// their frame, footer, links to the service's web site and the escaping of what they quote.
class ShareEmail
{
public:
    /// The name under which the e-mails recommend the application.
    static inline const QString AppName = QStringLiteral("Orzola Linux App");
    /// The styles of the e-mails' body text and of their links.
    static inline const QString TextStyle = QStringLiteral("font-family:sans-serif; font-size:13px;color:#343434");
    static inline const QString LinkStyle = QStringLiteral("text-decoration:none;color:#e26434");

    /// `text` made safe inside HTML text and inside attribute values quoted either way.
    static QString Escape(const QString &text);

    /// The web site's page at `segments` (each percent-encoded): `siteUrl` without one trailing
    /// slash, then "/" and the segments joined by "/". Plain text; escape it to quote it in HTML.
    static QString WebSiteAddress(const QString &siteUrl, const QStringList &segments);
    /// The same on the configured web site.
    static QString WebSiteAddress(const QStringList &segments);

    /// The opening: the centred frame and the header image (left out without an address).
    static QString Opening(const QString &headerImage);
    static QString Opening();

    /// The closing: the logo, the footer (the logo, the notice line and the postal address are
    /// left out when empty) and the end of the table and frame that the body opened.
    static QString Closing(const QString &logoImage, const QString &notice, const QString &postalAddress);
    static QString Closing();
};

} // namespace Orzola::ViewModels
