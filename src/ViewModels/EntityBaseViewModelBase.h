#pragma once

#include "Mvvm/PropertyChangedBase.h"

#include <QVariant>

namespace Orzola::ViewModels {

/// The QML side of EntityBaseViewModel<T>: the wrapped entity as a notifying property.
class EntityBaseViewModelBase : public Orzola::Mvvm::PropertyChangedBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Entity view models are made by their screens")
    Q_PROPERTY(QVariant Entity READ EntityValue NOTIFY EntityChanged FINAL)

public:
    explicit EntityBaseViewModelBase(QObject *parent = nullptr);
    ~EntityBaseViewModelBase() override;

    /// The entity as QML reads it (a gadget in a QVariant).
    virtual QVariant EntityValue() const = 0;

Q_SIGNALS:
    void EntityChanged();
};

} // namespace Orzola::ViewModels
