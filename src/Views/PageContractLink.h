#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace Orzola::Mvvm {
class Frame;
class FrameAttached;
} // namespace Orzola::Mvvm

namespace Orzola::Views {

/// The shell's side of what the page shown in a frame declares through the `Frame` attached
/// type: its title, back, reload, the search box and the control that has the keyboard when
/// the page arrives. It follows the frame's content; a page that declares nothing has no
/// title and takes none of the requests.
class PageContractLink : public QObject
{
    Q_OBJECT

public:
    explicit PageContractLink(QObject *parent = nullptr);

    void SetFrame(Mvvm::Frame *frame);

    /// The title the page shown declares; empty for none.
    QString Title() const;
    /// True when the page shown took back itself (closed a panel of its own).
    bool RequestBack();
    void RequestReload();
    void RequestSearch();

    /// Gives the keyboard to the page shown: on a return, to the control that had it when the
    /// page was left (unless the page takes text: its box); else to its `Frame.initialFocus`;
    /// without one, to its first control unless that one writes. Where none shows yet, the keyboard goes to the page's
    /// initial control once it shows; false then.
    bool FocusOnArrival();

    /// The first control of `page` that Tab reaches; null for none.
    static QQuickItem *FirstControl(QQuickItem *page);

Q_SIGNALS:
    /// The page shown or its title has changed.
    void TitleChanged();

private:
    void followContent();
    void rememberFocus();
    Mvvm::FrameAttached *attached() const;

    QPointer<Mvvm::Frame> m_frame;
    QPointer<Mvvm::FrameAttached> m_attached;
    QMetaObject::Connection m_titleWatch;
    // The control that had the keyboard when each kept page was left, and whether the page
    // shown came back.
    QHash<QQuickItem *, QPointer<QQuickItem>> m_leftFocus;
    // For pages made anew on each visit: where in the page's Tab order the keyboard was when
    // a page of that type was left.
    QHash<QString, int> m_leftPlace;
    bool m_cameBack = false;
};

} // namespace Orzola::Views
