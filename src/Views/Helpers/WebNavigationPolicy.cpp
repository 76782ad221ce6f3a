/*
 * Decides for each navigation passed to it whether the view loads it, and keeps two flags for the
 * fallback page. fallbackRequested() has to come before the fallback HTML is loaded: it sets the
 * pending flag, which navigationRequested() uses up on the first matching load. loadFinished()
 * then sets the shown flag, and only while that holds does navigating to the button's address hand
 * the source page to the system browser.
 */
#include "Views/Helpers/WebNavigationPolicy.h"

#include "ViewModels/WebAddress.h"
#include "Views/ViewsLogging.h"

#include <QDesktopServices>

namespace Orzola::Views::Helpers {

namespace {

// ".invalid" never resolves: the fallback page belongs to no site and its button's address
// reaches no server, whatever happens to the check.
const QString fallbackBase = QStringLiteral("https://fallback.orzola.invalid/");
const QString openInBrowser = QStringLiteral("https://fallback.orzola.invalid/open-in-browser");

} // namespace

WebNavigationPolicy::WebNavigationPolicy(QObject *parent)
    : QObject(parent)
{
}

bool WebNavigationPolicy::IsLoadable(const QUrl &url)
{
    // The whole encoded address is compared, so about:blank with a query or fragment does not
    // match here.
    if (url.toString(QUrl::FullyEncoded) == QLatin1String("about:blank"))
        return true;
    return ViewModels::IsWebAddress(url.toString(QUrl::FullyEncoded));
}

QUrl WebNavigationPolicy::FallbackBaseUrl()
{
    return QUrl(fallbackBase);
}

QUrl WebNavigationPolicy::OpenInBrowserUrl()
{
    return QUrl(openInBrowser);
}

QString WebNavigationPolicy::FallbackHtml()
{
    return QStringLiteral("<html><body style='text-align: center; padding: 40px 20px'><p style='font-size: 4em'>This "
                          "web page is not optimized for a Mobile device. Please try to launch in external browser "
                          "by tapping the button below.</p><button style='font-size: 3em; width: 80%; margin-top: "
                          "20px; padding: 8px' onclick='window.location.href=\"%1\"'>Launch in external Web "
                          "Browser</button></body></html>")
        .arg(openInBrowser);
}

void WebNavigationPolicy::SetSourceUrl(const QString &url)
{
    if (m_sourceUrl == url)
        return;
    m_sourceUrl = url;
    Q_EMIT sourceUrlChanged();
}

QUrl WebNavigationPolicy::StartUrl() const
{
    // Strict parsing makes a malformed address invalid instead of repairing it, and the page then
    // gets an empty URL.
    const QUrl url(m_sourceUrl, QUrl::StrictMode);
    return url.isValid() && IsLoadable(url) ? url : QUrl();
}

WebNavigationPolicy::Decision WebNavigationPolicy::navigationRequested(const QUrl &url)
{
    // Tested ahead of the host check below, which would refuse this address before the browser
    // could open. The view gets Refuse even when the browser is asked, because there is nothing
    // for the view itself to load.
    if (url.matches(OpenInBrowserUrl(), QUrl::StripTrailingSlash)) {
        // Only our own page's button opens the browser, never a site that links here.
        if (!m_fallbackShown)
            return Decision::Refuse;
        OpenSourceInBrowser();
        return Decision::Refuse;
    }
    if (IsFallbackLoad(url)) {
        // One request lets one load through. A second load of the base address without a new
        // fallbackRequested() ends at the host check and is refused.
        m_fallbackPending = false;
        return Decision::Load;
    }
    if (url.host() == FallbackBaseUrl().host() || !IsLoadable(url)) {
        // Only the scheme goes to the log, so the address itself is not recorded.
        qCInfo(lcWeb) << "Not loading an address of scheme" << url.scheme();
        return Decision::Refuse;
    }
    return Decision::Load;
}

bool WebNavigationPolicy::newWindowAllowed(const QUrl &url) const
{
    return IsLoadable(url) && url.host() != FallbackBaseUrl().host();
}

void WebNavigationPolicy::fallbackRequested()
{
    m_fallbackPending = true;
}

void WebNavigationPolicy::loadFinished(const QUrl &url, bool succeeded)
{
    // A failed load or a load of another page clears the flag, which turns the button's address
    // off again.
    SetFallbackShown(succeeded && url.matches(FallbackBaseUrl(), QUrl::None));
}

void WebNavigationPolicy::SetFallbackShown(bool shown)
{
    if (m_fallbackShown == shown)
        return;
    m_fallbackShown = shown;
    Q_EMIT fallbackShownChanged();
}

bool WebNavigationPolicy::IsFallbackLoad(const QUrl &url) const
{
    if (!m_fallbackPending)
        return false;
    // The view reports HTML loaded under a base address as that address or as its data.
    return url.matches(FallbackBaseUrl(), QUrl::None) || url.scheme() == QLatin1String("data");
}

void WebNavigationPolicy::OpenSourceInBrowser()
{
    const QUrl source(m_sourceUrl, QUrl::StrictMode);
    // Unlike IsLoadable(), this has no exception for about:blank. Both outcomes emit
    // openedInBrowser, so a listener hears of each call; here it gets an empty URL and false.
    if (!ViewModels::IsWebAddress(m_sourceUrl)) {
        qCWarning(lcWeb) << "Not opening a source address that is no web page";
        Q_EMIT openedInBrowser(QUrl(), false);
        return;
    }
    const bool opened = QDesktopServices::openUrl(source);
    if (!opened)
        qCWarning(lcWeb) << "The desktop did not open the source page";
    Q_EMIT openedInBrowser(source, opened);
}

} // namespace Orzola::Views::Helpers
