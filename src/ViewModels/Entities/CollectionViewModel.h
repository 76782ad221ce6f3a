#pragma once

#include "Models/Entities/Collection.h"
#include "ViewModels/EntityBaseViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Entities {

/// One of the signed-in user's collections, for the collection lists.
class CollectionViewModel : public EntityBaseViewModel<Collection>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screens that list collections")
    Q_PROPERTY(QString Name READ Name NOTIFY EntityChanged)
    Q_PROPERTY(QString UrlName READ UrlName NOTIFY EntityChanged)
    Q_PROPERTY(int RecipeCount READ RecipeCount WRITE SetRecipeCount NOTIFY RecipeCountChanged)

public:
    explicit CollectionViewModel(const Collection &collection, QObject *parent = nullptr);

    QString Name() const { return Entity().Name; }
    QString UrlName() const { return Entity().UrlName; }
    int RecipeCount() const { return _recipeCount; }
    void SetRecipeCount(int value) { Set(_recipeCount, value, QStringLiteral("RecipeCount")); }

Q_SIGNALS:
    void RecipeCountChanged();

private:
    int _recipeCount;
};

} // namespace Orzola::ViewModels::Entities
