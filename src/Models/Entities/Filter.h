#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace Orzola {

/// A search filter of the service's metadata.
struct Filter
{
    Q_GADGET
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString SearchValue MEMBER SearchValue)
    Q_PROPERTY(QString Type MEMBER Type)

public:
    QString Description;
    QString Id;
    QString Name;
    /// The value sent with a search when the filter is chosen.
    QString SearchValue;
    /// "course", "cuisine" or "technique".
    QString Type;
};

/// Removes the filter with the Id of `filter` from `filters` when there is one, else adds it.
void ToggleFilter(QList<Filter> &filters, const Filter &filter);

/// Members by name regardless of letter case; missing ones keep their values.
void from_json(const nlohmann::ordered_json &json, Filter &filter);

} // namespace Orzola
