#include "ViewModels/Partials/PaginatedRecipeListViewModel.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Services/Platform/IPlatformService.h"

#include <QPointer>

#include <utility>

namespace Orzola::ViewModels::Partials {

using Entities::RecipeViewModel;

namespace {

PaginatedRecipeListViewModel::RecipeLoadingFunction Required(PaginatedRecipeListViewModel::RecipeLoadingFunction f)
{
    if (!f)
        throw ArgumentNullException(QStringLiteral("recipeLoadingFunction"));
    return f;
}

} // namespace

PaginatedRecipeListViewModel::PaginatedRecipeListViewModel(std::shared_ptr<IPlatformService> platformService,
                                                           RecipeLoadingFunction recipeLoadingFunction, int padding,
                                                           QObject *parent)
    : Mvvm::PropertyChangedBase(parent)
    , _platformService(std::move(platformService))
    , _recipeLoadingFunction(Required(std::move(recipeLoadingFunction)))
    , _padding(padding)
    , _recipes([this] { return _hasMoreRecipes; }, [this](int count) { return LoadMoreRecipesAsync(count); })
{
    _recipeItemSize = _recipeImageSize = _platformService->GetRecipeItemSize(_padding);
}

PaginatedRecipeListViewModel::~PaginatedRecipeListViewModel() = default;

QCoro::Task<QList<std::shared_ptr<RecipeViewModel>>> PaginatedRecipeListViewModel::LoadMoreRecipesAsync(int)
{
    SetIsLoadingMoreRecipes(!_recipes.isEmpty());
    const int generation = _recipes.Generation();
    QPointer<PaginatedRecipeListViewModel> alive(this);
    QList<Recipe> page;
    try {
        QCoro::Task<QList<Recipe>> loaded =
            _recipeLoadingFunction(_currentLoadedRecipesIndex, _pageSize, _recipeImageSize);
        page = co_await loaded;
    } catch (...) {
        // The list stays usable: no busy sign left behind, and a failed refresh leaves the
        // old items with the paging they had.
        if (alive && generation == _recipes.Generation()) {
            SetIsLoadingMoreRecipes(false);
            if (_isRefreshing) {
                _isRefreshing = false;
                _currentLoadedRecipesIndex = _indexBeforeRefresh;
            }
        }
        throw;
    }
    // A restart made this page stale; the newer load owns the list now.
    if (!alive || generation != _recipes.Generation())
        co_return {};

    const bool refreshed = std::exchange(_isRefreshing, false);
    if (refreshed) {
        _currentLoadedRecipesIndex = 0;
        Q_EMIT RecipesCleared();
    }
    _currentLoadedRecipesIndex += _pageSize;
    _hasMoreRecipes = !page.isEmpty();
    Q_EMIT RecipesLoaded(page);
    SetIsLoadingMoreRecipes(false);

    QList<std::shared_ptr<RecipeViewModel>> items;
    items.reserve(page.size());
    for (const Recipe &recipe : std::as_const(page))
        items.append(std::make_shared<RecipeViewModel>(recipe, _recipeImageSize));
    // One change from the old page to the new: a list emptied first would show nothing for a
    // frame and make its tiles anew, each without the picture it showed.
    if (refreshed)
        _recipes.ReplaceWithNextBatch();
    co_return items;
}

QCoro::Task<> PaginatedRecipeListViewModel::LoadRecipesAsync()
{
    if (!_isRefreshing)
        _indexBeforeRefresh = _currentLoadedRecipesIndex;
    _isRefreshing = true;
    _currentLoadedRecipesIndex = 0;
    _recipes.StartNewGeneration();
    QCoro::Task<Mvvm::LoadMoreItemsResult> loaded = _recipes.LoadMoreItemsAsync(static_cast<quint32>(_pageSize));
    co_await loaded;
}

void PaginatedRecipeListViewModel::ClearExistingRecipes()
{
    _currentLoadedRecipesIndex = 0;
    _recipes.Clear();
    Q_EMIT RecipesCleared();
}

void PaginatedRecipeListViewModel::SetPreloadedRecipes(const QList<Recipe> &preloadedRecipes)
{
    QList<std::shared_ptr<RecipeViewModel>> items;
    items.reserve(preloadedRecipes.size());
    for (Recipe recipe : preloadedRecipes) {
        // The table keeps no picture size; its rows were fetched for this list, at its size, so
        // their pictures are asked for at the addresses the picture cache has kept.
        if (recipe.ImageSize < 1)
            recipe.ImageSize = _recipeImageSize;
        items.append(std::make_shared<RecipeViewModel>(recipe, _recipeItemSize));
    }
    _recipes.ReplaceAll(items);
}

void PaginatedRecipeListViewModel::RecipeListSizeChanged(double previousWidth, double newWidth)
{
    if (previousWidth < 0) {
        RecipeListSizeChanged(std::nullopt);
        return;
    }
    RecipeListSizeChanged(SizeChangedEventArgs{QSizeF(previousWidth, 0), QSizeF(newWidth, 0)});
}

void PaginatedRecipeListViewModel::RecipeListSizeChanged(const std::optional<SizeChangedEventArgs> &args)
{
    if (args && args->PreviousSize.width() == args->NewSize.width())
        return;
    const int size = _platformService->GetRecipeItemSize(_padding);
    if (size == _recipeItemSize)
        return;
    _recipeItemSize = _recipeImageSize = size;
    for (const auto &recipe : _recipes)
        recipe->SetItemSize(size);
    Q_EMIT RecipeItemSizeChanged();
}

void PaginatedRecipeListViewModel::ToggleFilter(const Filter &filter)
{
    Orzola::ToggleFilter(_allowedFilters, filter);
}

} // namespace Orzola::ViewModels::Partials
