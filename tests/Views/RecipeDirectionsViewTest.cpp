#include "DialogWindow.h"
#include "RecipeDetailTesting.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/RecipeDirectionsViewModel.h"
#include "ViewModels/Screens/AboutOrzolaViewModel.h"
#include "Views/Helpers/WebNavigationPolicy.h"
#include "standin/StandInServer.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include <memory>

using namespace Orzola;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Orzola::ViewModels::Partials::RecipeDirectionsViewModel;
using Orzola::ViewModels::Screens::AboutOrzolaViewModel;
using Orzola::Views::Helpers::WebNavigationPolicy;
using Decision = WebNavigationPolicy::Decision;

namespace {

// Takes what the application hands to the desktop's browser.
class Browser : public QObject
{
    Q_OBJECT

    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                              QStringLiteral("orzola-test")};

public:
    // QDesktopServices keeps its handlers for the whole process and calls them by slot name, so
    // from here on an openUrl call with one of these schemes lands in `opened` and starts no
    // browser.
    Browser()
    {
        for (const QString &scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Gives the schemes back at the end of the test, so that the next test's Browser starts from a
    // clean registration.
    ~Browser() override
    {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // In call order and with duplicates kept, so comparing the whole list also shows that nothing
    // was opened twice.
    QList<QUrl> opened;

public Q_SLOTS:
    // Must stay a slot taking one QUrl: the handler is looked up by the name "open" through the
    // meta-object, not by a compiled call.
    void open(const QUrl &url) { opened.append(url); }
};

StandInResponse Html(const QByteArray &body)
{
    StandInResponse response;
    response.Headers.Append("Content-Type", "text/html; charset=utf-8");
    response.Body = body;
    return response;
}

} // namespace

// One server serves the whole run, while window, view model and view are made anew for each data
// row, because Qt Test calls init and cleanup around every row. No history, title or dialog is
// meant to carry over from one row to the next.
class RecipeDirectionsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        // The link is a block 300 pixels high in a body without margin, so a click at (40, 40) in
        // the view is sure to hit it.
        m_server.Route("GET", "/recipe",
                       Html("<html><head><title>Recipe</title></head><body style='margin: 0'>"
                            "<a id='next' href='/second' style='display: block; height: 300px'>"
                            "next</a></body></html>"));
        m_server.Route("GET", "/second", Html("<html><head><title>Second</title></head><body>two</body></html>"));
        StandInResponse download;
        download.Headers.Append("Content-Type", "application/octet-stream");
        // The attachment disposition makes the engine ask for a download instead of showing the
        // answer as a page.
        download.Headers.Append("Content-Disposition", "attachment; filename=\"stew.bin\"");
        download.Body = "not for the disk";
        m_server.Route("GET", "/download", download);
    }

    // The one expectation, `loadable`, holds for the static check, for a navigation, for a new
    // window and for the start address alike.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loadable");

