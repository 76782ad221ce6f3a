#pragma once

#include "Mvvm/PageStackEntry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlComponent;
class QQmlEngine;

namespace Orzola::Mvvm {

class FrameAttached;

/// Shows one page at a time in a StackView and keeps the pages to go back to.
/// Pages are QML views named like "Orzola.Views.HomePage" (see ViewLocator); a page that
/// declares a `viewModel` property gets its view model when it is created. A page keeps
/// its instance and view model for the frame's life when it sets
/// `Frame.cacheMode: Frame.Required`; otherwise (Disabled, the default) it is built anew
/// for every visit.
///
///     StackView { id: view; Frame { id: frame; stackView: view } }
class Frame : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(Orzola::Mvvm::FrameAttached)
    Q_PROPERTY(QQuickItem *stackView READ StackView WRITE SetStackView NOTIFY StackViewChanged FINAL)
    Q_PROPERTY(bool ContentTransitions READ ContentTransitions WRITE SetContentTransitions NOTIFY
                   ContentTransitionsChanged FINAL)
    Q_PROPERTY(QQuickItem *Content READ Content NOTIFY ContentChanged FINAL)
    Q_PROPERTY(QString SourcePageType READ SourcePageType NOTIFY ContentChanged FINAL)
    Q_PROPERTY(bool CanGoBack READ CanGoBack NOTIFY BackStackChanged FINAL)

public:
    enum class NavigationMode { New, Back };
    Q_ENUM(NavigationMode)

    enum class NavigationCacheMode { Disabled, Required };
    Q_ENUM(NavigationCacheMode)

    /// Makes the view model of a page about to be created; null for none.
    using ViewModelProvider = std::function<std::shared_ptr<QObject>(const QString &pageType)>;

    explicit Frame(QObject *parent = nullptr);
    /// A frame made in C++ creates its pages with `engine`; one made in QML uses its own.
    explicit Frame(QQmlEngine *engine, QObject *parent = nullptr);
    ~Frame() override;

    QQuickItem *StackView() const;
    void SetStackView(QQuickItem *stackView);

    /// Off: pages change without the StackView's transitions.
    bool ContentTransitions() const;
    void SetContentTransitions(bool enabled);

    QQuickItem *Content() const;
    QString SourcePageType() const;
    std::shared_ptr<QObject> ContentViewModel() const;

    void SetViewModelProvider(ViewModelProvider provider);

    /// Shows `pageType`, leaving the current page on the back stack; false, with nothing
    /// changed, when the page's view cannot be loaded.
    Q_INVOKABLE bool Navigate(const QString &pageType, const QVariant &parameter = {});
    /// Shows the newest back-stack entry again; false when there is none.
    Q_INVOKABLE bool GoBack();
    bool CanGoBack() const;

    /// Oldest first; walk it backwards for newest to oldest.
    const QList<PageStackEntry> &BackStack() const;
    void ClearBackStack();

    static FrameAttached *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void Navigating(const QString &sourcePageType, Orzola::Mvvm::Frame::NavigationMode mode);
    void Navigated(const QString &sourcePageType, const QVariant &parameter, Orzola::Mvvm::Frame::NavigationMode mode);
    void StackViewChanged();
    void ContentTransitionsChanged();
    void ContentChanged();
    void BackStackChanged();

private:
    struct Page
    {
        QPointer<QQuickItem> item;
        std::shared_ptr<QObject> viewModel;
        NavigationCacheMode cacheMode = NavigationCacheMode::Disabled;
    };

    bool NavigateTo(const PageStackEntry &entry, NavigationMode mode);
    QQmlComponent *ComponentFor(const QString &pageType);
    Page PageFor(const QString &pageType, QQmlComponent *component);
    void Show(QQuickItem *item, NavigationMode mode);
    void Leave(const Page &page);
    Q_SLOT void DeleteLeftPages();

    QQmlEngine *m_engine = nullptr;
    QPointer<QQuickItem> m_stackView;
    bool m_contentTransitions = true;
    ViewModelProvider m_viewModelProvider;
    QHash<QString, QQmlComponent *> m_components;
    QHash<QString, Page> m_cachedPages;
    QList<Page> m_leftPages;
    Page m_current;
    PageStackEntry m_currentEntry;
    QList<PageStackEntry> m_backStack;
};

} // namespace Orzola::Mvvm
