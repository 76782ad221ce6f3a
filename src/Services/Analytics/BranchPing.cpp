/*
 * Turns the ping's fields into UTF-8 JSON bytes for posting.
 */
#include "Services/Analytics/BranchPing.h"

#include <nlohmann/json.hpp>

namespace Orzola {

QByteArray BranchPing::ToJson() const
{
    // Wrapping the text in ordered_json gives both branches of the conditional one type.
    const nlohmann::ordered_json json{
        {"branch_key", BranchKey.toStdString()},
        {"hardware_id", HardwareId.toStdString()},
        {"link-identifier", LinkIdentifier ? nlohmann::ordered_json(LinkIdentifier->toStdString()) : nullptr},
        {"sdk_version", SDKVersion.toStdString()}};
    return QByteArray::fromStdString(json.dump());
}

} // namespace Orzola
