/*
 * Decodes a query or body once into a list of pairs, which every lookup then scans. A list keeps
 * repeated keys and their order, as Values and Keys need. Number and Decimal go through Value, so
 * only a key's first occurrence counts.
 */
#include "FormFields.h"

#include <cmath>

namespace Orzola::StandIn {

namespace {

QString Decoded(QByteArray part)
{
    // Must precede percent-decoding, or an encoded plus would turn into a blank: "a+b%2Bc" becomes
    // "a b+c".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

} // namespace

FormFields::FormFields(const QByteArray &encoded)
{
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" separates, so "a=b=c" gives "a" and "b=c".
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            m_fields.append({Decoded(pair), QString()});
        else
            m_fields.append({Decoded(pair.left(equals)), Decoded(pair.mid(equals + 1))});
    }
}

QString FormFields::Value(const QString &key) const
{
    for (const auto &[name, value] : m_fields) {
        if (name == key)
            return value;
    }
    return {};
}

QStringList FormFields::Values(const QString &key) const
{
    QStringList values;
    for (const auto &[name, value] : m_fields) {
        if (name == key)
            values.append(value);
    }
    return values;
}

int FormFields::Number(const QString &key, int fallback) const
{
    bool ok = false;
    const int number = Value(key).toInt(&ok);
    return ok ? number : fallback;
}

std::optional<double> FormFields::Decimal(const QString &key) const
{
    bool ok = false;
    const double number = Value(key).toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

QStringList FormFields::Keys() const
{
    QStringList keys;
    for (const auto &field : m_fields) {
        if (!keys.contains(field.first))
            keys.append(field.first);
    }
    return keys;
}

} // namespace Orzola::StandIn
