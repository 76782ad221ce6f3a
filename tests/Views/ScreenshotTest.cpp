#include "App/App.h"
#include "App/GuardedApplication.h"
#include "NextFrame.h"
#include "RecipeDetailTesting.h"
#include "StandInProcess.h"

#include "Models/Entities/User.h"
#include "Models/Messages/AllergiesAndDietsRefreshMessage.h"
#include "Models/Messages/FilterPanelCloseMessage.h"
#include "Models/Messages/FilterPanelToggleMessage.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "Services/HomeFeed/IHomeFeedService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Platform/IPlatformService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/OpenBrowserAlertViewModel.h"
#include "ViewModels/Partials/Alerts/RecipeServingsAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ResetFilterAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ShareSheetViewModel.h"
#include "ViewModels/Partials/Alerts/ValidationAlertViewModel.h"
#include "ViewModels/Partials/PaginatedRecipeListViewModel.h"
#include "ViewModels/Screens/AboutOrzolaViewModel.h"
#include "ViewModels/Screens/FeedbackViewModel.h"
#include "ViewModels/Screens/InfoViewModel.h"
#include "ViewModels/Screens/SearchViewModel.h"
#include "ViewModels/Screens/SettingsViewModel.h"
#include "Views/NavigationRootPage.h"
#include "support/TemporaryHome.h"
#include "support/fake-systemd/FakeSystemd.h"

#include <QCursor>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace Orzola;

namespace {

// A static inside the function exists from the first call, whenever the first message arrives.
// Shoot empties the list at its start and expects it empty at its end, so a picture is judged by
// what was logged in between.
QStringList &qmlWarnings()
{
    static QStringList warnings;
    return warnings;
}

// Holds the handler that was in place before the recorder, which passes its messages on through
// it.
QtMessageHandler defaultHandler = nullptr;

// Passes every message on to the earlier handler, recorded or not, so the test's log stays
// complete.
void recordQmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message counts as QML's by its logging category or by a text that opens with a source
    // address, such as "qrc:/ScreenshotDialog.qml:3:5: ...". The category may be null, so it is
    // replaced before its prefix is tested.
    const bool fromQml = QByteArray(context.category ? context.category : "").startsWith("qml") ||
                         QByteArray(context.category ? context.category : "").startsWith("js") ||
                         message.startsWith(QLatin1String("qrc:/")) || message.startsWith(QLatin1String("file:/"));
    if (type >= QtWarningMsg && fromQml) {
        qmlWarnings().append(message);
    }
    defaultHandler(type, context, message);
}

// Share of the pixels that differ from the most common colour: a blank page has none.
double shareOfDetail(const QImage &image)
{
    // Samples every second pixel of every second row, a quarter of the image, which is enough for
    // a ratio. A 400 by 760 image gives 200 times 380, or 76000 samples; if 75000 of them share
    // one colour the result is about 0.013, just above the 0.01 that Shoot asks for.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            ++counts[image.pixel(x, y)];
        }
    }
    int total = 0;
    int most = 0;
    for (const int count : std::as_const(counts)) {
        total += count;
        most = std::max(most, count);
    }
    // An image without pixels has no samples. It gives 0.0, the same as a blank page, instead of
    // dividing by zero.
    return total ? 1.0 - double(most) / total : 0.0;
}

// The pages of the settings area, shot in the root frame; the last one with its panel open.
const QStringList &settingsScreens()
{
    // pages_data makes rows from this list and pages uses it to choose ShootScreen, so a name
    // added here gets both. ShootScreen still needs a branch for it, or it is shown as the about
    // page.
    static const QStringList screens{QStringLiteral("SettingsPage"), QStringLiteral("SettingsPage-focused"),
                                     QStringLiteral("FeedbackPage"), QStringLiteral("AboutOrzolaPage"),
                                     QStringLiteral("AboutOrzolaPageTerms")};
    return screens;
}

// The account and dietary-preference pages: each shown for a signed-in user, the account page
// also for nobody signed in.
const QStringList &accountScreens()
{
    // Used twice, like the list above: for the rows and for the choice of ShootAccountScreen. What
    // follows the dash is a state of the page and not part of its type.
    static const QStringList screens{QStringLiteral("MyAccountPage"), QStringLiteral("MyAccountPage-signedout"),
                                     QStringLiteral("DietaryPreferencesPage"),
                                     QStringLiteral("DietaryPreferencesPage-end"),
                                     QStringLiteral("AddDislikedIngredientPage")};
    return screens;
}

// The outer rectangle dims everything beneath the dialog layer. The box is 420 wide where there is
// room and otherwise keeps 16 free on either side: in a window 400 wide it is 400 - 32 = 368.
const QByteArray sampleDialog = R"(
import QtQuick
import QtQuick.Controls
import Orzola.Views

Rectangle {
    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.6)

    Pane {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        padding: 24
        Material.elevation: 6

        Column {
            width: parent.width
            spacing: 12
            Label { text: "Sample dialog"; font.pixelSize: Theme.fontTitle; font.bold: true }
            Label { text: "Dialogs cover the whole window, open panes included."; wrapMode: Text.Wrap; width: parent.width }
            Button { text: "Close"; highlighted: true }
        }
    }
}
)";

// A page of recipes as the home and search pages show them, under the shell's bar.
const QByteArray recipeGridPage = R"(
import QtQuick
import QtQuick.Controls
import Orzola.Views

Page {
    anchors.fill: parent
    z: 10
    background: Rectangle { color: Theme.pageBackground }

    header: ToolBar {
        height: Theme.topBarHeight
        background: Rectangle { color: Theme.accent }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: Theme.spacingLarge
            text: "Recipes"
            color: Theme.accentForeground
            font.pixelSize: Theme.fontTitle
            font.bold: true
        }
    }

    RecipeListView {
        objectName: "recipeGrid"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: Theme.spacing
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(1, Math.floor(parent.width / itemSize)) * itemSize
        itemSize: tileSize
        model: recipeList.Recipes
        isBusy: recipeList.IsLoadingMoreRecipes
    }
}
)";

// Counts the dietary-preference screen's refreshes: a kept page refreshes on every visit.
class RefreshesHeard : public QObject, public Mvvm::IHandle<AllergiesAndDietsRefreshMessage>
{
public:
    void Handle(const AllergiesAndDietsRefreshMessage &) override { ++Count; }
    // Starts from zero in each account row, because ShootAccountScreen makes a new listener on
    // every call.
    int Count = 0;
};

} // namespace

