#pragma once

#include "Mvvm/BindableCollectionBase.h"
#include "Mvvm/Execute.h"

#include <QList>
#include <QQmlEngine>
#include <QVariant>

#include <memory>
#include <type_traits>

namespace Orzola::Mvvm {

/// A list that QML views show directly. Changes are made on the UI thread whatever
/// thread asks for them; a call returns after the change was made.
/// Elements are values, or view models held as std::shared_ptr<T> with T a QObject.
template <typename T>
class BindableCollection : public BindableCollectionBase
{
public:
    using BindableCollectionBase::BindableCollectionBase;

    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const T &at(qsizetype index) const { return m_items.at(index); }
    typename QList<T>::const_iterator begin() const { return m_items.cbegin(); }
    typename QList<T>::const_iterator end() const { return m_items.cend(); }

    void Add(const T &item)
    {
        Execute::OnUIThread(this, [&] { InsertHere(m_items.size(), item); });
    }

    void Insert(qsizetype index, const T &item)
    {
        Execute::OnUIThread(this, [&] { InsertHere(index, item); });
    }

    /// Removes the first element equal to `item`; false when there is none.
    bool Remove(const T &item)
    {
        bool removed = false;
        Execute::OnUIThread(this, [&] {
            const qsizetype index = m_items.indexOf(item);
            if (index >= 0) {
                RemoveHere(index);
                removed = true;
            }
        });
        return removed;
    }

    void RemoveAt(qsizetype index)
    {
        Execute::OnUIThread(this, [&] { RemoveHere(index); });
    }

    void Clear() { ReplaceAll({}); }

    void ReplaceAll(const QList<T> &items)
    {
        Execute::OnUIThread(this, [&] {
            for (const T &item : items) {
                KeepOwnership(item);
            }
            beginResetModel();
            m_items = items;
            endResetModel();
        });
    }

protected:
    qsizetype Size() const override { return m_items.size(); }

    QVariant ItemAt(qsizetype index) const override
    {
        if constexpr (IsObjectPointer) {
            return QVariant::fromValue(static_cast<QObject *>(m_items.at(index).get()));
        } else {
            return QVariant::fromValue(m_items.at(index));
        }
    }

private:
    template <typename U>
    struct IsSharedObject : std::false_type
    {
    };
    template <typename U>
    struct IsSharedObject<std::shared_ptr<U>> : std::is_base_of<QObject, U>
    {
    };
    static constexpr bool IsObjectPointer = IsSharedObject<T>::value;

    void InsertHere(qsizetype index, const T &item)
    {
        KeepOwnership(item);
        beginInsertRows({}, static_cast<int>(index), static_cast<int>(index));
        m_items.insert(index, item);
        endInsertRows();
    }

    void RemoveHere(qsizetype index)
    {
        beginRemoveRows({}, static_cast<int>(index), static_cast<int>(index));
        m_items.removeAt(index);
        endRemoveRows();
    }

    // The collection owns its view models; QML must never collect them.
    static void KeepOwnership(const T &item)
    {
        if constexpr (IsObjectPointer) {
            if (item) {
                QQmlEngine::setObjectOwnership(item.get(), QQmlEngine::CppOwnership);
            }
        }
    }

    QList<T> m_items;
};

} // namespace Orzola::Mvvm
