/*
 * Tests the share fields in turn, stopping at the first filled.
 */
#include "Platform/DataPackage.h"

namespace Orzola::Platform {

bool DataPackage::IsEmpty() const
{
    // Nothing is trimmed, so a single space counts as content.
    return Title.isEmpty() && Text.isEmpty() && Html.isEmpty() && WebLink.isEmpty();
}

} // namespace Orzola::Platform
