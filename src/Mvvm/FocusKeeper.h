#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace Orzola::Mvvm {

class Frame;

/// Keeps the keyboard on what the window shows. Qt Quick leaves the focus on an item that was
/// hidden, and that item still takes keys; a disabled one drops it to the scope above, where
/// no control has it. One keeper per window follows the window's focus item and, once it or
/// one of its parents stops being shown or enabled, hands the keyboard on, within the page of
/// one of its frames: to the `Frame.opener` of the nearest part around the item that names one
/// (the control that opens that part again), else to the page's `Frame.initialFocus` (on a page
/// that names none, to its first control unless that one writes). Focus that arrives on an item already hidden (Qt
/// gives it) is handed on the same way, and so is focus whose item was destroyed. Where no heir
/// shows yet (the page's content is still loading), the first one that shows takes it, unless
/// the user has placed the keyboard meanwhile. Moved after a key, the control shows its ring.
/// Focus outside the frames' pages (dialogs, a page being left) is left to its owners.
class FocusKeeper : public QObject
{
    Q_OBJECT

public:
    /// The keeper of `window`, made on first use; it lives as long as the window.
    static FocusKeeper *Of(QQuickWindow *window);

    /// Pages that `frame` shows in the window are kept.
    void AddFrame(Frame *frame);

    /// Who takes the keyboard from `lost`, which is no longer shown; null for nobody.
    QQuickItem *HeirOf(QQuickItem *lost) const;

    /// The control that takes the keyboard of `page` when nobody chose one: the page's
    /// `Frame.initialFocus`; for a page that names none, its first control unless that one
    /// writes; null while none is shown.
    static QQuickItem *InitialControlOf(QQuickItem *page);

    /// Gives the keyboard to the initial control of `page` now, or once it shows while the
    /// keyboard has nowhere else to be.
    void FocusInitialControl(QQuickItem *page);

    /// Shown and enabled, it and all its parents: it can take the keyboard.
    static bool IsShown(const QQuickItem *item);

    /// Whether a press of `control` changes the user's data (`Frame.writes` on it or a part of
    /// it).
    static bool Writes(const QQuickItem *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusKeeper(QQuickWindow *window);

    void followFocus();
    void watch(QQuickItem *focused);
    void checkLater();
    void check();
    QQuickItem *pageOf(QQuickItem *item) const;
    bool hasNoKeyboard(QQuickItem *page) const;
    QQuickItem *heirIn(QQuickItem *page, QQuickItem *lost) const;
    void give(QQuickItem *heir);
    bool mayStillPlace(QQuickItem *page) const;
    void holdOnPage(QQuickItem *page);
    void waitForInitialControl(QQuickItem *page);
    void stopWaiting();
    void tryWaiting();

    QPointer<QQuickWindow> m_window;
    QList<QPointer<Frame>> m_frames;
    // The item that had the keyboard last; kept while the focus has only fallen to a scope
    // around it.
    QPointer<QQuickItem> m_focused;
    // The page of the item that had the keyboard, to hand it on when that item is destroyed.
    QPointer<QQuickItem> m_focusedPage;
    QList<QMetaObject::Connection> m_watches;
    // A page whose keyboard waits for its initial control to show.
    QPointer<QQuickItem> m_waitingPage;
    QList<QMetaObject::Connection> m_waits;
    // Whether the user pressed a key or a button since the wait began.
    bool m_inputWhileWaiting = false;
    bool m_checkPending = false;
    bool m_lastInputByKey = false;
};

} // namespace Orzola::Mvvm
