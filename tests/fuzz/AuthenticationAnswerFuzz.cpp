// The sign-in answers: the token, a refusal, the profile.
#include "FuzzTarget.h"

#include "Services/Authentication/AuthenticationJsonParser.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    const QString text = FuzzTarget::Text(data, size);
    const Orzola::AuthenticationJsonParser parser;
    // Each reader has its own try block, so a text refused as a token is still read as an error
    // and as a profile. A std::exception is an accepted outcome here.
    try {
        parser.ParseAuthenticationResult(text);
    } catch (const std::exception &) {
    }
    try {
        parser.ParseAuthError(text);
    } catch (const std::exception &) {
    }
    try {
        parser.ParseUser(text);
    } catch (const std::exception &) {
    }
    return 0;
}
