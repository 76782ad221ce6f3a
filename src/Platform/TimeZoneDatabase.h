#pragma once

#include <QString>

namespace Orzola::Platform {

/// The system's IANA time-zone database, for the canonical names of its zones.
class TimeZoneDatabase
{
public:
    /// The canonical identifier of the zone ianaId: the zone an alias links to, or ianaId
    /// itself when it is canonical or the database does not know it.
    static QString CanonicalId(const QString &ianaId);
};

} // namespace Orzola::Platform
