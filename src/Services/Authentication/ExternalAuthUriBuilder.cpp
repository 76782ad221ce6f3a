/*
 * Turns a provider name and its access token into the service's token exchange address; the
 * constructor refuses empty values, so Build works on two non-empty strings.
 */
#include "Services/Authentication/ExternalAuthUriBuilder.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Services/Server/UriEncoding.h"
#include "Settings/AppSettings.h"

namespace Orzola {

ExternalAuthUriBuilder::ExternalAuthUriBuilder(const QString &providerName, const QString &externalToken)
    : _providerName(ArgumentNullException::ThrowIfEmpty(providerName, QStringLiteral("providerName")))
    , _externalToken(ArgumentNullException::ThrowIfEmpty(externalToken, QStringLiteral("token")))
{
}

QUrl ExternalAuthUriBuilder::Build() const
{
    // The path is appended to the base address without a separator, so that setting has to bring
    // its own closing slash.
    return UriEncoding::AbsoluteUrl(UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl()) +
                                    "auth?type=" + UriEncoding::PercentEncode(_providerName) +
                                    "&token=" + UriEncoding::PercentEncode(_externalToken));
}

} // namespace Orzola