// Renders each page of the application at a wide and a narrow size, against the stand-in
// service, and keeps the pictures under the build folder for people to look at.
class ScreenshotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first row. The service is started and the message handler installed
    // before the application exists, so the launch already runs under both.
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QDir().mkpath(QStringLiteral(ORZOLA_SCREENSHOT_DIR));
        StartStandIn();
        defaultHandler = qInstallMessageHandler(recordQmlWarnings);

        m_app = std::make_unique<App>();
        m_app->Activate(Mvvm::ActivatedEventArgs{});
        // Activate may return before the first page is there. The rows use the root frame's
        // content and stack view without checking for them, so the launch has to get this far
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->RootFrame() && m_app->RootFrame()->Content(), 30000);
    }

    // A row is named after its page and width, and Shoot builds the file name from the same two:
    // "HomePage" at 400 becomes HomePage-400.png. Two rows with the same pair would overwrite each
    // other's picture.
    void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        // The widths lie on either side of the 720 at which ShootShell expects the menu to change
        // from a drawer to an inline pane. All rows of the wide size run before the first narrow
        // one.
        for (const QSize size : {QSize(1280, 800), QSize(400, 760)}) {
            for (const char *menu : {"NavigationRootPage-MenuOpen", "NavigationRootPage-MenuClosed"}) {
                QTest::addRow("%s-%d", menu, size.width()) << menu << size;
            }
            QTest::addRow("SampleDialog-%d", size.width()) << "SampleDialog" << size;
            QTest::addRow("SplashView-keyring-%d", size.width()) << "SplashView-keyring" << size;
            QTest::addRow("RecipeGrid-%d", size.width()) << "RecipeGrid" << size;
            // These names select the code as well: pages recognises them by their ending, apart
            // from the share sheet, and ShowAlert picks the view model by the full name.
            for (const char *alert : {"ServerErrorAlert", "NetworkErrorAlert", "DisplayErrorAlert", "ValidationAlert",
                                      "ShareSheet", "LoginAlert", "LoginWithEmailAlert", "RecipeServingsAlert",
                                      "OpenBrowserAlert", "ResetFilterAlert", "SessionEndedAlert"}) {
                QTest::addRow("%s-%d", alert, size.width()) << alert << size;
            }
            // The servings list as the keyboard leaves it: its current row two below the chosen one.
            QTest::addRow("RecipeServingsAlert-keyboard-%d", size.width()) << "RecipeServingsAlert-keyboard" << size;
            for (const QString &screen : settingsScreens()) {
                QTest::addRow("%s-%d", qPrintable(screen), size.width()) << screen << size;
            }
            for (const QString &screen : accountScreens()) {
                QTest::addRow("%s-%d", qPrintable(screen), size.width()) << screen << size;
            }
            // Shown as a dialog through ShootAlert, not navigated to, so it belongs to neither
            // list of screens.
            QTest::addRow("InfoPage-%d", size.width()) << "InfoPage" << size;
            for (const char *collections :
                 {"MyZofsCategoryPage", "MyZofsPage", "MyZofsCategoryPage-empty", "MyZofsPage-empty"}) {
                QTest::addRow("%s-%d", collections, size.width()) << collections << size;
            }
            QTest::addRow("TourPage-first-%d", size.width()) << "TourPage-first" << size;
            QTest::addRow("TourPage-middle-%d", size.width()) << "TourPage-middle" << size;
            // The state is joined to the page name with a dash here and split off again in
            // ShootRecipeDetail.
            for (const char *state : {"Minimized", "Ingredients", "Nutrition", "Directions", "DirectionsOffline",
                                      "Maximized", "FocusedTab", "FocusedButton"}) {
                QTest::addRow("RecipeDetailPage-%s-%d", state, size.width())
                    << QStringLiteral("RecipeDetailPage-%1").arg(QLatin1String(state)) << size;
            }
            // Has to stay behind the collections rows, which sign out and clear m_signedIn. The
            // search rows that follow start from the shell as this row leaves it, with its user
            // signed in.
            QTest::addRow("HomePage-%d", size.width()) << "HomePage" << size;
            for (const char *search :
                 {"SearchPage-welcome", "SearchPage-results", "SearchPage-filters", "SearchPage-focusedfilter",
                  "SearchPage-tastes", "SearchPage-noresults", "SearchPage-failed"}) {
                QTest::addRow("%s-%d", search, size.width()) << search << size;
            }
        }
    }

    // Chooses the helper by the row's name alone. Whatever the helper, the root frame first stands
    // still on the tour or on the shell.
    void pages()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        // Owned by this function, so the item is destroyed and leaves the dialog layer when the
        // row ends, also when a failing check returns early.
        std::unique_ptr<QQuickItem> dialog;
        // The tour's rows show the tour, the others the shell.
        const QString pageType = page.startsWith(QLatin1String("TourPage"))
                                     ? QStringLiteral("Orzola.Views.TourPage")
                                     : QStringLiteral("Orzola.Views.NavigationRootPage");
        QQuickItem *stackView = m_app->RootFrame()->StackView();
        // The tour is navigated to on every one of its rows. The shell is navigated to only when
        // another page is showing, so its own frame and pane carry over from row to row.
        if (pageType == QLatin1String("Orzola.Views.TourPage") || m_app->RootFrame()->SourcePageType() != pageType) {
            // In the window's own frame: the container's navigation goes to the shell's.
            QVERIFY(m_app->RootFrame()->Navigate(pageType));
        }
        // Frames slide between pages, and a helper that began during the slide could meet the page
        // that is leaving.
        QTRY_VERIFY_WITH_TIMEOUT(!stackView->property("busy").toBool(), 10000);
        if (page.startsWith(QLatin1String("TourPage"))) {
            if (page.endsWith(QLatin1String("middle"))) {
                auto *flipView = m_app->RootFrame()->Content()->findChild<QQuickItem *>(QStringLiteral("flipView"));
                QVERIFY(flipView);
                flipView->setProperty("currentIndex", 2);
                // Not moving is not enough by itself, as it also holds before the movement has
                // begun. The position settles it: at index 2 a view 1280 wide has to stand at
                // 2560, with room for rounding.
                QTRY_VERIFY_WITH_TIMEOUT(
                    !flipView->property("moving").toBool() &&
                        qFuzzyCompare(flipView->property("contentX").toReal(), 2 * flipView->width()),
                    10000);
            }
        }
        if (page == QLatin1String("SampleDialog")) {
            dialog = ShowOnDialogLayer(sampleDialog);
            QVERIFY(dialog);
        }
        if (page == QLatin1String("SplashView-keyring")) {
            // The splash as the keyring's prompt keeps the start waiting.
            m_app->Window()->resize(size);
            // The window system may answer the resize late; the splash is created once the window
            // has its final size.
            QTRY_COMPARE(m_app->Window()->size(), size);
            dialog = ShowOnDialogLayer("import QtQuick\nimport Orzola.Views\n"
                                       "SplashView { anchors.fill: parent; keyringWaiting: true }");
            QVERIFY(dialog);
        }
        if (settingsScreens().contains(page)) {
            ShootScreen(page, size);
            return;
        }
        if (page.startsWith(QLatin1String("RecipeDetailPage"))) {
            ShootRecipeDetail(page, size);
            return;
        }
        if (accountScreens().contains(page)) {
            ShootAccountScreen(page, size);
            return;
        }
        if (page == QLatin1String("RecipeGrid")) {
            ShootRecipeGrid(page, size);
            return;
        }
        // The servings alert is matched by its beginning because its second row ends in
        // "-keyboard".
        if (page.endsWith(QLatin1String("Alert")) || page.startsWith(QLatin1String("RecipeServingsAlert")) ||
            page == QLatin1String("ShareSheet") || page == QLatin1String("InfoPage")) {
            ShootAlert(page, size);
            return;
        }
        if (page.startsWith(QLatin1String("SearchPage"))) {
            ShootSearch(page, size);
            return;
        }
        if (page.startsWith(QLatin1String("MyZofs"))) {
            ShootMyZofs(page, size);
            return;
        }
        if (page == QLatin1String("HomePage")) {
            ShootHome(page, size);
            return;
        }
        if (page.startsWith(QLatin1String("NavigationRootPage"))) {
            ShootShell(page, size, page.endsWith(QLatin1String("MenuOpen")));
            return;
        }
        // Reached by the rows without a helper of their own: the tour, the sample dialog and the
        // splash.
        Shoot(page, size);
    }

    // The application is destroyed while the service it talks to is still running.
    void cleanupTestCase()
    {
        m_app.reset();
        m_standIn.Stop();
    }

