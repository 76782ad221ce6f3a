#pragma once

#include "Mvvm/Frame.h"
#include "Mvvm/MvvmLogging.h"
#include "Mvvm/Screen.h"
#include "Mvvm/SimpleContainer.h"
#include "Mvvm/ViewLocator.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <type_traits>

namespace Orzola::Mvvm {

/// View-model-first navigation in one frame. Leaving a page deactivates its view model
/// (closing it when going back); arriving creates or reuses the page, takes the view model
/// of a new page from the container by the view's name, sets its Parameter and activates it.
class NavigationService : public QObject
{
    Q_OBJECT

public:
    NavigationService(Frame *frame, std::weak_ptr<SimpleContainer> container);

    /// Shows the view of TViewModel; false when it has none or it cannot be loaded.
    template <typename TViewModel>
    bool NavigateToViewModel(const QVariant &parameter = {})
    {
        static_assert(std::is_base_of_v<QObject, TViewModel>);
        const QString className = QString::fromLatin1(TViewModel::staticMetaObject.className());
        const QString pageType = ViewLocator::LocateForModelType(className);
        if (pageType.isEmpty()) {
            qCWarning(lcMvvm) << "No view found for" << className;
            return false;
        }
        return Navigate(pageType, parameter);
    }

    /// The same with a view model as the parameter, shared with the receiving screen.
    template <typename TViewModel, typename TParameter>
    bool NavigateToViewModel(const std::shared_ptr<TParameter> &parameter)
    {
        static_assert(std::is_base_of_v<QObject, TParameter>);
        return NavigateToViewModel<TViewModel>(QVariant::fromValue(std::static_pointer_cast<QObject>(parameter)));
    }

    /// Shows a page by its type, as for a page shown first.
    bool Navigate(const QString &pageType, const QVariant &parameter = {});
    bool GoBack();
    bool CanGoBack() const;
    const QList<PageStackEntry> &BackStack() const;
    void ClearBackStack();

    Frame *CurrentFrame() const;

private:
    std::shared_ptr<QObject> ViewModelFor(const QString &pageType) const;
    void OnNavigating(Frame::NavigationMode mode);
    void OnNavigated(const QVariant &parameter);

    QPointer<Frame> m_frame;
    std::weak_ptr<SimpleContainer> m_container;
};

} // namespace Orzola::Mvvm
