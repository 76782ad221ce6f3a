#include "Platform/DataProtection.h"

#include "Platform/LocalFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace Orzola::Platform {

namespace {

Q_LOGGING_CATEGORY(lcProtection, "orzola.platform.protection")

const QString keychainService = QStringLiteral("Orzola");
const QString keychainEntry = QStringLiteral("data-protection-key");
const QString secretService = QStringLiteral("org.freedesktop.secrets");
const QString keyFileName = QStringLiteral("data-protection.key");
// The Secret Service may wait for the user to unlock it; beyond this the key file serves.
constexpr int keychainTimeoutMs = 10000;

void InitializeSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

QByteArray NewKey()
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

bool SecretServiceAnswers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(secretService).value()
        || bus.interface()->activatableServiceNames().value().contains(secretService);
}

struct KeychainAnswer
{
    bool Finished = false;
    QKeychain::Error Error = QKeychain::NoError;
    QByteArray Data;
};

// Runs job to its end or the timeout. A job that outlives the wait deletes itself later.
KeychainAnswer Run(QKeychain::Job *job)
{
    auto answer = std::make_shared<KeychainAnswer>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [answer, &loop](QKeychain::Job *finished) {
        answer->Finished = true;
        answer->Error = finished->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            answer->Data = read->binaryData();
        loop.quit();
    });
    QTimer::singleShot(keychainTimeoutMs, &loop, &QEventLoop::quit);
    job->setKey(keychainEntry);
    job->start();
    loop.exec();
    return *answer;
}

// The key from the Secret Service, created there when it has none; none when it does not answer.
std::optional<QByteArray> KeyFromKeychain()
{
    if (!SecretServiceAnswers())
        return std::nullopt;
    const KeychainAnswer read = Run(new QKeychain::ReadPasswordJob(keychainService));
    if (read.Finished && read.Error == QKeychain::NoError && read.Data.size() == crypto_secretbox_KEYBYTES)
        return read.Data;
    if (!read.Finished || read.Error != QKeychain::EntryNotFound) {
        qCWarning(lcProtection) << "The Secret Service gave no key; the key file is used instead";
        return std::nullopt;
    }
    const QByteArray key = NewKey();
    auto *write = new QKeychain::WritePasswordJob(keychainService);
    write->setBinaryData(key);
    const KeychainAnswer written = Run(write);
    if (written.Finished && written.Error == QKeychain::NoError)
        return key;
    qCWarning(lcProtection) << "The Secret Service did not store the key; the key file is used instead";
    return std::nullopt;
}

// The key from the user-only key file, created when missing or unusable.
QByteArray KeyFromFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString path = QDir(folder).filePath(keyFileName);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray key = existing.readAll();
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
        existing.close();
        qCWarning(lcProtection) << "The key file is damaged; a new key is made and stored secrets are lost";
        existing.remove();
    }
    LocalFiles::MakePrivateFolder(folder);
    const QByteArray key = NewKey();
    QFile created(path);
    // Created with owner-only permissions from the start; NewOnly keeps a concurrent process's key.
    if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (created.write(key) == key.size() && created.flush())
            return key;
        created.remove();
        throw std::runtime_error("the key file cannot be written");
    }
    QFile other(path);
    if (other.open(QIODevice::ReadOnly)) {
        const QByteArray otherKey = other.readAll();
        if (otherKey.size() == crypto_secretbox_KEYBYTES)
            return otherKey;
    }
    throw std::runtime_error("the key file cannot be created");
}

} // namespace

DataProtection::DataProtection(QByteArray key)
    : m_key(std::move(key))
{
    InitializeSodium();
    if (m_key.size() != crypto_secretbox_KEYBYTES)
        throw std::invalid_argument("wrong key size");
}

const DataProtection &DataProtection::ForCurrentUser()
{
    static std::unique_ptr<DataProtection> protection;
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (!protection) {
        InitializeSodium();
        const std::optional<QByteArray> storedKey = KeyFromKeychain();
        protection = std::make_unique<DataProtection>(storedKey ? *storedKey : KeyFromFile());
    }
    return *protection;
}

QString DataProtection::Protect(const QString &value) const
{
    if (value.isEmpty())
        return value;
    const QByteArray plain = value.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          plain.size(), nonce, reinterpret_cast<const unsigned char *>(m_key.constData()));
    return QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> DataProtection::Unprotect(const QString &protectedValue) const
{
    if (protectedValue.isEmpty())
        return protectedValue;
    const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        protectedValue.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &decoded = *result;
    if (!result || decoded.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(decoded.constData());
    const auto *sealed = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype sealedSize = decoded.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(sealedSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), sealed, sealedSize, nonce,
                                   reinterpret_cast<const unsigned char *>(m_key.constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace Orzola::Platform
