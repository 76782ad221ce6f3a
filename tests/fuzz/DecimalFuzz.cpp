// Decimal texts, which are parsed or refused, never failed on.
#include "FuzzTarget.h"

#include "Models/Decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    if (const std::optional<Orzola::Decimal> value = Orzola::Decimal::Parse(FuzzTarget::Text(data, size)))
        Q_UNUSED(Orzola::Decimal::Parse(value->ToString()));
    return 0;
}
