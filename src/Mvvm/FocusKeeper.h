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
/// (the control that opens that part again), else to the page's `Frame.initialFocus`, else to
/// its first control. Moved after a key, the control shows its ring. Focus outside the frames'
/// pages (dialogs, a page being left) is left to its owners.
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

    /// Shown and enabled, it and all its parents: it can take the keyboard.
    static bool IsShown(const QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusKeeper(QQuickWindow *window);

    void followFocus();
    void watch(QQuickItem *focused);
    void checkLater();
    void check();
    QQuickItem *pageOf(QQuickItem *item) const;

    QPointer<QQuickWindow> m_window;
    QList<QPointer<Frame>> m_frames;
    // The item that had the keyboard last; kept while the focus has only fallen to a scope
    // around it.
    QPointer<QQuickItem> m_focused;
    QList<QMetaObject::Connection> m_watches;
    bool m_checkPending = false;
    bool m_lastInputByKey = false;
};

} // namespace Orzola::Mvvm
