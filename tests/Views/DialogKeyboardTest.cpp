/*
 * Drives the program's dialogs with key presses alone and checks where the focus goes, what a key
 * presses and what stays shut off behind the shade. One window, one container and one button
 * behind the dialogs serve the whole run: initTestCase builds them, init puts the focus on that
 * button before each test row, and cleanup closes whatever a row left open. Dialogs go up through
 * DialogManager, and the tests then read the newest overlay from the window. The free functions
 * turn the item tree under an overlay into labelled controls, so that expectations can be written
 * as plain label lists.
 */
#include "DialogWindow.h"

#include "Mvvm/EventAggregator.h"
#include "Mvvm/IoC.h"
#include "Mvvm/SimpleContainer.h"
#include "Platform/DataPackage.h"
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
#include "ViewModels/Partials/RegisterEmailViewModel.h"
#include "ViewModels/Screens/InfoViewModel.h"
#include "support/TemporaryHome.h"

#include <QQmlComponent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orzola;
using namespace Orzola::ViewModels::Partials::Alerts;
using ViewModels::AlertBaseViewModel;
using ViewModels::DialogManager;

namespace {

// One value for each dialog of the table in everyDialogByKeysAlone_data. EmailForm and
// Registration are two states of the same view model, so the test itself has to switch the form
// for the second.
enum class Shown {
    SignInPrompt,
    EmailForm,
    Registration,
    Servings,
    ResetFilters,
    Share,
    NetworkError,
    ServerError,
    DisplayError,
    Validation,
    OpenBrowser,
    SessionEnded,
    Version
};

// The view models get null for every collaborator but the event aggregator, so the tests may only
// take paths through them that do without the others.
std::shared_ptr<AlertBaseViewModel> makeAlert(Shown shown, const std::shared_ptr<Mvvm::EventAggregator> &events)
{
    switch (shown) {
    case Shown::SignInPrompt:
        return std::make_shared<LoginAlertViewModel>(nullptr, nullptr, events, nullptr);
    // Both start out as the same sign-in form; the test moves to registration by keys, after the
    // dialog is up. The names filled in here make no difference to the plain e-mail form rows,
    // which still expect its fields to be empty.
    case Shown::EmailForm:
    case Shown::Registration: {
        auto form = std::make_shared<LoginWithEmailAlertViewModel>(nullptr, nullptr, events, nullptr);
        // Filled in, so that "Join now" is there to reach.
        form->RegisterViewModel()->SetFirstName(QStringLiteral("Ada"));
        form->RegisterViewModel()->SetLastName(QStringLiteral("Byron"));
        form->RegisterViewModel()->SetEmail(QStringLiteral("ada@example.org"));
        form->RegisterViewModel()->SetPassword(QStringLiteral("longer-secret"));
        return form;
    }
    case Shown::Servings:
        // The starting number matters: the keyboard test moves the list one row on from here and
        // expects 7.
        return std::make_shared<RecipeServingsAlertViewModel>(6);
    case Shown::ResetFilters:
        return std::make_shared<ResetFilterAlertViewModel>();
    case Shown::Share: {
        Platform::DataPackage package;
        package.Title = QStringLiteral("Soup");
        package.Text = QStringLiteral("Warm");
        package.WebLink = QUrl(QStringLiteral("https://example.com/recipe/soup"));
        return std::make_shared<ShareSheetViewModel>(package);
    }
    case Shown::NetworkError:
        return std::make_shared<NetworkErrorAlertViewModel>(events);
    case Shown::ServerError:
        return std::make_shared<ServerErrorAlertViewModel>();
    case Shown::DisplayError: {
        auto display = std::make_shared<DisplayErrorAlertViewModel>(nullptr, nullptr, events, nullptr);
        display->SetExceptionMessage(QStringLiteral("The address is taken."));
        return display;
    }
    case Shown::Validation:
        return std::make_shared<ValidationAlertViewModel>(QStringLiteral("Enter your e-mail address."));
    case Shown::OpenBrowser:
        return std::make_shared<OpenBrowserAlertViewModel>();
    case Shown::SessionEnded:
        return std::make_shared<SessionEndedAlertViewModel>();
    case Shown::Version:
        return std::make_shared<ViewModels::Screens::InfoViewModel>(nullptr, nullptr, events, nullptr, nullptr);
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return {};
}

// What a reader calls a control: its objectName, else what it asks for, else its text.
QString labelOf(const QQuickItem *item)
{
    // Lookups of the focused control may come back null, and this text then shows up in the failed
    // comparison instead of a crash.
    if (!item) {
        return QStringLiteral("(nothing)");
    }
    if (!item->objectName().isEmpty()) {
        return item->objectName();
    }
    // The placeholder is asked before the text, because the text of an input field is whatever has
    // been typed into it and would not name the field.
    if (const QString placeholder = item->property("placeholderText").toString(); !placeholder.isEmpty()) {
        return placeholder;
    }
    return item->property("text").toString();
}

// Every visible, enabled control a mouse could press or type in; a list counts once, rows included.
void collectControls(QQuickItem *item, QList<QQuickItem *> &controls)
{
    // Walks the tree depth first. A hidden or disabled item is dropped with everything below it,
    // so the fields of a form that is not showing do not count.
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible() || !child->isEnabled()) {
            continue;
        }
        // The classes are matched by name because they belong to Qt Quick's private C++ classes;
        // inherits also accepts types derived from them. A match ends the descent, which is why a
        // list stands for its rows.
        if (child->inherits("QQuickItemView") || child->inherits("QQuickAbstractButton") ||
            child->inherits("QQuickTextInput")) {
            controls.append(child);
        } else {
            collectControls(child, controls);
        }
    }
}

