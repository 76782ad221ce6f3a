#pragma once

#include "Models/Messages/SystemNavBackRefreshMessage.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IHandle.h"
#include "Views/Controls/NavMenuItem.h"
#include "Views/InvitationSharer.h"
#include "Views/PageContractLink.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace Orzola {

class IAuthenticationService;

namespace Mvvm {
class EventAggregator;
class NavigationService;
} // namespace Mvvm

/// The navigation shell: a split view whose pane holds the menu and whose content is the
/// shell's own frame, where every screen is shown. It turns menu invocations into
/// navigations, handles back, keeps the menu selection in step with going back, and hands
/// its frame to the application each time it is loaded. What it asks of the page shown (its
/// title, back, reload, the search box, the keyboard on arrival) goes through the page's
/// `Frame` attached properties and signals (PageContractLink). It has no view model; its page
/// (NavigationRootPage.qml) names its split view, menu and frame.
class NavigationRootPage : public QQuickItem, public Mvvm::IHandle<SystemNavBackRefreshMessage>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NavigationRootPageBase)
    Q_PROPERTY(Orzola::Mvvm::Frame *frame READ Frame WRITE SetFrame NOTIFY FrameChanged FINAL)
    Q_PROPERTY(QQuickItem *splitView READ SplitView WRITE SetSplitView NOTIFY SplitViewChanged FINAL)
    Q_PROPERTY(QQuickItem *menu READ Menu WRITE SetMenu NOTIFY MenuChanged FINAL)
    Q_PROPERTY(QVariantList MenuItems READ MenuItems CONSTANT FINAL)
    Q_PROPERTY(bool BackButtonVisible READ BackButtonVisible NOTIFY BackButtonVisibleChanged FINAL)
    /// Whether the start has drawn its first screen: the menu's entries are made only then.
    Q_PROPERTY(bool FirstScreenShown READ FirstScreenShown NOTIFY FirstScreenShownChanged FINAL)

public:
    /// Menu indices that the application selects.
    static constexpr int HomeIndex = 0;
    static constexpr int MyZofsIndex = 1;
    static constexpr int SearchIndex = 2;
    static constexpr int SettingsIndex = 3;
    static constexpr int InviteIndex = 4;

    /// Who takes the frame when a shell is loaded (the application object).
    using FrameRegistrar = std::function<void(Mvvm::Frame *)>;
    static void SetFrameRegistrar(FrameRegistrar registrar);

    explicit NavigationRootPage(QQuickItem *parent = nullptr);
    ~NavigationRootPage() override;

    /// The newest shell, its frame and its split view; null when there is none.
    static NavigationRootPage *Current();
    static Mvvm::Frame *RootFrame();
    static QQuickItem *RootSplitView();
    /// The menu's entries, top to bottom, as every shell shows them.
    static QList<Views::Controls::NavMenuItem> MenuEntries();
    /// The page types the menu opens, top to bottom: the screens a user reaches from it.
    static QStringList MenuPages();

    Mvvm::Frame *Frame() const;
    void SetFrame(Mvvm::Frame *frame);
    QQuickItem *SplitView() const;
    void SetSplitView(QQuickItem *splitView);
    QQuickItem *Menu() const;
    void SetMenu(QQuickItem *menu);
    QVariantList MenuItems() const;
    const QList<Views::Controls::NavMenuItem> &NavList() const;
    bool BackButtonVisible() const;
    bool FirstScreenShown() const;

    /// The result of the last sign-in check of the My Zofs entry.
    bool IsUserLoggedIn() const;
    void SetIsUserLoggedIn(bool loggedIn);

    /// Selects the menu entry at `index` (-1: none); before the menu is loaded, once it is.
    void SetSelectedItem(int index);
    /// The entry the menu shows selected; -1 for none.
    int SelectedIndex() const;

    void Handle(const SystemNavBackRefreshMessage &message) override;

    /// Back (Escape, Alt+Left, the mouse's back button, the top bar's button), innermost first:
    /// closes the top dialog, else lets the page close its innermost open panel (its
    /// `Frame.onBackRequested`), else goes back in the shell's frame; false when none of them
    /// happened. On a phone, back with nowhere to go closes the application.
    Q_INVOKABLE bool GoBack();

    /// Ctrl+F: the search screen, with the keyboard in its search box (on the search screen,
    /// its `Frame.onSearchRequested`); nothing while a dialog is open.
    Q_INVOKABLE void OpenSearch();
    /// F5, Ctrl+R: the page shown reloads what it shows (its `Frame.onReloadRequested`).
    Q_INVOKABLE void Reload();

    /// "<page> – Orzola" for the page shown (its `Frame.title`), "Orzola" for a page without one.
    static QString WindowTitle(const QString &pageTitle);

    // The page's and the menu's events.
    Q_INVOKABLE void navMenuList_ItemInvoked(int index);
    Q_INVOKABLE void navMenuList_Loaded();
    /// The window's root frame has shown this page.
    Q_INVOKABLE void OnNavigatedTo();

Q_SIGNALS:
    void FrameChanged();
    void SplitViewChanged();
    void MenuChanged();
    void BackButtonVisibleChanged();
    void FirstScreenShownChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void OnLoaded();
    void OnUnloaded();
    void takeFocusWhenNobodyHasIt();
    void focusArrivedPage();
    void updateWindowTitle();
    void OnNavigatingToPage(const QString &pageType, int mode);
    void refreshBackButtonVisibility();
    void selectInMenu(int index);
    QCoro::Task<> itemInvokedAsync(Views::Controls::NavMenuItem item);
    bool navigateToViewModel(const QString &viewModelType);

    QPointer<Mvvm::Frame> m_rootFrame;
    QPointer<QQuickItem> m_splitView;
    QPointer<QQuickItem> m_navMenuList;
    std::shared_ptr<IAuthenticationService> m_authService;
    std::shared_ptr<Mvvm::NavigationService> m_navigationService;
    std::shared_ptr<Mvvm::EventAggregator> m_eventAggregator;
    bool m_isListLoaded = false;
    int m_delayedSelectIndex = -1;
    QList<Views::Controls::NavMenuItem> m_navList;
    bool m_isUserLoggedIn = false;
    bool m_backButtonVisible = false;
    bool m_loadPending = false;
    QMetaObject::Connection m_focusWatch;
    Views::PageContractLink m_shownPage;
    Views::InvitationSharer m_invitation;
};

} // namespace Orzola
