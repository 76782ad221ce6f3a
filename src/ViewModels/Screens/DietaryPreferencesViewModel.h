#pragma once

#include "Models/Entities/Allergy.h"
#include "Models/Entities/Diet.h"
#include "Models/Entities/User.h"
#include "Mvvm/BindableCollection.h"
#include "ViewModels/Entities/DislikedIngredientViewModel.h"
#include "ViewModels/ScreenBaseViewModel.h"
#include "ViewModels/TasteProfileSaver.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace Orzola {
class IRepository;
} // namespace Orzola

namespace Orzola::ViewModels::Screens {

/// The diet and allergy catalogues with the signed-in user's choices, and the user's disliked
/// ingredients. A tap switches a diet or an allergy and saves the taste profile at once;
/// without a signed-in user every change asks for a sign-in first.
class DietaryPreferencesViewModel : public Orzola::ViewModels::ScreenBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens come from the container")
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *DislikedIngredients READ DislikedIngredientsModel CONSTANT FINAL)
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Diets READ DietsModel CONSTANT FINAL)
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *Allergies READ AllergiesModel CONSTANT FINAL)
    // The pages mark the choices from these two, so they notify.
    Q_PROPERTY(QList<int> UserDiets READ UserDiets NOTIFY UserDietsChanged FINAL)
    Q_PROPERTY(QList<int> UserAllergies READ UserAllergies NOTIFY UserAllergiesChanged FINAL)
    Q_PROPERTY(bool IsUserLoggedIn READ IsUserLoggedIn NOTIFY IsUserLoggedInChanged FINAL)

public:
    using DislikedIngredientList = Mvvm::BindableCollection<std::shared_ptr<Entities::DislikedIngredientViewModel>>;

    DietaryPreferencesViewModel(std::shared_ptr<Mvvm::NavigationService> navigationService,
                                std::shared_ptr<IAuthenticationService> authService,
                                std::shared_ptr<Mvvm::EventAggregator> eventAggregator,
                                std::shared_ptr<IAnalyticsService> analyticsService,
                                std::shared_ptr<IRepository> repository, QObject *parent = nullptr);
    ~DietaryPreferencesViewModel() override;

    const DislikedIngredientList &DislikedIngredients() const { return _dislikedIngredients; }
    const Mvvm::BindableCollection<Diet> &Diets() const { return _diets; }
    const Mvvm::BindableCollection<Allergy> &Allergies() const { return _allergies; }
    QList<int> UserDiets() const { return _userDiets; }
    QList<int> UserAllergies() const { return _userAllergies; }
    bool IsUserLoggedIn() const { return _currentUser.has_value(); }

    /// A tap on a row of the diet or allergy list; anything but a row of that catalogue is
    /// ignored. Returns at once; the save follows.
    Q_INVOKABLE void DietItemClick(const QVariant &item);
    Q_INVOKABLE void AllergyItemClick(const QVariant &item);
    Q_INVOKABLE void DeleteIngredient(Orzola::ViewModels::Entities::DislikedIngredientViewModel *ingredient);
    Q_INVOKABLE void GoToAddDislikedIngredient();
    Q_INVOKABLE void NavigateBack();

    /// The sign-in-first dialog with the dietary-preference texts, until it closes.
    static QCoro::Task<> ShowDietLoginAlertAsync();
    /// The ids of a stored comma-separated list, in order; a piece that is no number is left
    /// out with a warning, so one damaged piece does not hide the others.
    static QList<int> IdsOf(const QString &text);
    static QString Joined(const QList<int> &ids);

    /// The preferences of the sign-in now current, as on arrival.
    void Reload() override;

Q_SIGNALS:
    void UserDietsChanged();
    void UserAllergiesChanged();
    void IsUserLoggedInChanged();

protected:
    void OnActivate() override;

private:
    Mvvm::BindableCollectionBase *DislikedIngredientsModel() { return &_dislikedIngredients; }
    Mvvm::BindableCollectionBase *DietsModel() { return &_diets; }
    Mvvm::BindableCollectionBase *AllergiesModel() { return &_allergies; }

    enum class Catalogue { Diets, Allergies };

    QCoro::Task<> activateAsync();
    /// Given the count of saves asked for when the refresh was, keeps the lists as they are
    /// where the user tapped since.
    QCoro::Task<> refreshDietaryPrefs(bool forceUIRefresh, std::optional<quint64> savesAskedBefore = std::nullopt);
    QCoro::Task<> loadUserDiets();
    QCoro::Task<> loadUserAllergies();
    void loadUserDislikedIngredients();
    QCoro::Task<> itemClickAsync(QVariant item, Catalogue catalogue);
    QCoro::Task<> signInFirstAsync();
    QCoro::Task<> saveAsync(TasteProfileSaver::Change change);
    void setCurrentUser(std::optional<User> user);
    void setUserDiets(const QList<int> &ids);
    void setUserAllergies(const QList<int> &ids);

    std::shared_ptr<IRepository> _repository;
    TasteProfileSaver _saver;
    std::optional<User> _currentUser;
    DislikedIngredientList _dislikedIngredients;
    Mvvm::BindableCollection<Diet> _diets;
    Mvvm::BindableCollection<Allergy> _allergies;
    QList<int> _userDiets;
    QList<int> _userAllergies;
};

} // namespace Orzola::ViewModels::Screens
