#pragma once

#include "Models/Entities/Filter.h"
#include "Models/Entities/Recipe.h"
#include "Mvvm/IncrementalLoadingCollection.h"
#include "Mvvm/PropertyChangedBase.h"
#include "ViewModels/Entities/RecipeViewModel.h"

#include <QCoroTask>
#include <QList>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace Orzola {
class IPlatformService;
}

namespace Orzola::ViewModels::Partials {

/// The endless recipe grid of the home, search and collection screens. Its screen supplies
/// the page source; the list keeps the position, knows whether more pages exist, restarts
/// on request and sizes its tiles to the window.
class PaginatedRecipeListViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Recipes READ RecipesModel CONSTANT FINAL)
    Q_PROPERTY(bool IsLoadingMoreRecipes READ IsLoadingMoreRecipes NOTIFY IsLoadingMoreRecipesChanged FINAL)
    // The edge of one tile, which the grids lay their cells out by.
    Q_PROPERTY(int RecipeItemSize READ RecipeItemSize NOTIFY RecipeItemSizeChanged FINAL)

public:
    using RecipeLoadingFunction = std::function<QCoro::Task<QList<Recipe>>(int start, int limit, int imageSize)>;
    using RecipeCollection = Mvvm::IncrementalLoadingCollection<std::shared_ptr<Entities::RecipeViewModel>>;

    struct SizeChangedEventArgs
    {
        QSizeF PreviousSize;
        QSizeF NewSize;
    };

    /// Throws ArgumentNullException naming "recipeLoadingFunction" without a function.
    PaginatedRecipeListViewModel(std::shared_ptr<IPlatformService> platformService,
                                 RecipeLoadingFunction recipeLoadingFunction, int padding = 0,
                                 QObject *parent = nullptr);
    ~PaginatedRecipeListViewModel() override;

    RecipeCollection &Recipes() { return _recipes; }
    Mvvm::BindableCollectionBase *RecipesModel() { return &_recipes; }
    int PageSize() const { return _pageSize; }
    void SetPageSize(int value) { _pageSize = value; }
    bool IsLoadingMoreRecipes() const { return _isLoadingMoreRecipes; }
    void SetIsLoadingMoreRecipes(bool value)
    {
        Set(_isLoadingMoreRecipes, value, QStringLiteral("IsLoadingMoreRecipes"));
    }
    QList<Filter> AllowedFilters() const { return _allowedFilters; }
    int RecipeItemSize() const { return _recipeItemSize; }

    /// The collection's page source: one page of PageSize recipes from the current index,
    /// whatever count is asked for.
    QCoro::Task<QList<std::shared_ptr<Entities::RecipeViewModel>>> LoadMoreRecipesAsync(int count);
    /// Starts the list again from its first page; the items shown so far stay until that
    /// page arrives. A page of an earlier load still in flight is dropped.
    QCoro::Task<> LoadRecipesAsync();
    void ClearExistingRecipes();
    /// Shows recipes the screen already has, without loading and without asking for more.
    void SetPreloadedRecipes(const QList<Recipe> &preloadedRecipes);
    /// A change of the list's width may change the tile size; none always recomputes.
    void RecipeListSizeChanged(const std::optional<SizeChangedEventArgs> &args);
    /// The views' form: the widths alone, a negative previous width meaning none.
    void RecipeListSizeChanged(double previousWidth, double newWidth);
    void ToggleFilter(const Filter &filter);

Q_SIGNALS:
    void IsLoadingMoreRecipesChanged();
    void RecipeItemSizeChanged();
    void RecipesLoaded(const QList<Orzola::Recipe> &recipes);
    void RecipesCleared();

private:
    std::shared_ptr<IPlatformService> _platformService;
    RecipeLoadingFunction _recipeLoadingFunction;
    int _recipeImageSize = 400;
    int _recipeItemSize = 400;
    bool _hasMoreRecipes = false;
    int _padding;
    bool _isRefreshing = false;
    int _currentLoadedRecipesIndex = 0;
    // Where paging stood before a refresh, for a refresh whose first page fails.
    int _indexBeforeRefresh = 0;
    QList<Filter> _allowedFilters;
    RecipeCollection _recipes;
    int _pageSize = 20;
    bool _isLoadingMoreRecipes = false;
};

} // namespace Orzola::ViewModels::Partials
