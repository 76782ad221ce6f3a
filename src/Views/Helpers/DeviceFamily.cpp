/*
 * Passes the platform layer's answer on to QML unchanged.
 */
#include "Views/Helpers/DeviceFamily.h"

#include "Platform/DeviceInformation.h"

namespace Orzola::Views::Helpers {

bool DeviceFamily::IsMobile()
{
    return Platform::DeviceInformation::IsMobile();
}

} // namespace Orzola::Views::Helpers
