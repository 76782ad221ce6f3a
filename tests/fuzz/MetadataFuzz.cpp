// The filter vocabulary (metadata) answer, read as the metadata service reads it.
#include "FuzzTarget.h"

#include "Models/Entities/MetaDataMessage.h"
#include "Platform/BoundedJson.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    try {
        const auto answer = Orzola::Platform::BoundedJson::Parse<nlohmann::ordered_json>(
            std::string_view(reinterpret_cast<const char *>(data), size));
        if (answer.is_object())
            answer.get<Orzola::MetaDataMessage>();
    } catch (const std::exception &) {
    }
    return 0;
}
