// The answer the browser brings back through the broker, as the Facebook sign-in reads it.
#include "FuzzTarget.h"
#include "NoAnalytics.h"

#include "Services/Authentication/OAuth/FacebookAuthenticationClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    FuzzTarget::ReportNowhere();
    const Orzola::Platform::WebAuthenticationResult answer{Orzola::Platform::WebAuthenticationStatus::Success,
                                                           FuzzTarget::Text(data, size), 0};
    Orzola::FacebookAuthenticationClient::ParseAuthenticationResult(answer);
    return 0;
}
