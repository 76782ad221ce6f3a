#pragma once

#include "Mvvm/PropertyChangedBase.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Orzola::ViewModels::Entities {

/// One disliked ingredient of the signed-in user, as the user chose it. Two entries with the
/// same name are still two entries: lists find and remove them by identity.
class DislikedIngredientViewModel : public Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dietary-preference screens")
    Q_PROPERTY(QString Name READ Name WRITE SetName NOTIFY NameChanged)

public:
    explicit DislikedIngredientViewModel(const QString &name, QObject *parent = nullptr);
    ~DislikedIngredientViewModel() override;

    QString Name() const;
    void SetName(const QString &name);

Q_SIGNALS:
    void NameChanged();

private:
    QString _name;
};

} // namespace Orzola::ViewModels::Entities
