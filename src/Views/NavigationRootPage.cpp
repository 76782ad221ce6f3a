#include "Views/NavigationRootPage.h"

#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/ViewLocator.h"
#include "Platform/DataRequest.h"
#include "Platform/DataRequestDeferral.h"
#include "Platform/DataTransferManager.h"
#include "Platform/DeviceInformation.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "ViewModels/AppInvitation.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Screens/SearchViewModel.h"
#include "Views/Controls/InviteNavPrompt.h"
#include "Views/ViewsLogging.h"

#include <QCoreApplication>
#include <QMetaMethod>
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
const QString invitePrompt = QString::fromLatin1(Views::Controls::InviteNavPrompt::staticMetaObject.className());

// The screens' view models, by name until each screen's class exists.
const QString homeViewModel = QStringLiteral("Orzola::ViewModels::Screens::HomeViewModel");
const QString myZofsViewModel = QStringLiteral("Orzola::ViewModels::Screens::MyZofsCategoryViewModel");
const QString settingsViewModel = QStringLiteral("Orzola::ViewModels::Screens::SettingsViewModel");

QPointer<NavigationRootPage> current;
NavigationRootPage::FrameRegistrar frameRegistrar;

} // namespace

void NavigationRootPage::SetFrameRegistrar(FrameRegistrar registrar)
{
    frameRegistrar = std::move(registrar);
}

NavigationRootPage::NavigationRootPage(QQuickItem *parent)
    : QQuickItem(parent)
{
    _navlist = {
        {QStringLiteral("home"), QStringLiteral("Home"), homePage, {}},
        {QStringLiteral("favorite"), QStringLiteral("My Zofs"), myZofsPage, {}},
        {QStringLiteral("search"), QStringLiteral("Search"), searchPage, {}},
        {QStringLiteral("settings"), QStringLiteral("Settings"), settingsPage, {}},
        {QStringLiteral("person_add"), QStringLiteral("Invite Friends"), invitePrompt, {}},
    };
    // Keys that nobody below took (back) end here.
    setFlag(ItemIsFocusScope);
    current = this;
}

NavigationRootPage::~NavigationRootPage()
{
    if (_dataRequested) {
        disconnect(_dataRequested);
    }
    if (_eventAggregator) {
        _eventAggregator->Unsubscribe(this);
    }
}

NavigationRootPage *NavigationRootPage::Current()
{
    return current;
}

Mvvm::Frame *NavigationRootPage::RootFrame()
{
    return current ? current->rootFrame.data() : nullptr;
}

QQuickItem *NavigationRootPage::RootSplitView()
{
    return current ? current->rootSplitView.data() : nullptr;
}

Mvvm::Frame *NavigationRootPage::Frame() const
{
    return rootFrame;
}

void NavigationRootPage::SetFrame(Mvvm::Frame *frame)
{
    if (rootFrame == frame) {
        return;
    }
    if (rootFrame) {
        disconnect(rootFrame, nullptr, this, nullptr);
    }
    rootFrame = frame;
    if (rootFrame) {
        connect(rootFrame, &Mvvm::Frame::Navigating, this,
                [this](const QString &pageType, Mvvm::Frame::NavigationMode mode) {
                    OnNavigatingToPage(pageType, int(mode));
                });
        connect(rootFrame, &Mvvm::Frame::Navigated, this, &NavigationRootPage::refreshBackButtonVisibility);
        connect(rootFrame, &Mvvm::Frame::ContentChanged, this, &NavigationRootPage::followContentTitle);
        if (!rootFrame->Content()) {
            // The first screen appears without the frame's transition.
            rootFrame->SetContentTransitions(false);
            connect(
                rootFrame, &Mvvm::Frame::Navigated, this,
                [shown = rootFrame] {
                    if (shown) {
                        shown->SetContentTransitions(true);
                    }
                },
                Qt::SingleShotConnection);
        }
    }
    refreshBackButtonVisibility();
    followContentTitle();
    Q_EMIT FrameChanged();
}

QQuickItem *NavigationRootPage::SplitView() const
{
    return rootSplitView;
}

void NavigationRootPage::SetSplitView(QQuickItem *splitView)
{
    if (rootSplitView != splitView) {
        rootSplitView = splitView;
        Q_EMIT SplitViewChanged();
    }
}

QQuickItem *NavigationRootPage::Menu() const
{
    return navMenuList;
}

