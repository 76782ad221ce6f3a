#include "Views/Controls/KeyboardRule.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace Orzola::Views::Controls {

namespace {

// Shows each window to the rule as it first appears.
class WindowWatch : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
                KeyboardRule::Install(window);
            }
        }
        return false;
    }
};

bool isPlainReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

void KeyboardRule::InstallOnEveryWindow()
{
    // One watch per application object (a test may make several, one after the other).
    static QPointer<WindowWatch> watch;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || watch) {
        return;
    }
    watch = new WindowWatch(application);
    application->installEventFilter(watch);
}

void KeyboardRule::Install(QQuickWindow *window)
{
    if (window && !window->findChild<KeyboardRule *>(QString(), Qt::FindDirectChildrenOnly)) {
        new KeyboardRule(window);
    }
}

KeyboardRule::KeyboardRule(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] {
        if (m_byKeys) {
            showRing();
        }
    });
}

bool KeyboardRule::passBackOn(QKeyEvent *key, QQuickItem *focused)
{
    // The web engine keeps Escape to its page and hands back nothing: from inside a web view,
    // back goes to the items around the view, innermost first, as from any other control.
    if ((key->key() != Qt::Key_Escape && key->key() != Qt::Key_Back) || key->modifiers() != Qt::NoModifier) {
        return false;
    }
    QQuickItem *view = focused;
    while (view && !view->inherits("QQuickWebEngineView")) {
        view = view->parentItem();
    }
    if (!view) {
        return false;
    }
    for (QQuickItem *up = view->parentItem(); up; up = up->parentItem()) {
        key->accept();
        QCoreApplication::sendEvent(up, key);
        if (key->isAccepted()) {
            return true;
        }
    }
    return false;
}

bool KeyboardRule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        m_byKeys = false;
        return false;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    m_byKeys = true;
    // After the key has done its work, on whatever then holds the keyboard.
    QMetaObject::invokeMethod(this, &KeyboardRule::showRing, Qt::QueuedConnection);
    auto *key = static_cast<QKeyEvent *>(event);
    QQuickItem *focused = m_window->activeFocusItem();
    if (passBackOn(key, focused)) {
        return true;
    }
    if (!isPlainReturn(key) || !focused || !focused->inherits("QQuickAbstractButton")) {
        return false;
    }
    if (!key->isAutoRepeat() && focused->isEnabled() && focused->isVisible()) {
        // Space is the key a button presses itself on: a checkable one toggles as by a click.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(focused, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(focused, &release);
    }
    return true;
}

void KeyboardRule::showRing()
{
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    // A text box shows its caret; typing into one clicked is no reason for a ring.
    if (!focused || focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit")) {
        return;
    }
    // Only controls tell focus from the keyboard from other focus; the rest ring on any focus.
    // A list's row that holds its list's focus (no Tab stop of its own) is ringed by its list.
    const QVariant visual = focused->property("visualFocus");
    const bool tabStop = (focused->property("focusPolicy").toInt() & Qt::TabFocus) != 0;
    if (visual.isValid() && !visual.toBool() && tabStop) {
        focused->setProperty("focusReason", QVariant::fromValue(Qt::ShortcutFocusReason));
    }
}

} // namespace Orzola::Views::Controls
