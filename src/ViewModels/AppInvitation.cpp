#include "ViewModels/AppInvitation.h"

#include "Settings/Constants.h"

#include <QUrl>

namespace Orzola::ViewModels {

Platform::DataPackage AppInvitation::Package(const QString &shareLink)
{
    // The link is a setting, not markup: quoted in an attribute it is escaped.
    const QString href = shareLink.toHtmlEscaped();
    Platform::DataPackage package;
    package.Title = Title;
    package.Html = QStringLiteral("<p>Hi,<br />I just found a great free Linux app called <a href=\"") + href +
                   QStringLiteral("\">Orzola</a>. It is a recipe inspiration app that learns your tastes and makes "
                                  "personalized recipe suggestions. You should <a href=\"") +
                   href + QStringLiteral("\">try it out</a>.</p>");
    package.Text = Text;
    // Only a web address is offered as the link.
    const QUrl link(shareLink.trimmed());
    if (link.isValid() && (link.scheme() == QLatin1String("https") || link.scheme() == QLatin1String("http"))) {
        package.WebLink = link;
    }
    return package;
}

Platform::DataPackage AppInvitation::Package()
{
    return Package(Constants::SHARE_SHORT_URL());
}

} // namespace Orzola::ViewModels
