/*
 * Builds the HTML frame around a share e-mail and the web addresses quoted in it. A mail is put
 * together in order: Opening, then the caller's body, then Closing. The overloads with fewer
 * parameters fill in the configured values and pass them on, so the markup is written in one
 * place. Image addresses, the notice and the postal address are escaped here; what the body quotes
 * is for the caller to escape.
 */
#include "ViewModels/ShareEmail.h"

#include "Platform/DeploymentSettings.h"
#include "Services/Server/UriEncoding.h"
#include "Settings/Constants.h"

namespace Orzola::ViewModels {

QString ShareEmail::Escape(const QString &text)
{
    return UriEncoding::HtmlEncode(text);
}

QString ShareEmail::WebSiteAddress(const QString &siteUrl, const QStringList &segments)
{
    QString address = siteUrl;
    // Without this cut, a site URL ending in "/" would get "//" before the first segment. With the
    // segments "recipe" and "a/b" the result ends in "/recipe/a%2Fb".
    if (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // An identifier from the service stays one path segment: no "/", "?" or "#" leads elsewhere.
    for (const QString &segment : segments)
        address += QLatin1Char('/') + QString::fromLatin1(UriEncoding::PercentEncode(segment));
    return address;
}

QString ShareEmail::WebSiteAddress(const QStringList &segments)
{
    return WebSiteAddress(Platform::DeploymentSettings::Value(Platform::DeploymentKey::WEB_SITE_URL), segments);
}

QString ShareEmail::Opening(const QString &headerImage)
{
    QString html = QStringLiteral("<div style=\"max-width:720px;min-width:320px;margin:auto\">");
    // Without a configured image the mail shows no broken picture.
    if (!headerImage.isEmpty())
        html += QStringLiteral("<img src=\"") + Escape(headerImage) + QStringLiteral("\" width=\"100%\">");
    return html + QStringLiteral("<br><br><br>");
}

QString ShareEmail::Opening()
{
    return Opening(Constants::SHARE_MAIL_HEADER_IMAGE());
}

QString ShareEmail::Closing(const QString &logoImage, const QString &notice, const QString &postalAddress)
{
    // These rows need a table and tbody that the body has already opened: the end tags below close
    // both, and then the div from Opening.
    QString html = QStringLiteral("<tr height=\"50\"></tr><tr><td width=\"100px\"><p><b>");
    // The cell is written even without a logo, so the footer text stays in the second column.
    if (!logoImage.isEmpty())
        html += QStringLiteral("<img width=\"100px\" src=\"") + Escape(logoImage) + QStringLiteral("\">");
    html += QStringLiteral("</b></p></td><td align=\"left\">");
    if (!notice.isEmpty()) {
        html += QStringLiteral("<span style=\"font-family:sans-serif; font-size:13px; color:#333333\">") +
                Escape(notice) + QStringLiteral("</span><br>");
    }
    html += QStringLiteral("<span style=\"font-family:Arial,Helvetica,sans-serif;font-size:13px;color:#999999\">"
                           "You are receiving this email directly from the sender above.<br>"
                           "Orzola will not directly email you without your consent.<br>") +
            Escape(postalAddress) + QStringLiteral("</span></td></tr></tbody></table></div>");
    return html;
}

QString ShareEmail::Closing()
{
    return Closing(Constants::SHARE_MAIL_LOGO_IMAGE(), Constants::SHARE_MAIL_NOTICE(), Constants::SHARE_MAIL_ADDRESS());
}

} // namespace Orzola::ViewModels
