// The gzip inflation of an answer body, bounded as a JSON answer is.
#include "FuzzTarget.h"

#include "Services/Server/GzipDecoder.h"
#include "Services/Server/HttpClient.h"
#include "Services/Server/HttpRequestException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    try {
        Orzola::GzipDecoder::Inflate(FuzzTarget::Bytes(data, size), Orzola::HttpClient::MaxJsonBodyBytes);
    } catch (const Orzola::HttpRequestException &) {
    }
    return 0;
}
