// The saved-filter file "sf.dat", which reads as filters or as none, never fails.
#include "FuzzTarget.h"

#include "Services/Search/SavedFilters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    Orzola::SavedFilters::Parse(FuzzTarget::Bytes(data, size));
    return 0;
}