void NavigationRootPage::SetMenu(QQuickItem *menu)
{
    if (navMenuList != menu) {
        navMenuList = menu;
        Q_EMIT MenuChanged();
    }
}

QVariantList NavigationRootPage::MenuItems() const
{
    QVariantList items;
    for (const NavMenuItem &item : _navlist) {
        items.append(QVariant::fromValue(item));
    }
    return items;
}

const QList<NavMenuItem> &NavigationRootPage::NavList() const
{
    return _navlist;
}

bool NavigationRootPage::BackButtonVisible() const
{
    return _backButtonVisible;
}

bool NavigationRootPage::IsUserLoggedIn() const
{
    return _isUserLoggedIn;
}

void NavigationRootPage::SetIsUserLoggedIn(bool loggedIn)
{
    _isUserLoggedIn = loggedIn;
}

void NavigationRootPage::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange) {
        return;
    }
    if (!value.window) {
        OnUnloaded();
        return;
    }
    // Loaded: after the frame that shows this page has finished placing it.
    if (!_loadPending) {
        _loadPending = true;
        QTimer::singleShot(0, this, [this] {
            _loadPending = false;
            if (window()) {
                OnLoaded();
            }
        });
    }
}

void NavigationRootPage::OnLoaded()
{
    if (frameRegistrar && rootFrame) {
        try {
            frameRegistrar(rootFrame);
        } catch (...) {
            Mvvm::Execute::HandleFailure(std::current_exception());
        }
    }
    try {
        _navigationService = Mvvm::IoC::Get<Mvvm::NavigationService>();
        _authService = Mvvm::IoC::Get<IAuthenticationService>();
        _eventAggregator = Mvvm::IoC::Get<Mvvm::EventAggregator>();
    } catch (...) {
        Mvvm::Execute::HandleFailure(std::current_exception());
    }
    if (_eventAggregator) {
        _eventAggregator->Subscribe(this);
    }
    // Keys go to the shell whenever no page or control holds the focus, as after an alert
    // has closed: back must still work then.
    QQuickWindow *shown = window();
    disconnect(m_focusWatch);
    m_focusWatch = connect(shown, &QQuickWindow::activeFocusItemChanged, this,
                           &NavigationRootPage::takeFocusWhenNobodyHasIt, Qt::QueuedConnection);
    takeFocusWhenNobodyHasIt();
    updateWindowTitle();
}

void NavigationRootPage::takeFocusWhenNobodyHasIt()
{
    QQuickWindow *shown = window();
    if (shown && (!shown->activeFocusItem() || shown->activeFocusItem() == shown->contentItem())) {
        forceActiveFocus(Qt::OtherFocusReason);
    }
}

void NavigationRootPage::OnUnloaded()
{
    disconnect(m_focusWatch);
    if (_eventAggregator) {
        _eventAggregator->Unsubscribe(this);
    }
}

void NavigationRootPage::OnNavigatedTo()
{
    // Neither the tour nor an earlier shell is kept in the window's frame: back only ever
    // acts on the shell's own frame.
    if (QQuickWindow *shown = window()) {
        if (auto *outer = shown->property("rootFrame").value<Mvvm::Frame *>(); outer && outer != rootFrame) {
            outer->ClearBackStack();
        }
    }
}

void NavigationRootPage::Handle(const SystemNavBackRefreshMessage &)
{
    refreshBackButtonVisibility();
}

void NavigationRootPage::refreshBackButtonVisibility()
{
    const bool visible = rootFrame && rootFrame->CanGoBack();
    if (_backButtonVisible != visible) {
        _backButtonVisible = visible;
        Q_EMIT BackButtonVisibleChanged();
    }
}

bool NavigationRootPage::GoBack()
{
    if (ViewModels::DialogManager::TryCloseDialog()) {
        return true;
    }
    if (closeInnermostPanel()) {
        return true;
    }
    if (rootFrame && rootFrame->CanGoBack()) {
        rootFrame->GoBack();
        return true;
    }
    if (Platform::DeviceInformation::IsMobile()) {
        // A phone's back key leaves the application when there is nowhere to go.
        if (QQuickWindow *shown = window()) {
            shown->close();
        }
    }
    return false;
}

bool NavigationRootPage::closeInnermostPanel()
{
    // A page with panels of its own (filters, options, collections, a maximized panel) closes
    // its innermost open one before back leaves it.
    return invokeOnContent("closeInnermostPanel");
}

