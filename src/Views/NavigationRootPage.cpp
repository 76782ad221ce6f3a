/*
 * Runs the application's shell: it fills the menu from one table of rows, turns an invoked row
 * into a navigation in the shell's frame, and keeps selection, back button, window title and
 * keyboard focus in step with the page shown. SetFrame wires the frame's signals, while the
 * services arrive later, in OnLoaded, a turn of the event loop after the item enters a window;
 * until then navigateToViewModel fails. A selection made before the menu has loaded is parked in
 * m_delayedSelectIndex and applied by navMenuList_Loaded. Menu rows are matched to the frame's
 * current page by page type name, so both must use the same strings.
 */
#include "Views/NavigationRootPage.h"

#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/StartUpStage.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/DeviceInformation.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Screens/HomeViewModel.h"
#include "ViewModels/Screens/MyZofsCategoryViewModel.h"
#include "ViewModels/Screens/SearchViewModel.h"
#include "ViewModels/Screens/SettingsViewModel.h"
#include "Views/Controls/InviteNavPrompt.h"
#include "Views/ViewsLogging.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>

#include <exception>
#include <utility>

namespace Orzola {

namespace {

using ViewModels::Partials::Alerts::LoginAlertViewModel;
using Views::Controls::NavMenuItem;

const QString homePage = QStringLiteral("Orzola.Views.HomePage");
const QString myZofsPage = QStringLiteral("Orzola.Views.MyZofsCategoryPage");
const QString searchPage = QStringLiteral("Orzola.Views.SearchPage");
const QString settingsPage = QStringLiteral("Orzola.Views.SettingsPage");
// The invite row has no page, so its class name stands in as a destination that itemInvokedAsync
// can recognise.
const QString invitePrompt = QString::fromLatin1(Views::Controls::InviteNavPrompt::staticMetaObject.className());

template <typename ViewModel>
QString viewModelType()
{
    return QString::fromLatin1(ViewModel::staticMetaObject.className());
}

// One row of the menu: what it shows, the page it opens and that page's view model (none for
// an entry that opens no page).
struct MenuRow
{
    NavMenuItem item;
    QString viewModel;
};

// The menu, top to bottom; the header's *Index constants name the rows the application selects.
const QList<MenuRow> &menuRows()
{
    using namespace ViewModels::Screens;
    // Built at the first call and shared by all shells. The order is a contract: Search is row 2
    // because SearchIndex is 2, so a row put in above it shifts the indices the application
    // selects by. The empty view model of the last row is what keeps it out of MenuPages.
    static const QList<MenuRow> rows = {
        {{QStringLiteral("home"), QStringLiteral("Home"), homePage, {}}, viewModelType<HomeViewModel>()},
        {{QStringLiteral("favorite"), QStringLiteral("My Zofs"), myZofsPage, {}},
         viewModelType<MyZofsCategoryViewModel>()},
        {{QStringLiteral("search"), QStringLiteral("Search"), searchPage, {}}, viewModelType<SearchViewModel>()},
        {{QStringLiteral("settings"), QStringLiteral("Settings"), settingsPage, {}},
         viewModelType<SettingsViewModel>()},
        {{QStringLiteral("person_add"), QStringLiteral("Invite Friends"), invitePrompt, {}}, {}},
    };
    return rows;
}

// Empty for a page that is not in the menu, and for the invite row.
QString menuViewModel(const QString &page)
{
    for (const MenuRow &row : menuRows()) {
        if (row.item.DestPage == page) {
            return row.viewModel;
        }
    }
    return {};
}

// The shell constructed last, cleared by QPointer when that shell is destroyed, even if an older
// one is still alive.
QPointer<NavigationRootPage> current;
// Read in OnLoaded, so it has to be set before a shell loads; a shell that loads without it skips
// that step.
NavigationRootPage::FrameRegistrar frameRegistrar;

} // namespace

void NavigationRootPage::SetFrameRegistrar(FrameRegistrar registrar)
{
    frameRegistrar = std::move(registrar);
}

NavigationRootPage::NavigationRootPage(QQuickItem *parent)
    : QQuickItem(parent)
{
    m_navList = MenuEntries();
    // Keys that nobody below took (back) end here.
    setFlag(ItemIsFocusScope);
    connect(&m_shownPage, &Views::PageContractLink::TitleChanged, this, &NavigationRootPage::updateWindowTitle);
    connect(&Mvvm::StartUpStage::Instance(), &Mvvm::StartUpStage::FirstScreenShownChanged, this,
            &NavigationRootPage::FirstScreenShownChanged);
    // A newer shell replaces the older one here, even before it is shown in a window.
    current = this;
}

NavigationRootPage::~NavigationRootPage()
{
    // Needed besides OnUnloaded: once this destructor has run, the base class can no longer reach
    // this class's itemChange, so leaving the window at that point would not unsubscribe.
    if (m_eventAggregator) {
        m_eventAggregator->Unsubscribe(this);
    }
}

NavigationRootPage *NavigationRootPage::Current()
{
    return current;
}

Mvvm::Frame *NavigationRootPage::RootFrame()
{
    return current ? current->m_rootFrame.data() : nullptr;
}

QQuickItem *NavigationRootPage::RootSplitView()
{
    return current ? current->m_splitView.data() : nullptr;
}

Mvvm::Frame *NavigationRootPage::Frame() const
{
    return m_rootFrame;
}

void NavigationRootPage::SetFrame(Mvvm::Frame *frame)
{
    // Setting the same frame again must not connect its signals twice.
    if (m_rootFrame == frame) {
        return;
    }
    if (m_rootFrame) {
        // Drops the old frame's connections to this shell, so that its navigations no longer move
        // the menu or the back button.
        disconnect(m_rootFrame, nullptr, this, nullptr);
    }
    m_rootFrame = frame;
    if (m_rootFrame) {
        // Navigating comes before the page changes, when the back stack still holds the target;
        // OnNavigatingToPage relies on that.
        connect(m_rootFrame, &Mvvm::Frame::Navigating, this,
                [this](const QString &pageType, Mvvm::Frame::NavigationMode mode) {
                    OnNavigatingToPage(pageType, int(mode));
                });
        connect(m_rootFrame, &Mvvm::Frame::Navigated, this, &NavigationRootPage::refreshBackButtonVisibility);
        // Once the page has been placed, as its own arrival code has run by then.
        connect(m_rootFrame, &Mvvm::Frame::Navigated, this, &NavigationRootPage::focusArrivedPage,
                Qt::QueuedConnection);
        if (!m_rootFrame->Content()) {
            // The first screen appears without the frame's transition.
            m_rootFrame->SetContentTransitions(false);
            // The lambda holds its own QPointer to this frame, so it acts on the right one after
            // m_rootFrame has changed and does nothing if the frame is gone. It runs for one
            // navigation, after which pages change with transitions.
            connect(
                m_rootFrame, &Mvvm::Frame::Navigated, this,
                [shown = m_rootFrame] {
                    if (shown) {
                        shown->SetContentTransitions(true);
                    }
                },
                Qt::SingleShotConnection);
        }
    }
    // The page link and the back button are brought up to date before FrameChanged, so its
    // listeners find the new state.
    m_shownPage.SetFrame(m_rootFrame);
    refreshBackButtonVisibility();
    Q_EMIT FrameChanged();
}

QQuickItem *NavigationRootPage::SplitView() const
{
    return m_splitView;
}

void NavigationRootPage::SetSplitView(QQuickItem *splitView)
{
    if (m_splitView != splitView) {
        m_splitView = splitView;
        Q_EMIT SplitViewChanged();
    }
}

QQuickItem *NavigationRootPage::Menu() const
{
    return m_navMenuList;
}

void NavigationRootPage::SetMenu(QQuickItem *menu)
{
    if (m_navMenuList != menu) {
        m_navMenuList = menu;
        Q_EMIT MenuChanged();
    }
}

// Wraps each entry for QML. The list is filled in the constructor, which is what lets the property
// be CONSTANT.
QVariantList NavigationRootPage::MenuItems() const
{
    QVariantList items;
    for (const NavMenuItem &item : m_navList) {
        items.append(QVariant::fromValue(item));
    }
    return items;
}

const QList<NavMenuItem> &NavigationRootPage::NavList() const
{
    return m_navList;
}

QList<NavMenuItem> NavigationRootPage::MenuEntries()
{
    QList<NavMenuItem> entries;
    for (const MenuRow &row : menuRows()) {
        entries.append(row.item);
    }
    return entries;
}

// Rows without a view model open no page and are left out: five rows give four pages.
QStringList NavigationRootPage::MenuPages()
{
    QStringList pages;
    for (const MenuRow &row : menuRows()) {
        if (!row.viewModel.isEmpty()) {
            pages.append(row.item.DestPage);
        }
    }
    return pages;
}

bool NavigationRootPage::FirstScreenShown() const
{
    return Mvvm::StartUpStage::Instance().FirstScreenShown();
}

bool NavigationRootPage::BackButtonVisible() const
{
    return m_backButtonVisible;
}

bool NavigationRootPage::IsUserLoggedIn() const
{
    return m_isUserLoggedIn;
}

void NavigationRootPage::SetIsUserLoggedIn(bool loggedIn)
{
    m_isUserLoggedIn = loggedIn;
}

void NavigationRootPage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A scene change is the item entering a window or, with a null window, leaving it.
    if (change != ItemSceneChange) {
        return;
    }
    if (!value.window) {
        OnUnloaded();
        return;
    }
    // Loaded: after the frame that shows this page has finished placing it.
    if (!m_loadPending) {
        m_loadPending = true;
        QTimer::singleShot(0, this, [this] {
            m_loadPending = false;
            if (window()) {
                OnLoaded();
            }
        });
    }
}

