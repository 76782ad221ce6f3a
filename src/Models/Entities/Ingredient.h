#pragma once

#include "Models/Decimal.h"

#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace Orzola {

/// One ingredient line of a recipe, in the unit system it was read in.
struct Ingredient
{
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString WholeLine MEMBER WholeLine)
    Q_PROPERTY(QString Unit MEMBER Unit)
    Q_PROPERTY(QString UnitPlural MEMBER UnitPlural)
    Q_PROPERTY(int OriginalNumberOfServings MEMBER OriginalNumberOfServings)
    Q_PROPERTY(bool IsDecimal MEMBER IsDecimal)

public:
    Ingredient() = default;
    explicit Ingredient(const QString &name);

    QString Name;
    QString WholeLine;
    Decimal Quantity;
    QString Unit;
    QString UnitPlural;
    int OriginalNumberOfServings = 0;
    bool IsDecimal = false;
};

void to_json(nlohmann::ordered_json &json, const Ingredient &ingredient);
/// Members missing from `json` keep their values.
void from_json(const nlohmann::ordered_json &json, Ingredient &ingredient);

} // namespace Orzola
