// The suggestion answer.
#include "FuzzTarget.h"

#include "Services/Search/SuggestionsJsonParser.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    const QString text = FuzzTarget::Text(data, size);
    // Both values of the flag parse the same text, and the try sits inside the loop so that a
    // throw with false still leaves true to be tried.
    for (const bool ingredientsOnly : {false, true}) {
        try {
            Orzola::SuggestionsJsonParser::ParseSuggestions(text, ingredientsOnly);
        } catch (const std::exception &) {
        }
    }
    return 0;
}
