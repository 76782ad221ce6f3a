// The collection answers: saved recipes, the list of collections, a save's outcome.
#include "FuzzTarget.h"
#include "NoAnalytics.h"

#include "Services/Collections/MyZofsJsonParser.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    // Must come before the parsers, so that whatever they report meets the silent analytics. Later
    // inputs find it already installed.
    FuzzTarget::ReportNowhere();
    const QString text = FuzzTarget::Text(data, size);
    const Orzola::MyZofsJsonParser parser;
    try {
        parser.ParseMyZofs(text);
    } catch (const std::exception &) {
    }
    // Tried even when the saved recipes were refused, since the blocks are separate.
    try {
        parser.ParseCollections(text);
    } catch (const std::exception &) {
    }
    try {
        parser.ParseSuccess(text);
    } catch (const std::exception &) {
    }
    return 0;
}
