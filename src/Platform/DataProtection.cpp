#include "Platform/DataProtection.h"

#include "Platform/KeyringWait.h"
#include "Platform/LocalFiles.h"
#include "Platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Orzola::Platform {

namespace {

const QString keychainService = QStringLiteral("Orzola");
const QString keychainEntry = QStringLiteral("data-protection-key");
const QString secretService = QStringLiteral("org.freedesktop.secrets");
const QString keyFileName = QStringLiteral("data-protection.key");
// The Secret Service answers at once unless it asks the person first (to unlock the keyring,
// to make one): a wait longer than this is taken as waiting for them, and the window says so.
constexpr int promptNoticeMs = 700;
const QString defaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");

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
    return bus.interface()->isServiceRegistered(secretService).value() ||
           bus.interface()->activatableServiceNames().value().contains(secretService);
}

// Waits on this thread for the work that begin starts (its objects children of the loop, so
// that none of its answers comes after the wait) until it calls finished, until the person goes
// on without the keyring, or, when bounded, until the bound. Whether it finished.
bool WaitFor(const std::function<void(QEventLoop &loop, std::function<void()> finished)> &begin, bool bounded)
{
    KeyringWait &wait = KeyringWait::Instance();
    QEventLoop loop;
    wait.Enter([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    if (wait.IsGivenUp()) {
        wait.Leave();
        return false;
    }
    bool done = false;
    if (bounded)
        QTimer::singleShot(wait.AnswerBound(), &loop, &QEventLoop::quit);
    QTimer notice;
    notice.setSingleShot(true);
    QObject::connect(&notice, &QTimer::timeout, &loop, [&wait] { wait.MarkWaiting(); });
    notice.start(promptNoticeMs);
    begin(loop, [&done, &loop] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    wait.Leave();
    return done;
}

struct KeychainAnswer
{
    bool Finished = false;
    QKeychain::Error Error = QKeychain::NoError;
    QByteArray Data;
};

// Runs job to its end, or to the end of the wait. A job that outlives the wait deletes itself
// later.
KeychainAnswer Run(QKeychain::Job *job, bool bounded)
{
    KeychainAnswer answer;
    bool started = false;
    answer.Finished = WaitFor(
        [job, &answer, &started](QEventLoop &loop, const std::function<void()> &finished) {
            QObject::connect(job, &QKeychain::Job::finished, &loop, [&answer, finished](QKeychain::Job *ended) {
                answer.Error = ended->error();
                if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(ended))
                    answer.Data = read->binaryData();
                finished();
            });
            job->setKey(keychainEntry);
            started = true;
            job->start();
        },
        bounded);
    if (!started)
        delete job;
    return answer;
}

enum class Readiness { Silent, Open, MayAsk };

// Whether the Secret Service answers at all, and whether the key is to be had without asking
// the person: the default keyring open. A locked one, or none yet, prompts first.
Readiness AskReadiness()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        secretService, defaultCollection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    QDBusMessage reply;
    const bool answered = WaitFor(
        [&call, &reply](QEventLoop &loop, const std::function<void()> &finished) {
            // The bound is the wait's own.
            const QDBusPendingCall pending =
                QDBusConnection::sessionBus().asyncCall(call, std::numeric_limits<int>::max());
            auto *watcher = new QDBusPendingCallWatcher(pending, &loop);
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &loop,
                             [&reply, finished](QDBusPendingCallWatcher *ended) {
                                 reply = ended->reply();
                                 finished();
                             });
        },
        true);
    if (!answered || (reply.type() == QDBusMessage::ErrorMessage &&
                      (reply.errorName() == QDBusError::errorString(QDBusError::NoReply) ||
                       reply.errorName() == QDBusError::errorString(QDBusError::Timeout) ||
                       reply.errorName() == QDBusError::errorString(QDBusError::Disconnected))))
        return Readiness::Silent;
    const bool open = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                      !qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
    return open ? Readiness::Open : Readiness::MayAsk;
}

using Reply = DataProtection::KeyringReply;

// The key from the Secret Service, created there when it has none.
Reply SystemKeyring()
{
    if (!SecretServiceAnswers())
        return {Reply::Outcome::Absent, {}};
    // A keyring that answers but asks the person first is waited for as long as they take where
    // someone can answer (they may go on without it); only a service that does not answer at
    // all, or a prompt nobody can answer, ends at the bound.
    const Readiness readiness = AskReadiness();
    if (readiness == Readiness::Silent)
        return {Reply::Outcome::NoAnswer, {}};
    const bool bounded = readiness == Readiness::Open || !KeyringWait::Instance().IsAttended();
    const KeychainAnswer read = Run(new QKeychain::ReadPasswordJob(keychainService), bounded);
    if (!read.Finished)
        return {Reply::Outcome::NoAnswer, {}};
    if (read.Error == QKeychain::NoError && read.Data.size() == crypto_secretbox_KEYBYTES)
        return {Reply::Outcome::Key, read.Data};
    if (read.Error != QKeychain::EntryNotFound)
        return {Reply::Outcome::Refused, {}};
    const QByteArray key = NewKey();
    auto *write = new QKeychain::WritePasswordJob(keychainService);
    write->setBinaryData(key);
    const KeychainAnswer written = Run(write, bounded);
    if (!written.Finished)
        return {Reply::Outcome::NoAnswer, {}};
    if (written.Error != QKeychain::NoError)
        return {Reply::Outcome::Refused, {}};
    return {Reply::Outcome::Key, key};
}