void NavigationRootPage::OnLoaded()
{
    // A registrar that throws is reported, and loading goes on without it.
    if (frameRegistrar && m_rootFrame) {
        try {
            frameRegistrar(m_rootFrame);
        } catch (...) {
            Mvvm::Execute::HandleFailure(std::current_exception());
        }
    }
    // The first lookup that throws skips the ones after it, whose pointers keep their former
    // value, null on a first load. That is why the users of these services test them before use.
    try {
        m_navigationService = Mvvm::IoC::Get<Mvvm::NavigationService>();
        m_authService = Mvvm::IoC::Get<IAuthenticationService>();
        m_eventAggregator = Mvvm::IoC::Get<Mvvm::EventAggregator>();
    } catch (...) {
        Mvvm::Execute::HandleFailure(std::current_exception());
    }
    m_invitation.SetEventAggregator(m_eventAggregator);
    if (m_eventAggregator) {
        m_eventAggregator->Subscribe(this);
    }
    // Keys go to the shell whenever no page or control holds the focus, as after an alert
    // has closed: back must still work then.
    QQuickWindow *shown = window();
    // A shell can be loaded more than once; dropping the former watch leaves one connection, to
    // the present window.
    disconnect(m_focusWatch);
    m_focusWatch = connect(shown, &QQuickWindow::activeFocusItemChanged, this,
                           &NavigationRootPage::takeFocusWhenNobodyHasIt, Qt::QueuedConnection);
    // The page gets the first chance at the keyboard; the shell takes it afterwards, if nobody
    // holds it.
    focusArrivedPage();
    takeFocusWhenNobodyHasIt();
    updateWindowTitle();
}

