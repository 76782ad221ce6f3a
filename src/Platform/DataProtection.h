#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Orzola::Platform {

/// Protection of the current user's secrets at rest: each value is sealed with libsodium's
/// secretbox under a key that the Secret Service keeps, or, where none answers, a key file
/// that only the user can read.
class DataProtection
{
public:
    /// key: crypto_secretbox_KEYBYTES bytes.
    explicit DataProtection(QByteArray key);

    /// The protection under the current user's key, fetched or created on first use. It may
    /// wait for the Secret Service, so it belongs off the UI thread.
    static const DataProtection &ForCurrentUser();

    /// Base64 text of a random nonce and the sealed value; an empty value stays empty.
    QString Protect(const QString &value) const;
    /// None when the text was not sealed under this key (a lost key, a damaged value).
    std::optional<QString> Unprotect(const QString &protectedValue) const;

private:
    QByteArray m_key;
};

} // namespace Orzola::Platform
