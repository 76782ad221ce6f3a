/*
 * Drives DialogManager against a real root window and checks what callers, view models and the
 * overlays on the dialog layer see of each opening and closing. init gives every case its own
 * container and window; cleanup closes what is left open before the window goes. A typical case
 * starts a show, keeps the returned task, waits for the overlay to come to rest, closes the alert
 * by one route and then awaits the task to get the same view model back. Open dialogs are counted
 * behind DialogManager's static functions, not in the fixture, so a dialog left behind would reach
 * into the next case.
 */
#include "DialogWindow.h"

#include "Mvvm/EventAggregator.h"
#include "Mvvm/IoC.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ValidationAlertViewModel.h"
#include "Views/Controls/Dialog.h"
#include "Views/Helpers/VisualTreeHelperExtensions.h"
#include "support/Await.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace Orzola;
using Orzola::Testing::Await;
using ViewModels::DialogManager;
using ViewModels::Partials::Alerts::LoginAlertViewModel;
using ViewModels::Partials::Alerts::LoginWithEmailAlertViewModel;
using ViewModels::Partials::Alerts::NetworkErrorAlertViewModel;
using ViewModels::Partials::Alerts::ValidationAlertViewModel;
using Views::Helpers::VisualTreeHelperExtensions;

namespace {

// An alert that no view shows.
class NowhereAlertViewModel : public ViewModels::AlertBaseViewModel
{
};

// Keeps the overlay's offset as it changes, and the lowest it took; both outlive the overlay.
class OffsetRecorder : public QObject
{
    Q_OBJECT

public:
    // The overlay is also the QObject parent, so the recorder is deleted together with it and
    // m_overlay cannot dangle. Nobody else owns the recorder; callers create it with new inside
    // the connect call.
    OffsetRecorder(QQuickItem *overlay, double &offset, double *lowest = nullptr)
        : QObject(overlay)
        , m_overlay(overlay)
        , m_offset(offset)
        , m_lowest(lowest)
    {
    }

public Q_SLOTS:
    // A slot without arguments, because offsetChanged is connected by its name through SIGNAL and
    // SLOT and brings no value; the new offset is read back from the overlay.
    void record()
    {
        m_offset = m_overlay->property("offset").toDouble();
        // The caller has to seed the minimum with the offset it starts from. Seeded with 500, the
        // offsets 520 and 600 leave it at 500, while a single 480 on the way pulls it down for
        // good.
        if (m_lowest)
            *m_lowest = std::min(*m_lowest, m_offset);
    }

private:
    QQuickItem *m_overlay;
    double &m_offset;
    double *m_lowest;
};

// One value for each row of the closing test, which turns it into a click, a key or a call.
enum class CloseBy { Button, Shade, Escape, AltLeft, MouseBack, ViewModel };

// Null when the property holds no item; callers use the result unchecked.
QQuickItem *contentOf(QQuickItem *overlay)
{
    return overlay->property("content").value<QQuickItem *>();
}

// Tells that the overlay is at rest, not where: it holds as well in the centre as hidden below.
// Cases that care about the place compare the offset too.
bool slideEnded(QQuickItem *overlay)
{
    return !overlay->property("sliding").toBool();
}

// In scene coordinates, which is what QTest::mouseClick expects for a window. An item 101 wide at
// x = 20 gives 70.5, rounded to 71.
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// Lets the enum travel through the test table's column and QFETCH; the macro has to stand outside
// every namespace.
Q_DECLARE_METATYPE(CloseBy)

class DialogManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each case and before each data row. The container is set before the
    // window is built, so whatever is resolved from then on comes from this case's container.
    void init()
    {
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_container->Instance(std::make_shared<Mvvm::EventAggregator>());
        // closingTheNetworkAlertPublishesOneMessage shows this alert by its type alone, without an
        // instance. The other cases build their view models themselves.
        m_container->PerRequest<NetworkErrorAlertViewModel>();
        Mvvm::IoC::SetContainer(m_container);
        m_window = std::make_unique<Tests::DialogWindow>();
        // Without a window, Overlays() would go through a null pointer, so the case must not
        // start.
        QVERIFY(m_window->IsValid());
    }

