#pragma once

#include "Mvvm/BindableCollection.h"
#include "ViewModels/Entities/CollectionViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace Orzola {
class ICollectionsService;
class IRecipeService;
} // namespace Orzola

namespace Orzola::ViewModels::Screens {

/// The list of the signed-in user's collections, with counts and one preview picture each.
/// One instance lives as long as the process: a later visit only refreshes the counts of the
/// collections it shows, unless another user has signed in meanwhile.
class MyZofsCategoryViewModel : public Orzola::ViewModels::ScreenBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Collections READ CollectionsModel CONSTANT FINAL)
    Q_PROPERTY(bool IsLoadingCollections READ IsLoadingCollections NOTIFY IsLoadingCollectionsChanged FINAL)
    Q_PROPERTY(bool IsEmpty READ IsEmpty NOTIFY IsEmptyChanged FINAL)

public:
    using CollectionList = Mvvm::BindableCollection<std::shared_ptr<Entities::CollectionViewModel>>;

    MyZofsCategoryViewModel(std::shared_ptr<IAuthenticationService> authService,
                            std::shared_ptr<Mvvm::NavigationService> navigationService,
                            std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                            std::shared_ptr<IAnalyticsService> analyticsService,
                            std::shared_ptr<ICollectionsService> collectionsService,
                            std::shared_ptr<IRecipeService> recipeService, QObject *parent = nullptr);
    ~MyZofsCategoryViewModel() override;

    CollectionList &Collections() { return _collections; }
    Mvvm::BindableCollectionBase *CollectionsModel() { return &_collections; }
    /// A full load of the list is under way.
    bool IsLoadingCollections() const { return _isLoadingCollections; }
    /// Nothing is loading and no collection holds a recipe: the page's empty state.
    bool IsEmpty() const { return _isEmpty; }

    /// Opens the recipes of a clicked collection; any other item is ignored.
    Q_INVOKABLE void CategoryItemClick(QObject *clickedItem);

    /// The collections of the sign-in now current, read afresh.
    void Reload() override;

Q_SIGNALS:
    void IsLoadingCollectionsChanged();
    void IsEmptyChanged();

protected:
    void OnActivate() override;

private:
    QCoro::Task<> activateAsync();
    QCoro::Task<> reloadAsync();
    QCoro::Task<> loadCollections();
    QCoro::Task<> refreshCollections();
    void loadImages();
    void setIsLoadingCollections(bool value);
    void updateIsEmpty();

    std::shared_ptr<ICollectionsService> _collectionsService;
    std::shared_ptr<IRecipeService> _recipeService;
    bool _isLoadingCollections = false;
    CollectionList _collections;
    bool _isEmpty = false;
};

} // namespace Orzola::ViewModels::Screens