QString LegacyKeyFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(keyFileName);
}

std::optional<QByteArray> ReadKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

// Only the user may enter the key's folder and read the key, whatever made them (an older
// version, a copy by hand): they are closed as the application's other folders are.
void ClosePrivate(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFile::setPermissions(folder, LocalFiles::PrivateFolder) ||
        (QFile::exists(path) && !QFile::setPermissions(path, LocalFiles::PrivateFile)))
        qCWarning(lcProtection) << "The key file or its folder cannot be made private";
}

// Puts key at path unless a file is there already, all at once: a second process starting at
// the same moment reads the first one's key, never a part of it. The key that is there wins;
// none when what is there is no key.
std::optional<QByteArray> PlaceKey(const QString &path, const QByteArray &key)
{
    if (!LocalFiles::MakePrivateFolder(QFileInfo(path).absolutePath()))
        throw std::runtime_error("the key folder cannot be created");
    ClosePrivate(path);
    QTemporaryFile written(path + QStringLiteral(".XXXXXX"));
    if (!written.open() || !written.setPermissions(LocalFiles::PrivateFile) || written.write(key) != key.size() ||
        !written.flush() || ::fsync(written.handle()) != 0)
        throw std::runtime_error("the key file cannot be written");
    if (::link(QFile::encodeName(written.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
        return key;
    if (errno != EEXIST)
        throw std::runtime_error("the key file cannot be created");
    return ReadKey(path);
}

std::optional<QByteArray> ExistingFileKey()
{
    const QString path = DataProtection::KeyFilePath();
    if (const std::optional<QByteArray> key = ReadKey(path)) {
        ClosePrivate(path);
        return key;
    }
    // A key file of an earlier version lay in the data folder; it moves to its own folder.
    if (const std::optional<QByteArray> legacy = ReadKey(LegacyKeyFilePath())) {
        const std::optional<QByteArray> key = PlaceKey(path, *legacy);
        if (key == legacy)
            QFile::remove(LegacyKeyFilePath());
        return key;
    }
    return std::nullopt;
}

QByteArray FileKey()
{
    if (const std::optional<QByteArray> key = ExistingFileKey())
        return *key;
    const QString path = DataProtection::KeyFilePath();
    if (const std::optional<QByteArray> key = PlaceKey(path, NewKey()))
        return *key;
    qCWarning(lcProtection) << "The key file is damaged; a new key is made and stored secrets are lost";
    QFile::remove(path);
    if (const std::optional<QByteArray> key = PlaceKey(path, NewKey()))
        return *key;
    throw std::runtime_error("the key file cannot be created");
}

QByteArray MarkerOf(DataProtection::KeySource source)
{
    switch (source) {
    case DataProtection::KeySource::Keyring:
        return QByteArrayLiteral("k:");
    case DataProtection::KeySource::File:
        return QByteArrayLiteral("f:");
    case DataProtection::KeySource::Session:
        return QByteArrayLiteral("s:");
    }
    return {};
}

std::optional<QString> Open(const QByteArray &key, const QByteArray &encoded)
{
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &decoded = *result;
    if (!result || decoded.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(decoded.constData());
    const auto *sealed = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype sealedSize = decoded.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(sealedSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), sealed, sealedSize, nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace

DataProtection::DataProtection(QByteArray key)
    : DataProtection(KeySource::File, {{KeySource::File, std::move(key)}})
{
}

DataProtection::DataProtection(KeySource sealing, std::map<KeySource, QByteArray> keys)
    : m_sealing(sealing)
    , m_keys(std::move(keys))
{
    InitializeSodium();
    for (const auto &[source, key] : m_keys) {
        if (key.size() != crypto_secretbox_KEYBYTES)
            throw std::invalid_argument("wrong key size");
    }
    if (!m_keys.count(m_sealing))
        throw std::invalid_argument("no key to seal with");
}

QString DataProtection::KeyFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("orzola-keys/") + keyFileName);
}

DataProtection DataProtection::ForKeyring(const Keyring &keyring)
{
    InitializeSodium();
    const KeyringReply reply = keyring();
    std::map<KeySource, QByteArray> keys;
    if (reply.Result == KeyringReply::Outcome::Absent) {
        keys[KeySource::File] = FileKey();
        DataProtection protection(KeySource::File, std::move(keys));
        protection.m_noKeyringKeyReason = QStringLiteral("no system keyring is running");
        return protection;
    }
    if (const std::optional<QByteArray> fileKey = ExistingFileKey())
        keys[KeySource::File] = *fileKey;
    if (reply.Result == KeyringReply::Outcome::Key && reply.Key.size() == crypto_secretbox_KEYBYTES) {
        keys[KeySource::Keyring] = reply.Key;
        return DataProtection(KeySource::Keyring, std::move(keys));
    }
    qCWarning(lcProtection) << "The Secret Service gave no key; secrets are kept for this session only";
    keys[KeySource::Session] = NewKey();
    DataProtection protection(KeySource::Session, std::move(keys));
    if (reply.Result == KeyringReply::Outcome::Refused)
        protection.m_noKeyringKeyReason = QStringLiteral("the system keyring refused Orzola access");
    else if (KeyringWait::Instance().IsGivenUp())
        protection.m_noKeyringKeyReason = QStringLiteral("the system keyring was not opened");
    else
        protection.m_noKeyringKeyReason = QStringLiteral("the system keyring did not answer");
    return protection;
}

namespace {

struct Prepared
{
    std::mutex Mutex;
    std::unique_ptr<DataProtection> Protection;
    std::exception_ptr Failure;
    QThread *Thread = nullptr;
};

Prepared &CurrentUsers()
{
    // Never destroyed: a thread still preparing it must not meet it gone.
    static Prepared *prepared = new Prepared;
    return *prepared;
}

// At the application object's end: a preparation that still waits for the keyring stops
// waiting, and its thread ends before what it uses goes.
void EndPreparation()
{
    QThread *thread = CurrentUsers().Thread;
    if (!thread)
        return;
    if (!thread->isFinished())
        KeyringWait::Instance().GoOnWithout();
    thread->wait();
    delete thread;
    CurrentUsers().Thread = nullptr;
}

} // namespace

const DataProtection &DataProtection::ForCurrentUser()
{
    Prepared &prepared = CurrentUsers();
    const std::lock_guard lock(prepared.Mutex);
    if (!prepared.Protection && !prepared.Failure) {
        try {
            prepared.Protection = std::make_unique<DataProtection>(ForKeyring(&SystemKeyring));
        } catch (...) {
            prepared.Failure = std::current_exception();
        }
    }
    if (prepared.Failure)
        std::rethrow_exception(prepared.Failure);
    return *prepared.Protection;
}

QFuture<void> DataProtection::PrepareForCurrentUser()
{
    // A thread of its own: the pool's threads run the application's other work meanwhile.
    static const QFuture<void> prepared = [] {
        QFutureInterface<void> interface;
        interface.reportStarted();
        QThread *thread = QThread::create([interface]() mutable {
            // A failure is kept, and reported to each caller where the key is used.
            try {
                ForCurrentUser();
            } catch (const std::exception &failure) {
                qCWarning(lcProtection) << "The key could not be prepared:" << failure.what();
            }
            interface.reportFinished();
        });
        CurrentUsers().Thread = thread;
        qAddPostRoutine(&EndPreparation);
        thread->start();
        return interface.future();
    }();
    return prepared;
}

QString DataProtection::Protect(const QString &value) const
{
    if (value.isEmpty())
        return value;
    const QByteArray &key = m_keys.at(m_sealing);
    const QByteArray plain = value.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), plain.size(), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return QString::fromLatin1(MarkerOf(m_sealing) + sealed.toBase64());
}

std::optional<QString> DataProtection::Unprotect(const QString &protectedValue) const
{
    if (protectedValue.isEmpty())
        return protectedValue;
    const QByteArray text = protectedValue.toLatin1();
    for (const auto &[source, key] : m_keys) {
        const QByteArray marker = MarkerOf(source);
        if (text.startsWith(marker))
            return Open(key, text.mid(marker.size()));
    }
    // Sealed before values named their key's source: whichever key opens it.
    for (const auto &[source, key] : m_keys) {
        if (const std::optional<QString> plain = Open(key, text))
            return plain;
    }
    return std::nullopt;
}

bool DataProtection::IsKeyNotAtHand(const QString &protectedValue) const
{
    if (m_keys.count(KeySource::Keyring))
        return false;
    const QByteArray text = protectedValue.toLatin1();
    for (const KeySource source : {KeySource::File, KeySource::Session}) {
        if (text.startsWith(MarkerOf(source)))
            return false;
    }
    // The keyring's, or one sealed before values named their key's source.
    return !Unprotect(protectedValue).has_value();
}

} // namespace Orzola::Platform
