#pragma once

#include "Models/Entities/Collection.h"
#include "Models/Entities/Recipe.h"

#include <QList>
#include <QString>

namespace Orzola {

/// Reads the answers of the collection endpoints.
class MyZofsJsonParser
{
public:
    MyZofsJsonParser() = default;

    /// The recipes under "collection-items", in answer order; any failure (text that is not
    /// JSON, no "collection-items", an unreadable element) throws `JsonException`.
    QList<Recipe> ParseMyZofs(const QString &jsonString) const;
    /// The user's collections from an array of objects. Text of another shape fails with the
    /// JSON reader's own nlohmann::json::exception, unwrapped.
    QList<Collection> ParseCollections(const QString &jsonString) const;
    /// The answer to saving or removing a recipe: true only when the object's "success" is
    /// "true" in any letter case, blanks around allowed; false for any other or no "success".
    /// Text that is not an object of plain values fails as ParseCollections does.
    bool ParseSuccess(const QString &jsonString) const;
};

} // namespace Orzola
