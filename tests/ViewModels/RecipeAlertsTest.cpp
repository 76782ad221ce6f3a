/*
 * Checks the servings alert and the open-browser alert together with the view models that raise
 * them. A view model shows its alert through DialogManager; the recording host keeps it, the test
 * fetches it with Last and answers it, and the answer goes back to the view model or out to the
 * desktop. The host, the failure hook and the URL handlers are installed once for the whole run.
 * Alerts close asynchronously, so the tests wait for the open dialog count to reach 0.
 */
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/OpenBrowserAlertViewModel.h"
#include "ViewModels/Partials/Alerts/RecipeServingsAlertViewModel.h"
#include "ViewModels/Partials/RecipeDirectionsViewModel.h"
#include "ViewModels/Partials/RecipeIngredientsViewModel.h"

#include "Mvvm/Execute.h"
#include "RecordingDialogHost.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace Orzola;
using namespace Orzola::ViewModels;
using namespace Orzola::ViewModels::Partials;
using namespace Orzola::ViewModels::Partials::Alerts;

// Receives what the alert hands to the desktop instead of a browser.
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    // Shared by all rows, so a test that looks at it clears it first.
    QList<QUrl> Opened;

public Q_SLOTS:
    // QDesktopServices calls the handler by its name, so this has to stay a slot called open that
    // takes a QUrl.
    void open(const QUrl &url) { Opened.append(url); }
};

class RecipeAlertsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DialogManager::SetHost(&m_host);
        Mvvm::Execute::SetFailureHook([](std::exception_ptr) { QFAIL("an action failed"); });
        // Schemes the alert should refuse get a handler too, so an address passed on by mistake is
        // recorded here and starts no real program.
        for (const char *scheme : {"http", "https", "file", "ftp", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_browser, "open");
    }

    void cleanupTestCase()
    {
        // The host and the handlers point to members of this object, so they are taken away before
        // it is destroyed.
        DialogManager::SetHost(nullptr);
        for (const char *scheme : {"http", "https", "file", "ftp", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void servingsItems_data()
    {
        QTest::addColumn<bool>("showReset");
        QTest::addColumn<int>("count");

        QTest::newRow("without reset") << false << 25;
        // The numbers 1 to 25 give 25 entries; the reset is one more at the end and carries the
        // number 0.
        QTest::newRow("with reset") << true << 26;
    }

    void servingsItems()
    {
        QFETCH(bool, showReset);
        QFETCH(int, count);

        const RecipeServingsAlertViewModel alert(4, showReset);
        QCOMPARE(alert.Items().size(), count);
        QCOMPARE(alert.Items().at(0), qMakePair(1, u"1 serving"_qs));
        QCOMPARE(alert.Items().at(1), qMakePair(2, u"2 servings"_qs));
        QCOMPARE(alert.Items().at(24), qMakePair(25, u"25 servings"_qs));
        if (showReset)
            QCOMPARE(alert.Items().last(), qMakePair(0, u"Reset original"_qs));
        QCOMPARE(alert.SelectedNumber(), 4);
        // Numbers start at 1 and indexes at 0, so 4 servings sit at index 3.
        QCOMPARE(alert.SelectedIndex(), 3);
        QCOMPARE(alert.property("Items").toList().at(1).toMap().value(u"Text"_qs).toString(), u"2 servings"_qs);
    }

    void changeServings_data()
    {
        QTest::addColumn<int>("original");
        QTest::addColumn<bool>("offersReset");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("servings");
        QTest::addColumn<QString>("servingsText");

        QTest::newRow("six of four") << 4 << false << 6 << 6 << "SERVINGS";
        QTest::newRow("one of four") << 4 << false << 1 << 1 << "SERVING";
        // The original 30 lies beyond the 25 numbers on offer, so only the reset entry, number 0,
        // can bring it back.
        QTest::newRow("reset to thirty") << 30 << true << 0 << 30 << "SERVINGS";
        QTest::newRow("twenty-five of thirty") << 30 << true << 25 << 25 << "SERVINGS";
    }

    void changeServings()
    {
        QFETCH(int, original);
        QFETCH(bool, offersReset);
        QFETCH(int, choice);
        QFETCH(int, servings);
        QFETCH(QString, servingsText);

        RecipeIngredientsViewModel ingredients;
        ingredients.LoadDetails({}, original);
        if (original > 25)
            ingredients.SetNumberOfServings(12); // so that a reset is a change
        ingredients.ChangeServings();
        const auto alert = m_host.Last<RecipeServingsAlertViewModel>();
        QVERIFY(alert);
        QCOMPARE(DialogManager::OpenDialogCount(), 1);
        QCOMPARE(alert->Items().size(), offersReset ? 26 : 25);
        // The alert opens on the servings in use, which in the rows of thirty is 12 and not the
        // original.
        QCOMPARE(alert->SelectedNumber(), ingredients.NumberOfServings());

        // Choosing a different number is the whole answer: it closes the alert and the view model
        // takes the number over.
        alert->SetSelectedNumber(choice);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        QTRY_COMPARE(ingredients.NumberOfServings(), servings);
        QCOMPARE(ingredients.ServingsText(), servingsText);
    }

    void choosingTheSelectedNumberKeepsTheAlertOpen()
    {
        auto shown = std::make_shared<RecipeServingsAlertViewModel>(4);
        // The alert is a parameter and not a capture because parameters are kept in the
        // coroutine's frame, while the temporary lambda is gone before the dialog closes.
        Mvvm::Execute::FireAndForget([](std::shared_ptr<RecipeServingsAlertViewModel> a) -> QCoro::Task<> {
            co_await DialogManager::ShowDialogAsync(a);
        }(shown));
        // 4 is already selected, so this changes nothing and the alert waits for Close.
        shown->SetSelectedNumber(4);
        QCOMPARE(DialogManager::OpenDialogCount(), 1);
        shown->Close();
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
    }

    void openBrowser_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");

        // The web schemes http and https are passed on. The other rows expect the alert to close
        // in the same way but nothing to be opened.
        QTest::newRow("https") << "https://tarts.example/lemon-tart?ref=orzola" << true;
        QTest::newRow("http") << "http://tarts.example/lemon-tart" << true;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        QTest::newRow("mail") << "mailto:someone@example.org" << false;
        QTest::newRow("relative") << "lemon-tart" << false;
        QTest::newRow("empty") << "" << false;
    }

    void openBrowser()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);

        m_browser.Opened.clear();
        RecipeDirectionsViewModel directions;
        directions.LoadDetails(600, u"Tarts & Co"_qs, address);
        directions.OpenBrowser();
        const auto alert = m_host.Last<OpenBrowserAlertViewModel>();
        QVERIFY(alert);
        QCOMPARE(alert->SourceRecipeUrl(), address);
        QCOMPARE(DialogManager::OpenDialogCount(), 1);
        alert->Open();
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        QCOMPARE(m_browser.Opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(m_browser.Opened.at(0), QUrl(address));
    }

    void cancelOpensNothing()
    {
        m_browser.Opened.clear();
        RecipeDirectionsViewModel directions;
        // An https address would be opened if confirmed, so an empty record can only come from
        // cancelling.
        directions.LoadDetails(600, {}, u"https://tarts.example/"_qs);
        directions.OpenBrowser();
        m_host.Last<OpenBrowserAlertViewModel>()->Cancel();
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        QVERIFY(m_browser.Opened.isEmpty());
    }

private:
    Testing::RecordingDialogHost m_host;
    BrowserStandIn m_browser;
};

// QDesktopServices belongs to Qt Gui, so the test needs a GUI application.
QTEST_MAIN(RecipeAlertsTest)
#include "RecipeAlertsTest.moc"
