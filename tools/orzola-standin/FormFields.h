#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace Orzola::StandIn {

/// The fields of a URL query or a form body. Values are form-decoded ("+" is a blank), since
/// the application form-encodes the sign-in values and percent-encodes the rest.
class FormFields
{
public:
    explicit FormFields(const QByteArray &encoded);

    /// The first value of the key, empty when it is absent.
    QString Value(const QString &key) const;
    QStringList Values(const QString &key) const;
    /// The first value read as a whole number, or the fallback when it is absent or not one.
    int Number(const QString &key, int fallback) const;
    /// The first value read as a decimal number ("0.4"), none when it is absent or not one.
    std::optional<double> Decimal(const QString &key) const;
    /// The distinct keys, in order of first appearance.
    QStringList Keys() const;

private:
    QList<std::pair<QString, QString>> m_fields;
};

} // namespace Orzola::StandIn
