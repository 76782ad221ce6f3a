/*
 * Shows one page at a time in a QML stack view and keeps the history itself. NavigateTo is the
 * path for both directions: it gets the component, gets or builds the page, updates the back stack
 * and the current page, then has Show hand the item to the view. Components are kept per page
 * type, and so are pages whose cache mode is Required. Other pages are deleted after they are
 * left, once the view is no longer busy. The view's properties, enum and replace() are reached by
 * name through the meta-object and the script engine.
 */
#include "Mvvm/Frame.h"

#include "Mvvm/FocusKeeper.h"
#include "Mvvm/FrameAttached.h"
#include "Mvvm/MvvmLogging.h"
#include "Mvvm/ViewLocator.h"

#include <QJSEngine>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

#include <utility>

// Whoever links the frame gets the QML module that makes it usable from QML.
Q_IMPORT_QML_PLUGIN(Orzola_MvvmPlugin)

namespace Orzola::Mvvm {

Frame::Frame(QObject *parent)
    : QObject(parent)
{
}

Frame::Frame(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
}

Frame::~Frame()
{
    // Pages go before their view models: their bindings read them to the end.
    delete m_current.item;
    for (const Page &page : std::as_const(m_cachedPages)) {
        delete page.item;
    }
    // These were left, but their queued deletion has not run yet.
    for (const Page &page : std::as_const(m_leftPages)) {
        delete page.item;
    }
}

QQuickItem *Frame::StackView() const
{
    return m_stackView;
}

void Frame::SetStackView(QQuickItem *stackView)
{
    if (m_stackView == stackView) {
        return;
    }
    if (m_stackView) {
        // Otherwise the old view's busy and window changes would still reach this frame.
        disconnect(m_stackView, nullptr, this, nullptr);
    }
    m_stackView = stackView;
    if (m_stackView) {
        // The frame drives the view from C++; the script engine must never collect it.
        QJSEngine::setObjectOwnership(m_stackView, QJSEngine::CppOwnership);
        const QMetaObject *meta = m_stackView->metaObject();
        // A view without a "busy" property yields an invalid signal here, and the connection is
        // skipped.
        const QMetaMethod busyChanged = meta->property(meta->indexOfProperty("busy")).notifySignal();
        const QMetaMethod deleteLeftPages = metaObject()->method(metaObject()->indexOfSlot("DeleteLeftPages()"));
        if (busyChanged.isValid()) {
            // Queued, so that pages are not deleted while the view is still emitting the change.
            connect(m_stackView, busyChanged, this, deleteLeftPages, Qt::QueuedConnection);
        }
        // The window keeps the keyboard on what the pages shown show.
        const auto keepPages = [this](QQuickWindow *window) {
            if (FocusKeeper *keeper = FocusKeeper::Of(window)) {
                keeper->AddFrame(this);
            }
        };
        connect(m_stackView, &QQuickItem::windowChanged, this, keepPages);
        // The view may be in a window already, and then windowChanged does not come for it.
        keepPages(m_stackView->window());
    }
    Q_EMIT StackViewChanged();
}

bool Frame::ContentTransitions() const
{
    return m_contentTransitions;
}

void Frame::SetContentTransitions(bool enabled)
{
    if (m_contentTransitions != enabled) {
        m_contentTransitions = enabled;
        Q_EMIT ContentTransitionsChanged();
    }
}

QQuickItem *Frame::Content() const
{
    return m_current.item;
}

QString Frame::SourcePageType() const
{
    return m_currentEntry.SourcePageType;
}

std::shared_ptr<QObject> Frame::ContentViewModel() const
{
    return m_current.viewModel;
}

void Frame::SetViewModelProvider(ViewModelProvider provider)
{
    m_viewModelProvider = std::move(provider);
}

bool Frame::Navigate(const QString &pageType, const QVariant &parameter)
{
    return NavigateTo({pageType, parameter}, NavigationMode::New);
}

bool Frame::GoBack()
{
    if (m_backStack.isEmpty()) {
        return false;
    }
    // A copy, because NavigateTo removes this entry from the stack while still using it.
    const PageStackEntry entry = m_backStack.last();
    return NavigateTo(entry, NavigationMode::Back);
}

bool Frame::CanGoBack() const
{
    return !m_backStack.isEmpty();
}

const QList<PageStackEntry> &Frame::BackStack() const
{
    return m_backStack;
}

void Frame::ClearBackStack()
{
    if (!m_backStack.isEmpty()) {
        m_backStack.clear();
        Q_EMIT BackStackChanged();
    }
}

FrameAttached *Frame::qmlAttachedProperties(QObject *object)
{
    return new FrameAttached(object);
}

bool Frame::NavigateTo(const PageStackEntry &entry, NavigationMode mode)
{
    QQmlComponent *component = ComponentFor(entry.SourcePageType);
    if (!component) {
        return false;
    }
    // The page is ready before anything is left, so a page that fails leaves all as it was.
    const Page next = PageFor(entry.SourcePageType, component);
    if (!next.item) {
        return false;
    }
    Q_EMIT Navigating(entry.SourcePageType, mode);
    if (FrameAttached *attached = FrameAttached::Of(m_current.item)) {
        Q_EMIT attached->navigatingFrom(mode);
    }
    // From page A with an empty stack, going to B makes the stack [A]; going back shows A and
    // leaves it empty, and B is not recorded. The first navigation has no current page to record.
    if (mode == NavigationMode::Back) {
        m_backStack.removeLast();
    } else if (m_current.item) {
        m_backStack.append(m_currentEntry);
    }
    // State is switched before the signals below, so their handlers already read the new page and
    // stack.
    const Page previous = std::exchange(m_current, next);
    m_currentEntry = entry;
    // Navigating to the Required page already shown yields the same item: nothing is replaced or
    // left, yet the history grows and the signals are sent.
    if (previous.item != next.item) {
        Show(next.item, mode);
        if (previous.item && previous.cacheMode != NavigationCacheMode::Required) {
            Leave(previous);
        }
    }

    Q_EMIT BackStackChanged();
    Q_EMIT ContentChanged();
    Q_EMIT Navigated(entry.SourcePageType, entry.Parameter, mode);
    if (FrameAttached *attached = FrameAttached::Of(next.item)) {
        Q_EMIT attached->navigatedTo(mode);
    }
    return true;
}

QQmlComponent *Frame::ComponentFor(const QString &pageType)
{
    if (QQmlComponent *component = m_components.value(pageType)) {
        return component;
    }
    // The engine given to the constructor comes first, then the one that created this frame, then
    // the stack view's.
    QQmlEngine *engine = m_engine ? m_engine : qmlEngine(this);
    if (!engine && m_stackView) {
        engine = qmlEngine(m_stackView);
    }
    if (!engine) {
        qCWarning(lcMvvm) << "A frame without a QML engine cannot show" << pageType;
        return nullptr;
    }
    auto *component = new QQmlComponent(engine, ViewLocator::ViewUrl(pageType), QQmlComponent::PreferSynchronous, this);
    // A component still loading counts as failed too. Failures are not stored, so the next
    // navigation to this type tries again.
    if (!component->isReady()) {
        qCWarning(lcMvvm).noquote() << "Cannot load the page" << pageType << component->errorString();
        delete component;
        return nullptr;
    }
    m_components.insert(pageType, component);
    return component;
}

Frame::Page Frame::PageFor(const QString &pageType, QQmlComponent *component)
{
    const auto cached = m_cachedPages.constFind(pageType);
    // A stored page whose item is null is built anew.
    if (cached != m_cachedPages.cend() && cached->item) {
        return *cached;
    }

    Page page;
    page.viewModel = m_viewModelProvider ? m_viewModelProvider(pageType) : nullptr;
    // Creation is split in two so that the view model is set before completeCreate finishes the
    // bindings and runs Component.onCompleted.
    QObject *object = component->beginCreate(component->engine()->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item && page.viewModel && item->metaObject()->indexOfProperty("viewModel") >= 0) {
        // The shared_ptr owns the view model; the script engine must not collect it as well.
        QQmlEngine::setObjectOwnership(page.viewModel.get(), QQmlEngine::CppOwnership);
        component->setInitialProperties(item,
                                        {{QStringLiteral("viewModel"), QVariant::fromValue(page.viewModel.get())}});
    }
    // Each beginCreate needs its completeCreate, even when the root object turns out not to be an
    // item.
    if (object) {
        component->completeCreate();
    }
    if (!item || component->isError()) {
        qCWarning(lcMvvm).noquote() << "Cannot create the page" << pageType << component->errorString();
        delete object;
        return {};
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    page.item = item;
    // Read only now, because the page's own QML sets the cache mode during creation.
    if (const FrameAttached *attached = FrameAttached::Of(item)) {
        page.cacheMode = attached->CacheMode();
    }
    if (page.cacheMode == NavigationCacheMode::Required) {
        m_cachedPages.insert(pageType, page);
    }
    return page;
}

void Frame::Show(QQuickItem *item, NavigationMode mode)
{
    QJSEngine *engine = m_stackView ? qjsEngine(m_stackView) : nullptr;
    // Without a view the page still becomes the frame's content; it is just not displayed.
    if (!engine) {
        return;
    }
    const QMetaObject *meta = m_stackView->metaObject();
    // The operation's value is looked up by its name. With transitions on, Back gives
    // "PopTransition", so the page slides as if popped although the call is a replace.
    const QMetaEnum operations = meta->enumerator(meta->indexOfEnumerator("Operation"));
    const char *operation = !m_contentTransitions          ? "Immediate"
                            : mode == NavigationMode::Back ? "PopTransition"
                                                           : "PushTransition";
    // replace() with a null target replaces the whole stack, which holds only the content.
    QJSValue view = engine->newQObject(m_stackView);
    const QJSValue result =
        view.property(QStringLiteral("replace"))
            .callWithInstance(view, {QJSValue(QJSValue::NullValue), engine->newQObject(item), engine->newObject(),
                                     QJSValue(operations.keyToValue(operation))});
    if (result.isError()) {
        qCWarning(lcMvvm) << "The stack view refused a page:" << result.toString();
    }
}

void Frame::Leave(const Page &page)
{
    m_leftPages.append(page);
    // Queued, since a page's own handler may have started the navigation and must return before
    // the page is deleted. This call also covers an immediate replace, where "busy" may not
    // change.
    QMetaObject::invokeMethod(this, &Frame::DeleteLeftPages, Qt::QueuedConnection);
}

void Frame::DeleteLeftPages()
{
    // A page still sliding out stays until the stack view's transition has ended.
    if (m_stackView && m_stackView->property("busy").toBool()) {
        // The pages stay listed, and the next change of "busy" calls this again.
        return;
    }
    // The member is emptied first, so a nested call finds nothing to delete twice. The local list
    // holds its references to the view models until every item in it is gone.
    const QList<Page> leftPages = std::exchange(m_leftPages, {});
    for (const Page &page : leftPages) {
        delete page.item;
    }
}

} // namespace Orzola::Mvvm
