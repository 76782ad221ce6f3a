/*
 * Reads a gadget type's meta-object once, in the constructor, into a table name, a column list and
 * the position of the key. Afterwards the mapping moves single property values between an entity
 * in a QVariant and SQL values. A type that cannot be stored is refused at construction, so a
 * finished mapping has a table name and a key.
 */
#include "Infrastructure/Storage/TableMapping.h"

#include <QMetaClassInfo>
#include <QMetaObject>

#include <stdexcept>

namespace Orzola {

namespace {

// Missing class info gives an empty string, which the constructor tests for.
QString ClassInfo(const QMetaObject &metaObject, const char *name)
{
    const int index = metaObject.indexOfClassInfo(name);
    return index < 0 ? QString() : QString::fromUtf8(metaObject.classInfo(index).value());
}

QString SqlType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        return QStringLiteral("integer");
    case QMetaType::LongLong:
        return QStringLiteral("bigint");
    case QMetaType::QString:
        return QStringLiteral("varchar");
    case QMetaType::QByteArray:
        return QStringLiteral("blob");
    default:
        // A property of another type makes the whole mapping fail rather than leaving a column out
        // unnoticed.
        throw std::logic_error(std::string("no column type for ") + type.name());
    }
}

} // namespace

TableMapping::TableMapping(QMetaType type)
    : m_type(type)
{
    const QMetaObject *metaObject = type.metaObject();
    if (!metaObject)
        throw std::logic_error(std::string("not a table type: ") + type.name());
    m_table = ClassInfo(*metaObject, "Table");
    const QString primaryKey = ClassInfo(*metaObject, "PrimaryKey");
    m_autoIncrement = ClassInfo(*metaObject, "AutoIncrement");
    for (int i = 0; i < metaObject->propertyCount(); ++i) {
        const QMetaProperty property = metaObject->property(i);
        const QString name = QString::fromUtf8(property.name());
        // The size before the append is the index this column is about to get.
        if (name == primaryKey)
            m_primaryKey = m_columns.size();
        m_columns.append({name, property, SqlType(property.metaType())});
    }
    if (m_table.isEmpty() || m_primaryKey < 0)
        throw std::logic_error(std::string("no table or primary key for ") + type.name());
}

bool TableMapping::IsAutoIncrement(const Column &column) const
{
    return column.Name == m_autoIncrement;
}

// The reference points into this mapping, so it must not outlive it.
const TableMapping::Column &TableMapping::ColumnNamed(const QString &name) const
{
    for (const Column &column : m_columns) {
        if (column.Name == name)
            return column;
    }
    throw std::invalid_argument("no column " + name.toStdString() + " in " + m_table.toStdString());
}

QVariant TableMapping::NewEntity() const
{
    return QVariant(m_type);
}

QVariant TableMapping::Value(const QVariant &entity, const Column &column) const
{
    // The property reads from a raw pointer without a type check, so entity must hold the mapped
    // type; the same goes for SetValue.
    return column.Property.readOnGadget(entity.constData());
}

void TableMapping::SetValue(QVariant &entity, const Column &column, const QVariant &value) const
{
    QVariant converted = value;
    if (!converted.convert(column.Property.metaType()))
        converted = QVariant(column.Property.metaType());
    column.Property.writeOnGadget(entity.data(), converted);
}

QString TableMapping::Quoted(const QString &name)
{
    QString escaped = name;
    // A quote inside a name is doubled, as SQL asks: a"b becomes "a""b".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace Orzola
