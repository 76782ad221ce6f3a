/*
 * Tests the settings, about and feedback screens, mostly by calling their view models and looking
 * at what comes out. Each case gets a new container, event aggregator, window, frame and
 * navigation service from init, and cleanup closes dialogs before taking the visual parts down.
 * Effects that would leave the program are caught on the way: opened addresses by a URL handler,
 * shared content by a replaced share presenter. The about page cases load the real page and check
 * how its bottom panel moves. Environment variables supply the addresses, and a scoped helper
 * restores them after each case.
 */
#include "DialogWindow.h"
#include "support/RecordingAnalyticsService.h"

#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Platform/DataRequest.h"
#include "Platform/DataTransferManager.h"
#include "Platform/EmailManager.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Platform/IPlatformService.h"
#include "ViewModels/AppInvitation.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/EmailFallbackAlertViewModel.h"
#include "ViewModels/Screens/AboutOrzolaViewModel.h"
#include "ViewModels/Screens/FeedbackViewModel.h"
#include "ViewModels/Screens/InfoViewModel.h"
#include "ViewModels/Screens/SettingsViewModel.h"

#include <QClipboard>
#include <QCoroTask>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <unistd.h>

#include <memory>
#include <optional>

using namespace Orzola;
using namespace Orzola::ViewModels::Screens;
using ViewModels::DialogManager;

