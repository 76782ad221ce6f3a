#include "Platform/OrderedMembers.h"

#include <algorithm>
#include <numeric>

namespace Orzola::Platform {

namespace {

// Up to this size, comparing every pair of keys costs less than sorting them.
constexpr std::size_t sortedFrom = 16;
constexpr std::uint32_t dropped = UINT32_MAX;

} // namespace

OrderedMembers::Json &OrderedMembers::Add(std::string &&key)
{
    return m_members.emplace_back(std::move(key), Json()).second;
}

bool OrderedMembers::HasRepeatedKey() const
{
    for (std::size_t i = 1; i < m_members.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (m_members[i].first == m_members[j].first)
                return true;
        }
    }
    return false;
}

bool OrderedMembers::MoveInto(Json::object_t &object)
{
    const std::size_t count = m_members.size();
    // All at once: growing the object member by member copies the members so far, keys being
    // constant.
    object.reserve(object.size() + count);
    bool repeated = false;
    if (count >= sortedFrom || HasRepeatedKey()) {
        // Equal keys end up side by side, in the order they came.
        m_order.resize(count);
        std::iota(m_order.begin(), m_order.end(), 0U);
        std::ranges::stable_sort(m_order, {},
                                 [this](std::uint32_t i) -> const std::string & { return m_members[i].first; });
        m_valueOf.resize(count);
        std::iota(m_valueOf.begin(), m_valueOf.end(), 0U);
        for (std::size_t run = 0; run < count;) {
            std::size_t end = run + 1;
            while (end < count && m_members[m_order[end]].first == m_members[m_order[run]].first)
                m_valueOf[m_order[end++]] = dropped;
            if (end - run > 1) {
                repeated = true;
                m_valueOf[m_order[run]] = m_order[end - 1];
            }
            run = end;
        }
    }
    if (!repeated) {
        for (auto &[key, value] : m_members)
            object.emplace_back(std::move(key), std::move(value));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            if (m_valueOf[i] != dropped)
                object.emplace_back(std::move(m_members[i].first), std::move(m_members[m_valueOf[i]].second));
        }
    }
    m_members.clear();
    return repeated;
}

} // namespace Orzola::Platform
