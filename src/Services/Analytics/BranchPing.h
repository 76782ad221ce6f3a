#pragma once

#include <QString>

#include <optional>

namespace Orzola {

/// The install ping's document; LinkIdentifier is never set and travels as null.
struct BranchPing
{
    QString BranchKey;
    QString HardwareId;
    std::optional<QString> LinkIdentifier;
    QString SDKVersion;

    /// Compact JSON with the members in this order, null ones written out.
    QByteArray ToJson() const;
};

} // namespace Orzola
