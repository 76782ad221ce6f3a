#pragma once

#include "Models/Entities/User.h"
#include "Models/Messages/DietaryPreferencesUpdatedMessage.h"
#include "Models/Messages/LogoutMessage.h"
#include "Mvvm/IHandle.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/LocalStorage/IRepository.h"
#include "Services/Platform/IPlatformService.h"
#include "Services/Search/ISearchService.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

namespace Orzola::Mvvm {
class EventAggregator;
}

namespace Orzola {

/// The search filters of the process and the requests of the recipe search and its suggestions.
/// The filters are read from the local settings and "sf.dat" at construction and written back
/// by Suspend. The signed-in user's diets, allergies and disliked ingredients are cached; the
/// caches are emptied when the preferences change, at sign-out and when another user searches.
class SearchService : public QObject,
                      public ISearchService,
                      public Mvvm::IHandle<DietaryPreferencesUpdatedMessage>,
                      public Mvvm::IHandle<LogoutMessage>
{
    Q_OBJECT

public:
    /// eventAggregator may be null (then no message reaches the instance).
    SearchService(std::shared_ptr<IAuthenticationService> authenticationService, Mvvm::EventAggregator *eventAggregator,
                  std::shared_ptr<IPlatformService> platformService, std::shared_ptr<IRepository> repository);

    /// Recipe sources never to be returned: the deployment's excluded source, when it names one.
    static QStringList ExcludedSources();

    QList<Filter> AllowedFilters() const override { return _allowedFilters; }
    void SetAllowedFilters(const QList<Filter> &value) override { _allowedFilters = value; }
    double BitterValue() const override { return _bitterValue; }
    void SetBitterValue(double value) override { _bitterValue = value; }
    double CaloriesValue() const override { return _caloriesValue; }
    void SetCaloriesValue(double value) override { _caloriesValue = value; }
    double CarbsValue() const override { return _carbsValue; }
    void SetCarbsValue(double value) override { _carbsValue = value; }
    double CholesterolValue() const override { return _cholesterolValue; }
    void SetCholesterolValue(double value) override { _cholesterolValue = value; }
    std::optional<QStringList> DislikedIngredients() const override { return _dislikedIngredients; }
    void SetDislikedIngredients(const std::optional<QStringList> &value) override { _dislikedIngredients = value; }
    double FatValue() const override { return _fatValue; }
    void SetFatValue(double value) override { _fatValue = value; }
    QCoro::Task<std::optional<QStringList>> GetSearchSuggestionsAsync(QString searchTerm,
                                                                      CancellationToken token) override;
    QCoro::Task<std::optional<QStringList>> GetIngredientsSuggestionsAsync(QString searchTerm,
                                                                           CancellationToken token) override;
    QCoro::Task<SearchResult> GetRecipesAsync(QString searchTerm, int start, int limit, int imageSize) override;
    double PrepTimeValue() const override { return _prepTimeValue; }
    void SetPrepTimeValue(double value) override { _prepTimeValue = value; }
    double SaltyValue() const override { return _saltyValue; }
    void SetSaltyValue(double value) override { _saltyValue = value; }
    double SavoryValue() const override { return _savoryValue; }
    void SetSavoryValue(double value) override { _savoryValue = value; }
    double SourValue() const override { return _sourValue; }
    void SetSourValue(double value) override { _sourValue = value; }
    double SpicyValue() const override { return _spicyValue; }
    void SetSpicyValue(double value) override { _spicyValue = value; }
    double SweetValue() const override { return _sweetValue; }
    void SetSweetValue(double value) override { _sweetValue = value; }
    QCoro::Task<> Suspend() override;
    void ToggleFilter(const Filter &filter) override;
    bool UseDietPref() const override { return _useDietPref; }
    /// A change empties the preference caches.
    void SetUseDietPref(bool value) override;
    std::optional<QList<Allergy>> UserAllergies() const override { return _userAllergies; }
    void SetUserAllergies(const std::optional<QList<Allergy>> &value) override { _userAllergies = value; }
    std::optional<QList<Diet>> UserDiets() const override { return _userDiets; }
    void SetUserDiets(const std::optional<QList<Diet>> &value) override { _userDiets = value; }

    void Handle(const DietaryPreferencesUpdatedMessage &message) override;
    void Handle(const LogoutMessage &message) override;

private:
    /// Whose preferences the caches hold: the user row's Id and user name.
    using PreferencesOwner = std::optional<std::pair<int, QString>>;

    void initializeData();
    void clearUserPrefs();
    QCoro::Task<std::optional<QStringList>> GetSuggestionsAsync(QString searchTerm, bool useIngredients,
                                                                CancellationToken cancellationToken);
    /// The preference parameters of a search, filling the caches where they are absent.
    QCoro::Task<QByteArray> preferenceParameters(std::optional<User> user);
    QByteArray filterParameters() const;
    QCoro::Task<QList<Diet>> getDiets(User user);
    QCoro::Task<QList<Allergy>> getAllergies(User user);

    std::shared_ptr<IAuthenticationService> _authenticationService;
    std::shared_ptr<IPlatformService> _platformService;
    std::shared_ptr<IRepository> _repository;
    QPointer<Mvvm::EventAggregator> _eventAggregator;
    QList<Filter> _allowedFilters;
    double _bitterValue = 0;
    double _caloriesValue = 0;
    double _carbsValue = 0;
    double _cholesterolValue = 0;
    std::optional<QStringList> _dislikedIngredients;
    double _fatValue = 0;
    double _prepTimeValue = 0;
    double _saltyValue = 0;
    double _savoryValue = 0;
    double _sourValue = 0;
    double _spicyValue = 0;
    double _sweetValue = 0;
    bool _useDietPref = false;
    std::optional<QList<Allergy>> _userAllergies;
    std::optional<QList<Diet>> _userDiets;
    PreferencesOwner _preferencesOwner;
    /// Counts the emptyings of the caches, so that a read that was overtaken by one is not cached.
    quint64 _preferencesGeneration = 0;
};

} // namespace Orzola
