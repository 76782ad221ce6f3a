#pragma once

#include "Mvvm/PropertyChangedBase.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Orzola::ViewModels::Entities {

/// One disliked ingredient of the signed-in user, as the user chose it. Two entries with the
/// same name are still two entries: lists find and remove them by identity.
class DislikedIngredientViewModel : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dietary-preference screens")
    Q_PROPERTY(QString Name READ Name WRITE SetName NOTIFY NameChanged FINAL)

public:
    explicit DislikedIngredientViewModel(const QString &name, QObject *parent = nullptr);
    ~DislikedIngredientViewModel() override;

    QString Name() const;
    void SetName(const QString &name);

    /// The entries of a stored comma-separated list, in order, each piece exactly as stored;
    /// empty pieces and pieces of blanks only are left out.
    static QList<std::shared_ptr<DislikedIngredientViewModel>> ListOf(const QString &text);
    /// The stored form of the entries: their names joined by commas.
    static QString TextOf(const QList<std::shared_ptr<DislikedIngredientViewModel>> &entries);

Q_SIGNALS:
    void NameChanged();

private:
    QString _name;
};

} // namespace Orzola::ViewModels::Entities
