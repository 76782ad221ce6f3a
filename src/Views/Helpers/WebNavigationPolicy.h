#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Helpers {

/// What the recipe's web view may load. Pages come from the recipe's source site, so only
/// absolute http(s) addresses and exactly about:blank are loaded; local files, data, script
/// and the application's own schemes never are. The fallback page is our own HTML under a
/// reserved base address of no site; its button navigates to a reserved address, which opens
/// the recipe's source page in the system browser, and only while the fallback page is shown.
class WebNavigationPolicy : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The recipe's source page, as the service gave it.
    Q_PROPERTY(QString sourceUrl READ SourceUrl WRITE SetSourceUrl NOTIFY sourceUrlChanged FINAL)
    /// The address to load: the source page (or about:blank), empty when it may not load.
    Q_PROPERTY(QUrl startUrl READ StartUrl NOTIFY sourceUrlChanged FINAL)
    Q_PROPERTY(bool fallbackShown READ FallbackShown NOTIFY fallbackShownChanged FINAL)
    Q_PROPERTY(QString fallbackHtml READ FallbackHtml CONSTANT FINAL)
    Q_PROPERTY(QUrl fallbackBaseUrl READ FallbackBaseUrl CONSTANT FINAL)

public:
    enum class Decision { Load, Refuse, OpenInBrowser };
    Q_ENUM(Decision)

    explicit WebNavigationPolicy(QObject *parent = nullptr);

    /// An absolute http(s) address with a host, or exactly about:blank.
    static bool IsLoadable(const QUrl &url);
    static QUrl FallbackBaseUrl();
    static QUrl OpenInBrowserUrl();
    static QString FallbackHtml();

    QString SourceUrl() const { return m_sourceUrl; }
    void SetSourceUrl(const QString &url);
    QUrl StartUrl() const;
    bool FallbackShown() const { return m_fallbackShown; }

    /// A navigation of the view (links, scripts, redirects, history). Opens the source page
    /// in the system browser for the fallback page's button.
    Q_INVOKABLE Orzola::Views::Helpers::WebNavigationPolicy::Decision navigationRequested(const QUrl &url);
    /// A page asking for a window of its own: the same check; what may load loads in the view.
    Q_INVOKABLE bool newWindowAllowed(const QUrl &url) const;

    /// The view is about to load the fallback page; its load is the one let through.
    Q_INVOKABLE void fallbackRequested();
    /// A load of the view finished (or failed) at `url`.
    Q_INVOKABLE void loadFinished(const QUrl &url, bool succeeded);
    /// Hands the source page to the desktop's browser, when it is a web page.
    Q_INVOKABLE void OpenSourceInBrowser();

Q_SIGNALS:
    void sourceUrlChanged();
    void fallbackShownChanged();
    /// The desktop was asked to open the source page (true when it took it).
    void openedInBrowser(const QUrl &url, bool opened);

private:
    void SetFallbackShown(bool shown);
    bool IsFallbackLoad(const QUrl &url) const;

    QString m_sourceUrl;
    bool m_fallbackPending = false;
    bool m_fallbackShown = false;
};

} // namespace Orzola::Views::Helpers
