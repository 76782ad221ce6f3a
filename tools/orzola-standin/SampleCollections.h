#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace Orzola::StandIn {

/// One collection of saved recipes.
struct SampleCollection
{
    QString UrlName;
    QString Name;
    QString Type;
    QString Description;
    /// Newest first.
    QStringList RecipeIds;
};

/// The collections of every account in one run, kept in memory. An account's collections are
/// made from the starting collections on first use.
class SampleCollections
{
public:
    static constexpr QLatin1StringView AllZofs{"all-zofs"};

    explicit SampleCollections(const nlohmann::ordered_json &startingCollections);

    QList<SampleCollection> &Of(const QString &userName);
    /// The collection of a URL name, or null.
    SampleCollection *Find(const QString &userName, const QString &urlName);
    /// The URL names of the collections holding the recipe.
    QStringList Holding(const QString &userName, const QString &recipeId);

    /// Puts the recipe first in the collection unless it is there already; false for an
    /// unknown collection.
    bool Add(const QString &userName, const QString &urlName, const QString &recipeId);
    /// False for an unknown collection.
    bool Remove(const QString &userName, const QString &urlName, const QString &recipeId);
    /// An un-saved recipe leaves every collection.
    void Unsave(const QString &userName, const QString &recipeId);

private:
    QList<SampleCollection> m_starting;
    QHash<QString, QList<SampleCollection>> m_byUser;
};

} // namespace Orzola::StandIn