void NavigationRootPage::takeFocusWhenNobodyHasIt()
{
    QQuickWindow *shown = window();
    if (!shown) {
        return;
    }
    // Nobody holds it: no item, or only one of the window's own that holds the shell (the
    // window's content item), as after a dialog opened with nothing focused has closed.
    QQuickItem *focused = shown->activeFocusItem();
    // An item inside the shell is no ancestor of it, so a focused control or page keeps the
    // keyboard. Taking the focus changes the active item and queues this check once more, which
    // then finds the shell itself and stops.
    if (!focused || focused == shown->contentItem() || focused->isAncestorOf(this)) {
        forceActiveFocus(Qt::OtherFocusReason);
    }
}

void NavigationRootPage::focusArrivedPage()
{
    // A dialog keeps the keyboard it has.
    QQuickWindow *shown = window();
    QQuickItem *content = m_rootFrame ? m_rootFrame->Content() : nullptr;
    // Content is null until the frame has shown a page, and there is nothing to focus then.
    if (!shown || !content || ViewModels::DialogManager::OpenDialogCount() > 0) {
        return;
    }
    m_shownPage.FocusOnArrival();
}

// Undoes the subscription and the focus watch of OnLoaded. The services are kept, and it may run
// without a load before it, hence the null test.
void NavigationRootPage::OnUnloaded()
{
    disconnect(m_focusWatch);
    if (m_eventAggregator) {
        m_eventAggregator->Unsubscribe(this);
    }
}

