// The HTML entity decoder, which never fails.
#include "FuzzTarget.h"

#include "Services/Json/HtmlEntityDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    Orzola::HtmlEntityDecoder::Decode(FuzzTarget::Text(data, size));
    return 0;
}
