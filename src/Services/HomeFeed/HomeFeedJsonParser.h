#pragma once

#include "Models/Entities/Recipe.h"
#include "Services/Analytics/IAnalyticsService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace Orzola {

/// Reads the home feed answer, an object whose "feed" lists entries of a recipe ("content")
/// and its group label ("display"."flag"). Entries of another shape are reported in one
/// analytics warning per call instead of failing.
class HomeFeedJsonParser
{
public:
    using Json = nlohmann::ordered_json;
    using AnalyticsServiceFactory = std::function<std::shared_ptr<IAnalyticsService>()>;

    HomeFeedJsonParser() = delete;

    /// Makes the analytics service the parser creates for itself on its first warning; without
    /// one the warnings only reach the log.
    static void SetAnalyticsServiceFactory(AnalyticsServiceFactory factory);

    /// The recipes of the feed in feed order; any failure throws `JsonException`.
    static QList<Recipe> ParseHomeFeed(const QString &jsonString);
    /// The recipes of a parsed answer; an answer without "feed" gives none and no warning.
    /// A root or entry that is not an object fails with nlohmann's type_error.
    static QList<Recipe> LoadRecipeListFromJToken(const Json &jsonRoot);
    /// Sends the warning that names the keys which were not as expected, with the whole JSON.
    static void LogUnexpectedJsonFormat(const QStringList &jsonUnexpected, const QString &json);

private:
    static inline AnalyticsServiceFactory _analyticsServiceFactory;
    static inline std::shared_ptr<IAnalyticsService> _analyticsService;
};

} // namespace Orzola
