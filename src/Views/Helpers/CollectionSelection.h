#pragma once

#include "Mvvm/BindableCollectionBase.h"
#include "ViewModels/Entities/RecipeViewModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Helpers {

/// The selection of the recipe page's collections list, by URL name: the collections that
/// hold the recipe, set when the collections are loaded and cleared on request; a click on a
/// collection toggles it, as a multi-selection list does.
class CollectionSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        Orzola::ViewModels::Entities::RecipeViewModel *recipe READ Recipe WRITE SetRecipe NOTIFY recipeChanged FINAL)
    /// The listed collections (a collection of CollectionViewModel).
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *collections READ Collections WRITE SetCollections NOTIFY
                   collectionsChanged FINAL)
    Q_PROPERTY(QStringList selectedUrlNames READ SelectedUrlNames NOTIFY selectedUrlNamesChanged FINAL)
    /// The collections whose add or remove still runs: they stay as the tap left them, the
    /// opposite of what the recipe's list says until the service has answered.
    Q_PROPERTY(QStringList writing READ Writing WRITE SetWriting NOTIFY writingChanged FINAL)

public:
    explicit CollectionSelection(QObject *parent = nullptr);

    ViewModels::Entities::RecipeViewModel *Recipe() const { return m_recipe; }
    void SetRecipe(ViewModels::Entities::RecipeViewModel *recipe);
    Mvvm::BindableCollectionBase *Collections() const { return m_collections; }
    void SetCollections(Mvvm::BindableCollectionBase *collections);
    QStringList SelectedUrlNames() const { return m_selected; }
    QStringList Writing() const { return m_writing; }
    void SetWriting(const QStringList &writing);

    /// Nothing selected.
    Q_INVOKABLE void clear();
    /// The listed collections that hold the recipe, when it is saved; else nothing. Those being
    /// written are taken the other way.
    Q_INVOKABLE void selectRecipeCollections();
    Q_INVOKABLE void toggle(const QString &urlName);

Q_SIGNALS:
    void recipeChanged();
    void collectionsChanged();
    void selectedUrlNamesChanged();
    void writingChanged();

private:
    void SetSelected(const QStringList &selected);

    QPointer<ViewModels::Entities::RecipeViewModel> m_recipe;
    QPointer<Mvvm::BindableCollectionBase> m_collections;
    QStringList m_selected;
    QStringList m_writing;
};

} // namespace Orzola::Views::Helpers
