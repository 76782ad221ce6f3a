/*
 * Keeps a nutrient's quantity text as it was given and shortens it only on the way out, in the
 * getter that the JSON writer also uses.
 */
#include "Models/Entities/Nutrient.h"

#include "Models/JsonMembers.h"

namespace Orzola {

Nutrient::Nutrient(const QString &name)
    : Name(name)
    , Unit(QStringLiteral(""))
    , m_displayQuantity(QStringLiteral(""))
{
}

QString Nutrient::DisplayQuantity() const
{
    if (m_displayQuantity.isNull())
        return QString();
    // Works on a copy, so the stored text keeps its words. "less than 1 g" gives "< 1 g"; the
    // match is case-sensitive, so "Less than 1 g" stays as it is.
    return QString(m_displayQuantity).replace(QStringLiteral("less than"), QStringLiteral("<"));
}

void Nutrient::SetDisplayQuantity(const QString &displayQuantity)
{
    m_displayQuantity = displayQuantity;
}

void to_json(nlohmann::ordered_json &json, const Nutrient &nutrient)
{
    json = nlohmann::ordered_json::object();
    json["Name"] = JsonMembers::FromText(nutrient.Name);
    // Written in the short form, so after a round trip the stored text is "< 1 g" and the words
    // are gone, though the getter shows the same.
    json["DisplayQuantity"] = JsonMembers::FromText(nutrient.DisplayQuantity());
    json["Unit"] = JsonMembers::FromText(nutrient.Unit);
    json["Percent"] = nutrient.Percent;
    json["Quantity"] = JsonMembers::FromFloat(nutrient.Quantity);
}

void from_json(const nlohmann::ordered_json &json, Nutrient &nutrient)
{
    JsonMembers::Read(json, "Name", nutrient.Name);
    // The local text starts out null, so without this check a missing member would overwrite the
    // stored text with null.
    if (JsonMembers::Find(json, "DisplayQuantity")) {
        QString displayQuantity;
        JsonMembers::Read(json, "DisplayQuantity", displayQuantity);
        nutrient.SetDisplayQuantity(displayQuantity);
    }
    JsonMembers::Read(json, "Unit", nutrient.Unit);
    JsonMembers::Read(json, "Percent", nutrient.Percent);
    JsonMembers::Read(json, "Quantity", nutrient.Quantity);
}

} // namespace Orzola
