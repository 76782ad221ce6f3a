#pragma once

#include "Models/Decimal.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace Orzola {

/// One ingredient line of a recipe, in the unit system it was read in.
struct Ingredient
{
    explicit Ingredient(const QString& name);

    QString Name;
    QString WholeLine;
    Decimal Quantity;
    QString Unit;
    QString UnitPlural;
    int OriginalNumberOfServings = 0;
    bool IsDecimal = false;
};

void to_json(nlohmann::ordered_json& json, const Ingredient& ingredient);
/// Members missing from `json` keep their values.
void from_json(const nlohmann::ordered_json& json, Ingredient& ingredient);

} // namespace Orzola