void NavigationRootPage::OnNavigatedTo()
{
    // Neither the tour nor an earlier shell is kept in the window's frame: back only ever
    // acts on the shell's own frame.
    if (QQuickWindow *shown = window()) {
        // A window without this property gives a null pointer and is skipped. The comparison
        // protects the shell's own history if both are the same frame.
        if (auto *outer = shown->property("rootFrame").value<Mvvm::Frame *>(); outer && outer != m_rootFrame) {
            outer->ClearBackStack();
        }
    }
}

void NavigationRootPage::Handle(const SystemNavBackRefreshMessage &)
{
    refreshBackButtonVisibility();
}

// Runs after each navigation, on a new frame and on the refresh message, and signals when the
// value has really changed.
void NavigationRootPage::refreshBackButtonVisibility()
{
    const bool visible = m_rootFrame && m_rootFrame->CanGoBack();
    if (m_backButtonVisible != visible) {
        m_backButtonVisible = visible;
        Q_EMIT BackButtonVisibleChanged();
    }
}

// One call does one step and returns, so an open dialog over a page with an open panel takes two
// calls before the third leaves the page.
bool NavigationRootPage::GoBack()
{
    if (ViewModels::DialogManager::TryCloseDialog()) {
        return true;
    }
    // A page with panels of its own (filters, options, collections, a maximized panel) closes
    // its innermost open one before back leaves it.
    if (m_shownPage.RequestBack()) {
        return true;
    }
    if (m_rootFrame && m_rootFrame->CanGoBack()) {
        m_rootFrame->GoBack();
        return true;
    }
    // The result stays false even when the window is asked to close, as nothing was gone back to.
    if (Platform::DeviceInformation::IsMobile()) {
        // A phone's back key leaves the application when there is nowhere to go.
        if (QQuickWindow *shown = window()) {
            shown->close();
        }
    }
    return false;
}

void NavigationRootPage::OpenSearch()
{
    if (ViewModels::DialogManager::OpenDialogCount() > 0 || !m_rootFrame) {
        return;
    }
    // Already there: navigating again would add nothing, so the page is asked to focus its box
    // instead.
    if (m_rootFrame->SourcePageType() == searchPage) {
        m_shownPage.RequestSearch();
        return;
    }
    // The page puts the keyboard in its box when it arrives.
    if (navigateToViewModel(menuViewModel(searchPage))) {
        selectInMenu(SearchIndex);
    }
}

void NavigationRootPage::Reload()
{
    // A dialog blocks the reload of the page beneath it.
    if (ViewModels::DialogManager::OpenDialogCount() == 0) {
        m_shownPage.RequestReload();
    }
}

QString NavigationRootPage::WindowTitle(const QString &pageTitle)
{
    const QString application =
        QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Orzola") : QCoreApplication::applicationName();
    // With the application name "Orzola", the page title "Search" gives "Search – Orzola" and an
    // empty one gives "Orzola".
    return pageTitle.isEmpty() ? application : pageTitle + QStringLiteral(" \u2013 ") + application;
}

void NavigationRootPage::updateWindowTitle()
{
    QQuickWindow *shown = window();
    if (!shown) {
        return;
    }
    shown->setTitle(WindowTitle(m_shownPage.Title()));
}

void NavigationRootPage::OnNavigatingToPage(const QString &pageType, int mode)
{
    // Forward moves are left alone: the menu or the caller makes the selection for those.
    if (mode != int(Mvvm::Frame::NavigationMode::Back)) {
        return;
    }
    // The first menu row that opens this page type, or -1 if there is none.
    const auto entryFor = [this](const QString &type) {
        for (int index = 0; index < m_navList.size(); ++index) {
            if (m_navList.at(index).DestPage == type) {
                return index;
            }
        }
        return -1;
    };
    int index = entryFor(pageType);
    if (index < 0 && m_rootFrame) {
        // The newest menu page still on the back stack (the target itself is its newest entry).
        const QList<Mvvm::PageStackEntry> &backStack = m_rootFrame->BackStack();
        // Goes from the newest entry to the oldest and stops at the first menu page. With Home, My
        // Zofs and a detail page on the stack and back leading to the detail page, that page gives
        // -1, then My Zofs gives 1, so My Zofs is selected.
        for (auto it = backStack.crbegin(); it != backStack.crend() && index < 0; ++it) {
            index = entryFor(it->SourcePageType);
        }
    }
    // Still -1 when no menu page was found, which clears the selection.
    selectInMenu(index);
}

void NavigationRootPage::SetSelectedItem(int index)
{
    if (!m_isListLoaded) {
        m_delayedSelectIndex = index;
        return;
    }
    selectInMenu(index);
}

