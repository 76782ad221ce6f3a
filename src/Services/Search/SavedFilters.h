#pragma once

#include "Models/Entities/Filter.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace Orzola {

/// The text of the saved-filter file "sf.dat": the allowed filters as a JSON list.
class SavedFilters
{
public:
    SavedFilters() = delete;

    static QByteArray Text(const QList<Filter> &filters);
    /// The filters of a saved-filter text; none when it is not a list of filter objects.
    static std::optional<QList<Filter>> Parse(const QByteArray &text);
};

} // namespace Orzola