private:
    // Called before the application is created, so the variables below are set by the time it can
    // read them.
    void StartStandIn()
    {
        QVERIFY(m_standIn.Start(QStringLiteral(ORZOLA_STANDIN_EXECUTABLE)));
        // Every entry of the feedback page shows.
        qputenv("ORZOLA_SUPPORT_EMAIL", "support@orzola.invalid");
        qputenv("ORZOLA_STORE_REVIEW_URL", "https://reviews.orzola.invalid/orzola");
    }

    // Builds an item from QML text and hangs it on the window's dialog layer. The layer becomes
    // the item's visual parent, not its owner: the caller holds it, and dropping the pointer takes
    // it off the window. Gives null when the QML does not compile, its root is not an item or the
    // window has no layer.
    std::unique_ptr<QQuickItem> ShowOnDialogLayer(const QByteArray &qml)
    {
        auto *layer = m_app->Window()->property("dialogLayer").value<QQuickItem *>();
        QQmlComponent component(&m_app->Engine());
        // The address names no real resource. It gives the engine's messages a source, with a
        // beginning that recordQmlWarnings recognises.
        component.setData(qml, QUrl(QStringLiteral("qrc:/ScreenshotDialog.qml")));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        if (!item || !layer) {
            // Printed here because the caller can only report that it got no item.
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        item->setParentItem(layer);
        return item;
    }

    // QCoro starts a task at once, so the dialog has been asked for when this call returns and
    // ShootAlert can look for its overlay. The page name is a reference and is read before the
    // first suspension only; nothing after the wait may use it.
    static QCoro::Task<std::shared_ptr<ViewModels::AlertBaseViewModel>> ShowAlert(const QString &page)
    {
        using namespace ViewModels::Partials::Alerts;
        using ViewModels::DialogManager;
        std::shared_ptr<ViewModels::AlertBaseViewModel> alert;
        if (page == QLatin1String("ServerErrorAlert")) {
            alert = DialogManager::GetDataContext<ServerErrorAlertViewModel>();
        } else if (page == QLatin1String("NetworkErrorAlert")) {
            alert = DialogManager::GetDataContext<NetworkErrorAlertViewModel>();
        } else if (page == QLatin1String("DisplayErrorAlert")) {
            auto display = DialogManager::GetDataContext<DisplayErrorAlertViewModel>();
            display->SetExceptionMessage(QStringLiteral("This e-mail address already belongs to another account."));
            alert = display;
        } else if (page == QLatin1String("InfoPage")) {
            alert = DialogManager::GetDataContext<ViewModels::Screens::InfoViewModel>();
        } else if (page == QLatin1String("LoginAlert")) {
            alert = DialogManager::GetDataContext<LoginAlertViewModel>();
        } else if (page == QLatin1String("LoginWithEmailAlert")) {
            alert = DialogManager::GetDataContext<LoginWithEmailAlertViewModel>();
        } else if (page == QLatin1String("ShareSheet")) {
            Platform::DataPackage package;
            package.Title = QStringLiteral("Lemon & thyme roast chicken");
            package.Text = QStringLiteral("A Sunday roast in an hour.");
            package.WebLink = QUrl(QStringLiteral("https://example.com/recipe/lemon-thyme-chicken"));
            alert = std::make_shared<ShareSheetViewModel>(package);
        } else if (page.startsWith(QLatin1String("RecipeServingsAlert"))) {
            // Both servings rows get the same alert. The keyboard row becomes different later,
            // through the keys ShootAlert presses.
            alert = std::make_shared<RecipeServingsAlertViewModel>(6, true);
        } else if (page == QLatin1String("ResetFilterAlert")) {
            auto reset = std::make_shared<ResetFilterAlertViewModel>();
            reset->FilterName = QStringLiteral("taste filters");
            alert = reset;
        } else if (page == QLatin1String("SessionEndedAlert")) {
            alert = DialogManager::GetDataContext<SessionEndedAlertViewModel>();
        } else if (page == QLatin1String("OpenBrowserAlert")) {
            auto open = std::make_shared<OpenBrowserAlertViewModel>();
            open->SetSourceRecipeUrl(QStringLiteral("https://example.com/recipe/lemon-thyme-chicken"));
            alert = open;
        } else {
            // Taken by the validation alert and by any name without a branch above, so a new alert
            // row that has none would show this one under its own name.
            alert = std::make_shared<ValidationAlertViewModel>(
                QStringLiteral("Enter your first name. Use a password of at least 6 characters."));
        }
        QCoro::Task<std::shared_ptr<ViewModels::AlertBaseViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        co_return co_await shown;
    }

    // The alert over the page the window shows, once it has slid in.
    void ShootAlert(const QString &page, QSize size)
    {
        m_app->Window()->resize(size);
        auto *layer = m_app->Window()->property("dialogLayer").value<QQuickItem *>();
        // Held and not awaited: the picture is taken while the dialog is open, before the task can
        // have a result.
        QCoro::Task<std::shared_ptr<ViewModels::AlertBaseViewModel>> shown = ShowAlert(page);
        // One child means the alert just asked for. Anything an earlier row left on the layer
        // would make it two and fail here.
        QCOMPARE(layer->childItems().size(), 1);
        QQuickItem *overlay = layer->childItems().constFirst();
        QTRY_VERIFY(!overlay->property("sliding").toBool());
        if (page.endsWith(QLatin1String("-keyboard"))) {
            // The keys go to the window and from there to the item with the focus. They are sent
            // after the slide and before Shoot, so the picture shows where they led.
            QTest::keyClick(m_app->Window(), Qt::Key_Down);
            QTest::keyClick(m_app->Window(), Qt::Key_Down);
        }
        Shoot(page, size);
        // The layer has to be empty again before the next row, which counts its children.
        QVERIFY(ViewModels::DialogManager::TryCloseDialog());
        QTRY_VERIFY(layer->childItems().isEmpty());
    }

    // The shell with its menu pane open or closed: inline when wide, a drawer when narrow.
    void ShootShell(const QString &page, QSize size, bool menuOpen)
    {
        // The size comes first, because the display mode checked below follows from the width.
        m_app->Window()->resize(size);
        QTRY_COMPARE(m_app->Window()->size(), size);
        // The shell has a frame of its own inside the root frame, and its first page may come
        // later than the shell itself.
        QTRY_VERIFY(NavigationRootPage::RootFrame() && NavigationRootPage::RootFrame()->Content());
        QQuickItem *splitView = NavigationRootPage::RootSplitView();
        QVERIFY(splitView);
        // A window 400 wide expects the pane to lie over the page, one 1280 wide beside it.
        QTRY_COMPARE(splitView->property("displayMode").toString(),
                     QLatin1String(size.width() < 720 ? "Overlay" : "Inline"));
        splitView->setProperty("isPaneOpen", menuOpen);
        // A shell that has not been narrow yet has no drawer.
        auto *drawer = splitView->property("drawer").value<QObject *>();
        QVERIFY(drawer || size.width() >= 720);
        // Answers 0.0 when there is no drawer, so one comparison serves both widths. A position of
        // 1.0 is expected for the open menu at 400 alone; at 1280 an open pane is inline and the
        // drawer stays shut.
        const auto drawerPosition = [drawer] { return drawer ? drawer->property("position").toReal() : 0.0; };
        QTRY_COMPARE(drawerPosition(), menuOpen && size.width() < 720 ? 1.0 : 0.0);
        Shoot(page, size);
        // The next rows start from the pane's usual state.
        splitView->setProperty("isPaneOpen", size.width() >= 720);
        // Without this wait the next row could begin with the drawer still closing.
        QTRY_COMPARE(drawerPosition(), 0.0);
    }

    // A page of the settings area in the root frame; the shell's page comes back afterwards.
    void ShootScreen(const QString &page, QSize size)
    {
        using namespace ViewModels::Screens;
        m_app->Window()->resize(size);
        // The page itself, not the frame's slide between two pages.
        m_app->RootFrame()->SetContentTransitions(false);
        // The window's own frame: the container's navigation belongs to the shell's frame.
        Mvvm::Frame *frame = m_app->RootFrame();
        // Both settings rows share this branch, and both about rows the last one. What tells them
        // apart comes after the navigation.
        if (page.startsWith(QLatin1String("SettingsPage"))) {
            QVERIFY(frame->Navigate(QStringLiteral("Orzola.Views.SettingsPage")));
        } else if (page == QLatin1String("FeedbackPage")) {
            QVERIFY(frame->Navigate(QStringLiteral("Orzola.Views.FeedbackPage")));
        } else {
            QVERIFY(frame->Navigate(QStringLiteral("Orzola.Views.AboutOrzolaPage")));
        }
        QQuickItem *content = m_app->RootFrame()->Content();
        QVERIFY(content);
        if (page == QLatin1String("AboutOrzolaPageTerms")) {
            // The first header opens the panel on the terms, loaded from the stand-in's web site.
            QTRY_VERIFY(content->property("pageLoaded").toBool());
            // While the panel is closed its headers lie along the bottom of the window. The click
            // goes a quarter of the way across and half a header up: with a header 48 high in a
            // window of 400 by 760 that is the point (100, 736).
            const qreal header = content->property("tabHeaderHeight").toReal();
            const QPoint onTerms(size.width() / 4, int(size.height() - header / 2));
            QTest::mouseMove(m_app->Window(), onTerms);
            QTest::mouseClick(m_app->Window(), Qt::LeftButton, {}, onTerms);
            QTRY_VERIFY(content->property("tabOpen").toBool());
            // No hover highlight left on the header in the picture.
            QTest::mouseMove(m_app->Window(), QPoint(size.width() - 10, 10));
            // Each tab makes its web view when it is first shown.
            QQuickItem *webView = nullptr;
            // The assignment inside the check is intended. The macro evaluates its expression
            // again until the view is found, and leaves the pointer set for the lines below.
            QTRY_VERIFY((webView = Tests::RecipeDetail::Find(content, QStringLiteral("webView"))));
            // Progress is awaited before the loading flag, because a view that has not begun to
            // load is not loading either.
            QTRY_COMPARE_WITH_TIMEOUT(webView->property("loadProgress").toInt(), 100, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!webView->property("loading").toBool(), 30000);
            QTRY_COMPARE(content->property("panelY").toReal(), content->property("openTop").toReal());
            // The web page's first frame arrives after its load: wait until its text shows.
            const QRect text(0, int(content->property("openTop").toReal() + header), size.width(), 200);
            // Measures a strip 200 high beneath the header and not the whole window, whose other
            // content could pass the limit while the web page is still blank.
            QTRY_VERIFY_WITH_TIMEOUT(shareOfDetail(m_app->Window()->grabWindow().copy(text)) > 0.01, 10000);
        }
        if (page.endsWith(QLatin1String("-focused"))) {
            // The keyboard's ring on the second entry.
            QList<QQuickItem *> entries;
            // Qt keeps this class in its private headers, so the items are recognised by class
            // name and not by a cast.
            for (QQuickItem *item : content->findChildren<QQuickItem *>()) {
                if (item->inherits("QQuickItemDelegate"))
                    entries.append(item);
            }
            QVERIFY(entries.size() > 1);
            // The reason given matters: Qt Quick Controls treat focus that came by Tab as keyboard
            // focus, which plain active focus is not.
            entries.at(1)->forceActiveFocus(Qt::TabFocusReason);
            QTRY_VERIFY(Tests::RecipeDetail::Find(entries.at(1), QStringLiteral("focusRing"))->isVisible());
        }
        Shoot(page, size);
        // One page was opened above the shell, so one step back returns to it.
        QVERIFY(frame->GoBack());
        QTRY_COMPARE(m_app->RootFrame()->SourcePageType(), QStringLiteral("Orzola.Views.NavigationRootPage"));
        m_app->RootFrame()->SetContentTransitions(true);
    }

    // A recipe of the stand-in, signed in, with its panel minimized, open on each tab (the
    // directions on the stand-in's source page) or maximized.
    void ShootRecipeDetail(const QString &page, QSize size)
    {
        using namespace Tests::RecipeDetail;
        // The part after the first dash: "RecipeDetailPage-FocusedTab" gives "FocusedTab".
        const QString state = page.section(QLatin1Char('-'), 1);
        m_app->Window()->resize(size);
        QTRY_COMPARE(m_app->Window()->size(), size);
        m_app->RootFrame()->SetContentTransitions(false);
        // Set before the navigation, so the page is built for a signed-in user. It is taken back
        // once the picture is made.
        SetSignedIn(true);
        Mvvm::Frame *frame = m_app->RootFrame();
        QVERIFY(frame->Navigate(QStringLiteral("Orzola.Views.RecipeDetailPage"), QStringLiteral("lemon-tart")));
        QQuickItem *content = frame->Content();
        QVERIFY(content);
        QQuickItem *picture = Find(content, QStringLiteral("RecipeImage"));
        QVERIFY(picture);
        QQuickItem *tabs = Find(content, QStringLiteral("TabControl"));
        QVERIFY(tabs);
        // The recipe comes from the service after the page has opened. The steps below address
        // tabs by index up to 2, so all three have to be there.
        QTRY_COMPARE_WITH_TIMEOUT(tabs->property("itemsCount").toInt(), 3, 20000);
        // Loaded, failed, or none to load.
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() != 2, 15000);
        const bool focused = state.startsWith(QLatin1String("Focused"));
        const bool offline = state == QLatin1String("DirectionsOffline");
        // Ingredients and the two focus states use tab 0, Nutrition tab 1, and all other states
        // tab 2. Maximized therefore shows the directions. Minimized gets 2 as well without
        // opening a tab, which is why the conditions below exclude it by name.
        const int tab = state == QLatin1String("Ingredients") || focused ? 0
                        : state == QLatin1String("Nutrition")            ? 1
                                                                         : 2;
        if (state != QLatin1String("Minimized")) {
            QVERIFY(TapHeader(content, tab));
        }
        // The keyboard's focus ring on the second header, or on a button over the picture.
        if (state == QLatin1String("FocusedTab")) {
            QQuickItem *headers = Find(content, QStringLiteral("headerListView"));
            QVERIFY(headers);
            // The header list takes the focus and its current index moves to 1 while tab 0 stays
            // open, so the picture tells the focused header from the selected one.
            headers->forceActiveFocus(Qt::TabFocusReason);
            headers->setProperty("currentIndex", 1);
            QTRY_VERIFY(Find(ItemAtIndex(headers, 1), QStringLiteral("headerFocusRing"))->isVisible());
        } else if (state == QLatin1String("FocusedButton")) {
            QQuickItem *share = Find(content, QStringLiteral("shareButton"));
            QVERIFY(share);
            share->forceActiveFocus(Qt::TabFocusReason);
            QTRY_VERIFY(Find(share, QStringLiteral("focusRing"))->isVisible());
        }
        if (state == QLatin1String("Maximized")) {
            QQuickItem *maximize = Find(content, QStringLiteral("MaximizeButton"));
            QVERIFY(maximize);
            // A click on a checkable button changes its state and then emits clicked. Calling
            // toggle does not emit clicked, so both are invoked, in the order of a real click.
            QVERIFY(QMetaObject::invokeMethod(maximize, "toggle"));
            QVERIFY(QMetaObject::invokeMethod(maximize, "clicked"));
        }
        if (tab == 2 && state != QLatin1String("Minimized")) {
            QQuickItem *webView = Find(content, QStringLiteral("webView"));
            QVERIFY(webView);
            // The offline state waits for this as well: it first loads the recipe's page and then
            // replaces it with an address that fails.
            QTRY_COMPARE_WITH_TIMEOUT(webView->property("loadProgress").toInt(), 100, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!webView->property("loading").toBool(), 30000);
            if (offline) {
                // A source that cannot be reached, as when the machine is offline.
                webView->setProperty("url", QUrl(QStringLiteral("http://127.0.0.1:9/recipe")));
                QQuickItem *failed = Find(content, QStringLiteral("loadFailed"));
                QVERIFY(failed);
                // The item is found before the failure has happened; its becoming visible is the
                // sign of it.
                QTRY_VERIFY_WITH_TIMEOUT(failed->isVisible(), 30000);
            }
        }
        // The slide has ended.
        QQuickItem *panel = Find(content, QStringLiteral("TabContainer"));
        QVERIFY(panel);
        // Keeps the event loop running for a fixed time, so that the panel's position read below
        // is the one it rests at.
        QTest::qWait(400);
        // The strip measured here starts 140 below the panel's top, with a negative position
        // counted as 0 so that it stays inside the window. The offline state is left out because
        // it has no web page to wait for.
        if (tab == 2 && state != QLatin1String("Minimized") && !offline) {
            // The web page's first frame arrives after its load: wait until its text shows.
            const QRect below(0, int(std::max<qreal>(0, panel->y()) + 140), size.width(), 160);
            QTRY_VERIFY_WITH_TIMEOUT(shareOfDetail(m_app->Window()->grabWindow().copy(below)) > 0.01, 10000);
        }
        Shoot(page, size);
        SetSignedIn(false);
        // A loop, because more than one page may lie above the shell. It also stops when there is
        // nothing to go back to, and the comparison below then reports the page that was left
        // showing.
        while (frame->SourcePageType() != QLatin1String("Orzola.Views.NavigationRootPage") && frame->CanGoBack()) {
            QVERIFY(frame->GoBack());
        }
        QTRY_COMPARE(frame->SourcePageType(), QStringLiteral("Orzola.Views.NavigationRootPage"));
        m_app->RootFrame()->SetContentTransitions(true);
    }

    // A page of the account area in the root frame, for a signed-in user unless the row says
    // otherwise; nobody is signed in afterwards.
    void ShootAccountScreen(const QString &page, QSize size)
    {
        const auto auth = Mvvm::IoC::Get<IAuthenticationService>();
        const bool signedIn = !page.endsWith(QLatin1String("signedout"));
        if (signedIn) {
            User user;
            user.Email = QStringLiteral("ada@example.org");
            user.Username = QStringLiteral("ada");
            user.FirstName = QStringLiteral("Ada");
            user.LastName = QStringLiteral("Lovelace");
            user.AuthenticationProviderName = QStringLiteral("orzola");
            user.Token = QStringLiteral("screenshot");
            // The three preferences are comma-separated lists, numbers in the first two and names
            // in the third. A name may contain a space, as "blue cheese" does.
            user.Diets = QStringLiteral("2,6");
            user.Allergies = QStringLiteral("3,5");
            user.DislikedIngredients = QStringLiteral("cilantro,olives,blue cheese");
            // The call is made on the concrete class, so the service registered for the interface
            // has to be of that class. Waiting here means the user is in place before the page is
            // created.
            QCoro::waitFor(std::dynamic_pointer_cast<AuthenticationService>(auth)->ReplaceSignedInUserAsync(user));
        }
        m_app->Window()->resize(size);
        m_app->RootFrame()->SetContentTransitions(false);
        Mvvm::Frame *frame = m_app->RootFrame();
        // Drops the state after the dash: "MyAccountPage-signedout" opens
        // Orzola.Views.MyAccountPage.
        const QString pageType = QStringLiteral("Orzola.Views.") + page.section(u'-', 0, 0);
        RefreshesHeard refreshes;
        // Subscribed before the navigation, so that the refresh this visit sets off is not missed.
        Mvvm::IoC::Get<Mvvm::EventAggregator>()->Subscribe(&refreshes);
        QVERIFY(frame->Navigate(pageType));
        QQuickItem *content = frame->Content();
        QVERIFY(content);
        if (page == QLatin1String("MyAccountPage")) {
            auto *profile = content->findChild<QQuickItem *>(QStringLiteral("profileImage"));
            QVERIFY(profile);
            QTRY_COMPARE(profile->property("status").toInt(), 1); // Ready
        } else if (page.startsWith(QLatin1String("DietaryPreferencesPage"))) {
            // Holds the picture back until the refresh of this visit has been heard.
            QTRY_COMPARE(refreshes.Count, 1);
            if (page.endsWith(QLatin1String("-end"))) {
                // The end of the page, the ingredients the user avoids: the page's own flickable
                // is the tallest one.
                QQuickItem *flickable = nullptr;
                for (QQuickItem *item : content->findChildren<QQuickItem *>()) {
                    if (item->inherits("QQuickFlickable") &&
                        (!flickable ||
                         item->property("contentHeight").toReal() > flickable->property("contentHeight").toReal()))
                        flickable = item;
                }
                QVERIFY(flickable);
                // The content has to be laid out and taller than the view, or the offset set below
                // would be zero or negative.
                QTRY_VERIFY(flickable->property("contentHeight").toReal() > flickable->height());
                // The largest useful offset is the content's height less the view's: content 1500
                // high in a view of 700 is scrolled to 800, which shows its last 700.
                flickable->setProperty("contentY", flickable->property("contentHeight").toReal() - flickable->height());
            }
        } else if (page == QLatin1String("AddDislikedIngredientPage")) {
            auto *viewModel = content->property("viewModel").value<QObject *>();
            auto *searchBox = viewModel->property("SearchBoxViewModel").value<QObject *>();
            QTRY_VERIFY(searchBox->property("IsOpen").toBool());
            // The term is set on the view model once the box is open, not typed. The suggestions
            // may take a while to arrive, so the list is polled below.
            searchBox->setProperty("SearchTerm", QStringLiteral("to"));
            auto *box = content->findChild<QQuickItem *>(QStringLiteral("autoSuggestBox"));
            QVERIFY(box);
            QTRY_VERIFY_WITH_TIMEOUT(box->property("suggestionsOpen").toBool(), 10000);
        }
        Shoot(page, size);
        QVERIFY(frame->GoBack());
        QTRY_COMPARE(m_app->RootFrame()->SourcePageType(), QStringLiteral("Orzola.Views.NavigationRootPage"));
        m_app->RootFrame()->SetContentTransitions(true);
        if (signedIn)
            QCoro::waitFor(auth->LogoutAsync());
    }

    // The stand-in's home feed in a recipe grid, with its pictures loaded.
    void ShootRecipeGrid(const QString &page, QSize size)
    {
        m_app->Window()->resize(size);
        // The number of columns depends on the width alone; Shoot checks the full size later.
        QTRY_COMPARE(m_app->Window()->width(), size.width());
        const auto feed = Mvvm::IoC::Get<IHomeFeedService>();
        // The list gets its loader as a function. The lambda keeps its own copy of the service
        // pointer, so the service lives as long as the loader.
        ViewModels::Partials::PaginatedRecipeListViewModel list(
            Mvvm::IoC::Get<IPlatformService>(),
            [feed](int start, int limit, int imageSize) { return feed->GetHomeFeedAsync(start, limit, imageSize); });
        QCoro::waitFor(list.LoadRecipesAsync());
        // Also makes the access to the first recipe below valid.
        QVERIFY(list.Recipes().size() > 0);

        // The order of these locals matters, as they are destroyed in reverse: first the grid,
        // then the component and the context, and last the list whose address the context holds.
        QQmlContext context(m_app->Engine().rootContext());
        context.setContextProperty(QStringLiteral("recipeList"), &list);
        // The QML rounds the grid's width down to whole tiles: a tile of 180 in a window 400 wide
        // gives two columns and a grid of 360.
        context.setContextProperty(QStringLiteral("tileSize"), list.Recipes().at(0)->ItemSize());
        QQmlComponent component(&m_app->Engine());
        component.setData(recipeGridPage, QUrl(QStringLiteral("qrc:/ScreenshotRecipeGrid.qml")));
        // Created in this context, because the QML refers to recipeList and tileSize by name.
        std::unique_ptr<QQuickItem> grid(qobject_cast<QQuickItem *>(component.create(&context)));
        QVERIFY2(grid, qPrintable(component.errorString()));
        // Lies over the shell in the same window through the z value in its QML, and goes away
        // with the pointer when the row ends.
        grid->setParentItem(m_app->Window()->contentItem());
        QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(grid.get()), 15000);
        Shoot(page, size);
    }

    // The collections of a stand-in account in the shell's frame, as the menu shows them: the
    // sample ones, or the same collections after every recipe was un-saved.
    void ShootMyZofs(const QString &page, QSize size)
    {
        m_app->Window()->resize(size);
        QTRY_COMPARE(m_app->Window()->size(), size);
        const bool empty = page.endsWith(QLatin1String("-empty"));
        // Comes before the navigation, so the page opens for this account.
        SignInToTheStandIn(empty);
        Mvvm::Frame *frame = NavigationRootPage::RootFrame();
        QVERIFY(frame);
        frame->SetContentTransitions(false);
        // The frame is navigated directly and not through the menu, so the menu's selection is set
        // by hand to match.
        NavigationRootPage::Current()->SetSelectedItem(NavigationRootPage::MyZofsIndex);
        // The longer name MyZofsCategoryPage does not begin with "MyZofsPage", so the prefix
        // separates the two pages with or without "-empty".
        const bool collection = page.startsWith(QLatin1String("MyZofsPage"));
        // The page of a single collection takes the collection's name as its parameter; the other
        // one takes none.
        QVERIFY(frame->Navigate(collection ? QStringLiteral("Orzola.Views.MyZofsPage")
                                           : QStringLiteral("Orzola.Views.MyZofsCategoryPage"),
                                collection ? QVariant(QStringLiteral("Baking")) : QVariant()));
        QQuickItem *content = frame->Content();
        QVERIFY(content);
        // An empty page has no pictures, for which PicturesLoaded stays false, so it needs a sign
        // of its own.
        if (empty) {
            auto *emptyState = content->findChild<QQuickItem *>(QStringLiteral("emptyState"));
            QVERIFY(emptyState);
            QTRY_VERIFY_WITH_TIMEOUT(emptyState->isVisible(), 15000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(content), 15000);
        }
        Shoot(page, size);
        QVERIFY(frame->GoBack());
        NavigationRootPage::Current()->SetSelectedItem(NavigationRootPage::HomeIndex);
        frame->SetContentTransitions(true);
        // The rows before the home page's show the application to nobody signed in; that row
        // signs its cook in again.
        QCoro::waitFor(Mvvm::IoC::Get<IAuthenticationService>()->LogoutAsync());
        m_signedIn = false;
    }

    static void SignInToTheStandIn(bool withoutSavedRecipes)
    {
        const auto auth = Mvvm::IoC::Get<IAuthenticationService>();
        const QString email =
            withoutSavedRecipes ? QStringLiteral("new.cook@example.org") : QStringLiteral("cook@example.org");
        const AuthenticationResult signedIn = QCoro::waitFor(auth->LoginAsync(email, QStringLiteral("orzola")));
        QVERIFY(signedIn.IsSuccessful);
        const auto collections = Mvvm::IoC::Get<ICollectionsService>();
        if (withoutSavedRecipes) {
            // Every recipe the account starts with is un-saved.
            for (const Recipe &recipe :
                 QCoro::waitFor(collections->GetMyZofsAllByCategory(QStringLiteral("all-zofs"), 0))) {
                // The list was fetched whole before the loop, so removing recipes does not disturb
                // the iteration. If none are saved the loop does nothing.
                QVERIFY(QCoro::waitFor(collections->YuckRecipeAsync(recipe.ServerId)));
            }
            return;
        }
        // A few more saved recipes than the account starts with, one of them baked.
        for (const char *recipe :
             {"tomato-basil-soup", "herb-roast-chicken", "green-pea-risotto", "blueberry-pancakes"}) {
            // Each save is checked, since a recipe that was not saved would be missing from the
            // picture without any other sign.
            QVERIFY(QCoro::waitFor(collections->ZoffRecipeAsync(QString::fromLatin1(recipe))));
        }
        // The recipe is one of those just saved, and it goes into the collection the MyZofsPage
        // rows are there to show.
        QCoro::waitFor(collections->AddRecipeToCollection(QStringLiteral("baking"),
                                                          QStringLiteral("blueberry-pancakes"), QString()));
    }

    // The shell's home feed for a signed-in cook on a new installation: the welcome message,
    // the refresh bar and the tiles with their Zof buttons.
    void ShootHome(const QString &page, QSize size)
    {
        m_app->Window()->resize(size);
        QTRY_COMPARE(m_app->Window()->size(), size);
        // No hover on a tile: the pointer rests, from the start, on the window's bar.
        QCursor::setPos(m_app->Window()->screen(), m_app->Window()->mapToGlobal(QPoint(size.width() - 10, 10)));
        // The line above moves the platform's pointer, this one sends the window a move to the
        // same place: (1270, 10) in the wide window, (390, 10) in the narrow one.
        QTest::mouseMove(m_app->Window(), QPoint(size.width() - 10, 10));
        // Skipped while the user of an earlier home row is still in place, so the same user is not
        // inserted twice.
        if (!m_signedIn) {
            // The user is written straight to the local storage, with no login. This has to be
            // finished before the new shell is opened.
            Repository repository;
            User user;
            user.Email = QStringLiteral("cook@example.org");
            user.Username = QStringLiteral("cook");
            user.AuthenticationProviderName = QStringLiteral("orzola");
            user.Token = QStringLiteral("token");
            user.TokenExpiration = 1700000000;
            QCoro::waitFor(repository.InsertAsync(user));
            m_signedIn = true;
            // A new shell: its home screen is activated signed in.
            QVERIFY(m_app->RootFrame()->Navigate(QStringLiteral("Orzola.Views.NavigationRootPage")));
        }
        // The first two conditions guard the third, since the frame and its content may be missing
        // while the shell is being built.
        QTRY_VERIFY_WITH_TIMEOUT(NavigationRootPage::RootFrame() && NavigationRootPage::RootFrame()->Content() &&
                                     NavigationRootPage::RootFrame()->SourcePageType() ==
                                         QLatin1String("Orzola.Views.HomePage"),
                                 10000);
        QQuickItem *home = NavigationRootPage::RootFrame()->Content();
        auto *bar = home->findChild<QQuickItem *>(QStringLiteral("refreshBar"));
        auto *welcome = home->findChild<QQuickItem *>(QStringLiteral("welcomeMessage"));
        QVERIFY(bar && welcome);
        // The bar has to be shown, at rest and no longer spinning. Any one of these alone can hold
        // while the others do not.
        QTRY_VERIFY_WITH_TIMEOUT(
            bar->isVisible() && !bar->property("sliding").toBool() && !bar->property("spinning").toBool(), 15000);
        // Checked once and not polled: by the time the bar has settled the message has to be
        // there.
        QVERIFY(welcome->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(home), 15000);
        Shoot(page, size);
    }

    // The search screen in the shell: its welcome, the results of a term with the counts in the
    // header, the filter panel open over them, and a term that finds nothing.
    void ShootSearch(const QString &page, QSize size)
    {
        using ViewModels::Screens::SearchViewModel;
        m_app->Window()->resize(size);
        QTRY_COMPARE(m_app->Window()->size(), size);
        QTest::mouseMove(m_app->Window(), QPoint(size.width() - 10, 10));
        Mvvm::Frame *shell = NavigationRootPage::RootFrame();
        QVERIFY(shell);
        // The container's navigation service drives the shell's frame, so it is used here, where
        // the pages of the root frame need that frame's own Navigate.
        if (shell->SourcePageType() != QLatin1String("Orzola.Views.SearchPage")) {
            Mvvm::IoC::Get<Mvvm::NavigationService>()->NavigateToViewModel<SearchViewModel>();
        }
        QTRY_VERIFY_WITH_TIMEOUT(shell->SourcePageType() == QLatin1String("Orzola.Views.SearchPage") &&
                                     !shell->StackView()->property("busy").toBool(),
                                 10000);
        NavigationRootPage::Current()->SetSelectedItem(NavigationRootPage::SearchIndex);
        QQuickItem *content = shell->Content();
        // The checks below read the state of the search from this object while they look at the
        // page, so it has to be the view model the page shows.
        const auto screen = Mvvm::IoC::Get<SearchViewModel>();
        const auto events = Mvvm::IoC::Get<Mvvm::EventAggregator>();
        auto *filterArea = content->findChild<QQuickItem *>(QStringLiteral("filterArea"));
        QVERIFY(filterArea);
        // The panel is closed before anything else, so that each look starts from the same state
        // even if it was left open. The shade is awaited too, as it may take longer to go than the
        // panel.
        events->PublishOnUIThread(FilterPanelCloseMessage{});
        auto *shade = content->findChild<QQuickItem *>(QStringLiteral("recipeShade"));
        QVERIFY(shade);
        QTRY_VERIFY(!filterArea->isVisible() && !shade->isVisible());
        const QString look = page.section(QLatin1Char('-'), 1);
        if (look == QLatin1String("welcome")) {
            // As the user empties the box.
            auto *header = content->findChild<QQuickItem *>(QStringLiteral("pageHeader"));
            auto *box = content->findChild<QQuickItem *>(QStringLiteral("controlsSearchBox"));
            QVERIFY(header && box);
            box->setProperty("text", QString());
            QMetaObject::invokeMethod(header, "controlsSearchBox_TextChanged", Q_ARG(QString, QString()));
            QTRY_VERIFY(screen->IsWelcomeVisible());
        } else {
            // The term decides the outcome: "marzipan" finds nothing and "chicken" has results.
            // The failed search uses "soup", a term no other row searches for.
            const QString term = look == QLatin1String("noresults") ? QStringLiteral("marzipan")
                                 : look == QLatin1String("failed")  ? QStringLiteral("soup")
                                                                    : QStringLiteral("chicken");
            // A search the service cannot be reached for; the alert it brings is closed for the picture.
            const QByteArray serviceBase = qgetenv("ORZOLA_SERVER_API_BASE_URL");
            if (look == QLatin1String("failed"))
                qputenv("ORZOLA_SERVER_API_BASE_URL", "http://127.0.0.1:9/mapi/v6/");
            // Puts the address back when this block ends, also when a failing check returns early.
            // Without it the later rows would go on searching at the dead address.
            const auto restoreBase = qScopeGuard([serviceBase] { qputenv("ORZOLA_SERVER_API_BASE_URL", serviceBase); });
            // A set taste shows in its summary.
            screen->SetSweetValue(look == QLatin1String("tastes") ? 5 : 3);
            // Set before the message goes out, so a handler that reads the setting finds the new
            // term.
            AppSettings::LastSearch = term;
            events->PublishOnUIThread(SearchSubmittedMessage{term});
            // The animation is hidden before a search starts as well, so the term is compared too:
            // together they say that this search has ended.
            QTRY_VERIFY_WITH_TIMEOUT(!screen->IsPotAnimationVisible() && screen->SearchTerm() == term, 15000);
            if (look == QLatin1String("noresults")) {
                QVERIFY(screen->IsNoResultsVisible());
            } else if (look == QLatin1String("failed")) {
                QTRY_VERIFY(screen->IsSearchFailed());
                // The alert may open a little after the search has failed. It is awaited before
                // being closed, since closing too early would find no dialog.
                QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 1);
                QVERIFY(ViewModels::DialogManager::TryCloseDialog());
                QTRY_VERIFY(m_app->Window()->property("dialogLayer").value<QQuickItem *>()->childItems().isEmpty());
            } else {
                QVERIFY(screen->HasResults());
                QTRY_VERIFY_WITH_TIMEOUT(PicturesLoaded(content), 15000);
            }
        }
        if (look == QLatin1String("filters") || look == QLatin1String("focusedfilter") ||
            look == QLatin1String("tastes")) {
            events->PublishOnUIThread(FilterPanelToggleMessage{true});
            // The panel slides in from the side and has arrived when its right edge meets its
            // parent's: one 320 wide in a parent of 1280 rests at x 960.
            QTRY_COMPARE(filterArea->x() + filterArea->width(), filterArea->parentItem()->width());
        }
        if (look == QLatin1String("tastes")) {
            // The taste sliders, at the option side of the filter area.
            auto *button = content->findChild<QQuickItem *>(QStringLiteral("tastesFilterBtn"));
            auto *scroller = filterArea->findChild<QQuickItem *>(QStringLiteral("filterPnl"));
            QVERIFY(button && scroller);
            QMetaObject::invokeMethod(button, "clicked");
            // Waits until the scroller has travelled the whole way across. The button's signal was
            // invoked directly, so the pointer stays off the panel in the picture.
            QTRY_COMPARE(scroller->property("contentX").toReal(), 240.0);
        }
        if (look == QLatin1String("focusedfilter")) {
            // The keyboard's ring on a category.
            auto *category = content->findChild<QQuickItem *>(QStringLiteral("prepTimeFilterBtn"));
            QVERIFY(category);
            category->forceActiveFocus(Qt::TabFocusReason);
            QTRY_VERIFY(Tests::RecipeDetail::Find(category, QStringLiteral("focusRing"))->isVisible());
        }
        // The header's summary has slid in, or is not shown at all.
        auto *summary = content->findChild<QQuickItem *>(QStringLiteral("filterTxtPnl"));
        QVERIFY(summary);
        // During a fade the opacity lies between these values. Both ends are exact in floating
        // point, so plain comparison works.
        QTRY_VERIFY(summary->opacity() == 0.0 || summary->opacity() == 1.0);
        Shoot(page, size);
        // The rows after these expect the shell where it was.
        events->PublishOnUIThread(FilterPanelCloseMessage{});
        // Search was opened above the page the shell showed before, so one step back restores it.
        // The slide is awaited because the next row uses the same frame.
        QVERIFY(shell->GoBack());
        QTRY_VERIFY_WITH_TIMEOUT(shell->SourcePageType() != QLatin1String("Orzola.Views.SearchPage") &&
                                     !shell->StackView()->property("busy").toBool(),
                                 10000);
    }

    // Delegates are children of the view's content item, not of their QObject parent.
    static void CollectPictures(const QQuickItem *item, QList<const QQuickItem *> &pictures)
    {
        // Walks the tree of visual children depth first and adds matches to the caller's list. It
        // also descends into an item that matched, and does not ask whether an item is visible.
        for (const QQuickItem *child : item->childItems()) {
            if (child->objectName() == QLatin1String("recipeImage") ||
                child->objectName() == QLatin1String("collectionImage"))
                pictures.append(child);
            CollectPictures(child, pictures);
        }
    }

    // Meant to be polled. A tree without pictures counts as not loaded: all_of is true for an
    // empty list, and a grid whose tiles do not exist yet would otherwise pass. A failed picture
    // counts as finished, so statuses 1 and 3 together give true, while 1 and 2 give false because
    // one is still loading.
    static bool PicturesLoaded(const QQuickItem *root)
    {
        QList<const QQuickItem *> pictures;
        CollectPictures(root, pictures);
        return !pictures.isEmpty() && std::all_of(pictures.cbegin(), pictures.cend(), [](const QQuickItem *image) {
            const int status = image->property("status").toInt();
            // Ready or Error; a collection without a picture has nothing to load.
            return status == 1 || status == 3 || (status == 0 && image->property("source").toUrl().isEmpty());
        });
    }

    // The common end of all rows. It waits for the size and then for a new frame before it grabs,
    // so the picture cannot show the window as it was before. The page has to be settled when this
    // is called, as no animation is awaited here.
    void Shoot(const QString &page, QSize size)
    {
        QQuickWindow *window = m_app->Window();
        qmlWarnings().clear();
        window->resize(size);
        // The window system answers a resize later; a frame swapped before that has the old size.
        QTRY_COMPARE_WITH_TIMEOUT(window->contentItem()->size().toSize(), size, 10000);
        QVERIFY(Tests::AwaitNextFrame(window, 10000));
        const QImage image = window->grabWindow();
        // The grabbed image is measured in device pixels. On a screen with a ratio of 2, a window
        // of 400 by 760 gives 800 by 1520, and dividing brings back the size asked for.
        QCOMPARE(image.size() / image.devicePixelRatio(), size);
        const QString file = QStringLiteral(ORZOLA_SCREENSHOT_DIR "/%1-%2.png").arg(page).arg(size.width());
        // Saved before it is judged, so a picture that fails the checks below can still be looked
        // at.
        QVERIFY(image.save(file));
        QVERIFY2(shareOfDetail(image) > 0.01, qPrintable(file + QStringLiteral(" is blank")));
        // Comes last and prints all recorded messages, one to a line, so a failure names
        // everything that was logged for this picture.
        QVERIFY2(qmlWarnings().isEmpty(), qPrintable(qmlWarnings().join(QLatin1Char('\n'))));
    }

    // As members, the temporary home and the substitute below exist before initTestCase launches
    // the application, and outlive it.
    Testing::TemporaryHome m_home;
    // The launch registers the tile task: never with the developer's own systemd.
    Testing::FakeSystemd m_systemd;
    // Declared before the application, so the application is destroyed first even when
    // cleanupTestCase has not run.
    Tests::StandInProcess m_standIn;
    std::unique_ptr<App> m_app;
    // True while the user inserted by ShootHome is in place. ShootMyZofs clears it when it signs
    // out; the sign-ins of the other helpers do not touch it.
    bool m_signedIn = false;
};

// The order here is fixed. The flags have to be in the environment before the web engine starts,
// and Qt requires the engine to be initialised before the application object is constructed.
int main(int argc, char *argv[])
{
    // As the program does, for the about page's web view; as root its sandbox cannot start.
    if (geteuid() == 0) {
        // Appended after a space, so flags that were already set are kept.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
    }
    QtWebEngineQuick::initialize();
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Orzola"));
    // Constructed after the application object and destroyed before it, because the window and
    // engine it comes to hold need one.
    ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenshotTest.moc"
