#pragma once

#include "Models/Entities/Ingredient.h"
#include "Models/Entities/Nutrient.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace Orzola {

/// A recipe of the service, and a row of the local recipe table.
/// Table rows: the stored columns are exactly the Q_PROPERTYs, in declaration order;
/// the members that are not stored are plain members, not properties.
struct Recipe
{
    Q_GADGET
    Q_CLASSINFO("Table", "Recipe")
    Q_CLASSINFO("PrimaryKey", "Id")
    Q_CLASSINFO("AutoIncrement", "Id")
    Q_PROPERTY(int Id MEMBER Id)
    Q_PROPERTY(QString ServerId MEMBER ServerId)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString GroupName MEMBER GroupName)
    Q_PROPERTY(QString SourceName MEMBER SourceName)
    Q_PROPERTY(QString ImagePath MEMBER ImagePath)
    Q_PROPERTY(int Zofs MEMBER Zofs)
    Q_PROPERTY(bool IsZoffed MEMBER IsZoffed)
    Q_PROPERTY(QString Json MEMBER Json)
    Q_PROPERTY(QByteArray ImageBytes MEMBER ImageBytes)

public:
    int Id = 0;
    QString ServerId;
    QString Name;
    /// The label of the home-feed entry that delivered the recipe.
    QString GroupName;
    QString SourceName;
    /// The resizable image's address, without a size suffix.
    QString ImagePath;
    /// The image size the delivering request asked for.
    int ImageSize = 0;
    int Zofs = 0;
    bool IsZoffed = false;
    /// The recipe's JSON object as text; ingredients, nutrients and directions come from it.
    QString Json;
    QByteArray ImageBytes;
    QList<Ingredient> Ingredients;
    QList<Nutrient> Nutrients;
    /// Names of the user's collections that hold the recipe; absent when the answer did
    /// not say (not the same as in none).
    std::optional<QStringList> Collections;
    QString SourceDisplayName;
    QString SourceRecipeUrl;
    int TotalTimeInSeconds = 0;
    int OriginalNumberOfServings = 0;
};

/// Every member under its own name, in declaration order: nulls as null, the image as
/// Base64 text, lists as arrays.
void to_json(nlohmann::ordered_json &json, const Recipe &recipe);
/// Members missing from `json` keep their values.
void from_json(const nlohmann::ordered_json &json, Recipe &recipe);

} // namespace Orzola
