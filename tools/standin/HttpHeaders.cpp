/*
 * Keeps header fields as a plain list, so order, letter case and repeated names survive. Lookups
 * scan that list and ignore case.
 */
#include "standin/HttpHeaders.h"

namespace Orzola::Testing {

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields)
    : m_fields(fields)
{
}

void HttpHeaders::Append(const QByteArray &name, const QByteArray &value)
{
    m_fields.append({name, value});
}

std::optional<QByteArray> HttpHeaders::Value(const QByteArray &name) const
{
    for (const auto &[fieldName, value] : m_fields) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

bool HttpHeaders::Contains(const QByteArray &name) const
{
    return Value(name).has_value();
}

bool HttpHeaders::HasToken(const QByteArray &name, const QByteArray &token) const
{
    // Unlike Value, this looks at every field of that name, so a token in a second "Connection"
    // line counts. In "keep-alive, Close" the item " Close" is trimmed and matches "close".
    for (const auto &[fieldName, value] : m_fields) {
        if (fieldName.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &item : value.split(',')) {
            if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QList<QByteArray> HttpHeaders::Names() const
{
    // A name sent twice appears twice.
    QList<QByteArray> names;
    names.reserve(m_fields.size());
    for (const auto &field : m_fields)
        names.append(field.first);
    return names;
}

} // namespace Orzola::Testing
