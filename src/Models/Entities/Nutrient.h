#pragma once

#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace Orzola {

/// One nutrition estimate of a recipe.
class Nutrient
{
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Unit MEMBER Unit)
    Q_PROPERTY(int Percent MEMBER Percent)
    Q_PROPERTY(float Quantity MEMBER Quantity)
    Q_PROPERTY(QString DisplayQuantity READ DisplayQuantity WRITE SetDisplayQuantity)

public:
    Nutrient() = default;
    explicit Nutrient(const QString &name);

    /// The stored text with every "less than" shown as "<"; null stays null.
    QString DisplayQuantity() const;
    /// Stores the text unchanged, words included.
    void SetDisplayQuantity(const QString &displayQuantity);

    QString Name;
    QString Unit;
    /// Share of the daily value; -1 while none was read.
    int Percent = -1;
    float Quantity = 0;

private:
    QString m_displayQuantity;
};

/// Writes DisplayQuantity as its getter shows it.
void to_json(nlohmann::ordered_json &json, const Nutrient &nutrient);
/// Members missing from `json` keep their values.
void from_json(const nlohmann::ordered_json &json, Nutrient &nutrient);

} // namespace Orzola
