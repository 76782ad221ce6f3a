/*
 * Ties a frame's navigation to the life cycle of view models. The public calls only pass on to the
 * frame, which reports back: on Navigating the screen shown is deactivated, on Navigated the new
 * one gets its parameter and is activated, and the provider function supplies view models for new
 * pages. Frame and container are not owned; once the frame is gone, navigating answers false and
 * the back stack reads as empty.
 */
#include "Mvvm/NavigationService.h"

#include "Mvvm/Execute.h"

namespace Orzola::Mvvm {

namespace {

// BackStack() returns a reference, so its empty answer must outlive the call.
const QList<PageStackEntry> noEntries;

} // namespace

NavigationService::NavigationService(Frame *frame, std::weak_ptr<SimpleContainer> container)
    : m_frame(frame)
    , m_container(std::move(container))
{
    connect(frame, &Frame::Navigating, this,
            [this](const QString &, Frame::NavigationMode mode) { OnNavigating(mode); });
    connect(frame, &Frame::Navigated, this,
            [this](const QString &, const QVariant &parameter, Frame::NavigationMode) { OnNavigated(parameter); });
    // The two connections above end with this object, but the function is handed to the frame, so
    // it captures a QPointer and gives no view model once the service is gone.
    frame->SetViewModelProvider([self = QPointer<NavigationService>(this)](const QString &pageType) {
        return self ? self->ViewModelFor(pageType) : nullptr;
    });
}

bool NavigationService::Navigate(const QString &pageType, const QVariant &parameter)
{
    return m_frame && m_frame->Navigate(pageType, parameter);
}

bool NavigationService::GoBack()
{
    return m_frame && m_frame->GoBack();
}

bool NavigationService::CanGoBack() const
{
    return m_frame && m_frame->CanGoBack();
}

const QList<PageStackEntry> &NavigationService::BackStack() const
{
    return m_frame ? m_frame->BackStack() : noEntries;
}

void NavigationService::ClearBackStack()
{
    if (m_frame) {
        m_frame->ClearBackStack();
    }
}

Frame *NavigationService::CurrentFrame() const
{
    return m_frame;
}

// The frame calls these from its navigation; a failure is handed on, never thrown into it.
std::shared_ptr<QObject> NavigationService::ViewModelFor(const QString &pageType) const
{
    const QString viewModelType = ViewLocator::LocateTypeForViewType(pageType);
    const auto container = m_container.lock();
    if (viewModelType.isEmpty() || !container) {
        return nullptr;
    }
    try {
        return container->GetInstanceByName(viewModelType);
    } catch (...) {
        Execute::HandleFailure(std::current_exception());
        return nullptr;
    }
}

void NavigationService::OnNavigating(Frame::NavigationMode mode)
{
    // The cast gives null both for a page without a view model and for a view model that is no
    // Screen; neither has a life cycle to run.
    auto *screen = dynamic_cast<Screen *>(m_frame->ContentViewModel().get());
    if (!screen) {
        return;
    }
    try {
        // Only going back closes the screen; after a New navigation its page is on the back stack
        // and may be shown again.
        screen->Deactivate(mode == Frame::NavigationMode::Back);
    } catch (...) {
        Execute::HandleFailure(std::current_exception());
    }
}

void NavigationService::OnNavigated(const QVariant &parameter)
{
    // This shared pointer keeps the view model alive for the whole call, even if activating it
    // leads to another navigation.
    const std::shared_ptr<QObject> viewModel = m_frame->ContentViewModel();
    auto *screen = dynamic_cast<Screen *>(viewModel.get());
    if (!screen) {
        return;
    }
    try {
        // Set before activation, so that OnInitialize() and OnActivate() can already read it.
        screen->SetParameter(parameter);
        screen->Activate();
    } catch (...) {
        Execute::HandleFailure(std::current_exception());
    }
}

} // namespace Orzola::Mvvm
