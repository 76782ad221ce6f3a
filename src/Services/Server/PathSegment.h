#pragma once

#include <QByteArray>
#include <QString>

namespace Orzola {

/// Identifiers that go into a collection address as one path segment each.
class PathSegment
{
public:
    PathSegment() = delete;

    /// The identifier percent-encoded as UTF-8. Throws ArgumentNullException when it is empty,
    /// and std::invalid_argument when it holds "/", "?", "#" or "..": a server or proxy that
    /// decodes the segment would otherwise read another path.
    static QByteArray Encode(const QString &identifier, const QString &paramName);
};

} // namespace Orzola
