#pragma once

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <optional>
#include <utility>

namespace Orzola::Testing {

/// Header fields in the order they were written, names in their original letter case.
class HttpHeaders
{
public:
    using Field = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    void Append(const QByteArray &name, const QByteArray &value);
    /// The first value of a field, its name compared without regard to case.
    std::optional<QByteArray> Value(const QByteArray &name) const;
    bool Contains(const QByteArray &name) const;
    /// Whether a comma-separated field such as "Connection" lists a token, case-insensitively.
    bool HasToken(const QByteArray &name, const QByteArray &token) const;
    QList<QByteArray> Names() const;
    const QList<Field> &Fields() const { return m_fields; }

private:
    QList<Field> m_fields;
};

} // namespace Orzola::Testing
