/*
 * Keeps the list of selected collection URL names for QML. Setting the recipe, the collections or
 * the pending writes only stores them and signals; the selection follows when
 * selectRecipeCollections is called. That method, clear and toggle all end in SetSelected, which
 * signals just when the list differs.
 */
#include "Views/Helpers/CollectionSelection.h"

namespace Orzola::Views::Helpers {

CollectionSelection::CollectionSelection(QObject *parent)
    : QObject(parent)
{
}

void CollectionSelection::SetRecipe(ViewModels::Entities::RecipeViewModel *recipe)
{
    if (m_recipe == recipe)
        return;
    m_recipe = recipe;
    Q_EMIT recipeChanged();
}

void CollectionSelection::SetCollections(Mvvm::BindableCollectionBase *collections)
{
    if (m_collections == collections)
        return;
    m_collections = collections;
    Q_EMIT collectionsChanged();
}

void CollectionSelection::SetWriting(const QStringList &writing)
{
    if (m_writing == writing)
        return;
    m_writing = writing;
    Q_EMIT writingChanged();
}

void CollectionSelection::clear()
{
    SetSelected({});
}

void CollectionSelection::selectRecipeCollections()
{
    QStringList selected;
    // With no recipe this is an empty optional, so saved below is false and holding is never
    // dereferenced.
    const auto &holding = m_recipe ? m_recipe->Entity().Collections : std::optional<QStringList>();
    const bool saved = m_recipe && m_recipe->Entity().IsZoffed && holding;
    if (m_recipe && m_collections) {
        for (int row = 0; row < m_collections->rowCount(); ++row) {
            const auto *collection =
                m_collections->data(m_collections->index(row), Mvvm::BindableCollectionBase::ItemRole)
                    .value<QObject *>();
            const QString urlName = collection ? collection->property("UrlName").toString() : QString();
            const bool holds = saved && holding->contains(urlName);
            // A pending write inverts the stored state: a held collection being written is on its
            // way out and stays unselected, one not held is being added and is selected. This
            // works for an unsaved recipe too, where holds is false.
            if (!urlName.isEmpty() && holds != m_writing.contains(urlName) && !selected.contains(urlName))
                selected.append(urlName);
        }
    }
    SetSelected(selected);
}

void CollectionSelection::toggle(const QString &urlName)
{
    QStringList selected = m_selected;
    // removeAll returns how many entries it removed; zero means the name was not selected and is
    // added.
    if (!selected.removeAll(urlName))
        selected.append(urlName);
    SetSelected(selected);
}

void CollectionSelection::SetSelected(const QStringList &selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    Q_EMIT selectedUrlNamesChanged();
}

} // namespace Orzola::Views::Helpers