// Maps the focused item to the collected control it belongs to, since the focus may sit on an item
// inside the control, such as a row of a list. Gives null when the focus is outside all of the
// controls or nowhere.
QQuickItem *controlHolding(const QList<QQuickItem *> &controls, QQuickItem *focused)
{
    for (QQuickItem *control : controls) {
        if (control == focused || control->isAncestorOf(focused)) {
            return control;
        }
    }
    return nullptr;
}

// Looks at the descendants at any depth, as the ring may be nested in a control's background or
// content. The item itself is not tested.
bool showsRing(const QQuickItem *item)
{
    for (QQuickItem *child : item->childItems()) {
        if ((child->objectName() == QLatin1String("focusRing") && child->isVisible()) || showsRing(child)) {
            return true;
        }
    }
    return false;
}

// The dialog proper, as the overlay exposes it in its QML property. The value is null if that
// property holds no item.
QQuickItem *contentOf(QQuickItem *overlay)
{
    return overlay->property("content").value<QQuickItem *>();
}

} // namespace

// Needed for the test data table, which stores its columns as meta types. It stands outside the
// unnamed namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(Shown)

class DialogKeyboardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The container is filled and handed to IoC before the
    // window is created, so anything resolved from then on finds these registrations.
    void initTestCase()
    {
        m_container->Instance(m_events);
        // The handler builds a new form on each call and keeps its own reference to the
        // aggregator, so the forms it makes share the one the tests use.
        m_container->RegisterHandler<LoginWithEmailAlertViewModel>([events = m_events](Mvvm::SimpleContainer &) {
            return std::make_shared<LoginWithEmailAlertViewModel>(nullptr, nullptr, events, nullptr);
        });
        Mvvm::IoC::SetContainer(m_container);
        m_window = std::make_unique<Tests::DialogWindow>();
        QVERIFY(m_window->IsValid());
        // The control a keyboard user opened the dialogs from, behind the shade.
        QQmlComponent component(&m_window->Engine());
        component.setData("import QtQuick.Controls\nButton { text: \"Behind\"; width: 120; height: 40 }", QUrl());
        m_behind.reset(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(m_behind, qPrintable(component.errorString()));
        // Puts the button into the window's scene, without which it could not take the focus. This
        // sets the visual parent only; m_behind still owns the item.
        m_behind->setParentItem(m_window->Window()->contentItem());
        // The signal is named as a string because the button is known here only as a QQuickItem,
        // which has no clicked signal of its own.
        m_behindClicks = std::make_unique<QSignalSpy>(m_behind.get(), SIGNAL(clicked()));
    }

    // Runs before each data row as well as each test. The Tab reason makes the button count as
    // focused from the keyboard, which the checks for a focus ring later depend on.
    void init()
    {
        m_behindClicks->clear();
        m_behind->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(m_behind->hasActiveFocus());
    }

    // Some rows end with dialogs still open, such as the e-mail form row with two. Waiting until
    // the overlays are gone as well keeps a closing slide from reaching into the next row.
    void cleanup()
    {
        QVERIFY(Tests::DialogWindow::CloseAllDialogs());
        QTRY_VERIFY(m_window->Overlays().isEmpty());
    }

    // The spy goes before the button it watches, and the button before the window whose engine
    // made it.
    void cleanupTestCase()
    {
        m_behindClicks.reset();
        m_behind.reset();
    }

    // tabOrder names all the controls of the dialog in Tab order, first is the one focused when
    // the cycle starts, pressed is the one the key acts on, and dialogsAfterPress is how many
    // dialogs remain open afterwards.
    void everyDialogByKeysAlone_data()
    {
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<QStringList>("tabOrder");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("dialogsAfterPress");

        // These strings are compared letter for letter with what labelOf returns, so their
        // spelling has to follow the controls.
        const QList<const char *> emailForm = {"SingnInRadio", "SingnUpRadio", "Email", "Password", "SignIn", "Button"};
        const QList<const char *> registration = {"SingnInRadio", "SingnUpRadio", "FirstName", "LastName",
                                                  "Email",        "Password",     "JoinNow",   "Button"};
        // Plain character pointers keep the table below easy to write as nested braces; the loop
        // turns them into QString for the columns.
        struct Row
        {
            const char *name;
            Shown shown;
            QList<const char *> tabOrder;
            const char *first;
            const char *pressed;
            int dialogsAfterPress;
        };
        // Most of the presses close the dialog and leave 0 open. Copy in the error dialog leaves
        // it up, so that row expects 1.
        const QList<Row> rows = {
            {"sign-in prompt",
             Shown::SignInPrompt,
             {"Continue with Facebook", "Continue with Google", "Sign in with e-mail", "NotNow"},
             "Continue with Facebook",
             "NotNow",
             0},
            // Signing in with empty fields names what is missing in an alert on top.
            {"e-mail form", Shown::EmailForm, emailForm, "Email", "SignIn", 2},
            // Back to the sign-in form, which stays open.
            {"registration", Shown::Registration, registration, "SingnUpRadio", "SingnInRadio", 1},
            {"servings",
             Shown::Servings,
             {"NumberOfServingsList", "Cancel"},
             "NumberOfServingsList",
             "NumberOfServingsList",
             0},
            {"reset filters", Shown::ResetFilters, {"Cancel", "Reset"}, "Reset", "Reset", 0},
            {"share",
             Shown::Share,
             {"Copy as formatted text", "Copy as plain text", "Copy link", "Send by e-mail", "Cancel"},
             "Copy as formatted text",
             "Copy link",
             0},
            {"network error", Shown::NetworkError, {"OK"}, "OK", "OK", 0},
            {"server error", Shown::ServerError, {"OK"}, "OK", "OK", 0},
            {"error to copy", Shown::DisplayError, {"Copy", "OK"}, "OK", "Copy", 1},
            {"validation", Shown::Validation, {"OK"}, "OK", "OK", 0},
            {"open the browser", Shown::OpenBrowser, {"Cancel", "Open"}, "Open", "Cancel", 0},
            {"session ended", Shown::SessionEnded, {"Not now", "Sign in"}, "Sign in", "Not now", 0},
            {"version", Shown::Version, {"OK"}, "OK", "OK", 0},
        };
        for (const Row &row : rows) {
            for (const char *key : {"Return", "Space"}) {
                QStringList order;
                for (const char *label : row.tabOrder) {
                    order.append(QString::fromUtf8(label));
                }
                // The key is not a column of its own: the test reads it back from the end of the
                // row's name, as in "share, Space". The name must therefore go on ending with the
                // key.
                QTest::addRow("%s, %s", row.name, key) << row.shown << order << QString::fromUtf8(row.first)
                                                       << QString::fromUtf8(row.pressed) << row.dialogsAfterPress;
            }
        }
    }

    // A full Tab cycle each way reaches every control of the dialog once, in reading order, each
    // with its ring, and nothing else; the key then presses one as a click does.
    void everyDialogByKeysAlone()
    {
        QFETCH(Shown, shown);
        QFETCH(QStringList, tabOrder);
        QFETCH(QString, first);
        QFETCH(QString, pressed);
        QFETCH(int, dialogsAfterPress);
        const bool space = QByteArray(QTest::currentDataTag()).endsWith("Space");
        QQuickWindow *window = m_window->Window();

        // Held for the whole test, so that the view model can still be asked for its result after
        // the dialog has closed.
        const std::shared_ptr<AlertBaseViewModel> alert = makeAlert(shown, m_events);
        // Not awaited, since the dialog has to stay open while keys are sent. The next line takes
        // the newest overlay at once and so relies on it being there when this call returns.
        QCoro::Task<std::shared_ptr<AlertBaseViewModel>> showing = DialogManager::ShowDialogAsync(alert);
        QQuickItem *overlay = m_window->Overlays().constLast();
        QQuickItem *content = contentOf(overlay);
        // Shift+Tab goes from Email to the radio before it, SingnUpRadio, and Space selects it.
        // The focus stays on that radio, hence the row's first control. This must come before the
        // controls are collected, because the switch changes which fields are visible.
        if (shown == Shown::Registration) {
            // The e-mail field opens first; the radio above it switches the form.
            QCOMPARE(labelOf(window->activeFocusItem()), QStringLiteral("Email"));
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClick(window, Qt::Key_Space);
        }

        QList<QQuickItem *> controls;
        collectControls(content, controls);
        QStringList labels;
        for (const QQuickItem *control : std::as_const(controls)) {
            labels.append(labelOf(control));
        }
        // Both lists are sorted because the controls were collected in item tree order, which need
        // not be the Tab order. This comparison finds missing, extra and doubled controls; the
        // loop below checks the order.
        QStringList sortedOrder = tabOrder;
        sortedOrder.sort();
        labels.sort();
        QCOMPARE(labels, sortedOrder);

        QCOMPARE(labelOf(controlHolding(controls, window->activeFocusItem())), first);
        QVERIFY2(showsRing(controlHolding(controls, window->activeFocusItem())), "opened from the keyboard");
        const qsizetype start = tabOrder.indexOf(first);
        // The forward cycle takes as many steps as there are controls and so ends where it began,
        // which lets the backward one count from the same start.
        for (const bool forward : {true, false}) {
            for (qsizetype step = 1; step <= tabOrder.size(); ++step) {
                QTest::keyClick(window, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                                forward ? Qt::NoModifier : Qt::ShiftModifier);
                QQuickItem *reached = controlHolding(controls, window->activeFocusItem());
                QVERIFY2(
                    reached,
                    qPrintable(QStringLiteral("Tab left the dialog for %1").arg(labelOf(window->activeFocusItem()))));
                const qsizetype count = tabOrder.size();
                // The second addition of count is needed because % keeps the sign in C++. In the
                // e-mail form, with 6 controls and start 2, the third step back gives (2 - 3) % 6
                // = -1, then 5, the last control. The fourth step forward gives 6 % 6 = 0, the
                // first. With a lone OK button the result stays 0, so Tab must stay on it.
                const qsizetype expected = ((start + (forward ? step : -step)) % count + count) % count;
                QCOMPARE(labelOf(reached), tabOrder.at(expected));
                QVERIFY2(showsRing(reached), qPrintable(labelOf(reached)));
            }
        }

        // Tabs on from the first control to the one to press. In the share dialog that is two
        // steps, from index 0 to "Copy link" at 2. The check inside stops the loop after one full
        // cycle, should the label never come up.
        for (qsizetype i = start; labelOf(controlHolding(controls, window->activeFocusItem())) != pressed; ++i) {
            QVERIFY(i < start + tabOrder.size());
            QTest::keyClick(window, Qt::Key_Tab);
        }
        QQuickItem *target = controlHolding(controls, window->activeFocusItem());
        const Qt::Key key = space ? Qt::Key_Space : Qt::Key_Return;
        // The servings control is a list and has no clicked signal, so its outcome is read from
        // the view model. Down, Down, Up moves one row on in total, from 6 to 7, and proves both
        // arrow keys; the key under test then confirms the choice.
        if (auto *servings = qobject_cast<RecipeServingsAlertViewModel *>(alert.get())) {
            QCOMPARE(target->property("currentIndex").toInt(), servings->SelectedIndex());
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Up);
            QTest::keyClick(window, key);
            QCOMPARE(servings->SelectedNumber(), 7);
        } else {
            // Exactly one click is wanted: none would mean that the button ignores the key, two
            // that the key is handled twice.
            QSignalSpy clicked(target, SIGNAL(clicked()));
            QTest::keyClick(window, key);
            QCOMPARE(clicked.count(), 1);
        }
        // Retried, because dialogs may open or close only after the event loop has run. A count of
        // 2 means that the press brought up another dialog over this one.
        QTRY_COMPARE(DialogManager::OpenDialogCount(), dialogsAfterPress);
        QCOMPARE(m_behindClicks->count(), 0);
    }

    // Return and Space close the alert through its OK button, which has the focus on opening;
    // Escape needs no button.
    void focusGoesBackToTheOpener_data()
    {
        QTest::addColumn<Qt::Key>("closeKey");
        QTest::newRow("Escape") << Qt::Key_Escape;
        QTest::newRow("Return on OK") << Qt::Key_Return;
        QTest::newRow("Space on OK") << Qt::Key_Space;
    }

    void focusGoesBackToTheOpener()
    {
        QFETCH(Qt::Key, closeKey);
        auto alert = std::make_shared<ValidationAlertViewModel>(QStringLiteral("Too short."));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        // Makes sure that the dialog really took the focus, since otherwise the check after
        // closing would pass without anything having been given back.
        QVERIFY(!m_behind->hasActiveFocus());
        QTest::keyClick(m_window->Window(), closeKey);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        QTRY_VERIFY(m_behind->hasActiveFocus());
        // Back with its ring: it had the focus from the keyboard.
        QVERIFY(m_behind->property("visualFocus").toBool());
        QCOMPARE(m_behindClicks->count(), 0);
    }

    // A key pressed while the alert slides out must not press the control it gave the keyboard
    // back to: that one opened it, and would open it again.
    void aKeyDuringTheClosingSlidePressesNothingBehind_data()
    {
        QTest::addColumn<Qt::Key>("closeKey");
        QTest::addColumn<Qt::Key>("pressed");
        // Return and Enter are different key codes in Qt, the second being the one on the keypad,
        // so both are tried. Two closing keys with three pressed keys make six rows.
        for (const Qt::Key close : {Qt::Key_Escape, Qt::Key_Return}) {
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
                QTest::addRow("%s, then %s", qPrintable(QKeySequence(close).toString()),
                              qPrintable(QKeySequence(key).toString()))
                    << close << key;
            }
        }
    }

    void aKeyDuringTheClosingSlidePressesNothingBehind()
    {
        QFETCH(Qt::Key, closeKey);
        QFETCH(Qt::Key, pressed);
        QQuickWindow *window = m_window->Window();
        // As the pages' buttons do, it takes Return and Enter too.
        QQmlComponent component(&m_window->Engine());
        component.setData("import QtQuick\nimport QtQuick.Controls\nButton { text: \"Opener\"; width: 120; height: 40; "
                          "Keys.onReturnPressed: clicked(); Keys.onEnterPressed: clicked() }",
                          QUrl());
        std::unique_ptr<QQuickItem> opener(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(opener, qPrintable(component.errorString()));
        opener->setParentItem(window->contentItem());
        QSignalSpy openerClicks(opener.get(), SIGNAL(clicked()));
        // Takes over from the button that init focused, so that the alert has this one to give the
        // focus back to.
        opener->forceActiveFocus(Qt::TabFocusReason);
        auto alert = std::make_shared<ValidationAlertViewModel>(QStringLiteral("Too short."));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QQuickItem *overlay = m_window->Overlays().constLast();
        // Waits for the opening slide to end. From here on, sliding can only be true because the
        // alert is closing.
        QTRY_VERIFY(!overlay->property("sliding").toBool());

        QTest::keyClick(window, closeKey);
        // Compared without retrying: the dialog has to stop counting as open at once, although its
        // overlay is still in the window.
        QCOMPARE(DialogManager::OpenDialogCount(), 0);
        // Back where it was at once, while the alert is still on its way out.
        QTRY_VERIFY(opener->hasActiveFocus());
        // Confirms that the next key falls within the slide. Had the overlay already settled, the
        // test would show nothing about keys pressed on the way out.
        QVERIFY(overlay->property("sliding").toBool());
        QTest::keyClick(window, pressed);
        QTRY_VERIFY(m_window->Overlays().isEmpty());
        QCOMPARE(openerClicks.count(), 0);

        // Once it has gone, the keys press it again.
        QTest::keyClick(window, pressed);
        QCOMPARE(openerClicks.count(), 1);
    }

    // A text field the alert gives the keyboard back to (the password under a wrong-password
    // alert) takes no keys while the alert slides out: a Space meant for the alert's button
    // would land in it.
    void aTextFieldBehindTheClosingAlertTakesNoKeys_data()
    {
        QTest::addColumn<Qt::Key>("closeKey");
        QTest::newRow("Escape") << Qt::Key_Escape;
        QTest::newRow("Space on OK") << Qt::Key_Space;
        QTest::newRow("Return on OK") << Qt::Key_Return;
    }

    void aTextFieldBehindTheClosingAlertTakesNoKeys()
    {
        QFETCH(Qt::Key, closeKey);
        QQuickWindow *window = m_window->Window();
        QQmlComponent component(&m_window->Engine());
        component.setData("import QtQuick\nimport QtQuick.Controls\nTextField { width: 200; height: 40 }", QUrl());
        std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(field, qPrintable(component.errorString()));
        field->setParentItem(window->contentItem());
        field->forceActiveFocus(Qt::TabFocusReason);
        auto alert = std::make_shared<ValidationAlertViewModel>(QStringLiteral("Wrong password."));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QQuickItem *overlay = m_window->Overlays().constLast();
        // As in the test above, the opening slide must be over before sliding can stand for the
        // closing one.
        QTRY_VERIFY(!overlay->property("sliding").toBool());

        QTest::keyClick(window, closeKey);
        QCOMPARE(DialogManager::OpenDialogCount(), 0);
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(overlay->property("sliding").toBool());
        // A space and a letter, both of which a focused text field would normally take in.
        QTest::keyClick(window, Qt::Key_Space);
        QTest::keyClick(window, Qt::Key_A);
        QTRY_VERIFY(m_window->Overlays().isEmpty());
        QCOMPARE(field->property("text").toString(), QString());

        // Once it has gone, the field takes what is typed.
        QTest::keyClick(window, Qt::Key_B);
        QCOMPARE(field->property("text").toString(), QStringLiteral("b"));
    }

    // Only the top one of two dialogs takes keys; closing it gives the focus back inside the first.
    void aStackedDialogHoldsTheKeysUntilItCloses()
    {
        QQuickWindow *window = m_window->Window();
        auto reset = std::make_shared<ResetFilterAlertViewModel>();
        QCoro::Task<std::shared_ptr<ResetFilterAlertViewModel>> resetShown = DialogManager::ShowDialogAsync(reset);
        QQuickItem *lower = contentOf(m_window->Overlays().constLast());
        // Moves off Reset, the control focused on opening, and wraps round to Cancel. When the
        // focus later returns to Cancel, it has been restored and not merely set to the dialog's
        // starting control.
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *cancel = window->activeFocusItem();
        QCOMPARE(labelOf(cancel), QStringLiteral("Cancel"));

        auto top = std::make_shared<ValidationAlertViewModel>(QStringLiteral("On top."));
        QCoro::Task<std::shared_ptr<ValidationAlertViewModel>> topShown = DialogManager::ShowDialogAsync(top);
        QQuickItem *upper = contentOf(m_window->Overlays().constLast());
        // The upper alert has a single button, so each Tab is a chance for the focus to slip down
        // to the dialog below.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(upper->isAncestorOf(window->activeFocusItem()));
        }
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 1);
        QTRY_COMPARE(window->activeFocusItem(), cancel);
        // The Return that closed the upper alert must not have confirmed the lower one as well.
        QVERIFY(!reset->IsConfirmed);
        // From Cancel, Tab leads back to Reset, which the following Return presses to confirm.
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(lower->isAncestorOf(window->activeFocusItem()));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
        QVERIFY(reset->IsConfirmed);
        QTRY_VERIFY(m_behind->hasActiveFocus());
    }

    // The prompt hands over to the e-mail form, which submits from its last field; each dialog that
    // closes gives the keyboard back where it was.
    void theEmailFormComesAndGoesByKeys()
    {
        QQuickWindow *window = m_window->Window();
        auto prompt = std::make_shared<LoginAlertViewModel>(nullptr, nullptr, m_events, nullptr);
        QCoro::Task<std::shared_ptr<LoginAlertViewModel>> shown = DialogManager::ShowDialogAsync(prompt);
        // Two steps: from "Continue with Facebook" past "Continue with Google" to the e-mail
        // button.
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *byEmail = window->activeFocusItem();
        QCOMPARE(labelOf(byEmail), QStringLiteral("Sign in with e-mail"));

        QTest::keyClick(window, Qt::Key_Return);
        // The prompt stays open below the form, so two dialogs count.
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 2);
        QCOMPARE(labelOf(window->activeFocusItem()), QStringLiteral("Email"));
        for (const char typed : QByteArrayLiteral("ada@example.org")) {
            QTest::keyClick(window, typed);
        }
        // In the e-mail field Return only moves on to the password; in the password field it
        // submits.
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem *password = window->activeFocusItem();
        QCOMPARE(labelOf(password), QStringLiteral("Password"));
        // No password yet: the alert on top says so, and its OK has the keyboard.
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 3);
        QCOMPARE(labelOf(window->activeFocusItem()), QStringLiteral("OK"));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 2);
        QTRY_COMPARE(window->activeFocusItem(), password);

        // Escape closes the top dialog only. The prompt below has to be still active, with the
        // focus back on the button that opened the form.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 1);
        QTRY_COMPARE(window->activeFocusItem(), byEmail);
        QVERIFY(prompt->IsActive());
    }

    // Focus taken from behind the shade (a page that loaded) comes back, so Space cannot act there.
    void nothingBehindTheShadeTakesTheKeys()
    {
        QQuickWindow *window = m_window->Window();
        auto alert = std::make_shared<ServerErrorAlertViewModel>();
        QCoro::Task<std::shared_ptr<ServerErrorAlertViewModel>> shown = DialogManager::ShowDialogAsync(alert);
        QQuickItem *content = contentOf(m_window->Overlays().constLast());
        // This reason stands for focus moved by the program, not by a key or the mouse.
        m_behind->forceActiveFocus(Qt::OtherFocusReason);
        QVERIFY(content->isAncestorOf(window->activeFocusItem()) || !m_behind->hasActiveFocus());
        // The one key press is checked twice: it must not click the button behind, and it must
        // close the alert, which shows that it reached the OK button.
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(m_behindClicks->count(), 0);
        QTRY_COMPARE(DialogManager::OpenDialogCount(), 0);
    }

private:
    // Declared first, so it is set up before the other members and outlives them all.
    Testing::TemporaryHome m_home;
    std::shared_ptr<Mvvm::SimpleContainer> m_container = std::make_shared<Mvvm::SimpleContainer>();
    // The same aggregator is registered in the container and passed to the view models that the
    // tests build themselves.
    std::shared_ptr<Mvvm::EventAggregator> m_events = std::make_shared<Mvvm::EventAggregator>();
    // Created in initTestCase and not with the object, because the container has to be in place
    // first.
    std::unique_ptr<Tests::DialogWindow> m_window;
    std::unique_ptr<QQuickItem> m_behind;
    std::unique_ptr<QSignalSpy> m_behindClicks;
};

// Supplies main with a GUI application object, which the window and the key events need. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(DialogKeyboardTest)
#include "DialogKeyboardTest.moc"
