/*
 * Stores a Google credential as a small JSON object, sealed with the current user's data
 * protection, in one file per user key, and reads it back by the same steps in reverse. Both
 * coroutines work out the path, wait for the protection key and then hand the file work to the
 * database thread. Loading turns a missing, unreadable or malformed file into no credential,
 * whereas saving throws when the write fails.
 */
#include "Services/Authentication/OAuth/GoogleCredentialStore.h"

#include "Infrastructure/Storage/DbThread.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Platform/BoundedJson.h"
#include "Platform/DataProtection.h"
#include "Platform/LocalFiles.h"
#include "Services/ServicesLogging.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFuture>

#include <nlohmann/json.hpp>

namespace Orzola {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char *accessTokenKey = "access_token";
constexpr const char *refreshTokenKey = "refresh_token";
constexpr const char *expiresInKey = "expires_in";
constexpr const char *issuedKey = "issued";

// A missing lifetime or an invalid issue time is written as null. FromJson skips null because it
// is not an integer, so "not set" survives the round trip.
QByteArray ToJson(const GoogleCredential &credential)
{
    Json json = Json::object();
    json[accessTokenKey] = credential.AccessToken.toStdString();
    json[refreshTokenKey] = credential.RefreshToken.toStdString();
    json[expiresInKey] = credential.ExpiresInSeconds ? Json(*credential.ExpiresInSeconds) : Json(nullptr);
    json[issuedKey] = credential.Issued.isValid() ? Json(credential.Issued.toSecsSinceEpoch()) : Json(nullptr);
    return QByteArray::fromStdString(json.dump());
}

// Only the access token is required. Any other field that is missing or of the wrong type keeps
// its default, so an incomplete file still gives a credential.
std::optional<GoogleCredential> FromJson(const QString &text)
{
    const Json json = Platform::BoundedJson::ParseOrDiscarded<Json>(text.toStdString());
    // The object test comes first and also catches text that did not parse. The lookups below need
    // it, as indexing a const JSON value by an absent key is undefined.
    if (!json.is_object() || !json.contains(accessTokenKey) || !json[accessTokenKey].is_string())
        return std::nullopt;
    GoogleCredential credential;
    credential.AccessToken = QString::fromStdString(json[accessTokenKey].get<std::string>());
    if (json.contains(refreshTokenKey) && json[refreshTokenKey].is_string())
        credential.RefreshToken = QString::fromStdString(json[refreshTokenKey].get<std::string>());
    if (json.contains(expiresInKey) && json[expiresInKey].is_number_integer())
        credential.ExpiresInSeconds = json[expiresInKey].get<qint64>();
    if (json.contains(issuedKey) && json[issuedKey].is_number_integer())
        credential.Issued = QDateTime::fromSecsSinceEpoch(json[issuedKey].get<qint64>(), Qt::UTC);
    return credential;
}

} // namespace

GoogleCredentialStore::GoogleCredentialStore(QString userKey)
    : m_userKey(std::move(userKey))
{
}

QString GoogleCredentialStore::FilePath() const
{
    // The user key becomes part of the file name: key "42" gives google-credential-42.dat.
    return Platform::LocalFiles::PathOf(QStringLiteral("google-credential-%1.dat").arg(m_userKey));
}

QCoro::Task<std::optional<GoogleCredential>> GoogleCredentialStore::LoadAsync() const
{
    // Taken before any wait: the store may be gone by its end.
    const QString path = FilePath();
    // The key is fetched off the database thread first, so that no statement waits behind the
    // Secret Service; sealing then runs there, as the stored user's does.
    const QFuture<void> key = Platform::DataProtection::PrepareForCurrentUser();
    co_await key;
    // The job captures the path by value and not the store, so it can still run after the store is
    // gone.
    QFuture<std::optional<GoogleCredential>> loaded =
        DbThread::Instance().RunAsync([path]() -> std::optional<GoogleCredential> {
            QFile file(path);
            if (!file.exists())
                return std::nullopt;
            if (!file.open(QIODevice::ReadOnly)) {
                qCWarning(lcGoogle) << "The stored Google sign-in could not be opened:" << file.errorString();
                return std::nullopt;
            }
            const std::optional<QString> plain =
                Platform::DataProtection::ForCurrentUser().Unprotect(QString::fromLatin1(file.readAll()));
            // A failed unseal and text without an access token end the same way: one warning and
            // no credential.
            std::optional<GoogleCredential> credential = plain ? FromJson(*plain) : std::nullopt;
            if (!credential)
                qCWarning(lcGoogle) << "The stored Google sign-in is unreadable and is not used";
            return credential;
        });
    co_return co_await loaded;
}

QCoro::Task<> GoogleCredentialStore::SaveAsync(GoogleCredential credential) const
{
    // Worked out before the first wait, as in LoadAsync.
    const QString path = FilePath();
    const QFuture<void> key = Platform::DataProtection::PrepareForCurrentUser();
    co_await key;
    QFuture<void> saved = DbThread::Instance().RunAsync([path, credential] {
        const QString sealed =
            Platform::DataProtection::ForCurrentUser().Protect(QString::fromUtf8(ToJson(credential)));
        // Thrown inside the database job; the future carries it to the co_await below and so to
        // the caller.
        if (!Platform::LocalFiles::WriteAtomically(path, sealed.toLatin1()))
            throw StorageException(QStringLiteral("The Google sign-in could not be stored."));
    });
    co_await saved;
}

void GoogleCredentialStore::Forget() const
{
    QFile::remove(FilePath());
}

} // namespace Orzola
