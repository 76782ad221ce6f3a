/*
 * Holds each user's recipe collections, starting from a common set read once in the constructor.
 * Every method reaches a user's list through Of, which copies that set on first use, so even a
 * lookup creates the user's entry. Changes then affect that user's copy and not the starting set.
 */
#include "SampleCollections.h"

#include "SampleCatalogue.h"

namespace Orzola::StandIn {

SampleCollections::SampleCollections(const nlohmann::ordered_json &startingCollections)
{
    for (const auto &authored : startingCollections) {
        // Skipped because value() throws on anything but an object.
        if (!authored.is_object())
            continue;
        SampleCollection collection{SampleCatalogue::Text(authored.value("urlName", nlohmann::ordered_json())),
                                    SampleCatalogue::Text(authored.value("name", nlohmann::ordered_json())),
                                    SampleCatalogue::Text(authored.value("type", nlohmann::ordered_json())),
                                    SampleCatalogue::Text(authored.value("description", nlohmann::ordered_json())),
                                    {}};
        for (const auto &id : authored.value("recipes", nlohmann::ordered_json::array()))
            collection.RecipeIds.append(SampleCatalogue::Text(id));
        // Find identifies a collection by its URL name, so one without it is dropped.
        if (!collection.UrlName.isEmpty())
            m_starting.append(collection);
    }
}

QList<SampleCollection> &SampleCollections::Of(const QString &userName)
{
    auto collections = m_byUser.find(userName);
    if (collections == m_byUser.end())
        collections = m_byUser.insert(userName, m_starting);
    // The reference points into the hash; a first call for another user can move the entries and
    // invalidate it.
    return *collections;
}

SampleCollection *SampleCollections::Find(const QString &userName, const QString &urlName)
{
    for (SampleCollection &collection : Of(userName)) {
        if (collection.UrlName == urlName)
            return &collection;
    }
    return nullptr;
}

QStringList SampleCollections::Holding(const QString &userName, const QString &recipeId)
{
    QStringList names;
    for (const SampleCollection &collection : Of(userName)) {
        if (collection.RecipeIds.contains(recipeId))
            names.append(collection.UrlName);
    }
    return names;
}

bool SampleCollections::Add(const QString &userName, const QString &urlName, const QString &recipeId)
{
    SampleCollection *collection = Find(userName, urlName);
    if (!collection)
        return false;
    // A recipe already present keeps its place, and the call still succeeds.
    if (!collection->RecipeIds.contains(recipeId))
        collection->RecipeIds.prepend(recipeId);
    return true;
}

bool SampleCollections::Remove(const QString &userName, const QString &urlName, const QString &recipeId)
{
    SampleCollection *collection = Find(userName, urlName);
    if (!collection)
        return false;
    // Removing a recipe that is not in the collection also counts as success.
    collection->RecipeIds.removeAll(recipeId);
    return true;
}

void SampleCollections::Unsave(const QString &userName, const QString &recipeId)
{
    // Includes "all-zofs", so Holding returns an empty list for the recipe afterwards.
    for (SampleCollection &collection : Of(userName))
        collection.RecipeIds.removeAll(recipeId);
}

} // namespace Orzola::StandIn
