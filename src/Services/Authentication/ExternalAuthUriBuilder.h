#pragma once

#include <QString>
#include <QUrl>

namespace Orzola {

/// The address that exchanges a Facebook or Google access token for a token of the service.
class ExternalAuthUriBuilder
{
public:
    /// Throws ArgumentNullException naming "providerName" or "token" for an empty value.
    ExternalAuthUriBuilder(const QString &providerName, const QString &externalToken);

    /// Both values percent-encoded, so a token can never add or change query keys.
    QUrl Build() const;

private:
    QString _providerName;
    QString _externalToken;
};

} // namespace Orzola
