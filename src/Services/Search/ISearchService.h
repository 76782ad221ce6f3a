#pragma once

#include "Models/Entities/Allergy.h"
#include "Models/Entities/Diet.h"
#include "Models/Entities/Filter.h"
#include "Services/Search/CancellationToken.h"
#include "Services/Search/SearchResult.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Orzola {

/// The recipe search with the filters of the search screen, and the suggestions of the search boxes.
class ISearchService
{
public:
    virtual ~ISearchService() = default;

    /// The course, cuisine and technique filters the user switched on.
    virtual QList<Filter> AllowedFilters() const = 0;
    virtual void SetAllowedFilters(const QList<Filter> &value) = 0;
    virtual double BitterValue() const = 0;
    virtual void SetBitterValue(double value) = 0;
    virtual double CaloriesValue() const = 0;
    virtual void SetCaloriesValue(double value) = 0;
    virtual double CarbsValue() const = 0;
    virtual void SetCarbsValue(double value) = 0;
    virtual double CholesterolValue() const = 0;
    virtual void SetCholesterolValue(double value) = 0;
    /// The signed-in user's disliked ingredients as last read; none until a search reads them.
    virtual std::optional<QStringList> DislikedIngredients() const = 0;
    virtual void SetDislikedIngredients(const std::optional<QStringList> &value) = 0;
    virtual double FatValue() const = 0;
    virtual void SetFatValue(double value) = 0;
    /// Query suggestions, then ingredient suggestions; none for an empty term or a cancelled call.
    virtual QCoro::Task<std::optional<QStringList>> GetSearchSuggestionsAsync(QString searchTerm,
                                                                              CancellationToken token) = 0;
    /// Ingredient suggestions only; none for an empty term or a cancelled call.
    virtual QCoro::Task<std::optional<QStringList>> GetIngredientsSuggestionsAsync(QString searchTerm,
                                                                                   CancellationToken token) = 0;
    /// One page of results from index start; every recipe's ImageSize is imageSize.
    virtual QCoro::Task<SearchResult> GetRecipesAsync(QString searchTerm, int start, int limit, int imageSize) = 0;
    /// Step of the preparation-time scale, 0 to 13 (no limit).
    virtual double PrepTimeValue() const = 0;
    virtual void SetPrepTimeValue(double value) = 0;
    virtual double SaltyValue() const = 0;
    virtual void SetSaltyValue(double value) = 0;
    virtual double SavoryValue() const = 0;
    virtual void SetSavoryValue(double value) = 0;
    virtual double SourValue() const = 0;
    virtual void SetSourValue(double value) = 0;
    virtual double SpicyValue() const = 0;
    virtual void SetSpicyValue(double value) = 0;
    virtual double SweetValue() const = 0;
    virtual void SetSweetValue(double value) = 0;
    /// Writes the filter state to the local settings and the saved-filter file.
    virtual QCoro::Task<> Suspend() = 0;
    /// Switches one course, cuisine or technique filter on or off, matched by Id.
    virtual void ToggleFilter(const Filter &filter) = 0;
    virtual bool UseDietPref() const = 0;
    virtual void SetUseDietPref(bool value) = 0;
    virtual std::optional<QList<Allergy>> UserAllergies() const = 0;
    virtual void SetUserAllergies(const std::optional<QList<Allergy>> &value) = 0;
    virtual std::optional<QList<Diet>> UserDiets() const = 0;
    virtual void SetUserDiets(const std::optional<QList<Diet>> &value) = 0;
};

} // namespace Orzola
