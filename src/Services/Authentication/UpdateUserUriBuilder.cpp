/*
 * Reads the configured address anew on each call, escapes it and returns it as an absolute URL.
 */
#include "Services/Authentication/UpdateUserUriBuilder.h"

#include "Platform/DeploymentSettings.h"
#include "Services/Server/UriEncoding.h"

namespace Orzola {

QUrl UpdateUserUriBuilder::Build() const
{
    return UriEncoding::AbsoluteUrl(
        UriEncoding::EscapeAddress(Platform::DeploymentSettings::Value(Platform::DeploymentKey::UPDATE_USER_URL)));
}

} // namespace Orzola
