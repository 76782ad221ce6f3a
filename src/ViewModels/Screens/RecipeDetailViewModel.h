#pragma once

#include "Models/Messages/DataRequestedClearMessage.h"
#include "Models/Messages/DataRequestedReaddMessage.h"
#include "Mvvm/BindableCollection.h"
#include "Platform/DataRequest.h"
#include "ViewModels/Entities/CollectionViewModel.h"
#include "ViewModels/Entities/RecipeViewModel.h"
#include "ViewModels/Partials/ZoffViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"
#include "ViewModels/ShareSubscription.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace Orzola {
class ICollectionsService;
class IRecipeService;
class IRepository;
} // namespace Orzola

namespace Orzola::ViewModels::Screens {

/// The recipe screen: one recipe, from a list or by its identifier, with its three detail
/// tabs, the panel of the user's collections holding it, its Zof, and its share e-mail.
/// The page may be kept and shown again: every activation starts over from Parameter.
class RecipeDetailViewModel : public Orzola::ViewModels::ScreenBaseViewModel,
                              public Mvvm::IHandle<DataRequestedClearMessage>,
                              public Mvvm::IHandle<DataRequestedReaddMessage>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Collections READ CollectionsModel CONSTANT FINAL)
    Q_PROPERTY(QString CurrentState READ CurrentState WRITE SetCurrentState NOTIFY CurrentStateChanged FINAL)
    Q_PROPERTY(bool IsUserLoggedIn READ IsUserLoggedIn WRITE SetIsUserLoggedIn NOTIFY IsUserLoggedInChanged FINAL)
    Q_PROPERTY(Orzola::ViewModels::Entities::RecipeViewModel *Recipe READ RecipeItem NOTIFY RecipeChanged FINAL)
    Q_PROPERTY(QVariantList RecipeDetails READ RecipeDetailObjects NOTIFY RecipeDetailsChanged FINAL)
    Q_PROPERTY(Orzola::ViewModels::Partials::ZoffViewModel *ZoffViewModel READ ZoffViewModel CONSTANT FINAL)
    /// The visit ended without a recipe to show: nobody signed in, none found, or it failed.
    Q_PROPERTY(bool IsNoRecipeVisible READ IsNoRecipeVisible NOTIFY IsNoRecipeVisibleChanged FINAL)
    /// The service does not have the recipe asked for (a link to one that was taken away).
    Q_PROPERTY(bool IsRecipeUnavailable READ IsRecipeUnavailable NOTIFY IsRecipeUnavailableChanged FINAL)
    /// The URL names of the shown recipe's collections whose add or remove call still runs.
    Q_PROPERTY(QStringList CollectionsInWriting READ CollectionsInWriting NOTIFY CollectionsInWritingChanged FINAL)

public:
    using CollectionCollection = Mvvm::BindableCollection<std::shared_ptr<Entities::CollectionViewModel>>;

    static inline const QString CategoryOpenState = QStringLiteral("CategoryOpen");
    static inline const QString CategoryClosedState = QStringLiteral("CategoryClosed");
    static inline const QString ShareTitle = QStringLiteral("You have to try this recipe I found\u2026");
    /// The size of the recipe view model made for a recipe opened by its identifier.
    static constexpr double ItemSizeById = 100.0;

    RecipeDetailViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                          std::shared_ptr<IAuthenticationService> authService,
                          std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                          std::shared_ptr<IAnalyticsService> analyticsService,
                          std::shared_ptr<ICollectionsService> collectionsService,
                          std::shared_ptr<IRecipeService> recipeService, std::shared_ptr<IRepository> repository,
                          QObject *parent = nullptr);
    ~RecipeDetailViewModel() override;

    /// The user's collections except all saved recipes.
    const CollectionCollection &Collections() const { return _collections; }
    Mvvm::BindableCollectionBase *CollectionsModel() { return &_collections; }
    QString CurrentState() const { return _currentState; }
    void SetCurrentState(const QString &value) { Set(_currentState, value, QStringLiteral("CurrentState")); }
    bool IsUserLoggedIn() const { return _isUserLoggedIn; }
    void SetIsUserLoggedIn(bool value) { Set(_isUserLoggedIn, value, QStringLiteral("IsUserLoggedIn")); }
    const std::shared_ptr<Entities::RecipeViewModel> &Recipe() const { return _recipe; }
    void SetRecipe(std::shared_ptr<Entities::RecipeViewModel> value);
    /// The recipe's tabs; empty while there is no recipe.
    QList<Partials::RecipeDetailBaseViewModel *> RecipeDetails() const;
    Partials::ZoffViewModel *ZoffViewModel() const { return _zoffViewModel.get(); }
    bool IsNoRecipeVisible() const { return _isNoRecipeVisible; }
    bool IsRecipeUnavailable() const { return _isRecipeUnavailable; }
    QStringList CollectionsInWriting() const;

    /// Opens the collections panel (after a sign-in when needed), or closes it.
    Q_INVOKABLE void CategorizeRecipe();
    /// The panel header's Zof toggle.
    Q_INVOKABLE void CollectionHeaderClick();
    /// Adds the recipe to the tapped collection or takes it out; a tap on a collection whose
    /// call still runs is ignored.
    Q_INVOKABLE void CollectionItemClick(QObject *item);
    /// Whether a tap on the collection is taken now: the recipe and the collections holding it
    /// are known, and no call for that collection runs.
    Q_INVOKABLE bool CanChangeCollection(QObject *item) const;
    Q_INVOKABLE void ShareRecipe();
    /// Back, or out of the application when there is nothing to go back to.
    Q_INVOKABLE void NavigateBack();
    Q_INVOKABLE void SendPageVisit(const QString &name);

    /// The share e-mail of the recipe, with the servings now chosen; its service texts are
    /// escaped.
    QString ShareHtml() const;
    QString ShareText() const;

    /// The sign-in now current, and the recipe asked for by its identifier where this visit
    /// could not show it yet; the recipe shown stays, its directions and panel as they are.
    void Reload() override;

    using ScreenBaseViewModel::Handle;
    void Handle(const DataRequestedClearMessage &message) override;
    void Handle(const DataRequestedReaddMessage &message) override;

