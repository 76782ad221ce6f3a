#pragma once

#include "Models/Entities/Recipe.h"
#include "ViewModels/Partials/PaginatedRecipeListViewModel.h"
#include "ViewModels/Partials/RefreshViewModel.h"
#include "ViewModels/Partials/ZoffViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>

namespace Orzola {
class ICollectionsService;
class IHomeFeedService;
class IPlatformService;
class IRepository;
} // namespace Orzola

namespace Orzola::ViewModels::Screens {

/// The personalised feed: the recipes stored by the last run at once, then fresh ones from
/// the service on the first showing, on a change of sign-in and of dietary preferences. The
/// local recipe table follows what the grid loaded.
class HomeViewModel : public Orzola::ViewModels::ScreenBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(Orzola::ViewModels::Partials::PaginatedRecipeListViewModel *RecipeListViewModel READ RecipeListViewModel
                   CONSTANT FINAL)
    Q_PROPERTY(Orzola::ViewModels::Partials::ZoffViewModel *ZoffViewModel READ ZoffViewModel CONSTANT FINAL)
    Q_PROPERTY(Orzola::ViewModels::Partials::RefreshViewModel *RefreshViewModel READ RefreshViewModel CONSTANT FINAL)
    Q_PROPERTY(bool IsUserLoggedIn READ IsUserLoggedIn WRITE SetIsUserLoggedIn NOTIFY IsUserLoggedInChanged FINAL)
    Q_PROPERTY(bool IsPotAnimationVisible READ IsPotAnimationVisible WRITE SetIsPotAnimationVisible NOTIFY
                   IsPotAnimationVisibleChanged FINAL)
    Q_PROPERTY(bool IsNewApp READ IsNewApp WRITE SetIsNewApp NOTIFY IsNewAppChanged FINAL)

public:
    HomeViewModel(std::shared_ptr<IAuthenticationService> authService,
                  std::shared_ptr<Mvvm::NavigationService> navigationService,
                  std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                  std::shared_ptr<IAnalyticsService> analyticsService,
                  std::shared_ptr<ICollectionsService> collectionsService,
                  std::shared_ptr<IHomeFeedService> homeFeedService, std::shared_ptr<IRepository> repository,
                  std::shared_ptr<IPlatformService> platformService, QObject *parent = nullptr);
    ~HomeViewModel() override;

    Partials::PaginatedRecipeListViewModel *RecipeListViewModel() const { return _recipeListViewModel.get(); }
    Partials::ZoffViewModel *ZoffViewModel() const { return _zoffViewModel.get(); }
    Partials::RefreshViewModel *RefreshViewModel() const { return _refreshViewModel.get(); }
    bool IsUserLoggedIn() const { return _isUserLoggedIn; }
    void SetIsUserLoggedIn(bool value) { Set(_isUserLoggedIn, value, QStringLiteral("IsUserLoggedIn")); }
    bool IsPotAnimationVisible() const { return _isPotAnimationVisible; }
    void SetIsPotAnimationVisible(bool value)
    {
        Set(_isPotAnimationVisible, value, QStringLiteral("IsPotAnimationVisible"));
    }
    bool IsNewApp() const { return _isNewApp; }
    void SetIsNewApp(bool value) { Set(_isNewApp, value, QStringLiteral("IsNewApp")); }

    /// The refresh bar's tap.
    Q_INVOKABLE void RefreshRecipeList();
    Q_INVOKABLE void RecipeListScrolled(int direction);
    /// The grid's width changed from `previousWidth` to `newWidth`; a negative previous width
    /// (a return to the page) always recomputes the tile size.
    Q_INVOKABLE void RecipeListSizeChanged(double previousWidth, double newWidth);
    /// The HTML that a dragged tile carries; empty when the drag carries no recipe.
    Q_INVOKABLE QString RecipeListDragItemsStarting(const QVariantList &items);
    /// Opens the recipe screen on the clicked grid item.
    Q_INVOKABLE void NavigateToRecipeDetails(Orzola::ViewModels::Entities::RecipeViewModel *recipe);
    Q_INVOKABLE void CloseWelcomeMessage();

    /// The feed of the sign-in now current, with the bar's state; F5 while the feed of the
    /// same sign-in is on its way asks for nothing more.
    void Reload() override;

    using ScreenBaseViewModel::Handle;
    /// The server-error alert, and the pot goes away; so does the bar, unless it tells of a
    /// failed refresh.
    void Handle(const ServerErrorMessage &message) override;

    /// The bar's text after a failed refresh; a tap on the bar tries again.
    static inline const QString RefreshFailedText =
        QStringLiteral("The feed could not be refreshed. Tap to try again.");

Q_SIGNALS:
    void IsUserLoggedInChanged();
    void IsPotAnimationVisibleChanged();
    void IsNewAppChanged();

protected:
    void OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate(bool close) override;

private:
    QCoro::Task<QList<Recipe>> serverLoadingRecipesFunc(int start, int limit, int imageSize);
    QCoro::Task<> initializeAsync();
    QCoro::Task<> activateAsync();
    QCoro::Task<> loadRecipeListFromDb();
    QCoro::Task<> refreshRecipeListFromServer();
    void refreshLastLoadedText();
    void OnNewRecipesLoaded(const QList<Recipe> &recipes);
    void OnRecipesCleared();
    void keyStoredRows(const QList<Recipe> &rows);
    void ZoffViewModel_PropertyChanged(const QString &propertyName);
    QCoro::Task<> signedInThroughZofAsync();
    QCoro::Task<> reloadAsync();
    /// Whether someone is signed in, and which sign-in (empty for nobody).
    struct SignInState
    {
        bool loggedIn = false;
        QByteArray signIn;
    };
    QCoro::Task<SignInState> signInStateAsync() const;

    std::shared_ptr<IHomeFeedService> _homeFeedService;
    std::shared_ptr<ICollectionsService> _collectionsService;
    std::shared_ptr<IRepository> _repository;
    std::shared_ptr<IPlatformService> _platformService;
    bool _isRecipeListLoadedFromServer = false;
    // The last refresh failed: the bar says so until the next one starts.
    bool _isRefreshFailed = false;
    // Counts arrivals on and departures from the page: what an earlier visit loads is not its visit.
    quint64 _visit = 0;
    std::unique_ptr<Partials::RefreshViewModel> _refreshViewModel;
    std::unique_ptr<Partials::ZoffViewModel> _zoffViewModel;
    std::unique_ptr<Partials::PaginatedRecipeListViewModel> _recipeListViewModel;
    bool _isUserLoggedIn = false;
    // The sign-in the feed was last shown for (SignInOf): a sign-in again after a session ended
    // is a change of sign-in too.
    QByteArray _shownSignIn;
    bool _isPotAnimationVisible = false;
    bool _isNewApp = false;
    QMetaObject::Connection _zoffChanged;
};

} // namespace Orzola::ViewModels::Screens