        QTest::newRow("http") << "http://example.com/recipe" << true;
        QTest::newRow("https with port and query") << "https://example.com:8443/r?id=1#top" << true;
        // The blank page is the one address without a host that may load, and only in exactly this
        // form: the next two rows differ from it by the page name or by a fragment and are
        // refused.
        QTest::newRow("blank") << "about:blank" << true;
        QTest::newRow("other about page") << "about:config" << false;
        QTest::newRow("blank with fragment") << "about:blank#x" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,<b>hi</b>" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("application scheme") << "orzola://recipe/1" << false;
        QTest::newRow("resources") << "qrc:/qt/qml/Orzola/Views/HomePage.qml" << false;
        QTest::newRow("ftp") << "ftp://example.com/recipe" << false;
        // This parses as a valid URL with the scheme http but no host, so a check of the scheme
        // alone would let it through.
        QTest::newRow("http without host") << "http:recipe" << false;
        QTest::newRow("relative") << "/recipe" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, loadable);
        const QUrl url(address);
        QCOMPARE(WebNavigationPolicy::IsLoadable(url), loadable);
        WebNavigationPolicy policy;
        // Any decision other than Load counts as not loadable here. The policy is new, so no
        // fallback has been requested that could let an address through.
        QCOMPARE(policy.navigationRequested(url) == Decision::Load, loadable);
        QCOMPARE(policy.newWindowAllowed(url), loadable);
        policy.SetSourceUrl(address);
        QCOMPARE(policy.StartUrl().isEmpty(), !loadable);
    }

    // An empty `opened` means that nothing may reach the desktop.
    void theReservedAddressOpensOnlyTheSourceAndOnlyFromTheFallback_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("opened");

        QTest::newRow("web page") << "https://example.com/stew"
                                  << "https://example.com/stew";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("custom scheme") << "orzola://x"
                                       << "";
        // The blank page may load in the view, yet it is nothing to open in a browser, so the two
        // rules differ for it.
        QTest::newRow("blank") << "about:blank"
                               << "";
    }

    // Walks one policy through its states in order: before the fallback, requested, shown, and
    // replaced by another page. The reserved address may act only in the third.
    void theReservedAddressOpensOnlyTheSourceAndOnlyFromTheFallback()
    {
        QFETCH(QString, source);
        QFETCH(QString, opened);
        Browser browser;
        WebNavigationPolicy policy;
        policy.SetSourceUrl(source);
        const QUrl reserved = WebNavigationPolicy::OpenInBrowserUrl();

        // A site that links to the reserved address opens nothing.
        QCOMPARE(policy.navigationRequested(reserved), Decision::Refuse);
        QVERIFY(browser.opened.isEmpty());
        // Nor may a site load anything under the fallback's base.
        QCOMPARE(policy.navigationRequested(WebNavigationPolicy::FallbackBaseUrl()), Decision::Refuse);

        // The request grants a single load of the fallback's base address. Without it that address
        // is refused, as just checked.
        policy.fallbackRequested();
        QCOMPARE(policy.navigationRequested(WebNavigationPolicy::FallbackBaseUrl()), Decision::Load);
        // Let through once.
        QCOMPARE(policy.navigationRequested(WebNavigationPolicy::FallbackBaseUrl()), Decision::Refuse);
        // The fallback counts as shown only when its load has finished with success, not when it
        // is requested.
        policy.loadFinished(WebNavigationPolicy::FallbackBaseUrl(), true);
        QVERIFY(policy.FallbackShown());
        // The decision is Refuse even when the browser does open: the address is a signal from the
        // button and not a page, so the view stays on the fallback.
        QCOMPARE(policy.navigationRequested(reserved), Decision::Refuse);
        QCOMPARE(browser.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});

        // Once another page shows, the button's address means nothing again.
        policy.loadFinished(QUrl(QStringLiteral("https://example.com/other")), true);
        QVERIFY(!policy.FallbackShown());
        // Emptied so that the last check sees only what the next request opens.
        browser.opened.clear();
        QCOMPARE(policy.navigationRequested(reserved), Decision::Refuse);
        QVERIFY(browser.opened.isEmpty());
    }

    // The window brings the QML engine that the create helpers use, so it must exist before them.
    // The view model is made here too, so a test can set it up before its view is created.
    void init()
    {
        m_window = std::make_unique<Tests::DialogWindow>(QSize(480, 640));
        QVERIFY(m_window->IsValid());
        m_viewModel = std::make_unique<RecipeDirectionsViewModel>();
    }

    // The order matters: the view goes first because its bindings use the view models and the
    // window's engine, then the window with that engine, and the view models last. Tests that made
    // no view delete a null pointer, which does nothing.
    void cleanup()
    {
        delete m_view;
        // The member is a raw pointer and the same test object runs the next row, whose cleanup
        // would otherwise delete the view a second time.
        m_view = nullptr;
        m_window.reset();
        m_viewModel.reset();
        m_about.reset();
    }

    void theSourcePageLoadsPrivately()
    {
        QVERIFY(CreateView(m_server.Url("/recipe").toString()));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Recipe"), 20000);
        // The profile is read as a plain QObject through its properties, so the test needs no
        // engine types.
        QObject *profile = WebView()->property("profile").value<QObject *>();
        QVERIFY(profile);
        QVERIFY(profile->property("offTheRecord").toBool());
        QVERIFY(!Policy()->FallbackShown());
        // Half opacity is how the bar shows a button that leads nowhere; the first page has no
        // history behind it.
        QCOMPARE(Child("navBackBtn")->opacity(), 0.5);

        // A link within the site, clicked as a person would (the engine keeps no history of
        // script-only navigations), loads, and back returns.
        // The engine takes input only once its page is shown, which a busy machine delays:
        // click again while the first click has led nowhere.
        const QPointF link = WebView()->mapToScene(QPointF(40, 40));
        // Ten tries of up to three seconds each. The title is checked before each click as well,
        // so a page that arrives late does not get a further click.
        for (int attempt = 0; attempt < 10 && Title() != QLatin1String("Second"); ++attempt) {
            QTest::mouseClick(m_window->Window(), Qt::LeftButton, {}, link.toPoint());
            if (QTest::qWaitFor([this] { return Title() == QLatin1String("Second"); }, 3000))
                break;
        }
        // Also fails the test here if none of the clicks led on, before the history buttons are
        // checked.
        QCOMPARE(Title(), QStringLiteral("Second"));
        QTRY_COMPARE(Child("navBackBtn")->opacity(), 1.0);
        QCOMPARE(Child("navForwardBtn")->opacity(), 0.5);
        QVERIFY(QMetaObject::invokeMethod(Child("navBackBtn"), "clicked"));
        // Compared without waiting: the button has to dim with the click itself, while the page it
        // returns to is still loading.
        QCOMPARE(Child("navBackBtn")->opacity(), 0.5);
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Recipe"), 10000);
        QTRY_COMPARE(Child("navForwardBtn")->opacity(), 1.0);
    }

    // The about page's legal pages show in the same web view as the directions.
    void theViewRefusesWhatIsNoWebPage_data()
    {
        QTest::addColumn<bool>("about");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("newWindow");

        // Six addresses for each of the two pages give twelve rows, named for instance "about
        // page: file in a new window".
        for (const bool about : {false, true}) {
            const char *const page = about ? "about page: " : "directions: ";
            QTest::addRow("%sfile", page) << about << "file:///etc/hostname" << false;
            QTest::addRow("%sdata", page) << about << "data:text/html,<title>Data</title>" << false;
            QTest::addRow("%scustom scheme", page) << about << "orzola-test://recipe/1" << false;
            QTest::addRow("%sfile in a new window", page) << about << "file:///etc/hostname" << true;
            QTest::addRow("%sdata in a new window", page) << about << "data:text/html,<title>Data</title>" << true;
            QTest::addRow("%scustom scheme in a new window", page) << about << "orzola-test://recipe/1" << true;
        }
    }

    // A refusal sends no signal to wait for, so the test follows the refused address with an
    // allowed one and checks where the view ends up.
    void theViewRefusesWhatIsNoWebPage()
    {
        QFETCH(bool, about);
        QFETCH(QString, address);
        QFETCH(bool, newWindow);
        // Created before the view, so an address that is wrongly handed on at any point is
        // recorded, the custom scheme included.
        Browser browser;
        QVERIFY(about ? CreateAboutPage(m_server.Url("/recipe").toString())
                      : CreateView(m_server.Url("/recipe").toString()));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Recipe"), 20000);

        // The address goes into a script as a string in single quotes, so the rows must not
        // contain that character.
        const QString quoted = QStringLiteral("'") + address + QStringLiteral("'");
        RunScript(newWindow ? QStringLiteral("window.open(%1)").arg(quoted)
                            : QStringLiteral("window.location.href = %1").arg(quoted));
        // The page then asks for a known one: once it has loaded, the refused one never did.
        m_server.ClearRequests();
        RunScript(QStringLiteral("window.location.href = '/second'"));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Second"), 10000);
        QCOMPARE(WebView()->property("url").toUrl(), m_server.Url("/second"));

        // Set from the application, the same.
        QMetaObject::invokeMethod(WebView(), "stop");
        // This write does not come from the page, so it shows that the view also guards its own
        // `url` property and falls back to the page it had.
        WebView()->setProperty("url", QUrl(address));
        // Nothing is expected to happen, so there is only a fixed pause in which a wrong load
        // could begin.
        QTest::qWait(200);
        QCOMPARE(WebView()->property("url").toUrl(), m_server.Url("/second"));
        // Nor was it handed on to the desktop.
        QVERIFY(browser.opened.isEmpty());
    }

    void aNewWindowForAWebPageOpensInTheView_data()
    {
        QTest::addColumn<bool>("about");

        QTest::newRow("directions") << false;
        QTest::newRow("about page") << true;
    }

    // The title is read from the same view that ran the script, so the new page has replaced the
    // old one there and not opened beside it.
    void aNewWindowForAWebPageOpensInTheView()
    {
        QFETCH(bool, about);
        QVERIFY(about ? CreateAboutPage(m_server.Url("/recipe").toString())
                      : CreateView(m_server.Url("/recipe").toString()));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Recipe"), 20000);
        RunScript(QStringLiteral("window.open('/second')"));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Second"), 10000);
    }

    // Offline, our own page says so where the engine would show its error page.
    void anUnreachablePageShowsOurStateAndTryAgainLoadsIt_data()
    {
        QTest::addColumn<bool>("about");
        QTest::addColumn<QString>("retry");
        QTest::addColumn<QString>("open");

        // The two pages name their retry and open buttons differently; the steps of the test are
        // the same.
        QTest::newRow("directions") << false << "retryDirections"
                                    << "openDirectionsInBrowser";
        QTest::newRow("about page") << true << "retryLoad"
                                    << "openInBrowser";
    }

    void anUnreachablePageShowsOurStateAndTryAgainLoadsIt()
    {
        QFETCH(bool, about);
        QFETCH(QString, retry);
        QFETCH(QString, open);
        Browser browser;
        const QString source = m_server.Url("/recipe").toString();
        QVERIFY(about ? CreateAboutPage(source) : CreateView(source));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Recipe"), 20000);
        // The title comes before the load ends; a navigation asked for in between can be lost.
        QTRY_VERIFY_WITH_TIMEOUT(!WebView()->property("loading").toBool(), 20000);
        // Found while still hidden, because the search falls back to invisible items. The pointer
        // is kept, so the later checks follow this same item.
        QQuickItem *failed = Child("loadFailed");
        QVERIFY(failed);
        QVERIFY(!failed->isVisible());

        // Nothing listens there any more, as when the machine is offline. (A well-known closed
        // port would not do: the engine refuses some of them before it tries to connect.)
        QTcpServer closed;
        // Listening without a port number lets the system choose a free one, which no fixed number
        // could promise.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        QUrl unreachable(QStringLiteral("http://127.0.0.1/recipe"));
        // Has to be read before close(), because a server that no longer listens reports port 0.
        unreachable.setPort(closed.serverPort());
        closed.close();
        // Only the view's address changes. The view model keeps the recipe as its source, which is
        // what the open button is then measured by.
        WebView()->setProperty("url", unreachable);
        QTRY_VERIFY_WITH_TIMEOUT(failed->isVisible(), 20000);
        // A failed connection shows the item over the view; the policy's fallback page is kept for
        // bad sources and a dead renderer.
        QVERIFY(!Policy()->FallbackShown());

        // "Open in browser": the about page hands its page to the desktop, the directions ask first.
        QVERIFY(QMetaObject::invokeMethod(Child(open.toLatin1().constData()), "clicked"));
        if (about) {
            // The desktop gets the page's own link and not the unreachable address the view tried
            // last.
            QTRY_COMPARE(browser.opened, QList<QUrl>{QUrl(source)});
        } else {
            QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
            // Closing the question without an answer must count as no, so the browser list stays
            // empty.
            QVERIFY(Tests::DialogWindow::CloseAllDialogs());
            QVERIFY(browser.opened.isEmpty());
        }

        QVERIFY(QMetaObject::invokeMethod(Child(retry.toLatin1().constData()), "clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Recipe"), 20000);
        QTRY_VERIFY(!failed->isVisible());
    }

    void downloadsAreRefused()
    {
        QVERIFY(CreateView(m_server.Url("/recipe").toString()));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Recipe"), 20000);
        QObject *profile = WebView()->property("profile").value<QObject *>();
        // The spy must be in place before the script runs, or a quick request could be missed. The
        // signal is given as text because its parameter type is not included here.
        QSignalSpy requested(profile, SIGNAL(downloadRequested(QQuickWebEngineDownloadRequest *)));
        RunScript(QStringLiteral("window.location.href = '/download'"));
        QVERIFY(requested.wait(10000));
        // The first argument of the first emission is the download request itself, whose state is
        // then followed.
        QObject *download = requested.at(0).at(0).value<QObject *>();
        QVERIFY(download);
        // Cancelled: nothing was accepted, so nothing reaches the disk.
        QTRY_COMPARE(download->property("state").toInt(), 3);
    }

    // Three sources that the policy does not accept as a start address, so there is no page to
    // load at all.
    void aBadSourceShowsTheFallbackWithoutAnAlert_data()
    {
        QTest::addColumn<QString>("source");

        QTest::newRow("none") << "";
        QTest::newRow("relative") << "/recipes/stew";
        QTest::newRow("file") << "file:///etc/hostname";
    }

    // The fallback has to appear without any load failing first, and no dialog may open on top of
    // it.
    void aBadSourceShowsTheFallbackWithoutAnAlert()
    {
        QFETCH(QString, source);
        Browser browser;
        QVERIFY(CreateView(source));
        QTRY_VERIFY_WITH_TIMEOUT(Policy()->FallbackShown(), 20000);
        QCOMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        QCOMPARE(WebView()->property("url").toUrl(), WebNavigationPolicy::FallbackBaseUrl());

        // Its button has no web page to open.
        RunScript(QStringLiteral("document.querySelector('button').click()"));
        // No signal tells that a click opened nothing, so the test waits a short fixed time before
        // it looks.
        QTest::qWait(300);
        QVERIFY(browser.opened.isEmpty());
        QVERIFY(Policy()->FallbackShown());
    }

    // A crash cannot be caused reliably from outside, so the test emits the engine's signal for it
    // by hand and then uses the fallback's button.
    void aDeadRendererShowsTheFallbackWhoseButtonOpensTheSource()
    {
        Browser browser;
        const QString source = m_server.Url("/recipe").toString();
        QVERIFY(CreateView(source));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Recipe"), 20000);

        // The page itself cannot reach the reserved address while it shows.
        RunScript(
            QStringLiteral("window.location.href = '%1'").arg(WebNavigationPolicy::OpenInBrowserUrl().toString()));
        // Gives the script time to run: the reserved address is refused silently while the recipe
        // page shows.
        QTest::qWait(300);
        QVERIFY(browser.opened.isEmpty());

        // Looked up by name at run time, since the signal's first parameter is an enumeration of
        // the engine that this test does not include.
        const QMetaMethod terminated = RenderProcessTerminated();
        QVERIFY(terminated.isValid());
        // An invocation compares type names, so the argument below takes its name from the signal
        // and its value from this variable. Both have to live until the call returns, which the
        // direct connection makes immediate.
        int status = 2; // killed
        int exitCode = 9;
        // Emitted as the engine would: the status is an enumeration the size of an int.
        QVERIFY(terminated.invoke(WebView(), Qt::DirectConnection,
                                  QGenericArgument(terminated.parameterTypeName(0).constData(), &status),
                                  Q_ARG(int, exitCode)));
        QTRY_VERIFY_WITH_TIMEOUT(Policy()->FallbackShown(), 20000);

        // Watches the policy from before the click, because the script runs later in another
        // process.
        QSignalSpy opened(Policy(), &WebNavigationPolicy::openedInBrowser);
        RunScript(QStringLiteral("document.querySelector('button').click()"));
        QVERIFY(opened.wait(10000));
        // Exactly one entry: the button opened the source once, and the page's own attempt before
        // it added nothing.
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(source)});
    }

    void leavingTheRecipeBlanksTheView()
    {
        QVERIFY(CreateView(m_server.Url("/recipe").toString()));
        QTRY_COMPARE_WITH_TIMEOUT(Title(), QStringLiteral("Recipe"), 20000);
        // The blank page is an accepted address, so the view really navigates to it and shows no
        // fallback.
        m_viewModel->SetSourceRecipeUrl(QStringLiteral("about:blank"));
        QTRY_COMPARE_WITH_TIMEOUT(WebView()->property("url").toUrl(), QUrl(QStringLiteral("about:blank")), 10000);
        QVERIFY(!Policy()->FallbackShown());
    }

    // The view starts 600 high with the bar on. At 300 the bar hides and at 500 it is back, each
    // time at once, without a turn of the event loop.
    void theBarFollowsTheHeight()
    {
        m_viewModel->SetNavBarVisibility(true);
        QVERIFY(CreateView(m_server.Url("/recipe").toString()));
        QQuickItem *bar = Child("NavigationBar");
        QVERIFY(bar->isVisible());
        m_view->setHeight(300);
        QVERIFY(!bar->isVisible());
        // The same height a second time must leave the bar hidden; a rule that merely toggled
        // would bring it back.
        m_view->setHeight(300);
        QVERIFY(!bar->isVisible());
        m_view->setHeight(500);
        QVERIFY(bar->isVisible());
    }

