#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

namespace Orzola {

/// One of the user's collections of saved recipes.
struct Collection
{
    Q_GADGET
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QStringList RecipeImages MEMBER RecipeImages)
    Q_PROPERTY(int TotalCount MEMBER TotalCount)
    Q_PROPERTY(QString Type MEMBER Type)
    Q_PROPERTY(QString UrlName MEMBER UrlName)

public:
    QString Description;
    QString Name;
    /// Image addresses of some of its recipes, as previews; entries may be null.
    QStringList RecipeImages;
    int TotalCount = 0;
    QString Type;
    /// The name in collection addresses; "all-zofs" for all saved recipes.
    QString UrlName;
};

/// Members by name regardless of letter case, RecipeImages from "recipes"; missing ones
/// keep their values.
void from_json(const nlohmann::ordered_json &json, Collection &collection);

} // namespace Orzola
