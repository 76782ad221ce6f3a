/*
 * Plays a share from request to presentation: a handler of DataRequested fills the package, at
 * once or under a deferral, and a presenter that merely records the package stands in for the
 * share UI. Each test awaits ShowShareUIAsync and then looks at what was recorded.
 */
#include "Platform/DataTransferManager.h"
#include "Platform/DataRequest.h"
#include "Platform/DataRequestDeferral.h"
#include "support/Await.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Orzola::Platform;
using namespace std::chrono_literals;
using Orzola::Testing::Await;

class DataTransferManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Emptied before each test, so a package recorded by the previous one cannot pass for this
        // one's.
        m_shown.reset();
        m_manager = DataTransferManager::GetForCurrentView();
        m_manager->SetDeferralTimeout(300ms);
        m_manager->SetShareUIPresenter([this](const DataPackage &package) { m_shown = package; });
    }

    // Handlers capture locals of their test by reference, so they must be disconnected before
    // another test raises the signal.
    void cleanup() { m_manager->disconnect(this); }

    void whatTheHandlerFillsAtOnceIsShown()
    {
        connect(m_manager, &DataTransferManager::DataRequested, this, [](DataRequest *request) {
            request->Data().Title = QStringLiteral("Lemon tart");
            request->Data().WebLink = QUrl(QStringLiteral("https://example.com/recipe/lemon-tart"));
        });

        Await(m_manager->ShowShareUIAsync());

        QVERIFY(m_shown);
        QCOMPARE(m_shown->Title, QStringLiteral("Lemon tart"));
        QCOMPARE(m_shown->WebLink, QUrl(QStringLiteral("https://example.com/recipe/lemon-tart")));
    }

    void aDeferralIsWaitedForUntilItCompletes()
    {
        std::shared_ptr<DataRequestDeferral> deferral;
        connect(m_manager, &DataTransferManager::DataRequested, this, [&deferral](DataRequest *request) {
            deferral = request->GetDeferral();
            // The 50 ms delay stays well inside the 300 ms bound. The request is the timer's
            // context, so the lambda is dropped if the request is destroyed first. Completing
            // twice must do no harm.
            QTimer::singleShot(50, request, [request, &deferral] {
                request->Data().Text = QStringLiteral("Filled later");
                deferral->Complete();
                deferral->Complete();
            });
        });

        Await(m_manager->ShowShareUIAsync());

        QVERIFY(m_shown);
        QCOMPARE(m_shown->Text, QStringLiteral("Filled later"));
    }

    void aDeferralNeverCompletedEndsTheWaitAtTheBound()
    {
        std::shared_ptr<DataRequestDeferral> forgotten;
        connect(m_manager, &DataTransferManager::DataRequested, this, [&forgotten](DataRequest *request) {
            request->Data().Title = QStringLiteral("Given before the wait");
            // Held in a local, the deferral stays alive through the wait, so only the bound can
            // end it.
            forgotten = request->GetDeferral();
        });
        QElapsedTimer elapsed;
        elapsed.start();

        Await(m_manager->ShowShareUIAsync());

        // The limit is 50 ms under the bound, leaving room for timers that fire slightly early.
        QVERIFY(elapsed.elapsed() >= 250);
        QVERIFY(m_shown);
        QCOMPARE(m_shown->Title, QStringLiteral("Given before the wait"));
        // Completing it afterwards, the request long given up, is harmless.
        forgotten->Complete();
    }

    // With no handler connected the package stays empty, and the presenter must not be called at
    // all.
    void nothingOfferedShowsNothing()
    {
        Await(m_manager->ShowShareUIAsync());
        QVERIFY(!m_shown);
    }

private:
    DataTransferManager *m_manager = nullptr;
    std::optional<DataPackage> m_shown;
};

QTEST_MAIN(DataTransferManagerTest)
#include "DataTransferManagerTest.moc"