private:
    // Creates the directions view for `source` in the test's window, and returns false after
    // logging the component's errors. Callers wrap it in QVERIFY, as the other helpers need
    // m_view.
    bool CreateView(const QString &source)
    {
        // Comes before the creation, so the view finds its source already set when its bindings
        // are first evaluated.
        m_viewModel->LoadDetails(0, QStringLiteral("Stand-in Kitchen"), source);
        QQmlComponent component(&m_window->Engine(),
                                QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/UserControls/RecipeDirections.qml")));
        QObject *created = component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(m_viewModel.get())},
             {QStringLiteral("width"), 480},
             {QStringLiteral("height"), 600}});
        // Null both when the component failed and when its root is no item; in the second case the
        // object still exists and is deleted below.
        m_view = qobject_cast<QQuickItem *>(created);
        if (!m_view) {
            qWarning().noquote() << component.errorString();
            delete created;
            return false;
        }
        // Puts the view into the window's scene so that it is shown and takes clicks. This sets
        // the visual parent only, so cleanup still has to delete it.
        m_view->setParentItem(m_window->Window()->contentItem());
        return true;
    }

    // The about page with its first tab showing `link`.
    bool CreateAboutPage(const QString &link)
    {
        // The page is built without its five dependencies, so its tabs are set by hand and the
        // tests must keep to what needs none of them.
        m_about = std::make_unique<AboutOrzolaViewModel>(nullptr, nullptr, nullptr, nullptr, nullptr);
        // Both tabs get the same link, so the expected title does not depend on which of them is
        // showing.
        m_about->SetAboutTabs({ViewModels::Screens::AboutTab(QStringLiteral("Terms of Service"), link),
                               ViewModels::Screens::AboutTab(QStringLiteral("Privacy Policy"), link)});
        QQmlComponent component(&m_window->Engine(),
                                QUrl(QStringLiteral("qrc:/qt/qml/Orzola/Views/AboutOrzolaPage.qml")));
        QObject *created =
            component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(m_about.get())},
                                                   {QStringLiteral("width"), 480},
                                                   {QStringLiteral("height"), 600}});
        m_view = qobject_cast<QQuickItem *>(created);
        if (!m_view) {
            qWarning().noquote() << component.errorString();
            delete created;
            return false;
        }
        m_view->setParentItem(m_window->Window()->contentItem());
        // The web view sits in a tab's delegate, which may be made later than the page. Waiting
        // here lets callers use WebView() without checking for null.
        return QTest::qWaitFor([this] { return WebView() != nullptr; }, 10000);
    }

    // The about page's tabs are delegates, no QObject children: search the visual tree.
    QQuickItem *Child(const char *name) const { return Tests::RecipeDetail::Find(m_view, QString::fromLatin1(name)); }
    // Searched anew on each call, and null while no view has been created.
    QQuickItem *WebView() const { return Child("webView"); }
    // The policy of the shared web view control around the engine's view.
    WebNavigationPolicy *Policy() const
    {
        // The policy belongs to the control one level up in the visual tree, so this breaks if an
        // item is put between the two.
        return WebView()->parentItem()->property("policy").value<WebNavigationPolicy *>();
    }
    QString Title() const { return WebView()->property("title").toString(); }

    // Only starts the script: it runs in the page's process and its result is dropped, so callers
    // have to wait for an effect.
    void RunScript(const QString &script) const
    {
        QMetaObject::invokeMethod(WebView(), "runJavaScript", Q_ARG(QString, script));
    }

    QMetaMethod RenderProcessTerminated() const
    {
        // The meta-object also lists inherited methods, so the signal is found even if a base type
        // declares it. Without a match the result is an invalid method, which the caller checks.
        const QMetaObject *meta = WebView()->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            if (meta->method(i).name() == "renderProcessTerminated")
                return meta->method(i);
        }
        return {};
    }

    StandInServer m_server;
    std::unique_ptr<Tests::DialogWindow> m_window;
    std::unique_ptr<RecipeDirectionsViewModel> m_viewModel;
    std::unique_ptr<AboutOrzolaViewModel> m_about;
    // Owned by this test although it is a plain pointer: set by the two create helpers and deleted
    // in cleanup.
    QQuickItem *m_view = nullptr;
};

// Written out because the engine needs steps before the application object exists, which the usual
// test macro leaves no room for.
int main(int argc, char *argv[])
{
    // As root the web engine's sandbox cannot start.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
    // Shared contexts and the engine's initialization must both precede the QGuiApplication; Qt
    // WebEngine relies on them for drawing into the Qt Quick scene.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    RecipeDirectionsViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RecipeDirectionsViewTest.moc"
