// Google's token answer, whose refusal must never quote it.
#include "FuzzTarget.h"

#include "Services/Authentication/OAuth/GoogleCredential.h"
#include "Services/Authentication/OAuth/GoogleOAuthClient.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    const QByteArray answer = FuzzTarget::Bytes(data, size);
    Orzola::GoogleCredential credential;
    try {
        Orzola::GoogleOAuthClient::ReadTokenAnswer(answer, credential);
    } catch (const std::runtime_error &refusal) {
        // Our own texts only: a cut token never travels in a report.
        // Short answers may match words of the text by chance.
        if (answer.size() >= 8 && QByteArray(refusal.what()).contains(answer))
            qt_assert("the refusal quotes the answer", __FILE__, __LINE__);
    }
    return 0;
}
