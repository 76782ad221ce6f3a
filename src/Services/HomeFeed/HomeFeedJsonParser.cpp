/*
 * Turns the text of a feed answer into recipes and notes the keys that were not as expected along
 * the way. ParseHomeFeed parses the text and converts foreign exceptions, while
 * LoadRecipeListFromJToken walks the entries and hands the noted keys to LogUnexpectedJsonFormat
 * after the walk. Parsing may run on a worker thread, so a warning is posted to the UI thread
 * before it uses the static analytics service.
 */
#include "Services/HomeFeed/HomeFeedJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Services/Json/AnswerReading.h"
#include "Services/Json/HtmlEntityDecoder.h"
#include "Services/Json/JsonText.h"
#include "Services/Json/JsonTokens.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/ServicesLogging.h"

#include <exception>
#include <string_view>

namespace Orzola {

namespace {

constexpr std::string_view feedKey = "feed";
constexpr std::string_view contentKey = "content";
constexpr std::string_view displayKey = "display";
constexpr std::string_view flagKey = "flag";

/// Each key once, in the order it was first noticed.
void Note(QStringList &keys, std::string_view key)
{
    const QString text = QString::fromLatin1(key.data(), qsizetype(key.size()));
    if (!keys.contains(text))
        keys.append(text);
}

} // namespace

void HomeFeedJsonParser::SetAnalyticsServiceFactory(AnalyticsServiceFactory factory)
{
    _analyticsServiceFactory = std::move(factory);
    // Dropping the service made by the earlier factory lets the next warning make one with the new
    // factory.
    _analyticsService.reset();
}

QList<Recipe> HomeFeedJsonParser::ParseHomeFeed(const QString &jsonString)
{
    try {
        return LoadRecipeListFromJToken(RecipeJsonParser::LoadJsonFromString(jsonString));
    } catch (const JsonException &) {
        // Passed on unchanged, so that a JsonException keeps its own message and is not wrapped in
        // a second one.
        throw;
    } catch (const std::exception &) {
        throw JsonException(JsonException::ParseMessage, std::current_exception());
    }
}

QList<Recipe> HomeFeedJsonParser::LoadRecipeListFromJToken(const Json &jsonRoot)
{
    QList<Recipe> recipes;
    QStringList unexpected;
    const Json *feed = JsonTokens::Member(&jsonRoot, feedKey);
    if (!feed)
        return recipes;
    if (!JsonTokens::HasValues(feed))
        Note(unexpected, feedKey);
    else {
        for (const Json *element : JsonTokens::Children(*feed)) {
            const Json *content = JsonTokens::Member(element, contentKey);
            if (!JsonTokens::HasValues(content)) {
                Note(unexpected, contentKey);
                continue;
            }
            Recipe recipe = RecipeJsonParser::LoadRecipeFromJToken(*content);
            const Json *display = JsonTokens::Member(element, displayKey);
            // A missing or unusable "display" costs only the group label; the recipe is still
            // appended.
            if (!JsonTokens::HasValues(display))
                Note(unexpected, displayKey);
            else
                recipe.GroupName = HtmlEntityDecoder::Decode(JsonTokens::Text(JsonTokens::Member(display, flagKey)));
            recipes.append(std::move(recipe));
        }
    }
    // Three entries, the first without "content" and the others without "display", give two
    // recipes and one warning that names "content,display".
    if (!unexpected.isEmpty())
        LogUnexpectedJsonFormat(unexpected, JsonText::ForWarning(jsonRoot));
    return recipes;
}

void HomeFeedJsonParser::LogUnexpectedJsonFormat(const QStringList &jsonUnexpected, const QString &json)
{
    // Off the UI thread this posts a call of the same method with copies of both arguments; run
    // there, PostedToUiThread gives false and the work goes on.
    if (AnswerReading::PostedToUiThread([jsonUnexpected, json] { LogUnexpectedJsonFormat(jsonUnexpected, json); }))
        return;
    // A factory that returns null is asked again at the next warning.
    if (!_analyticsService && _analyticsServiceFactory)
        _analyticsService = _analyticsServiceFactory();
    if (!_analyticsService) {
        // The JSON holds image addresses with queries, so only the keys go to the log.
        qCWarning(lcHomeFeed) << "Home feed JSON not as expected in" << jsonUnexpected.join(u',');
        return;
    }
    _analyticsService->SendWarning(QStringLiteral("HomeFeed - unexpected json format. [") + jsonUnexpected.join(u',') +
                                   QStringLiteral("] \r\n full json: \r\n") + JsonText::Capped(json));
}

} // namespace Orzola