    // Dialogs first, then the window that carries their overlays. When a dialog does not go in
    // time, QVERIFY returns before the reset, and the next init replaces the window.
    void cleanup()
    {
        QVERIFY(Tests::DialogWindow::CloseAllDialogs());
        m_window.reset();
    }

    // The call stands outside the try, so the exception has to travel inside the task and come out
    // of Await; one thrown by the call itself would miss the catch.
    void aNullViewModelFailsWithItsMessage()
    {
        // The type is spelled out because nullptr gives the template nothing to deduce it from.
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> shown =
            DialogManager::ShowDialogAsync<ValidationAlertViewModel>(nullptr);
        try {
            Await(std::move(shown));
            QFAIL("showing nothing succeeded");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("ViewModel argument cannot be null!"));
        }
        QCOMPARE(DialogManager::OpenDialogCount(), 0);
        QVERIFY(m_window->Overlays().isEmpty());
    }

    // The type of the exception tells this failure from the null one: std::invalid_argument is a
    // std::logic_error and would not pass as a std::runtime_error.
    void aViewModelWithoutViewFailsAndLeavesNoShade()
    {
        QCoro::Task<std::shared_ptr<NowhereAlertViewModel>> shown =
            DialogManager::ShowDialogAsync(std::make_shared<NowhereAlertViewModel>());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Await(std::move(shown)));
        QCOMPARE(DialogManager::OpenDialogCount(), 0);
        QVERIFY(m_window->Overlays().isEmpty());
    }

    // Qt Test calls this first and then runs the case of the same name once per row, with init and
    // cleanup around each.
    void awaitingReturnsTheSameViewModelHoweverItCloses_data()
    {
        QTest::addColumn<CloseBy>("closeBy");
        QTest::newRow("button") << CloseBy::Button;
        QTest::newRow("shade tap") << CloseBy::Shade;
        QTest::newRow("Escape") << CloseBy::Escape;
        QTest::newRow("Alt+Left") << CloseBy::AltLeft;
        QTest::newRow("mouse back button") << CloseBy::MouseBack;
        QTest::newRow("view model") << CloseBy::ViewModel;
    }

    void awaitingReturnsTheSameViewModelHoweverItCloses()
    {
        QFETCH(CloseBy, closeBy);
        auto alert = std::make_shared<ValidationAlertViewModel>(QStringLiteral("Enter your e-mail address."));
        // The spies have to listen before the show, since Opened is emitted while ShowDialogAsync
        // is still running.
        QSignalSpy opened(alert.get(), &ViewModels::AlertBaseViewModel::Opened);
        QSignalSpy closed(alert.get(), &ViewModels::AlertBaseViewModel::Closed);

        // A QCoro task starts at once and runs to its first suspension, so the dialog is already
        // open, active and on the layer when the call returns; the checks below need no waiting.
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QCOMPARE(opened.count(), 1);
        QVERIFY(alert->IsActive());
        QCOMPARE(m_window->Overlays().size(), 1);
        QQuickItem *overlay = m_window->Overlays().constFirst();
        // During the slide the button is still moving, and a click aimed at its centre would miss.
        QTRY_VERIFY(slideEnded(overlay));

        QQuickItem *button = nullptr;
        QVERIFY(VisualTreeHelperExtensions::FindChildByType(contentOf(overlay), QStringLiteral("Button"), button));
        // Its one button, the primary, has the focus.
        QTRY_VERIFY(button->hasActiveFocus());

        QQuickWindow *window = m_window->Window();
        switch (closeBy) {
        case CloseBy::Button:
            QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(button));
            break;
        case CloseBy::Shade:
            // The alert sits in the middle of the window, so a point near the corner hits only the
            // shade.
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case CloseBy::Escape:
            QTest::keyClick(window, Qt::Key_Escape);
            break;
        case CloseBy::AltLeft:
            QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
            break;
        case CloseBy::MouseBack:
            QTest::mouseClick(window, Qt::BackButton, {}, QPoint(5, 5));
            break;
        case CloseBy::ViewModel:
            // The second call comes when the first has already begun the close; the single Closed
            // counted below shows that it adds nothing.
            alert->Close();
            alert->Close();
            break;
        }

        // Compares shared pointers, so it must be the very object that was passed in and not an
        // equal one.
        QCOMPARE(Await(std::move(shown)), alert);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!alert->IsActive());
        QCOMPARE(DialogManager::OpenDialogCount(), 0);
        // The manager's count is checked at once, but the overlay may take a little longer to
        // leave the layer.
        QTRY_VERIFY(m_window->Overlays().isEmpty());
        // A close after the fact changes nothing.
        alert->Close();
        QCOMPARE(closed.count(), 1);
    }

    void aTapOnTheAlertItselfDoesNotClose()
    {
        auto alert = std::make_shared<ValidationAlertViewModel>(QStringLiteral("Too short."));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QQuickItem *overlay = m_window->Overlays().constFirst();
        QTRY_VERIFY(slideEnded(overlay));
        QQuickItem *content = contentOf(overlay);

        // Ten pixels below the alert's top edge rather than at its centre: a click that landed on
        // the button would close it.
        QTest::mouseClick(m_window->Window(), Qt::LeftButton, {},
                          content->mapToScene(QPointF(content->width() / 2, 10)).toPoint());
        // Nothing is expected to happen, so there is nothing to poll for; the pause gives a close
        // the time to show itself. The alert stays open at the end and cleanup closes it.
        QTest::qWait(50);

        QCOMPARE(DialogManager::OpenDialogCount(), 1);
        QVERIFY(alert->IsActive());
    }

    // The dialogs form a stack: the newest is active and enabled, and closing it hands both back
    // to the one beneath.
    void aSecondDialogDeactivatesTheFirstUntilItCloses()
    {
        auto first = std::make_shared<ValidationAlertViewModel>(QStringLiteral("first"));
        auto second = std::make_shared<ValidationAlertViewModel>(QStringLiteral("second"));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> firstShown = DialogManager::ShowDialogAsync(first);
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> secondShown = DialogManager::ShowDialogAsync(second);

        QVERIFY(!first->IsActive());
        QVERIFY(second->IsActive());
        QCOMPARE(m_window->Overlays().size(), 2);
        // Only the top dialog takes input.
        QVERIFY(!m_window->Overlays().at(0)->isEnabled());
        QVERIFY(m_window->Overlays().at(1)->isEnabled());
        QTRY_VERIFY(slideEnded(m_window->Overlays().at(1)));

        // Closes the newest, so the second task finishes while the first dialog stays open. After
        // the next close the stack is empty and the call returns false.
        QVERIFY(DialogManager::TryCloseDialog());
        QCOMPARE(Await(std::move(secondShown)), second);
        QVERIFY(first->IsActive());
        QVERIFY(m_window->Overlays().constFirst()->isEnabled());

        QVERIFY(DialogManager::TryCloseDialog());
        QCOMPARE(Await(std::move(firstShown)), first);
        QVERIFY(!DialogManager::TryCloseDialog());
    }

    void continueWithHidesShowsAndRestoresInOrder()
    {
        auto from = std::make_shared<ValidationAlertViewModel>(QStringLiteral("from"));
        auto next = std::make_shared<ValidationAlertViewModel>(QStringLiteral("next"));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> fromShown = DialogManager::ShowDialogAsync(from);
        QQuickItem *fromOverlay = m_window->Overlays().constFirst();
        QTRY_VERIFY(slideEnded(fromOverlay));
        // How far the overlay's offset moves from the centre until the alert is out of the window.
        // In the 800 high window a 200 high alert gives 500.
        const double distance =
            Views::Controls::Dialog::TransitionAmount(contentOf(fromOverlay)->height(), m_window->Window()->height());

        // ContinueWith takes the current view model as a plain pointer; the local shared pointer
        // keeps it alive. The task it returns stands for the next alert, while fromShown goes on
        // waiting for the first.
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> continued =
            DialogManager::ContinueWith(from.get(), next);
        QVERIFY(!from->IsActive());
        QVERIFY(next->IsActive());
        // A hidden dialog still counts as open.
        QCOMPARE(DialogManager::OpenDialogCount(), 2);
        // The first alert slides out below; its shade stays.
        QTRY_COMPARE(fromOverlay->property("offset").toDouble(), distance);
        QVERIFY(fromOverlay->isVisible());

        QTRY_VERIFY(slideEnded(m_window->Overlays().at(1)));
        next->Close();
        // By the time this task ends the first alert is active again; its slide back to offset 0
        // still needs the wait below.
        QCOMPARE(Await(std::move(continued)), next);
        QVERIFY(from->IsActive());
        QTRY_COMPARE(fromOverlay->property("offset").toDouble(), 0.0);
        QCOMPARE(DialogManager::OpenDialogCount(), 1);

        from->Close();
        QCOMPARE(Await(std::move(fromShown)), from);
    }

    // Back pressed while the upper alert slides out closes the one beneath, which stays out of view.
    void backWhileTheUpperAlertSlidesOutClosesTheHiddenOne()
    {
        auto from = std::make_shared<ValidationAlertViewModel>(QStringLiteral("from"));
        auto next = std::make_shared<ValidationAlertViewModel>(QStringLiteral("next"));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> fromShown = DialogManager::ShowDialogAsync(from);
        QQuickItem *fromOverlay = m_window->Overlays().constFirst();
        QTRY_VERIFY(slideEnded(fromOverlay));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> continued =
            DialogManager::ContinueWith(from.get(), next);
        QTRY_VERIFY(slideEnded(fromOverlay) && slideEnded(m_window->Overlays().at(1)));
        // The resting place below the window. It seeds the minimum, so any movement back up
        // towards the centre shows as a lower number.
        const double hiddenAt = fromOverlay->property("offset").toDouble();
        QVERIFY(hiddenAt > 0);
        double lastOffset = hiddenAt;
        double lowest = hiddenAt;
        QObject::connect(fromOverlay, SIGNAL(offsetChanged()), new OffsetRecorder(fromOverlay, lastOffset, &lowest),
                         SLOT(record()));

        // Nothing waits between these calls, so the second close arrives before the first alert
        // has begun to come back. Activity and count change inside the calls, ahead of the slides.
        next->Close();
        QVERIFY(from->IsActive());
        QVERIFY(DialogManager::TryCloseDialog());
        QCOMPARE(DialogManager::OpenDialogCount(), 0);
        QVERIFY(!from->IsActive());
        QVERIFY(!DialogManager::TryCloseDialog());
        QCOMPARE(Await(std::move(continued)), next);
        QCOMPARE(Await(std::move(fromShown)), from);
        // Never back in view on its way out.
        QCOMPARE(lowest, hiddenAt);
    }

    // Hidden beneath the next alert, one whose texts wrap leaves the window whole, at any width.
    void aHiddenAlertIsWhollyOutOfTheWindow_data()
    {
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QSize>("size");
        // Two alerts in two window sizes make four rows; the narrow window wraps the texts into
        // more lines and so makes the alerts higher.
        for (const QSize size : {QSize(1280, 800), QSize(400, 760)}) {
            QTest::addRow("sign-in prompt, %d", size.width()) << true << size;
            QTest::addRow("long validation, %d", size.width()) << false << size;
        }
    }

    void aHiddenAlertIsWhollyOutOfTheWindow()
    {
        QFETCH(bool, prompt);
        QFETCH(QSize, size);
        // Replaces the window from init with one of the row's size. The new one is built before
        // the assignment destroys the old, so for a moment both exist.
        m_window = std::make_unique<Tests::DialogWindow>(size);
        QVERIFY(m_window->IsValid());
        const auto events = Mvvm::IoC::Get<Mvvm::EventAggregator>();
        // Held by the base type so that one variable serves both rows. The view therefore has to
        // be found from the object's run-time type, as the template only sees AlertBaseViewModel.
        std::shared_ptr<ViewModels::AlertBaseViewModel> from;
        if (prompt) {
            from = std::make_shared<LoginAlertViewModel>(nullptr, nullptr, events, nullptr);
        } else {
            from = std::make_shared<ValidationAlertViewModel>(
                QStringLiteral("Enter a password of eight characters or more, with one of them a digit, so that "
                               "nobody guesses it from your name, and keep it to yourself."));
        }
        auto form = std::make_shared<LoginWithEmailAlertViewModel>(nullptr, nullptr, events, nullptr);
        QCoro::Task<std::shared_ptr<ViewModels::AlertBaseViewModel>> fromShown = DialogManager::ShowDialogAsync(from);
        QQuickItem *fromOverlay = m_window->Overlays().constFirst();
        QTRY_VERIFY(slideEnded(fromOverlay));

        QCoro::Task<std::shared_ptr<LoginWithEmailAlertViewModel>> continued =
            DialogManager::ContinueWith(from.get(), form);
        // The size is tested before at(1), which would fail on a shorter list; the order of the
        // operands matters.
        QTRY_VERIFY(slideEnded(fromOverlay) && m_window->Overlays().size() == 2 &&
                    slideEnded(m_window->Overlays().at(1)));
        QQuickItem *content = contentOf(fromOverlay);
        // An alert without height would satisfy the next check without showing anything.
        QVERIFY(content->height() > 0);
        // A 300 high alert in a 760 high window rests with its top at 230; moved by 530 its top
        // lies at 760, exactly on the lower edge and so just out of view.
        const qreal top = content->mapToScene(QPointF(0, 0)).y();
        QVERIFY2(top >= m_window->Window()->height(),
                 qPrintable(QStringLiteral("%1 px still in view").arg(m_window->Window()->height() - top)));

        form->Close();
        QCOMPARE(Await(std::move(continued)), form);
        QTRY_COMPARE(fromOverlay->property("offset").toDouble(), 0.0);
        from->Close();
        QCOMPARE(Await(std::move(fromShown)), from);
    }

    // The distance is half the sum of both heights, rounded up to a whole pixel: (300 + 760) / 2 =
    // 530, while (151 + 800) / 2 = 475.5 becomes 476.
    void slideDistances_data()
    {
        QTest::addColumn<double>("contentHeight");
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<double>("distance");
        QTest::newRow("200 in 800") << 200.0 << 800.0 << 500.0;
        QTest::newRow("300 in 760") << 300.0 << 760.0 << 530.0;
        QTest::newRow("odd heights") << 151.0 << 561.0 << 356.0;
        // Centred on a whole pixel, the alert may sit half a pixel above the middle.
        QTest::newRow("half a pixel more") << 151.0 << 800.0 << 476.0;
        QTest::newRow("empty alert") << 0.0 << 800.0 << 400.0;
    }

    void slideDistances()
    {
        QFETCH(double, contentHeight);
        QFETCH(double, windowHeight);
        QFETCH(double, distance);
        QCOMPARE(Views::Controls::Dialog::TransitionAmount(contentHeight, windowHeight), distance);
    }

    void anAlertSlidesFromJustAboveTheWindowToItsCentre()
    {
        auto alert = std::make_shared<ValidationAlertViewModel>(QStringLiteral("Check the password."));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QQuickItem *overlay = m_window->Overlays().constFirst();
        QQuickItem *content = contentOf(overlay);
        // 800 is the default height of DialogWindow, which init uses. The content's height is read
        // here because it depends on the text.
        const double distance = Views::Controls::Dialog::TransitionAmount(content->height(), 800);

        // At the start the alert's bottom edge lies on the window's top edge.
        QVERIFY(overlay->property("offset").toDouble() <= -distance + 30);
        QTRY_COMPARE(overlay->property("offset").toDouble(), 0.0);
        // Centred, to the pixel.
        QVERIFY(qAbs(content->mapToScene({0, 0}).y() - (800 - content->height()) / 2) <= 1);
        // The overlay goes at the end of the closing slide; its last offset stays here.
        double lastOffset = 0;
        QObject::connect(overlay, SIGNAL(offsetChanged()), new OffsetRecorder(overlay, lastOffset), SLOT(record()));
        alert->Close();
        QCOMPARE(Await(std::move(shown)), alert);
        // Read without waiting, so the task may finish only when the closing slide has reached its
        // end, below the window.
        QCOMPARE(lastOffset, distance);
    }

    void aSlideStartedDuringAnotherEndsAtTheLatestTarget()
    {
        auto alert = std::make_shared<ValidationAlertViewModel>(QStringLiteral("Back again."));
        // Works on the host directly, without DialogManager, because Hide and Show belong to the
        // single dialog. The overlay is on the layer before Open is called.
        const std::shared_ptr<ViewModels::IDialog> dialog = m_window->Host()->CreateDialog(alert);
        QQuickItem *overlay = m_window->Overlays().constFirst();
        dialog->Open();
        QTRY_VERIFY(slideEnded(overlay));

        dialog->Hide();
        // Long enough for the hiding slide to be under way when Show turns it round.
        QTest::qWait(60);
        dialog->Show();
        QTRY_VERIFY(slideEnded(overlay));
        // Long enough for the hiding slide to have ended, had it kept running.
        QTest::qWait(Views::Controls::Dialog::SlideMilliseconds);
        QCOMPARE(overlay->property("offset").toDouble(), 0.0);
        QVERIFY(dialog->IsVisible());

        QSignalSpy closed(dialog.get(), &ViewModels::IDialog::Closed);
        // A Show in the middle of closing must not bring the dialog back, and the second Close
        // must not announce it twice.
        dialog->Close();
        dialog->Show();
        dialog->Close();
        // wait() only sees signals emitted from now on, so Closed has to come from the event loop
        // and not from inside Close().
        QVERIFY(closed.wait());
        QTest::qWait(Views::Controls::Dialog::SlideMilliseconds);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!dialog->IsVisible());
    }

    void closingTheNetworkAlertPublishesOneMessage()
    {
        Tests::NetworkErrorClosedCounter counter;
        Mvvm::IoC::Get<Mvvm::EventAggregator>()->Subscribe(&counter);
        QCoro::Task<std::shared_ptr<NetworkErrorAlertViewModel>> shown =
            DialogManager::ShowDialogAsync<NetworkErrorAlertViewModel>();
        QQuickItem *overlay = m_window->Overlays().constFirst();
        QTRY_VERIFY(slideEnded(overlay));

        // The shade's own close comes after the manager's; the alert still closes once.
        QTest::mouseClick(m_window->Window(), Qt::LeftButton, {}, QPoint(5, 5));
        // The view model was made for the call, so the case can only check that one came back.
        QVERIFY(Await(std::move(shown)));
        QCOMPARE(counter.Count, 1);
    }

    // Closing another kind of alert leaves the counter at 0, so the message belongs to the network
    // alert and not to closing in general.
    void validationAlertClosedAgainPublishesNothing()
    {
        Tests::NetworkErrorClosedCounter counter;
        Mvvm::IoC::Get<Mvvm::EventAggregator>()->Subscribe(&counter);
        auto alert = std::make_shared<ValidationAlertViewModel>(QStringLiteral("x"));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QTRY_VERIFY(slideEnded(m_window->Overlays().constFirst()));
        alert->Close();
        Await(std::move(shown));
        QCOMPARE(counter.Count, 0);
    }

    void tabStaysInsideTheTopDialog()
    {
        auto alert = std::make_shared<ValidationAlertViewModel>(QStringLiteral("Only one button."));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QQuickItem *overlay = m_window->Overlays().constFirst();
        QTRY_VERIFY(slideEnded(overlay));
        QQuickItem *button = nullptr;
        QVERIFY(VisualTreeHelperExtensions::FindChildByType(contentOf(overlay), QStringLiteral("Button"), button));
        QTRY_VERIFY(button->hasActiveFocus());

        // With a single button the focus has to come round to it again, in both directions; were
        // the chain open, Tab would leave for the page underneath.
        QTest::keyClick(m_window->Window(), Qt::Key_Tab);
        QVERIFY(button->hasActiveFocus());
        QTest::keyClick(m_window->Window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(button->hasActiveFocus());
        alert->Close();
        Await(std::move(shown));
    }

private:
    // Shared with Mvvm::IoC, which init hands it to.
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::unique_ptr<Tests::DialogWindow> m_window;
};

// Supplies main with the application object. The Q_OBJECT classes live in this source file, so
// their moc output has to be included after it.
QTEST_MAIN(DialogManagerTest)
#include "DialogManagerTest.moc"
