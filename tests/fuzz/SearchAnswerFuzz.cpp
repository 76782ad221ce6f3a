// The search service's answer.
#include "FuzzTarget.h"
#include "NoAnalytics.h"

#include "Services/Search/SearchRecipeJsonParser.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    FuzzTarget::ReportNowhere();
    try {
        Orzola::SearchRecipeJsonParser::ParseSearchResult(FuzzTarget::Text(data, size));
    } catch (const std::exception &) {
    }
    return 0;
}
