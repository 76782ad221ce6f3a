#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QQuickItem;
class QQuickWindow;

namespace Orzola::Views::Controls {

/// The one keyboard rule of a window's controls. Return and Enter press the focused button as
/// Space does (a toggle toggles), once per press: a held key repeats nothing. And the control
/// that holds the keyboard after a key shows its ring, however it came to hold it (a page that
/// arrives, a dialog that closes): focus that follows a key is focus from the keyboard. Back
/// (Escape) from inside a web page reaches the items around it, which the engine never lets it.
///
/// It sits on the window under every dialog's own filter, which sees the keys first.
class KeyboardRule : public QObject
{
    Q_OBJECT

public:
    /// Puts the rule on every window of the application as it is first shown, before anything
    /// else can filter its keys; once, however often it is called.
    static void InstallOnEveryWindow();
    /// Puts the rule on `window`, once.
    static void Install(QQuickWindow *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyboardRule(QQuickWindow *window);

    void showRing();
    bool passBackOn(QKeyEvent *key, QQuickItem *focused);

    QPointer<QQuickWindow> m_window;
    // Whether the user's last input was a key rather than a pointer.
    bool m_byKeys = false;
};

} // namespace Orzola::Views::Controls
