#pragma once

#include "Mvvm/PropertyChangedBase.h"
#include "ViewModels/Entities/RecipeViewModel.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Orzola {
class IAnalyticsService;
class IAuthenticationService;
class ICollectionsService;
class IRepository;
} // namespace Orzola

namespace Orzola::ViewModels::Partials {

/// The Zof button's action, shared by every screen that shows the button: saves or un-saves
/// a recipe for the signed-in user, or asks for a sign-in first.
class ZoffViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
    Q_PROPERTY(bool IsUserLoggedIn READ IsUserLoggedIn WRITE SetIsUserLoggedIn NOTIFY IsUserLoggedInChanged FINAL)
    Q_PROPERTY(bool CanZoff READ CanZoff WRITE SetCanZoff NOTIFY CanZoffChanged FINAL)
    Q_PROPERTY(bool IsZoffVisible READ IsZoffVisible WRITE SetIsZoffVisible NOTIFY IsZoffVisibleChanged FINAL)
    Q_PROPERTY(bool IsAnimationEnabled READ IsAnimationEnabled WRITE SetIsAnimationEnabled NOTIFY
                   IsAnimationEnabledChanged FINAL)

public:
    ZoffViewModel(std::shared_ptr<ICollectionsService> collectionsService,
                  std::shared_ptr<IAuthenticationService> authService,
                  std::shared_ptr<IAnalyticsService> analyticsService, std::shared_ptr<IRepository> repository,
                  QObject *parent = nullptr);
    ~ZoffViewModel() override;

    bool IsUserLoggedIn() const { return _isUserLoggedIn; }
    /// Its screen's sign-in check; signed in, the state of every recipe whose last call had an
    /// unknown outcome is read from the service again.
    void SetIsUserLoggedIn(bool value);
    bool CanZoff() const { return _canZoff && _isUserLoggedIn; }
    void SetCanZoff(bool value) { Set(_canZoff, value, QStringLiteral("CanZoff")); }
    bool IsZoffVisible() const { return _isZoffVisible; }
    void SetIsZoffVisible(bool value) { Set(_isZoffVisible, value, QStringLiteral("IsZoffVisible")); }
    bool IsAnimationEnabled() const { return _isAnimationEnabled && _isZoffVisible; }
    void SetIsAnimationEnabled(bool value) { Set(_isAnimationEnabled, value, QStringLiteral("IsAnimationEnabled")); }

    /// Saves the recipe when its IsZoffed already reads true, un-saves it otherwise. A call
    /// the service refuses or that fails puts IsZoffed (and the count) back and ends with the
    /// failure. A tap on a recipe whose call still runs is ignored.
    QCoro::Task<> ZoffRecipe(std::shared_ptr<Entities::RecipeViewModel> recipe);
    /// The button's tap from a view: the same for an item that a list owns, not awaited.
    Q_INVOKABLE void ZoffRecipe(Orzola::ViewModels::Entities::RecipeViewModel *recipe);

Q_SIGNALS:
    void IsUserLoggedInChanged();
    void CanZoffChanged();
    void IsZoffVisibleChanged();
    void IsAnimationEnabledChanged();
    void RecipeZoffed(Orzola::ViewModels::Entities::RecipeViewModel *recipe);

private:
    void ZoffViewModel_PropertyChanged(const QString &propertyName);
    QCoro::Task<> signInFirstAsync();
    QCoro::Task<> zoffOrUnzofAsync(std::shared_ptr<Entities::RecipeViewModel> recipe, bool zoffed);
    QCoro::Task<> UpdateRecipeToDb(std::shared_ptr<Entities::RecipeViewModel> recipe);
    QCoro::Task<> settleAsync();

    std::shared_ptr<ICollectionsService> _collectionsService;
    std::shared_ptr<IAuthenticationService> _authService;
    std::shared_ptr<IAnalyticsService> _analyticsService;
    std::shared_ptr<IRepository> _repository;
    bool _isUserLoggedIn = false;
    bool _canZoff = true;
    bool _isZoffVisible = true;
    bool _isAnimationEnabled = true;
    // The state asked for by each recipe's call in flight, by server id.
    QHash<QString, bool> _inFlight;
    // Recipes whose last call's outcome is unknown (neither its answer nor a read-back came),
    // by server id: they show the state asked for until the service is asked again.
    QHash<QString, std::weak_ptr<Entities::RecipeViewModel>> _unsettled;
};

} // namespace Orzola::ViewModels::Partials
