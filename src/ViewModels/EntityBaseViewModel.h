#pragma once

#include "ViewModels/EntityBaseViewModelBase.h"

#include <utility>

namespace Orzola::ViewModels {

/// Wraps one entity for display. Assigning the entity notifies every time, also when the
/// same value is assigned again, so views re-read an entity changed in place.
template <typename T>
class EntityBaseViewModel : public EntityBaseViewModelBase
{
public:
    explicit EntityBaseViewModel(T entity, QObject *parent = nullptr)
        : EntityBaseViewModelBase(parent)
        , m_entity(std::move(entity))
    {
    }

    const T &Entity() const { return m_entity; }

    void SetEntity(T entity)
    {
        m_entity = std::move(entity);
        NotifyOfPropertyChange(QStringLiteral("Entity"));
    }

    QVariant EntityValue() const override { return QVariant::fromValue(m_entity); }

private:
    T m_entity;
};

} // namespace Orzola::ViewModels
