/*
 * Builds one address for two uses: the constructor chosen decides whether names are set, and Build
 * adds the registration part only when they are. The constructors reject empty values before an
 * address can exist.
 */
#include "Services/Authentication/LoginUriBuilder.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Services/Server/UriEncoding.h"
#include "Settings/AppSettings.h"

#include <QByteArray>

namespace Orzola {

LoginUriBuilder::LoginUriBuilder(const QString &email, const QString &password)
    : _email(ArgumentNullException::ThrowIfEmpty(email, QStringLiteral("email")))
    , _password(ArgumentNullException::ThrowIfEmpty(password, QStringLiteral("password")))
{
}

LoginUriBuilder::LoginUriBuilder(const QString &firstName, const QString &lastName, const QString &email,
                                 const QString &password)
    : LoginUriBuilder(email, password)
{
    // A delegating constructor cannot initialize members itself, so the names are assigned here,
    // after the e-mail address and password passed their check.
    _firstName = ArgumentNullException::ThrowIfEmpty(firstName, QStringLiteral("firstName"));
    _lastName = ArgumentNullException::ThrowIfEmpty(lastName, QStringLiteral("lastName"));
}

QUrl LoginUriBuilder::Build() const
{
    QByteArray address = UriEncoding::EscapeAddress(AppSettings::ServerApiBaseUrl()) +
                         "auth?type=email&email-address=" + UriEncoding::FormUrlEncode(_email) +
                         "&password=" + UriEncoding::FormUrlEncode(_password) + "&app=mobile-shopping";
    // Both names stay empty after the two-argument constructor, which makes this a sign-in
    // address.
    if (!_firstName.isEmpty() && !_lastName.isEmpty())
        address += "&first-name=" + UriEncoding::FormUrlEncode(_firstName) +
                   "&last-name=" + UriEncoding::FormUrlEncode(_lastName);
    return UriEncoding::AbsoluteUrl(address);
}

} // namespace Orzola
