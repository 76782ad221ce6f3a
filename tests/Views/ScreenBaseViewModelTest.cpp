/*
 * Checks how screens turn published failures into alert dialogs, along with a few details of the
 * alert and entity view models. Before each row init builds a fresh container, event aggregator
 * and dialog window, so a screen from makeScreen and a message from publish meet on the same
 * aggregator. The tests count the dialogs through DialogManager and read them back from the
 * window's overlays. DialogManager, the container locator and the settings are reached through
 * static calls, so init and cleanup have to bring them back to a known state.
 */
#include "DialogWindow.h"
#include "support/RecordingAnalyticsService.h"
#include "support/TemporaryHome.h"

#include "Infrastructure/Exceptions/ExceptionHandler.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Models/Entities/Collection.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/EntityBaseViewModel.h"
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ServerErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orzola;
using namespace Orzola::ViewModels::Partials::Alerts;
using ViewModels::DialogManager;

namespace {

// Adds nothing but the inherited constructors, so what the tests observe is the base class's own
// behaviour.
class TestScreen : public ViewModels::ScreenBaseViewModel
{
public:
    using ScreenBaseViewModel::ScreenBaseViewModel;
};

// Display and OtherDisplay publish the same message type with different texts, which lets a test
// tell a repeated alert from a new one of the same kind.
enum class Failure { Server, Network, Display, OtherDisplay, SessionEnded };

// Null when the overlay has no content item or the content has no view model, so callers check the
// result before using it. The overlay itself must not be null.
QObject *alertViewModelOf(QQuickItem *overlay)
{
    auto *content = overlay->property("content").value<QQuickItem *>();
    return content ? content->property("viewModel").value<QObject *>() : nullptr;
}

} // namespace

// The data columns store their values by metatype. The macro specialises a Qt template and so
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Failure)

class ScreenBaseViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every data row too, so no registration or subscription passes from
    // one row to the next.
    void init()
    {
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_aggregator = std::make_shared<Mvvm::EventAggregator>();
        m_container->Instance(m_aggregator);
        m_container->Instance(std::make_shared<Mvvm::NavigationService>(&m_frame, m_container));
        // A lookup of this interface finds a registration that holds null; no test here signs
        // anybody in.
        m_container->Instance<IAuthenticationService>(nullptr);
        m_container->Instance<IAnalyticsService>(std::make_shared<RecordingAnalyticsService>());
        // The five failures lead to these four kinds of alert, since both display failures share
        // one.
        m_container->PerRequest<ServerErrorAlertViewModel>();
        m_container->PerRequest<DisplayErrorAlertViewModel>();
        m_container->PerRequest<NetworkErrorAlertViewModel>();
        m_container->PerRequest<SessionEndedAlertViewModel>();
        // Code that is handed no container resolves from this one, so it must be replaced along
        // with the rest.
        Mvvm::IoC::SetContainer(m_container);
        // A notice left set by an earlier test would add an alert of its own to the first screen
        // activated.
        AppSettings::SetSignInEndedNotice(false);
        m_window = std::make_unique<Tests::DialogWindow>();
        QVERIFY(m_window->IsValid());
    }

    // The dialogs go while their window still exists. A failing check returns at once, and the
    // window then stays until init assigns a new one.
    void cleanup()
    {
        QVERIFY(Tests::DialogWindow::CloseAllDialogs());
        m_window.reset();
    }

    // The names carry their namespaces because the test compares them with what the meta-object
    // reports.
    void eachFailureOpensOneAlertOfItsKindOnTheActiveScreen_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("alertType");
        QTest::newRow("server") << Failure::Server << "Orzola::ViewModels::Partials::Alerts::ServerErrorAlertViewModel";
        QTest::newRow("network") << Failure::Network
                                 << "Orzola::ViewModels::Partials::Alerts::NetworkErrorAlertViewModel";
        QTest::newRow("display") << Failure::Display
                                 << "Orzola::ViewModels::Partials::Alerts::DisplayErrorAlertViewModel";
    }

    // Three screens are alive when the message goes out: one active, one activated and deactivated
    // again, one never activated. A single alert is expected.
    void eachFailureOpensOneAlertOfItsKindOnTheActiveScreen()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, alertType);
        auto shown = makeScreen();
        auto left = makeScreen();
        auto neverShown = makeScreen();
        shown->Activate();
        left->Activate();
        left->Deactivate(false);

        publish(failure);

        // Compared without a turn of the event loop, so the alert has to be open by the time
        // publish returns.
        QCOMPARE(DialogManager::OpenDialogCount(), 1);
        QObject *alert = alertViewModelOf(m_window->Overlays().constFirst());
        QVERIFY(alert);
        QCOMPARE(QString::fromLatin1(alert->metaObject()->className()), alertType);
        if (failure == Failure::Display) {
            QCOMPARE(alert->property("ExceptionMessage").toString(), QStringLiteral("The name is taken."));
        }
    }

    // Goes from active to inactive and back before the message is sent.
    void aScreenActivatedAgainReceivesEachFailureOnce()
    {
        auto screen = makeScreen();
        screen->Activate();
        screen->Deactivate(false);
        screen->Activate();

        publish(Failure::Server);

        QCOMPARE(DialogManager::OpenDialogCount(), 1);
    }

    // Identical means the same kind and, for display alerts, the same text. Display followed by
    // OtherDisplay therefore expects two alerts.
    void aSecondIdenticalFailureAddsNoAlertWhileTheFirstIsOpen_data()
    {
        QTest::addColumn<QList<Failure>>("failures");
        QTest::addColumn<int>("alerts");
        QTest::newRow("network twice") << QList<Failure>{Failure::Network, Failure::Network} << 1;
        QTest::newRow("server twice") << QList<Failure>{Failure::Server, Failure::Server} << 1;
        QTest::newRow("same text twice") << QList<Failure>{Failure::Display, Failure::Display} << 1;
        QTest::newRow("two texts") << QList<Failure>{Failure::Display, Failure::OtherDisplay} << 2;
        QTest::newRow("two kinds") << QList<Failure>{Failure::Network, Failure::Server} << 2;
    }

    // Publishes the row's failures, closes the newest alert, then publishes the last failure
    // again. In the row with two texts the count goes 2, 1, 2.
    void aSecondIdenticalFailureAddsNoAlertWhileTheFirstIsOpen()
    {
        QFETCH(QList<Failure>, failures);
        QFETCH(int, alerts);
        auto screen = makeScreen();
        screen->Activate();

        for (const Failure failure : std::as_const(failures))
            publish(failure);

        QCOMPARE(DialogManager::OpenDialogCount(), alerts);
        auto *last = qobject_cast<ViewModels::AlertBaseViewModel *>(alertViewModelOf(m_window->Overlays().last()));
        QVERIFY(last && last->IsActive());
        // The alert is closed only after its overlay has finished sliding in.
        QTRY_VERIFY(!m_window->Overlays().last()->property("sliding").toBool());

        // Once closed, the same failure is told again.
        last->Close();
        QTRY_COMPARE(DialogManager::OpenDialogCount(), alerts - 1);
        QCoreApplication::processEvents();
        // This has to be the failure whose alert was just closed. In a row of two, the first one's
        // alert is still open and publishing that again would add nothing.
        publish(failures.last());
        QCOMPARE(DialogManager::OpenDialogCount(), alerts);
    }

    // The database found full at start, before the shell opened its first screen.
    void aFullStorageFoundBeforeAnyScreenIsToldOnTheFirst()
    {
        // The handler gets the exception as a pointer, without a throw, while no screen exists to
        // tell it.
        ExceptionHandler::HandleException(
            std::make_exception_ptr(StorageException(QStringLiteral("database or disk is full"), 13)));
        // Gives an alert waiting in the event queue its chance to appear before none is expected.
        QCoreApplication::processEvents();
        QCOMPARE(DialogManager::OpenDialogCount(), 0);

        auto first = makeScreen();
        first->Activate();

        QTRY_COMPARE(DialogManager::OpenDialogCount(), 1);
        QObject *alert = alertViewModelOf(m_window->Overlays().constFirst());
        QVERIFY(qobject_cast<DisplayErrorAlertViewModel *>(alert));
        // The text expected is the handler's constant, not the string given to the exception
        // above.
        QCOMPARE(alert->property("ExceptionMessage").toString(), ExceptionHandler::StorageFullMessage);
    }

    // The notice is used up by being shown: the first activation opens the alert and clears the
    // setting. Later activations find it clear, and setting it again makes the next message count
    // as a new ending.
    void anEndedSignInIsToldOnceOnTheNextScreenShown()
    {
        AppSettings::SetSignInEndedNotice(true);
        auto first = makeScreen();
        first->Activate();
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 1);
        auto *alert = alertViewModelOf(m_window->Overlays().constFirst());
        QVERIFY(qobject_cast<SessionEndedAlertViewModel *>(alert));
        QVERIFY(!AppSettings::SignInEndedNotice());

        // Neither another screen nor the message of the same ending adds a second one.
        first->Deactivate(false);
        auto second = makeScreen();
        second->Activate();
        publish(Failure::SessionEnded);
        QCoreApplication::processEvents();
        QCOMPARE(DialogManager::OpenDialogCount(), 1);

        QTRY_VERIFY(!m_window->Overlays().constFirst()->property("sliding").toBool());
        qobject_cast<SessionEndedAlertViewModel *>(alert)->Close();
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        // Activates once more with no alert open, which shows that the second notice was dropped
        // and not merely held back by the first.
        second->Deactivate(false);
        second->Activate();
        QCoreApplication::processEvents();
        QCOMPARE(DialogManager::OpenDialogCount(), 0);

        // A later ending is told again.
        AppSettings::SetSignInEndedNotice(true);
        // The second screen is still active, so the message brings the alert without another
        // activation.
        publish(Failure::SessionEnded);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 1);
    }

    // The second Close comes before the event loop has run, and must not publish a second message.
    void closingTheNetworkAlertPublishesOneClosedMessage()
    {
        Tests::NetworkErrorClosedCounter counter;
        m_aggregator->Subscribe(&counter);
        auto screen = makeScreen();
        screen->Activate();
        publish(Failure::Network);
        auto *alert =
            qobject_cast<ViewModels::AlertBaseViewModel *>(alertViewModelOf(m_window->Overlays().constFirst()));
        QVERIFY(alert);
        QTRY_VERIFY(!m_window->Overlays().constFirst()->property("sliding").toBool());

        alert->Close();
        alert->Close();

        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        QCOMPARE(counter.Count, 1);
    }

    void copyPutsTheTextOnTheClipboardUnlessThereIsNone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("text") << "Sign-in failed: 503"
                              << "Sign-in failed: 503";
        QTest::newRow("empty") << ""
                               << "what was there";
    }

    void copyPutsTheTextOnTheClipboardUnlessThereIsNone()
    {
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        // A known text goes in first, so that a clipboard left alone can be told from one that was
        // emptied.
        QGuiApplication::clipboard()->setText(QStringLiteral("what was there"));
        auto alert = m_container->GetInstance<DisplayErrorAlertViewModel>();
        alert->SetExceptionMessage(text);

        alert->Copy();

        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    // A new alert is inactive, so setting false changes nothing; setting true twice is one change.
    void isActiveNotifiesOnlyChanges()
    {
        ServerErrorAlertViewModel alert;
        QSignalSpy changed(&alert, &ViewModels::AlertBaseViewModel::IsActiveChanged);
        alert.SetIsActive(false);
        QCOMPARE(changed.count(), 0);
        alert.SetIsActive(true);
        alert.SetIsActive(true);
        QCOMPARE(changed.count(), 1);
    }

    // Unlike IsActive, an equal value still notifies: two assignments give two signals. The entity
    // passed to the constructor is not counted, as the spy comes later.
    void entityNotifiesEveryAssignment()
    {
        Collection collection;
        collection.Name = QStringLiteral("Weeknight dinners");
        ViewModels::EntityBaseViewModel<Collection> viewModel(collection);
        QSignalSpy changed(&viewModel, &ViewModels::EntityBaseViewModelBase::EntityChanged);

        viewModel.SetEntity(collection);
        viewModel.SetEntity(collection);

        QCOMPARE(changed.count(), 2);
        QCOMPARE(viewModel.EntityValue().value<Collection>().Name, collection.Name);
    }

private:
    // The screen shares its aggregator with publish, which is how a message reaches it. Tests
    // activate it themselves.
    std::shared_ptr<TestScreen> makeScreen()
    {
        return std::make_shared<TestScreen>(m_container->GetInstance<Mvvm::NavigationService>(), nullptr, m_aggregator,
                                            m_container->GetInstance<IAnalyticsService>());
    }

    // The switch has no default, so a compiler that warns of unhandled enumerators points here
    // when a failure is added.
    void publish(Failure failure)
    {
        switch (failure) {
        case Failure::Server:
            m_aggregator->PublishOnUIThread(ServerErrorMessage{});
            break;
        case Failure::Network:
            m_aggregator->PublishOnUIThread(NetworkErrorMessage{});
            break;
        case Failure::Display:
            m_aggregator->PublishOnUIThread(DisplayErrorMessage{QStringLiteral("The name is taken.")});
            break;
        case Failure::OtherDisplay:
            m_aggregator->PublishOnUIThread(DisplayErrorMessage{QStringLiteral("The link has expired.")});
            break;
        case Failure::SessionEnded:
            m_aggregator->PublishOnUIThread(SessionEndedMessage{});
            break;
        }
    }

    // The notice of an ended sign-in lives in the settings.
    Orzola::Testing::TemporaryHome m_home;
    // The navigation service is given this frame's address. Declared before the container, the
    // frame is destroyed after the fixture lets go of it.
    Mvvm::Frame m_frame;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::shared_ptr<Mvvm::EventAggregator> m_aggregator;
    std::unique_ptr<Tests::DialogWindow> m_window;
};

QTEST_MAIN(ScreenBaseViewModelTest)
#include "ScreenBaseViewModelTest.moc"
