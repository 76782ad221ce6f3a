#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace Orzola::Platform {

/// Protection of the current user's secrets at rest: each value is sealed with libsodium's
/// secretbox under a key that the Secret Service keeps, or, where no Secret Service exists, a
/// key file that only the user can read. Each sealed value names the source of its key, so a
/// change of source leaves values sealed before readable wherever their key still is.
class DataProtection
{
public:
    enum class KeySource { Keyring, File, Session };

    /// What the Secret Service gave when asked for the key (created there when it had none).
    struct KeyringReply
    {
        enum class Outcome { Key, Refused, NoAnswer, Absent };
        Outcome Result = Outcome::Absent;
        QByteArray Key;
    };
    using Keyring = std::function<KeyringReply()>;

    /// One key of the key-file kind; key: crypto_secretbox_KEYBYTES bytes.
    explicit DataProtection(QByteArray key);

    /// The protection under the current user's key, fetched or created on first use. It may
    /// wait for the Secret Service, so it belongs off the UI thread. Where the key could not be
    /// prepared, every call throws that failure again: the keyring is asked once per process.
    static const DataProtection &ForCurrentUser();
    /// Asks for the current user's key on a thread of its own, once per process; ForCurrentUser
    /// answers (or throws) at once when the future has ended. The database thread waits for this
    /// future's end, never for the Secret Service itself. The thread is ended and joined when
    /// the application object goes.
    static QFuture<void> PrepareForCurrentUser();
    /// The protection of a start that meets this keyring: its key where it gives one; the key
    /// file where no Secret Service exists; where one exists but is locked, refuses or does not
    /// answer, a key for this session only (tried again at the next start), never a key file.
    /// An existing key file opens what was sealed under it in any case.
    static DataProtection ForKeyring(const Keyring &keyring);
    /// The key file: in a private folder of its own, beside the data folder, not in it.
    static QString KeyFilePath();

    KeySource SealingSource() const { return m_sealing; }
    /// Why the keyring gave no key in this process, for the person; empty when it gave one.
    /// Where a Secret Service exists, values are sealed for this session only then.
    QString NoKeyringKeyReason() const { return m_noKeyringKeyReason; }

    /// The key's source and the Base64 text of a random nonce and the sealed value; an empty
    /// value stays empty.
    QString Protect(const QString &value) const;
    /// None when the text was not sealed under a key at hand (a lost key, a damaged value).
    std::optional<QString> Unprotect(const QString &protectedValue) const;
    /// Whether a text that does not open may have been sealed under the keyring's key, which
    /// this process was not given (a locked keyring, one that did not answer, none running):
    /// a later start may open it, so it is not lost. A text sealed with a key of an earlier
    /// session, under a key file that is gone, or damaged under a key at hand is lost.
    bool IsKeyNotAtHand(const QString &protectedValue) const;

private:
    DataProtection(KeySource sealing, std::map<KeySource, QByteArray> keys);

    KeySource m_sealing;
    QString m_noKeyringKeyReason;
    std::map<KeySource, QByteArray> m_keys;
};

} // namespace Orzola::Platform
