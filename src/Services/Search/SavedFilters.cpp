/*
 * Converts the allowed filters to JSON text and back. Text writes five text members per filter,
 * and Parse gives back a list only if each element can be read.
 */
#include "Services/Search/SavedFilters.h"

#include "Platform/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace Orzola {

namespace {

using Json = nlohmann::ordered_json;

// Keeps a null text apart from an empty one: a null QString is written as null, an empty one as
// "".
Json TextOrNull(const QString &text)
{
    return text.isNull() ? Json(nullptr) : Json(text.toStdString());
}

} // namespace

QByteArray SavedFilters::Text(const QList<Filter> &filters)
{
    Json list = Json::array();
    for (const Filter &filter : filters) {
        list.push_back({{"Description", TextOrNull(filter.Description)},
                        {"Id", TextOrNull(filter.Id)},
                        {"Name", TextOrNull(filter.Name)},
                        {"SearchValue", TextOrNull(filter.SearchValue)},
                        {"Type", TextOrNull(filter.Type)}});
    }
    return QByteArray::fromStdString(list.dump());
}

std::optional<QList<Filter>> SavedFilters::Parse(const QByteArray &text)
{
    const Json list = Platform::BoundedJson::ParseOrDiscarded<Json>(text.toStdString());
    // Text that could not be parsed arrives as a discarded value, which is no array either, so
    // both cases end here.
    if (!list.is_array())
        return std::nullopt;
    QList<Filter> filters;
    for (const Json &element : list) {
        // One unreadable element rejects the whole list, so the caller never gets part of the
        // saved filters without knowing it.
        if (!element.is_object())
            return std::nullopt;
        Filter filter;
        try {
            from_json(element, filter);
        } catch (const std::exception &) {
            return std::nullopt;
        }
        filters.append(filter);
    }
    return filters;
}

} // namespace Orzola
