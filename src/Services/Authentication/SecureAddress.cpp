/*
 * Decides from the scheme and host alone whether an address may receive a secret, and throws if it
 * may not; no host name is looked up.
 */
#include "Services/Authentication/SecureAddress.h"

#include "Services/ServicesLogging.h"

#include <QHostAddress>

#include <stdexcept>

namespace Orzola {

namespace {

bool IsLoopback(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool SecureAddress::IsSecure(const QUrl &address)
{
    return address.scheme() == QLatin1String("https") ||
           (address.scheme() == QLatin1String("http") && IsLoopback(address.host()));
}

void SecureAddress::Require(const QUrl &address)
{
    if (IsSecure(address))
        return;
    // Logs the host alone, because the query may hold the secret.
    qCWarning(lcAuth) << "Refused to send a secret to" << address.host() << "without https";
    throw std::invalid_argument("A secret may only be sent to an https address.");
}

} // namespace Orzola
