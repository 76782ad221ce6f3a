#pragma once

#include "Mvvm/BindableCollectionBase.h"
#include "Settings/Enumerations.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Helpers {

/// The selection of one of the search page's option lists (cuisines, courses or techniques),
/// by filter Id: the filters already chosen are selected when the list opens, a click switches
/// one on or off, and a reset of the list's kind (or of all filters) clears it.
class FilterSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The listed options (a collection of Filter gadgets).
    Q_PROPERTY(Orzola::Mvvm::BindableCollectionBase *filters READ Filters WRITE SetFilters NOTIFY filtersChanged FINAL)
    /// The kind of the listed options; a reset of this kind or of all filters clears the selection.
    Q_PROPERTY(Orzola::Enumerations::FilterTypes kind READ Kind WRITE SetKind NOTIFY kindChanged FINAL)
    /// The selected Ids, each mapped to true, so that `selectedIds[id]` tells whether one is chosen.
    Q_PROPERTY(QVariantMap selectedIds READ SelectedIds NOTIFY selectedChanged FINAL)

public:
    explicit FilterSelection(QObject *parent = nullptr);

    Mvvm::BindableCollectionBase *Filters() const { return m_filters; }
    void SetFilters(Mvvm::BindableCollectionBase *filters);
    Enumerations::FilterTypes Kind() const { return m_kind; }
    void SetKind(Enumerations::FilterTypes kind);
    QVariantMap SelectedIds() const;
    QStringList SelectedIdList() const { return m_selected; }

    /// The listed filter at `row`; an invalid value outside the list.
    Q_INVOKABLE QVariant filterAt(int row) const;
    /// Adds the listed ones among `chosen` (a list of filters, or null) to the selection.
    Q_INVOKABLE void selectExisting(const QVariant &chosen);
    Q_INVOKABLE void setSelected(const QString &id, bool selected);
    Q_INVOKABLE void clear();
    /// Clears the selection when `kind` is this list's kind or all filters.
    Q_INVOKABLE void clearFor(Orzola::Enumerations::FilterTypes kind);

Q_SIGNALS:
    void filtersChanged();
    void kindChanged();
    void selectedChanged();

private:
    void replaceSelection(const QStringList &selected);

    QPointer<Mvvm::BindableCollectionBase> m_filters;
    Enumerations::FilterTypes m_kind = Enumerations::FilterTypes::All;
    QStringList m_selected;
};

} // namespace Orzola::Views::Helpers