Q_SIGNALS:
    void CurrentStateChanged();
    void IsUserLoggedInChanged();
    void RecipeChanged();
    void RecipeDetailsChanged();
    void IsNoRecipeVisibleChanged();
    void IsRecipeUnavailableChanged();
    void CollectionsInWritingChanged();

protected:
    void OnActivate() override;
    void OnDeactivate(bool close) override;

private Q_SLOTS:
    void OnDataRequested(Orzola::Platform::DataRequest *request);

private:
    Entities::RecipeViewModel *RecipeItem() const { return _recipe.get(); }
    QVariantList RecipeDetailObjects() const;
    void SetIsNoRecipeVisible(bool value) { Set(_isNoRecipeVisible, value, QStringLiteral("IsNoRecipeVisible")); }
    void SetIsRecipeUnavailable(bool value) { Set(_isRecipeUnavailable, value, QStringLiteral("IsRecipeUnavailable")); }
    void showRecipe(std::shared_ptr<Entities::RecipeViewModel> recipe);
    QCoro::Task<> activateAsync(quint64 visit);
    /// What the visit shows of the session; false when the visit ended on the way or showed
    /// that the recipe is gone.
    QCoro::Task<bool> loadSessionAsync(quint64 visit);
    QCoro::Task<> reloadAsync(quint64 visit);
    /// Shows the recipe on display as the current sign-in holds it at the service, unless the
    /// page changed it while it was asked for.
    QCoro::Task<> readKnownStateAsync(quint64 visit);
    /// After a sign-in made on the page (the heart's prompt): what the recipe is to it.
    QCoro::Task<> followSignInAsync(quint64 visit);
    QCoro::Task<std::shared_ptr<Entities::RecipeViewModel>> loadByIdAsync(QString recipeId, quint64 visit);
    QCoro::Task<bool> signInFirstAsync();
    QCoro::Task<> categorizeRecipeAsync();
    /// The open panel's collections, read when a new sign-in may hold others or none are shown.
    QCoro::Task<> showCollectionsAsync();
    QCoro::Task<> collectionItemClickAsync(QPointer<Entities::CollectionViewModel> collection);
    void leaveApplication();

    std::shared_ptr<ICollectionsService> _collectionsService;
    // The share handler of the window while the screen is active.
    ShareSubscription _sharing{this, &RecipeDetailViewModel::OnDataRequested};
    std::shared_ptr<IRepository> _repository;
    std::shared_ptr<IRecipeService> _recipeService;
    CollectionCollection _collections;
    QString _currentState;
    bool _isUserLoggedIn = false;
    std::shared_ptr<Entities::RecipeViewModel> _recipe;
    std::unique_ptr<Partials::ZoffViewModel> _zoffViewModel;
    bool _isNoRecipeVisible = false;
    bool _isRecipeUnavailable = false;
    // Each activation and deactivation starts a new visit; work of an older one is dropped.
    quint64 _visit = 0;
    // The add and remove calls that run, by recipe server id and collection URL name.
    QSet<QString> _collectionCalls;
};

} // namespace Orzola::ViewModels::Screens