namespace {

// The device facts a feedback e-mail carries, fixed so that the e-mail can be compared whole.
class FixedPlatformService : public IPlatformService
{
public:
    bool IsInternetAvailable() const override { return true; }
    bool IsNewApp() override { return false; }
    void SetIsNewApp(bool) override {}
    // Two cases compare this text literally: the feedback e-mail and the version dialog. A change
    // here has to be made there too.
    QString AppVersion() override { return QStringLiteral("2.7.1.40"); }
    QString OperatingSystem() const override { return QStringLiteral("Linux"); }
    QString OperatingSystemVersion() const override { return QStringLiteral("Debian GNU/Linux 12 (bookworm)"); }
    // The accents and the apostrophe put the e-mail's encoding to work: ë has to arrive as %C3%AB,
    // ä as %C3%A4 and the apostrophe as %27.
    QString DeviceName() const override { return QStringLiteral("Zoë's Läptop"); }
    QString DeviceVersion() const override { return QStringLiteral("ThinkPad X1 Gen 9"); }
    QUuid AppId() const override { return {}; }
    std::optional<QUuid> InstallationGuid() const override { return std::nullopt; }
    std::optional<QUuid> SessionGuid() const override { return std::nullopt; }
    QString Locale() const override { return QStringLiteral("en-US"); }
    QString TimeZone() override { return QStringLiteral("UTC"); }
    std::optional<double> Latitude() const override { return std::nullopt; }
    std::optional<double> Longitude() const override { return std::nullopt; }
    int GetParallaxEffectSize() const override { return 0; }
    int GetRecipeItemSize() const override { return 300; }
    int GetRecipeItemSize(int) const override { return 300; }
    // Finishes at once, so a caller that awaits it is not held up.
    QCoro::Task<> TryInitializeGeoPositionAsync() override { co_return; }
    QCoro::Task<> SetupAppAsync() override { co_return; }
    void PrepareAppStart() override {}
};

// What the desktop was asked to open, for the schemes it takes over while it lives.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Handlers registered with QDesktopServices apply to the whole process. The slot is looked up
    // by its name, so open has to stay a slot that takes one QUrl.
    explicit OpenedUrls(const QStringList &schemes)
        : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    // Gives the schemes back, so that addresses opened in later cases no longer come to this
    // object.
    ~OpenedUrls() override
    {
        for (const QString &scheme : m_schemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    QList<QUrl> Urls;

private:
    QStringList m_schemes;

public Q_SLOTS:
    void open(const QUrl &url) { Urls.append(url); }
};

// Sets an environment variable for one case and puts the old value back.
class ScopedEnvironment
{
public:
    // The initializers read the old state before the body overwrites it. Moving the qputenv call
    // ahead of them would save the new value as the old one.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name has to outlive this object. The cases here pass string
    // literals.
    const char *m_name;
    QByteArray m_old;
    // qgetenv returns an empty array both for an unset variable and for an empty one. This flag
    // tells them apart, so that an unset variable is removed again and not left behind empty.
    bool m_wasSet;
};

// Performs one share and returns the package the share sheet would have shown. The waitFor call
// keeps the event loop running until the coroutine is done, so callers can use the result like
// that of a plain function. If the presenter is not called, the result is a default package.
Platform::DataPackage shareNow()
{
    return QCoro::waitFor([]() -> QCoro::Task<Platform::DataPackage> {
        Platform::DataPackage shown;
        auto *manager = Platform::DataTransferManager::GetForCurrentView();
        manager->SetShareUIPresenter([&shown](const Platform::DataPackage &package) { shown = package; });
        QCoro::Task<> sharing = manager->ShowShareUIAsync();
        co_await sharing;
        // The presenter refers to the local variable shown, so it has to be removed before that
        // variable goes away.
        manager->SetShareUIPresenter({});
        co_return shown;
    }());
}

} // namespace

class SettingsScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The about pages load nothing here: no address of the web site is one they may load.
        qputenv("ORZOLA_WEB_SITE_URL", "");
    }

    // Runs before each case and before each data row, so no navigation history or recorded visit
    // carries over from one to the next.
    void init()
    {
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_aggregator = std::make_shared<Mvvm::EventAggregator>();
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        m_container->Instance(m_aggregator);
        // The screens are tested without an authentication service: the interface is registered,
        // but with a null pointer.
        m_container->Instance<IAuthenticationService>(nullptr);
        m_container->Instance<IAnalyticsService>(m_analytics);
        m_container->Instance<IPlatformService>(std::make_shared<FixedPlatformService>());
        m_container->PerRequest<SettingsViewModel>();
        m_container->PerRequest<AboutOrzolaViewModel>();
        m_container->PerRequest<FeedbackViewModel>();
        m_container->PerRequest<InfoViewModel>();
        Mvvm::IoC::SetContainer(m_container);
        m_window = std::make_unique<Tests::DialogWindow>();
        QVERIFY(m_window->IsValid());
        m_frame = std::make_unique<Mvvm::Frame>(&m_window->Engine());
        m_navigation = std::make_shared<Mvvm::NavigationService>(m_frame.get(), m_container);
        // The navigation service needs both the frame and the container, so it can be registered
        // only now. The cases resolve their screens after this point.
        m_container->Instance(m_navigation);
    }

    void cleanup()
    {
        // Dialogs are closed while their window still exists. The frame then goes before the
        // window, because it was built on that window's engine.
        QVERIFY(Tests::DialogWindow::CloseAllDialogs());
        m_navigation.reset();
        m_frame.reset();
        m_window.reset();
    }

    // Five spellings lead to two pages: lower case, upper case and mixed case have to give the
    // same result.
    void aSubPageIsFoundByNameInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("page");
        const QString feedback = QStringLiteral("Orzola.Views.FeedbackPage");
        const QString about = QStringLiteral("Orzola.Views.AboutOrzolaPage");
        QTest::newRow("feedback") << "feedback" << feedback;
        QTest::newRow("FEEDBACK") << "FEEDBACK" << feedback;
        QTest::newRow("Feedback") << "Feedback" << feedback;
        QTest::newRow("aboutorzola") << "aboutorzola" << about;
        QTest::newRow("AboutOrzola") << "AboutOrzola" << about;
    }

    void aSubPageIsFoundByNameInAnyLetterCase()
    {
        QFETCH(QString, destination);
        QFETCH(QString, page);
        // The settings page has to be the current one first; it is the single entry expected on
        // the back stack afterwards.
        QVERIFY(m_navigation->NavigateToViewModel<SettingsViewModel>());
        auto settings = std::dynamic_pointer_cast<SettingsViewModel>(m_frame->ContentViewModel());
        QVERIFY(settings);

        settings->NavigateSubPage(destination);

        QCOMPARE(m_frame->SourcePageType(), page);
        // Without a parameter, over the settings page.
        QCOMPARE(m_frame->ContentViewModel()->property("Parameter"), QVariant());
        QCOMPARE(m_navigation->BackStack().size(), 1);
    }

    // The names have to match apart from letter case. Settings is a page but not a sub-page, the
    // space inside About Orzola is not dropped, and the leading space of the last row is not
    // trimmed.
    void anUnknownNameChangesNothing_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::newRow("empty") << "";
        QTest::newRow("another page") << "Settings";
        QTest::newRow("spaced") << "About Orzola";
        QTest::newRow("padded") << " Feedback";
    }

    void anUnknownNameChangesNothing()
    {
        QFETCH(QString, destination);
        QVERIFY(m_navigation->NavigateToViewModel<SettingsViewModel>());
        auto settings = std::dynamic_pointer_cast<SettingsViewModel>(m_frame->ContentViewModel());

        // Has to come before the call that warns. It also works as a check: Qt Test fails the case
        // if no message matching the pattern arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No settings page is called")));
        settings->NavigateSubPage(destination);

        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.SettingsPage"));
        QVERIFY(m_navigation->BackStack().isEmpty());
    }

    // Activating, deactivating and activating again gives two recorded visits, so the count
    // follows activations and not the creation of the screen.
    void eachVisitOfTheSettingsScreenIsAPageVisit()
    {
        auto settings = m_container->GetInstance<SettingsViewModel>();
        settings->Activate();
        settings->Deactivate(false);
        settings->Activate();

        QCOMPARE(m_analytics->PageVisits, (QStringList{QStringLiteral("Settings"), QStringLiteral("Settings")}));
        QVERIFY(settings->MenuItems().isEmpty());
    }

    void theFeedbackEmailIsExact()
    {
        const ScopedEnvironment support("ORZOLA_SUPPORT_EMAIL", "help+orzola@example.org");
        // The plus sign in the address has to reach the mail program as it is, unencoded.
        OpenedUrls opened({QStringLiteral("mailto")});
        auto feedback = m_container->GetInstance<FeedbackViewModel>();
        QVERIFY(feedback->CanSendFeedback());

        feedback->SendFeedback();

        QCOMPARE(opened.Urls.size(), 1);
        // Line breaks are CR LF, written %0D%0A, and spaces are %20, not plus signs. The slash in
        // GNU/Linux becomes %2F and the brackets become %28 and %29. The device line joins name
        // and version with one space.
        const QByteArray expected =
            "mailto:help+orzola@example.org"
            "?subject=My%20feedback%20about%20Orzola%20Linux%20app"
            "&body=Hi%20Orzola%2C%0D%0A%0D%0AHere%27s%20what%20I%20think%3A%0D%0A%0D%0A%0D%0A%0D%0A"
            "---------%28type%20above%20this%20line%29---------%0D%0A%0D%0A"
            "Orzola%20Linux%20App%20Version%3A%202.7.1.40%0D%0A"
            "Device%3A%20Zo%C3%AB%27s%20L%C3%A4ptop%20ThinkPad%20X1%20Gen%209%0D%0A"
            "OS%20Version%3A%20Debian%20GNU%2FLinux%2012%20%28bookworm%29";
        // Compares the encoded bytes, so a difference in percent-encoding alone is enough to fail.
        QCOMPARE(opened.Urls.constFirst().toEncoded(), expected);
        // The body ends with the system version, without a line break after it.
        QVERIFY(feedback->FeedbackEmail().Body.endsWith(QLatin1String("(bookworm)")));
    }

    // Nothing takes over the mailto scheme here, so this case counts on the platform being unable
    // to open such an address. The fallback alert appears only then.
    void feedbackWithoutAMailProgramOffersToCopyTheAddressAndTheText()
    {
        using ViewModels::Partials::Alerts::EmailFallbackAlertViewModel;
        const ScopedEnvironment support("ORZOLA_SUPPORT_EMAIL", "help+orzola@example.org");
        auto feedback = m_container->GetInstance<FeedbackViewModel>();

        feedback->SendFeedback();

        // The alert may open only after SendFeedback has returned, so the check is repeated while
        // events are processed.
        QTRY_VERIFY(Tests::DialogWindow::OpenAlert<EmailFallbackAlertViewModel>());
        auto *fallback = Tests::DialogWindow::OpenAlert<EmailFallbackAlertViewModel>();
        fallback->CopyAddress();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("help+orzola@example.org"));
        // The copied text is the subject, an empty line and the body, whereas CopyAddress puts the
        // bare address on the clipboard without a mailto prefix.
        fallback->CopyText();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 FeedbackViewModel::Subject + QStringLiteral("\n\n") + feedback->FeedbackEmail().Body);
        QVERIFY(Tests::DialogWindow::CloseAllDialogs());
    }

    // SendFeedback is called although CanSendFeedback is false, so the method itself has to
    // refuse. The mailto scheme is captured to show that nothing was opened.
    void withoutASupportAddressSendingFeedbackDoesNothing()
    {
        const ScopedEnvironment support("ORZOLA_SUPPORT_EMAIL", "");
        OpenedUrls opened({QStringLiteral("mailto")});
        auto feedback = m_container->GetInstance<FeedbackViewModel>();

        feedback->SendFeedback();

        QVERIFY(!feedback->CanSendFeedback());
        QVERIFY(opened.Urls.isEmpty());
    }

    // An empty QUrl in the second column means that nothing may be opened. The last row has an
    // accepted scheme but no host, which is not enough.
    void rateOpensOnlyAWebReviewAddress_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QUrl>("opened");
        QTest::newRow("https") << QByteArray("https://reviews.example.org/apps/orzola")
                               << QUrl(QStringLiteral("https://reviews.example.org/apps/orzola"));
        QTest::newRow("http") << QByteArray("http://reviews.example.org/orzola")
                              << QUrl(QStringLiteral("http://reviews.example.org/orzola"));
        QTest::newRow("empty") << QByteArray() << QUrl();
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << QUrl();
        QTest::newRow("store scheme") << QByteArray("ms-windows-store:reviewapp?appid=1") << QUrl();
        QTest::newRow("no host") << QByteArray("https:///orzola") << QUrl();
    }

    void rateOpensOnlyAWebReviewAddress()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QUrl, opened);
        const ScopedEnvironment review("ORZOLA_STORE_REVIEW_URL", setting);
        // Rejected schemes are captured too. An address that got through by mistake would then
        // show up in the list and not be opened by the desktop.
        OpenedUrls urls({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file"),
                         QStringLiteral("ms-windows-store")});
        auto feedback = m_container->GetInstance<FeedbackViewModel>();

        feedback->RateApp();

        // Whether rating is offered and whether an address opens have to agree: the http row
        // expects true and one address, the file row false and none.
        QCOMPARE(feedback->CanRateApp(), !opened.isEmpty());
        QCOMPARE(urls.Urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{opened});
    }

    void sharingFromTheFeedbackScreenOffersTheInvitation()
    {
        // The ampersand and the quotation marks are there to test escaping, since the link is
        // placed inside an HTML attribute.
        const ScopedEnvironment link("ORZOLA_SHARE_SHORT_URL", "https://orzola.example/get?from=share&x=\"1\"");
        auto feedback = m_container->GetInstance<FeedbackViewModel>();
        feedback->Activate();

        const Platform::DataPackage shared = shareNow();

        QCOMPARE(shared.Title, QStringLiteral("You have to try this great recipe app..."));
        QCOMPARE(shared.Text, QStringLiteral("I just found a great free Linux app called Orzola. It is a recipe "
                                             "inspiration app that learns your tastes and makes personalized recipe "
                                             "suggestions. You should try it out."));
        // In the HTML the ampersand becomes &amp; and each quotation mark &quot;. The WebLink
        // compared further down is built from the unescaped address.
        const QString href = QStringLiteral("https://orzola.example/get?from=share&amp;x=&quot;1&quot;");
        QCOMPARE(shared.Html,
                 QStringLiteral("<p>Hi,<br />I just found a great free Linux app called <a href=\"%1\">Orzola</a>. "
                                "It is a recipe inspiration app that learns your tastes and makes personalized recipe "
                                "suggestions. You should <a href=\"%1\">try it out</a>.</p>")
                     .arg(href));
        // The template uses the link twice, on the app's name and on the closing invitation, and
        // both places need the escaped form.
        QCOMPARE(shared.Html.count(href), 2);
        QCOMPARE(shared.WebLink, QUrl(QStringLiteral("https://orzola.example/get?from=share&x=\"1\"")));
        feedback->Deactivate(true);
    }

    // Follows who answers a share request: the screen while it is active, the shell after a clear
    // message, the screen again after a re-add, and the shell for good once the screen is
    // deactivated.
    void theShellsClearMessageHandsSharingBackUntilItsReadd()
    {
        auto feedback = m_container->GetInstance<FeedbackViewModel>();
        feedback->Activate();
        // The shell's own content, offered when nobody else answers.
        QObject shell;
        // The local shell object is the context of this connection, so the handler disappears with
        // it at the end of the case.
        connect(Platform::DataTransferManager::GetForCurrentView(), &Platform::DataTransferManager::DataRequested,
                &shell, [](Platform::DataRequest *request) {
                    // Fills in the title only if no handler before it has set one.
                    if (request->Data().Title.isEmpty()) {
                        request->Data().Title = QStringLiteral("The shell's invitation");
                    }
                });

        m_aggregator->PublishOnUIThread(DataRequestedClearMessage{});
        QCOMPARE(shareNow().Title, QStringLiteral("The shell's invitation"));

        // Sent twice on purpose. If the second message added another subscription, the single
        // Deactivate below might leave one behind, and the screen would still answer the share
        // that follows it.
        m_aggregator->PublishOnUIThread(DataRequestedReaddMessage{});
        m_aggregator->PublishOnUIThread(DataRequestedReaddMessage{});
        QCOMPARE(shareNow().Title, ViewModels::AppInvitation::Title);

        feedback->Deactivate(false);
        QCOMPARE(shareNow().Title, QStringLiteral("The shell's invitation"));
        // Messages reach only an active screen: a re-add now subscribes nothing.
        m_aggregator->PublishOnUIThread(DataRequestedReaddMessage{});
        QCOMPARE(shareNow().Title, QStringLiteral("The shell's invitation"));
    }

    // ShareApp opens the sheet itself, so shareNow cannot be used here. The case installs its own
    // presenter and checks what that receives.
    void shareAppOpensTheShareSheet()
    {
        auto feedback = m_container->GetInstance<FeedbackViewModel>();
        feedback->Activate();
        Platform::DataPackage shown;
        Platform::DataTransferManager::GetForCurrentView()->SetShareUIPresenter(
            [&shown](const Platform::DataPackage &package) { shown = package; });

        feedback->ShareApp();

        // The presenter may run after ShareApp has returned, hence the repeated check. It is then
        // removed, because it refers to the local package.
        QTRY_COMPARE(shown.Title, ViewModels::AppInvitation::Title);
        Platform::DataTransferManager::GetForCurrentView()->SetShareUIPresenter({});
        feedback->Deactivate(true);
    }

    // Covers both situations: with no history the frame stays empty, and with the about page over
    // the settings page one step back leads to settings and uses up the history.
    void navigateBackGoesBackOnlyWhereItCan()
    {
        auto feedback = m_container->GetInstance<FeedbackViewModel>();
        feedback->NavigateBack();
        QVERIFY(!m_frame->Content());

        QVERIFY(m_navigation->NavigateToViewModel<SettingsViewModel>());
        QVERIFY(m_navigation->NavigateToViewModel<AboutOrzolaViewModel>());
        auto about = std::dynamic_pointer_cast<AboutOrzolaViewModel>(m_frame->ContentViewModel());
        QVERIFY(about);
        about->NavigateBack();
        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.SettingsPage"));
        QVERIFY(!m_navigation->CanGoBack());
    }

    // Terms and privacy are added to the site's address, with or without its final slash, and a
    // path such as /en/ is kept. Plain http is refused for a normal host but accepted for
    // 127.0.0.1. A refused address gives empty links.
    void theAboutTabsLinkTheWebSitesLegalPages_data()
    {
        QTest::addColumn<QString>("webSite");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("privacy");
        QTest::newRow("trailing slash") << "https://www.orzola.example/"
                                        << "https://www.orzola.example/terms?layout=minimal"
                                        << "https://www.orzola.example/privacy?layout=minimal";
        QTest::newRow("no trailing slash") << "https://www.orzola.example"
                                           << "https://www.orzola.example/terms?layout=minimal"
                                           << "https://www.orzola.example/privacy?layout=minimal";
        QTest::newRow("with a path") << "https://orzola.example/en/"
                                     << "https://orzola.example/en/terms?layout=minimal"
                                     << "https://orzola.example/en/privacy?layout=minimal";
        QTest::newRow("plain http") << "http://www.orzola.example/"
                                    << ""
                                    << "";
        QTest::newRow("local stand-in") << "http://127.0.0.1:8123/"
                                        << "http://127.0.0.1:8123/terms?layout=minimal"
                                        << "http://127.0.0.1:8123/privacy?layout=minimal";
        QTest::newRow("not an address") << "www.orzola.example"
                                        << ""
                                        << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void theAboutTabsLinkTheWebSitesLegalPages()
    {
        QFETCH(QString, webSite);
        QFETCH(QString, terms);
        QFETCH(QString, privacy);
        const ScopedEnvironment site("ORZOLA_WEB_SITE_URL", webSite.toUtf8());

        const QList<AboutTab> tabs = m_container->GetInstance<AboutOrzolaViewModel>()->AboutTabs();

        // Both tabs are expected in this order even if their addresses are empty; only the links
        // go missing, not the tabs.
        QCOMPARE(tabs, (QList<AboutTab>{AboutTab(QStringLiteral("Terms of Service"), terms),
                                        AboutTab(QStringLiteral("Privacy Policy"), privacy)}));
    }

    void theAboutPanelOpensAndMinimizesFromItsHeaders()
    {
        QQuickItem *page = showAboutPage(800);
        QVERIFY(page);
        auto *tabs = page->findChild<QQuickItem *>(QStringLiteral("TabControl"));
        auto *panel = page->findChild<QQuickItem *>(QStringLiteral("TabContainer"));
        QVERIFY(tabs && panel);
        // The header height is read from the control and not written down here, so the positions
        // below follow a change of style.
        const qreal header = tabs->property("headerHeight").toReal();
        QVERIFY(header > 0);
        // Minimized: only the headers show, at the bottom edge.
        QCOMPARE(panel->y(), 800 - header);

        tapHeader(page, 0);
        QVERIFY(page->property("tabOpen").toBool());
        // The open panel reaches from 154 down to the bottom edge: 800 - 154 = 646. The height is
        // right at once, while the position slides there and needs a repeated check.
        QCOMPARE(panel->height(), 800 - 154.0);
        QTRY_COMPARE(panel->y(), 154.0);
        QVERIFY(m_analytics->PageVisits.isEmpty());

        // Another header while open only switches the tab; the one shown again minimizes.
        tabs->property("headerListView").value<QObject *>()->setProperty("currentIndex", 1);
        // The header is tapped by invoking headerTapped, which does not go through the list view.
        // That is why the list's current index is set by hand first.
        tapHeader(page, 1);
        QVERIFY(page->property("tabOpen").toBool());
        QCOMPARE(panel->y(), 154.0);
        tapHeader(page, 1);
        // The state changes immediately; the panel reaches the bottom edge only later.
        QVERIFY(!page->property("tabOpen").toBool());
        QTRY_COMPARE(panel->y(), 800 - header);
    }

    void aBackgroundTapMinimizesAndASizeChangeReappliesTheState()
    {
        QQuickItem *page = showAboutPage(800);
        QVERIFY(page);
        auto *panel = page->findChild<QQuickItem *>(QStringLiteral("TabContainer"));
        const qreal header = page->property("tabHeaderHeight").toReal();

        // Already minimized: nothing moves, no slide starts.
        QVERIFY(QMetaObject::invokeMethod(page, "minimizeTabControl"));
        QVERIFY(!page->property("sliding").toBool());
        QCOMPARE(panel->y(), 800 - header);

        page->setHeight(800);
        QVERIFY(!page->property("sliding").toBool());
        // A minimized panel stays at the bottom edge: with a height of 700 its top moves from 800
        // - header to 700 - header.
        page->setHeight(700);
        QTRY_COMPARE(panel->y(), 700 - header);

        tapHeader(page, 0);
        QTRY_COMPARE(panel->y(), 154.0);
        // An open panel keeps its top at 154 and only grows, here to 900 - 154 = 746. Both values
        // are expected without waiting.
        page->setHeight(900);
        QCOMPARE(panel->height(), 900 - 154.0);
        QCOMPARE(panel->y(), 154.0);

        QVERIFY(QMetaObject::invokeMethod(page, "minimizeTabControl"));
        QTRY_COMPARE(panel->y(), 900 - header);
    }

    void tapsOnTheHeadersAndTheBackgroundMoveThePanel()
    {
        // The page in the window's own frame, as the application shows it.
        QQuickWindow *window = m_window->Window();
        auto *rootFrame = window->property("rootFrame").value<Mvvm::Frame *>();
        QVERIFY(rootFrame);
        // Without transitions the page is not still moving into place when the clicks below are
        // sent.
        rootFrame->SetContentTransitions(false);
        Mvvm::NavigationService navigation(rootFrame, m_container);
        QVERIFY(navigation.NavigateToViewModel<AboutOrzolaViewModel>());
        QQuickItem *page = rootFrame->Content();
        QVERIFY(page);
        QTRY_VERIFY(page->property("pageLoaded").toBool());
        auto *panel = page->findChild<QQuickItem *>(QStringLiteral("TabContainer"));
        const qreal height = page->height();
        const qreal header = page->property("tabHeaderHeight").toReal();
        // Sends real mouse events at whole pixels. Page positions are used as window positions, so
        // the page has to start at the window's top left corner.
        const auto tapAt = [window](qreal x, qreal y) {
            const QPoint where = QPointF(x, y).toPoint();
            QTest::mouseMove(window, where);
            QTest::mouseClick(window, Qt::LeftButton, {}, where);
        };

        // Half a header height above the bottom edge is the middle of the header strip while the
        // panel is minimized.
        tapAt(100, height - header / 2);
        QTRY_COMPARE(panel->y(), 154.0);
        // Inside the panel, below the headers: it stays open.
        tapAt(200, 600);
        // The point at 600 tests the panel's inside only if the window is taller than that and the
        // headers, which start at 154, end above it.
        QVERIFY(!page->property("sliding").toBool());
        QCOMPARE(panel->y(), 154.0);
        QVERIFY(page->property("tabOpen").toBool());
        // Above it, on the page: it minimizes.
        tapAt(200, 60);
        QTRY_COMPARE(panel->y(), height - header);
    }

    void theVersionDialogShowsTheFourPartVersion()
    {
        auto about = m_container->GetInstance<AboutOrzolaViewModel>();

        about->Info();

        QTRY_COMPARE(DialogManager::OpenDialogCount(), 1);
        // The dialog's view model is reached from the window: the first overlay holds the content
        // item, and that item's viewModel property holds the object.
        auto *content = m_window->Overlays().constFirst()->property("content").value<QQuickItem *>();
        QVERIFY(content);
        auto *info = qobject_cast<InfoViewModel *>(content->property("viewModel").value<QObject *>());
        QVERIFY(info);
        QCOMPARE(info->Version(), QStringLiteral("2.7.1.40"));
    }

private:
    // The about page as the frame shows it, `height` tall.
    QQuickItem *showAboutPage(qreal height)
    {
        // Returns null if navigation fails or the page has not loaded; the callers check for that.
        if (!m_navigation->NavigateToViewModel<AboutOrzolaViewModel>()) {
            return nullptr;
        }
        QQuickItem *page = m_frame->Content();
        // The size is set by hand, so the positions expected by the cases depend only on the
        // height passed in.
        page->setSize(QSizeF(400, height));
        // The page has to be loaded by now; this helper does not wait for it.
        return page->property("pageLoaded").toBool() ? page : nullptr;
    }

    static void tapHeader(QQuickItem *page, int index)
    {
        // A failed QVERIFY leaves only this helper. The case is marked as failed, but the caller
        // goes on with its next line.
        QVERIFY(QMetaObject::invokeMethod(page, "headerTapped", Q_ARG(int, index)));
    }

    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::shared_ptr<Mvvm::EventAggregator> m_aggregator;
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
    // The window is declared before the frame and the navigation service, so those two members are
    // destroyed first even if cleanup stopped early.
    std::unique_ptr<Tests::DialogWindow> m_window;
    std::unique_ptr<Mvvm::Frame> m_frame;
    std::shared_ptr<Mvvm::NavigationService> m_navigation;
};

// Written out instead of using QTEST_MAIN, because the attribute and the graphics API have to be
// chosen before the application object and the first window exist.
int main(int argc, char *argv[])
{
    // The about page holds a web view: set up as the program does; as root its sandbox cannot start.
    if (geteuid() == 0) {
        // The flag is added to what the variable already holds, so flags given from outside stay
        // in force.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
    }
    // Lets the web view's OpenGL context share resources with the one Qt Quick draws with. Qt
    // requires this attribute before the application is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    SettingsScreensTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "SettingsScreensTest.moc"
