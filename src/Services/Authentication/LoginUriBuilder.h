#pragma once

#include <QString>
#include <QUrl>

namespace Orzola {

/// The address of an e-mail sign-in or registration. The service takes the password as a
/// query value of a GET, so the address must never be logged or reported.
class LoginUriBuilder
{
public:
    /// Sign-in; throws ArgumentNullException for an empty e-mail address or password.
    LoginUriBuilder(const QString &email, const QString &password);
    /// Registration; also throws ArgumentNullException for an empty first or last name.
    LoginUriBuilder(const QString &firstName, const QString &lastName, const QString &email, const QString &password);

    QUrl Build() const;

private:
    QString _email;
    QString _password;
    QString _firstName;
    QString _lastName;
};

} // namespace Orzola
