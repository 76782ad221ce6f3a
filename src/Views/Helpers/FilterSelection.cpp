/*
 * Tracks which filters of one kind are selected, as a list of ids. The filters come from a bound
 * collection whose items are read through the meta-object system, so differing filter types work
 * alike. Changes to the selection go through replaceSelection, which signals only on a real
 * difference.
 */
#include "Views/Helpers/FilterSelection.h"

#include <QMetaProperty>
#include <QSet>

namespace Orzola::Views::Helpers {

namespace {

// Cuisines, courses and techniques are each their own gadget type, all with an Id.
QString idOfFilter(const QVariant &filter)
{
    const QMetaObject *type = filter.metaType().metaObject();
    // A pointer to a gadget also has a meta-object but lacks this flag; readOnGadget needs the
    // address of the gadget itself. An invalid variant has no meta-object and gives an empty id.
    if (!type || !(filter.metaType().flags() & QMetaType::IsGadget))
        return {};
    const int index = type->indexOfProperty("Id");
    return index < 0 ? QString() : type->property(index).readOnGadget(filter.constData()).toString();
}

} // namespace

FilterSelection::FilterSelection(QObject *parent)
    : QObject(parent)
{
}

void FilterSelection::SetFilters(Mvvm::BindableCollectionBase *filters)
{
    if (m_filters == filters)
        return;
    m_filters = filters;
    Q_EMIT filtersChanged();
}

void FilterSelection::SetKind(Enumerations::FilterTypes kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
}

QVariantMap FilterSelection::SelectedIds() const
{
    // A map lets QML look an id up by key instead of searching a list.
    QVariantMap ids;
    for (const QString &id : m_selected)
        ids.insert(id, true);
    return ids;
}

QVariant FilterSelection::filterAt(int row) const
{
    if (!m_filters || row < 0 || row >= m_filters->rowCount())
        return {};
    return m_filters->data(m_filters->index(row), Mvvm::BindableCollectionBase::ItemRole);
}

void FilterSelection::selectExisting(const QVariant &chosen)
{
    QSet<QString> chosenIds;
    for (const QVariant &filter : chosen.toList()) {
        const QString id = idOfFilter(filter);
        if (!id.isEmpty())
            chosenIds.insert(id);
    }
    // With nothing to match, the current selection stays as it is.
    if (chosenIds.isEmpty() || !m_filters)
        return;
    // Starts from the current selection, so matches are added and nothing is dropped. Chosen ids
    // absent from the listed filters are ignored.
    QStringList selected = m_selected;
    for (int row = 0; row < m_filters->rowCount(); ++row) {
        const QString id = idOfFilter(filterAt(row));
        // Empty ids were kept out of chosenIds, so a row without an id never matches.
        if (chosenIds.contains(id) && !selected.contains(id))
            selected.append(id);
    }
    replaceSelection(selected);
}

void FilterSelection::setSelected(const QString &id, bool selected)
{
    // Works on a copy, so that replaceSelection can compare old and new.
    QStringList ids = m_selected;
    if (selected && !ids.contains(id))
        ids.append(id);
    else if (!selected)
        ids.removeAll(id);
    replaceSelection(ids);
}

void FilterSelection::clear()
{
    replaceSelection({});
}

void FilterSelection::clearFor(Enumerations::FilterTypes kind)
{
    // A request for another kind leaves this selection alone; All clears it whatever its kind.
    if (kind == Enumerations::FilterTypes::All || kind == m_kind)
        clear();
}

void FilterSelection::replaceSelection(const QStringList &selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    Q_EMIT selectedChanged();
}

} // namespace Orzola::Views::Helpers
