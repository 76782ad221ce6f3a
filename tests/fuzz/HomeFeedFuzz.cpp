// The home feed's and the glance's answer.
#include "FuzzTarget.h"
#include "NoAnalytics.h"

#include "Services/HomeFeed/HomeFeedJsonParser.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    FuzzTarget::ReportNowhere();
    // A std::exception is an accepted refusal of the input; an exception of another type would
    // escape and end the run.
    try {
        Orzola::HomeFeedJsonParser::ParseHomeFeed(FuzzTarget::Text(data, size));
    } catch (const std::exception &) {
    }
    return 0;
}
