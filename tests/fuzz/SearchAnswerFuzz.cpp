// The search service's answer, as text and as the body's bytes. A recipe's text is its match's
// compact text however the answer is written.
#include "FuzzTarget.h"
#include "NoAnalytics.h"

#include "Platform/BoundedJson.h"
#include "Services/Json/JsonText.h"
#include "Services/Search/SearchRecipeJsonParser.h"

#include <QtGlobal>

#include <exception>

namespace {

using Json = Orzola::SearchRecipeJsonParser::Json;

void CheckTexts(const Orzola::SearchResult &result, const QString &text)
{
    const Json root = Orzola::Platform::BoundedJson::Parse<Json>(text.toStdString());
    const Json &matches = root.at("matches");
    for (qsizetype i = 0; i < result.Recipes.size(); ++i) {
        if (result.Recipes[i].Json != Orzola::JsonText::Compact(matches.at(std::size_t(i))))
            qFatal("a recipe's text is not its match's compact text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    FuzzTarget::ReportNowhere();
    const QString text = FuzzTarget::Text(data, size);
    try {
        CheckTexts(Orzola::SearchRecipeJsonParser::ParseSearchResult(text), text);
    } catch (const std::exception &) {
    }
    try {
        CheckTexts(Orzola::SearchRecipeJsonParser::ParseSearchResult(FuzzTarget::Bytes(data, size)), text);
    } catch (const std::exception &) {
    }
    return 0;
}
