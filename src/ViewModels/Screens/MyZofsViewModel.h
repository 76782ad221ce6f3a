#pragma once

#include "Models/Entities/Recipe.h"
#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Mvvm/IHandle.h"
#include "ViewModels/Entities/CollectionViewModel.h"
#include "ViewModels/Partials/PaginatedRecipeListViewModel.h"
#include "ViewModels/Partials/ZoffViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariantList>

#include <memory>

namespace Orzola {
class ICollectionsService;
class IPlatformService;
class IRepository;
} // namespace Orzola

namespace Orzola::Platform {
class DataRequest;
class DataTransferManager;
} // namespace Orzola::Platform

namespace Orzola::ViewModels::Screens {

/// The recipes of one of the user's collections, page by page. The navigation parameter names
/// the collection; without one the first collection shows. Opening a recipe and coming back
/// keeps the grid unless a recipe left the collection meanwhile.
class MyZofsViewModel : public Orzola::ViewModels::ScreenBaseViewModel,
                        public Mvvm::IHandle<DataRequestedClearMessage>,
                        public Mvvm::IHandle<DataRequestedReaddMessage>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(Orzola::ViewModels::Partials::PaginatedRecipeListViewModel *RecipeListViewModel READ RecipeListViewModel
                   CONSTANT FINAL)
    Q_PROPERTY(Orzola::ViewModels::Partials::ZoffViewModel *ZoffViewModel READ ZoffViewModel CONSTANT FINAL)
    Q_PROPERTY(bool IsPotAnimationVisible READ IsPotAnimationVisible WRITE SetIsPotAnimationVisible NOTIFY
                   IsPotAnimationVisibleChanged FINAL)
    Q_PROPERTY(bool IsEmpty READ IsEmpty WRITE SetIsEmpty NOTIFY IsEmptyChanged FINAL)
    Q_PROPERTY(QString PageTitle READ PageTitle WRITE SetPageTitle NOTIFY PageTitleChanged FINAL)
    Q_PROPERTY(int SelectedCollectionIndex READ SelectedCollectionIndex WRITE SetSelectedCollectionIndex NOTIFY
                   SelectedCollectionIndexChanged FINAL)

public:
    MyZofsViewModel(std::shared_ptr<IAuthenticationService> authService,
                    std::shared_ptr<Mvvm::NavigationService> navigationService,
                    std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                    std::shared_ptr<IAnalyticsService> analyticsService,
                    std::shared_ptr<ICollectionsService> collectionsService, std::shared_ptr<IRepository> repository,
                    std::shared_ptr<IPlatformService> platformService, QObject *parent = nullptr);
    ~MyZofsViewModel() override;

    Partials::PaginatedRecipeListViewModel *RecipeListViewModel() const { return _recipeListViewModel.get(); }
    Partials::ZoffViewModel *ZoffViewModel() const { return _zoffViewModel.get(); }
    bool IsPotAnimationVisible() const { return _isPotAnimationVisible; }
    void SetIsPotAnimationVisible(bool value)
    {
        Set(_isPotAnimationVisible, value, QStringLiteral("IsPotAnimationVisible"));
    }
    bool IsEmpty() const { return _isEmpty; }
    void SetIsEmpty(bool value) { Set(_isEmpty, value, QStringLiteral("IsEmpty")); }
    QString PageTitle() const { return _pageTitle; }
    void SetPageTitle(const QString &value) { Set(_pageTitle, value, QStringLiteral("PageTitle")); }
    int SelectedCollectionIndex() const { return _selectedCollectionIndex; }
    void SetSelectedCollectionIndex(int value)
    {
        Set(_selectedCollectionIndex, value, QStringLiteral("SelectedCollectionIndex"));
    }
    /// The user's collections as the last activation loaded them.
    const QList<std::shared_ptr<Entities::CollectionViewModel>> &Collections() const { return _collections; }

    Q_INVOKABLE void ShareCollection();
    /// Opens a recipe of the grid; the grid survives until the user comes back.
    Q_INVOKABLE void NavigateToRecipeDetails(QObject *recipe);
    Q_INVOKABLE void NavigateBack();
    /// The grid's width changed; a negative previous width always recomputes the tile size.
    Q_INVOKABLE void RecipeListSizeChanged(double previousWidth, double newWidth);
    /// The HTML a dragged tile carries.
    Q_INVOKABLE QString RecipeListDragItemsStarting(const QVariantList &items);

    /// The collection's recipes again, for the sign-in now current.
    void Reload() override;

    using ScreenBaseViewModel::Handle;
    void Handle(const DataRequestedClearMessage &message) override;
    void Handle(const DataRequestedReaddMessage &message) override;

Q_SIGNALS:
    void IsPotAnimationVisibleChanged();
    void IsEmptyChanged();
    void PageTitleChanged();
    void SelectedCollectionIndexChanged();

protected:
    void OnActivate() override;
    void OnDeactivate(bool close) override;

private:
    QCoro::Task<> activateAsync();
    QCoro::Task<> reloadAsync();
    QCoro::Task<> loadPage();
    QCoro::Task<> loadCollections();
    QCoro::Task<> refreshMyZofs();
    QCoro::Task<QList<Recipe>> recipeSearchingFunc(int start, int limit, int imageSize);
    QCoro::Task<> shareCollectionAsync();
    QCoro::Task<> updateHtmlString();
    void OnDataRequested(Platform::DataRequest *request);
    QCoro::Task<> dataRequestedAsync(std::shared_ptr<Platform::DataRequest> request);
    void subscribeToDataRequests();
    /// The collection on show, or null.
    std::shared_ptr<Entities::CollectionViewModel> selectedCollection() const;
    /// Whether returning from a recipe needs the grid loaded again.
    bool gridIsStale() const;

    std::shared_ptr<ICollectionsService> _collectionsService;
    QList<std::shared_ptr<Entities::CollectionViewModel>> _collections;
    Platform::DataTransferManager *_dataTransferManager = nullptr;
    QMetaObject::Connection _dataRequested;
    bool _isNavigatingToRecipe = false;
    bool _isSearchActive = false;
    // Counts page requests: only the newest one speaks for the grid.
    quint64 _searchRequest = 0;
    // Counts refreshes: only the newest one ends the pot animation.
    quint64 _refreshRequest = 0;
    // The collection the grid was loaded for, to recognise a return from one of its recipes.
    QString _shownParameter;
    // The sign-in the grid was loaded for (SignInOf): after another, nothing of it is kept.
    QByteArray _shownSignIn;
    QString _htmlString;
    std::unique_ptr<Partials::PaginatedRecipeListViewModel> _recipeListViewModel;
    std::unique_ptr<Partials::ZoffViewModel> _zoffViewModel;
    bool _isPotAnimationVisible = false;
    bool _isEmpty = false;
    QString _pageTitle;
    int _selectedCollectionIndex = 0;
};

} // namespace Orzola::ViewModels::Screens
