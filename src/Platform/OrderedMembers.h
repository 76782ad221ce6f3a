#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Orzola::Platform {

/// The members of one ordered JSON object while it is read. The object itself finds a key by
/// going through its members, so reading it member by member was quadratic in its size; here
/// repeated keys are found once the object is complete, by sorting, which no choice of keys
/// can make slow the way it can make a hash table slow.
class OrderedMembers
{
public:
    using Json = nlohmann::ordered_json;

    /// Where the value of the next member goes; valid until the next call.
    Json &Add(std::string &&key);

    /// Moves the members into object, in order, and starts again empty. A repeated key keeps
    /// its first place and takes its last value, as the library's own reader does; returns
    /// whether there was one.
    bool MoveInto(Json::object_t &object);

private:
    bool HasRepeatedKey() const;

    std::vector<std::pair<std::string, Json>> m_members;
    // Kept between objects, so that reading each object does not allocate them anew.
    std::vector<std::uint32_t> m_order;
    std::vector<std::uint32_t> m_valueOf;
};

} // namespace Orzola::Platform
