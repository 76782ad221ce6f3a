// What a local client sends the sign-in listener, byte for byte and cut anywhere.
#include "FuzzTarget.h"

#include "Platform/LoopbackListener.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    const QByteArray bytes = FuzzTarget::Bytes(data, size);
    Orzola::Platform::LoopbackListener::ReadRequest(bytes);
    Orzola::Platform::LoopbackListener::ReadRequest(bytes.left(bytes.size() / 2));
    return 0;
}
