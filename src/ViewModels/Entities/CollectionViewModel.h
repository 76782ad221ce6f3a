#pragma once

#include "Models/Entities/Collection.h"
#include "ViewModels/EntityBaseViewModel.h"

#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Entities {

/// One of the user's collections as the collections page shows it: its name, how many
/// recipes it holds and one preview picture.
// The template adds no meta-object of its own: moc is shown the QObject base, so that the QML
// tools see the chain of inherited members.
#ifdef Q_MOC_RUN
class CollectionViewModel : public Orzola::ViewModels::EntityBaseViewModelBase
#else
class CollectionViewModel : public EntityBaseViewModel<Collection>
#endif
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the collections screen")
    Q_PROPERTY(QString Name READ Name NOTIFY EntityChanged FINAL)
    Q_PROPERTY(QString UrlName READ UrlName NOTIFY EntityChanged FINAL)
    Q_PROPERTY(QString ImagePath READ ImagePath NOTIFY ImagePathChanged FINAL)
    Q_PROPERTY(QUrl Image READ Image NOTIFY ImagePathChanged FINAL)
    Q_PROPERTY(int RecipeCount READ RecipeCount WRITE SetRecipeCount NOTIFY RecipeCountChanged FINAL)

public:
    explicit CollectionViewModel(const Collection &collection, QObject *parent = nullptr);
    ~CollectionViewModel() override;

    QString Name() const { return Entity().Name; }
    QString UrlName() const { return Entity().UrlName; }

    /// The preview chosen by the screen; empty when the collection has none.
    QString ImagePath() const { return _imagePath; }
    void SetImagePath(const QString &value) { Set(_imagePath, value, QStringLiteral("ImagePath")); }
    /// The preview to load: only an absolute http(s) address, otherwise none.
    QUrl Image() const;

    int RecipeCount() const { return _recipeCount; }
    void SetRecipeCount(int value) { Set(_recipeCount, value, QStringLiteral("RecipeCount")); }

Q_SIGNALS:
    void ImagePathChanged();
    void RecipeCountChanged();

private:
    QString _imagePath;
    int _recipeCount = 0;
};

} // namespace Orzola::ViewModels::Entities