bool NavigationRootPage::invokeOnContent(const char *method)
{
    QQuickItem *content = rootFrame ? rootFrame->Content() : nullptr;
    const QByteArray signature = QByteArray(method) + "()";
    const int index = content ? content->metaObject()->indexOfMethod(signature.constData()) : -1;
    if (index < 0) {
        return false;
    }
    // A page's function returns a QVariant, unless its QML declares the type.
    const QMetaMethod function = content->metaObject()->method(index);
    switch (function.returnType()) {
    case QMetaType::Void:
        return function.invoke(content);
    case QMetaType::Bool: {
        bool done = false;
        return function.invoke(content, Q_RETURN_ARG(bool, done)) && done;
    }
    case QMetaType::QVariant: {
        QVariant result;
        return function.invoke(content, Q_RETURN_ARG(QVariant, result)) && result.toBool();
    }
    default:
        qCWarning(lcShell) << signature << "returns neither nothing, bool nor var";
        return false;
    }
}

void NavigationRootPage::OpenSearch()
{
    if (ViewModels::DialogManager::OpenDialogCount() > 0 || !rootFrame) {
        return;
    }
    if (rootFrame->SourcePageType() == searchPage) {
        invokeOnContent("focusSearchBox");
        return;
    }
    // The page puts the keyboard in its box when it arrives.
    if (navigateToViewModel(QString::fromLatin1(ViewModels::Screens::SearchViewModel::staticMetaObject.className()))) {
        selectInMenu(SearchIndex);
    }
}

void NavigationRootPage::Reload()
{
    if (ViewModels::DialogManager::OpenDialogCount() == 0) {
        invokeOnContent("reload");
    }
}

QString NavigationRootPage::WindowTitle(const QString &pageTitle)
{
    const QString application =
        QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Orzola") : QCoreApplication::applicationName();
    return pageTitle.isEmpty() ? application : pageTitle + QStringLiteral(" \u2013 ") + application;
}

void NavigationRootPage::followContentTitle()
{
    disconnect(m_titleWatch);
    m_titleWatch = {};
    QQuickItem *content = rootFrame ? rootFrame->Content() : nullptr;
    if (content) {
        const QMetaObject *type = content->metaObject();
        const int index = type->indexOfProperty("title");
        if (index >= 0 && type->property(index).hasNotifySignal()) {
            const QMetaMethod changed = type->property(index).notifySignal();
            const int update = metaObject()->indexOfSlot("updateWindowTitle()");
            if (update >= 0) {
                m_titleWatch = connect(content, changed, this, metaObject()->method(update));
            }
        }
    }
    updateWindowTitle();
}

void NavigationRootPage::updateWindowTitle()
{
    QQuickWindow *shown = window();
    if (!shown) {
        return;
    }
    QQuickItem *content = rootFrame ? rootFrame->Content() : nullptr;
    shown->setTitle(WindowTitle(content ? content->property("title").toString() : QString()));
}

void NavigationRootPage::OnNavigatingToPage(const QString &pageType, int mode)
{
    if (mode != int(Mvvm::Frame::NavigationMode::Back)) {
        return;
    }
    const auto entryFor = [this](const QString &type) {
        for (int index = 0; index < _navlist.size(); ++index) {
            if (_navlist.at(index).DestPage == type) {
                return index;
            }
        }
        return -1;
    };
    int index = entryFor(pageType);
    if (index < 0 && rootFrame) {
        // The newest menu page still on the back stack (the target itself is its newest entry).
        const QList<Mvvm::PageStackEntry> &backStack = rootFrame->BackStack();
        for (auto it = backStack.crbegin(); it != backStack.crend() && index < 0; ++it) {
            index = entryFor(it->SourcePageType);
        }
    }
    selectInMenu(index);
}

void NavigationRootPage::SetSelectedItem(int index)
{
    if (!_isListLoaded) {
        _delayedSelectIndex = index;
        return;
    }
    selectInMenu(index);
}

void NavigationRootPage::navMenuList_Loaded()
{
    _isListLoaded = true;
    if (_delayedSelectIndex > -1) {
        selectInMenu(std::exchange(_delayedSelectIndex, -1));
    }
}

