#pragma once

#include "Models/Entities/MetaData.h"

#include <QCoroTask>

#include <optional>

namespace Orzola {

/// The filter vocabulary of the recipe search: courses, cuisines and techniques.
class IMetadataService
{
public:
    virtual ~IMetadataService() = default;

    /// The vocabulary, each list sorted by name; none when the service answers with nothing.
    /// Throws ServerException when the fetch fails or the answer has no "en-US" part; an
    /// answer that cannot be read is its inner JsonException.
    virtual QCoro::Task<std::optional<MetaData>> GetData() = 0;
};

} // namespace Orzola
