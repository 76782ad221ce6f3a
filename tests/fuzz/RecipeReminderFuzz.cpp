// The recipe reminder file "rr.zof": a stored recipe as JSON.
#include "FuzzTarget.h"

#include "Models/Entities/Recipe.h"
#include "Platform/BoundedJson.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    try {
        const auto document = Orzola::Platform::BoundedJson::Parse<nlohmann::ordered_json>(
            std::string_view(reinterpret_cast<const char *>(data), size));
        document.get<Orzola::Recipe>();
    } catch (const std::exception &) {
    }
    return 0;
}
