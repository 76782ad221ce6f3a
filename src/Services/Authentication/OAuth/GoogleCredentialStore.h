#pragma once

#include "Services/Authentication/OAuth/GoogleCredential.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace Orzola {

/// Keeps one Google credential per user key in the local data folder, sealed with the
/// current user's data protection. Sealing and unsealing run on the database thread, once the
/// key is at hand.
class GoogleCredentialStore
{
public:
    explicit GoogleCredentialStore(QString userKey);

    /// None when nothing is stored; a file that cannot be unsealed or read counts as none.
    QCoro::Task<std::optional<GoogleCredential>> LoadAsync() const;
    /// Throws `StorageException` when the file cannot be written.
    QCoro::Task<> SaveAsync(GoogleCredential credential) const;
    void Forget() const;

    QString FilePath() const;

private:
    QString m_userKey;
};

} // namespace Orzola