void NavigationRootPage::selectInMenu(int index)
{
    // The menu is made behind the start's first screen: it takes the selection when it comes.
    if (!_isListLoaded || !navMenuList) {
        _delayedSelectIndex = index;
        return;
    }
    QMetaObject::invokeMethod(navMenuList, "setSelectedIndex", Q_ARG(int, index));
}

int NavigationRootPage::SelectedIndex() const
{
    if (!_isListLoaded && _delayedSelectIndex > -1) {
        return _delayedSelectIndex;
    }
    return navMenuList ? navMenuList->property("selectedIndex").toInt() : -1;
}

void NavigationRootPage::navMenuList_ItemInvoked(int index)
{
    if (index < 0 || index >= _navlist.size()) {
        return;
    }
    Mvvm::Execute::FireAndForget(itemInvokedAsync(_navlist.at(index)));
}

QCoro::Task<> NavigationRootPage::itemInvokedAsync(NavMenuItem item)
{
    if (item.DestPage.isEmpty() || (rootFrame && item.DestPage == rootFrame->SourcePageType())) {
        co_return;
    }
    if (item.DestPage == homePage) {
        navigateToViewModel(homeViewModel);
    } else if (item.DestPage == searchPage) {
        navigateToViewModel(QString::fromLatin1(ViewModels::Screens::SearchViewModel::staticMetaObject.className()));
    } else if (item.DestPage == settingsPage) {
        navigateToViewModel(settingsViewModel);
    } else if (item.DestPage == myZofsPage) {
        // The page may go while the check runs; the check's services stay with it.
        const QPointer<NavigationRootPage> self(this);
        const std::shared_ptr<IAuthenticationService> authService = _authService;
        if (!authService) {
            co_return;
        }
        QCoro::Task<bool> checked = authService->CheckLoggedInLocallyAsync();
        const bool loggedIn = co_await checked;
        if (!self) {
            co_return;
        }
        SetIsUserLoggedIn(loggedIn);
        if (!loggedIn) {
            // Sign in first; the page opens only for a user signed in when the alert closes.
            QCoro::Task<std::shared_ptr<LoginAlertViewModel>> shown =
                ViewModels::DialogManager::ShowDialogAsync<LoginAlertViewModel>();
            co_await shown;
            QCoro::Task<bool> checkedAgain = authService->CheckLoggedInLocallyAsync();
            const bool signedIn = co_await checkedAgain;
            if (!self) {
                co_return;
            }
            SetIsUserLoggedIn(signedIn);
        }
        if (IsUserLoggedIn()) {
            navigateToViewModel(myZofsViewModel);
        } else {
            selectInMenu(-1);
        }
    } else if (item.DestPage == invitePrompt) {
        invite();
    }
}

bool NavigationRootPage::navigateToViewModel(const QString &viewModelType)
{
    const QString pageType = Mvvm::ViewLocator::LocateForModelType(viewModelType);
    if (pageType.isEmpty() || !_navigationService) {
        qCWarning(lcShell) << "Cannot navigate to" << viewModelType;
        return false;
    }
    return _navigationService->Navigate(pageType);
}

void NavigationRootPage::invite()
{
    if (_eventAggregator) {
        _eventAggregator->PublishOnUIThread(DataRequestedClearMessage{});
    }
    _dataTransferManager = Platform::DataTransferManager::GetForCurrentView();
    if (_dataRequested) {
        disconnect(_dataRequested);
    }
    _dataRequested = connect(_dataTransferManager, &Platform::DataTransferManager::DataRequested, this,
                             &NavigationRootPage::OnDataRequested);
    Platform::DataTransferManager::ShowShareUI();
}

void NavigationRootPage::OnDataRequested(Platform::DataRequest *request)
{
    const auto deferral = request->GetDeferral();
    try {
        const Platform::DataPackage invitation = ViewModels::AppInvitation::Package();
        Platform::DataPackage &data = request->Data();
        data.Title = invitation.Title;
        data.Html = invitation.Html;
        data.Text = invitation.Text;
        data.WebLink = invitation.WebLink;
    } catch (const std::exception &e) {
        qCWarning(lcShell) << "The invitation is incomplete:" << e.what();
    }
    deferral->Complete();
    if (_dataTransferManager) {
        disconnect(_dataRequested);
        _dataRequested = {};
    }
    if (_eventAggregator) {
        _eventAggregator->PublishOnUIThread(DataRequestedReaddMessage{});
    }
}

} // namespace Orzola
