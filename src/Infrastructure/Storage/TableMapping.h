#pragma once

#include <QList>
#include <QMetaProperty>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Orzola {

/// How an entity type is stored, read from its meta-object: the class info "Table",
/// "PrimaryKey" and "AutoIncrement" name the table and its key; every Q_PROPERTY is a column,
/// in declaration order. Entities travel as QVariants holding the gadget.
class TableMapping
{
public:
    struct Column
    {
        QString Name;
        QMetaProperty Property;
        /// The declared SQLite type: integer, bigint, varchar or blob.
        QString SqlType;
    };

    /// Throws std::logic_error for a type that is not a table type.
    explicit TableMapping(QMetaType type);

    template <typename T>
    static TableMapping Of()
    {
        return TableMapping(QMetaType::fromType<T>());
    }

    QMetaType Type() const { return m_type; }
    const QString &Table() const { return m_table; }
    const QList<Column> &Columns() const { return m_columns; }
    const Column &PrimaryKey() const { return m_columns.at(m_primaryKey); }
    bool IsAutoIncrement(const Column &column) const;
    /// Throws std::invalid_argument when name is not a stored column.
    const Column &ColumnNamed(const QString &name) const;

    QVariant NewEntity() const;
    QVariant Value(const QVariant &entity, const Column &column) const;
    /// A value that does not convert to the column's type stores the type's default.
    void SetValue(QVariant &entity, const Column &column, const QVariant &value) const;

    /// A table or column name as an SQL identifier; the names come from meta-objects only.
    static QString Quoted(const QString &name);

private:
    QMetaType m_type;
    QString m_table;
    QList<Column> m_columns;
    qsizetype m_primaryKey = -1;
    QString m_autoIncrement;
};

} // namespace Orzola