void NavigationRootPage::navMenuList_Loaded()
{
    // Set before the parked index is applied, or selectInMenu would just park it again.
    m_isListLoaded = true;
    if (m_delayedSelectIndex > -1) {
        // The exchange empties the slot before selectInMenu runs, so an index that it parks anew,
        // when there is no menu item, is not wiped out.
        selectInMenu(std::exchange(m_delayedSelectIndex, -1));
    }
}

void NavigationRootPage::selectInMenu(int index)
{
    // The menu is made behind the start's first screen: it takes the selection when it comes.
    if (!m_isListLoaded || !m_navMenuList) {
        m_delayedSelectIndex = index;
        return;
    }
    // The menu is known here as a plain QQuickItem, so it is called by name: it must offer
    // setSelectedIndex taking an int, and the selectedIndex property that SelectedIndex reads.
    QMetaObject::invokeMethod(m_navMenuList, "setSelectedIndex", Q_ARG(int, index));
}

int NavigationRootPage::SelectedIndex() const
{
    // Before the menu has loaded, the parked index is the answer, as it will be the selection.
    if (!m_isListLoaded && m_delayedSelectIndex > -1) {
        return m_delayedSelectIndex;
    }
    return m_navMenuList ? m_navMenuList->property("selectedIndex").toInt() : -1;
}

void NavigationRootPage::navMenuList_ItemInvoked(int index)
{
    // The index comes from QML, so it is checked before it is used on the list.
    if (index < 0 || index >= m_navList.size()) {
        return;
    }
    Mvvm::Execute::FireAndForget(itemInvokedAsync(m_navList.at(index)));
}

// The item is taken by value: the coroutine may outlive the shell, and a reference into m_navList
// would then dangle.
QCoro::Task<> NavigationRootPage::itemInvokedAsync(NavMenuItem item)
{
    // Invoking the row of the page already shown does nothing, so no second copy of it lands on
    // the back stack.
    if (item.DestPage.isEmpty() || (m_rootFrame && item.DestPage == m_rootFrame->SourcePageType())) {
        co_return;
    }
    if (item.DestPage == invitePrompt) {
        m_invitation.Invite();
    } else if (item.DestPage == myZofsPage) {
        // The page may go while the check runs; the check's services stay with it.
        const QPointer<NavigationRootPage> self(this);
        const std::shared_ptr<IAuthenticationService> authService = m_authService;
        if (!authService) {
            co_return;
        }
        QCoro::Task<bool> checked = authService->CheckLoggedInLocallyAsync();
        const bool loggedIn = co_await checked;
        // The shell may have been destroyed during the wait, so no member may be touched before
        // this test.
        if (!self) {
            co_return;
        }
        SetIsUserLoggedIn(loggedIn);
        if (!loggedIn) {
            // Sign in first; the page opens only for a user signed in when the alert closes.
            QCoro::Task<std::shared_ptr<LoginAlertViewModel>> shown =
                ViewModels::DialogManager::ShowDialogAsync<LoginAlertViewModel>();
            // The alert's result is not used; the sign-in state is asked for again below. Until
            // self is tested, the code after this uses locals alone.
            co_await shown;
            QCoro::Task<bool> checkedAgain = authService->CheckLoggedInLocallyAsync();
            const bool signedIn = co_await checkedAgain;
            if (!self) {
                co_return;
            }
            SetIsUserLoggedIn(signedIn);
        }
        // Reached from both paths, with the flag holding the latest check: signed in from the
        // start, or signed in through the alert.
        if (IsUserLoggedIn()) {
            navigateToViewModel(menuViewModel(myZofsPage));
        } else {
            // The sign-in was declined or failed, so no page opened and no row should look
            // selected.
            selectInMenu(-1);
        }
    } else {
        navigateToViewModel(menuViewModel(item.DestPage));
    }
}

// Finds the page type for a view model and opens it. False, with a warning, when no page is found
// or when OnLoaded has not yet supplied the service; otherwise the service's own result, on which
// OpenSearch bases its selection.
bool NavigationRootPage::navigateToViewModel(const QString &viewModelType)
{
    const QString pageType = Mvvm::ViewLocator::LocateForModelType(viewModelType);
    if (pageType.isEmpty() || !m_navigationService) {
        qCWarning(lcShell) << "Cannot navigate to" << viewModelType;
        return false;
    }
    return m_navigationService->Navigate(pageType);
}

} // namespace Orzola
