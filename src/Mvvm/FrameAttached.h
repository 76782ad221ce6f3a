#pragma once

#include "Mvvm/Frame.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Mvvm {

/// Back as the page shown hears it (`Frame.onBackRequested: event => ...`): a page that closes
/// something of its own (a panel) sets `accepted`, and back stays on the page.
class BackRequestEvent : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell for Frame.onBackRequested.")
    Q_PROPERTY(bool accepted READ IsAccepted WRITE SetAccepted NOTIFY acceptedChanged FINAL)

public:
    explicit BackRequestEvent(QObject *parent = nullptr);

    bool IsAccepted() const;
    void SetAccepted(bool accepted);

Q_SIGNALS:
    void acceptedChanged();

private:
    bool m_accepted = false;
};

/// What a page declares to its frame and hears from it. The frame reads `Frame.cacheMode`
/// and tells `Frame.onNavigatedTo` and `Frame.onNavigatingFrom`; a shell showing the frame
/// reads the rest:
///
///     Frame.title: "Search"                      // the window's title while shown
///     Frame.initialFocus: searchBox              // the keyboard's control on arrival
///     Frame.onBackRequested: event => event.accepted = page.closePanel()
///     Frame.onReloadRequested: page.reload()     // F5, Ctrl+R
///     Frame.onSearchRequested: searchBox.focus() // Ctrl+F on the page shown
///     Frame.contentReady: grid.count > 0         // a page whose content comes later
///
/// Every page names its `initialFocus`, a control whose press changes nothing (it opens, shows
/// or moves): the keyboard lands there without the user choosing it, so Space or Return must
/// not un-save a recipe or sign the user out. While it does not show, the keyboard waits for
/// it; without one the page's first control takes the keyboard, unless that one writes. Back on
/// a kept page the control that had it when the page was left takes it (on a page that takes
/// text, its box).
///
/// A part of a page that can stop being shown (a panel, a strip) names the control that opens
/// it; that control takes the keyboard when the part had it and goes (see FocusKeeper):
///
///     CollectionsPanel { Frame.opener: collectionsButton }
///
/// A control whose press changes the user's data (the Zof toggle, a collection's header, Sign
/// out, a delete) says so; the keyboard is never handed to it unasked:
///
///     ZoffButton { Frame.writes: true }
class FrameAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Orzola::Mvvm::Frame::NavigationCacheMode cacheMode READ CacheMode WRITE SetCacheMode NOTIFY
                   cacheModeChanged FINAL)
    Q_PROPERTY(QString title READ Title WRITE SetTitle NOTIFY titleChanged FINAL)
    Q_PROPERTY(QQuickItem *initialFocus READ InitialFocus WRITE SetInitialFocus NOTIFY initialFocusChanged FINAL)
    /// Whether the page shows what it is for (its first tiles, or that it has none); true
    /// unless the page says otherwise. A start counts as drawn once its first page is ready.
    Q_PROPERTY(bool contentReady READ ContentReady WRITE SetContentReady NOTIFY contentReadyChanged FINAL)
    Q_PROPERTY(QQuickItem *opener READ Opener WRITE SetOpener NOTIFY openerChanged FINAL)
    Q_PROPERTY(bool writes READ Writes WRITE SetWrites NOTIFY writesChanged FINAL)

public:
    explicit FrameAttached(QObject *parent = nullptr);

    /// The attached object of `page`, when the page uses it.
    static FrameAttached *Of(QObject *page);

    Frame::NavigationCacheMode CacheMode() const;
    void SetCacheMode(Frame::NavigationCacheMode mode);
    QString Title() const;
    void SetTitle(const QString &title);
    QQuickItem *InitialFocus() const;
    void SetInitialFocus(QQuickItem *item);
    bool ContentReady() const;
    void SetContentReady(bool ready);
    QQuickItem *Opener() const;
    void SetOpener(QQuickItem *item);
    bool Writes() const;
    void SetWrites(bool writes);

    /// Asks the page to take back itself; true when it has (a handler accepted the event).
    bool RequestBack();
    void RequestReload();
    /// Whether the page has a handler of reloadRequested.
    bool HandlesReload() const;
    void RequestSearch();

Q_SIGNALS:
    void cacheModeChanged();
    void titleChanged();
    void initialFocusChanged();
    void contentReadyChanged();
    void openerChanged();
    void writesChanged();
    /// The page has become the frame's content and has its view model activated.
    void navigatedTo(Orzola::Mvvm::Frame::NavigationMode mode);
    /// The page is about to be left.
    void navigatingFrom(Orzola::Mvvm::Frame::NavigationMode mode);
    /// Back while the page is shown, before the frame goes back.
    void backRequested(Orzola::Mvvm::BackRequestEvent *event);
    /// The user asks the page to load what it shows again.
    void reloadRequested();
    /// The user asks for the page's search box.
    void searchRequested();

private:
    Frame::NavigationCacheMode m_cacheMode = Frame::NavigationCacheMode::Disabled;
    QString m_title;
    QPointer<QQuickItem> m_initialFocus;
    bool m_contentReady = true;
    QPointer<QQuickItem> m_opener;
    bool m_writes = false;
};

} // namespace Orzola::Mvvm
