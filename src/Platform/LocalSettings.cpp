#include "Platform/LocalSettings.h"

#include "Platform/BoundedJson.h"
#include "Platform/LocalFiles.h"
#include "Platform/PlatformLogging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include <sys/stat.h>

namespace Orzola::Platform {

namespace {

using Json = nlohmann::json;

// On disk every entry is an object with one member whose name is the type:
// {"double": 13.0}, {"uint16": 1}, {"container": {...}}.
constexpr const char *containerTag = "container";
constexpr const char *boolTag = "bool";
constexpr const char *int32Tag = "int32";
constexpr const char *uint16Tag = "uint16";
constexpr const char *doubleTag = "double";
constexpr const char *textTag = "text";
constexpr const char *dateTimeTag = "dateTime";
constexpr const char *guidTag = "guid";

// QLockFile's own wait sleeps 100 ms and more between tries, while a write holds the lock
// for a few milliseconds only; polling in short steps keeps concurrent writers moving.
constexpr int lockPollMilliseconds = 5;
constexpr int lockTimeoutMilliseconds = 10000;

// A settings document holds a few dozen values; a file far beyond that is not one of ours,
// and reading it at every start would cost seconds.
constexpr qint64 maxFileBytes = 1024 * 1024;
// File times advance in steps of a few milliseconds: a file changed within this span may have
// been written again without any of its facts changing.
constexpr qint64 settledNanoseconds = 1000 * 1000 * 1000;

std::string ToKey(const QString &key)
{
    return key.toStdString();
}

template <typename T>
Json Tagged(const char *tag, const T &value)
{
    Json entry = Json::object();
    entry[tag] = value;
    return entry;
}

struct Encoder
{
    Json operator()(bool value) const { return Tagged(boolTag, value); }
    Json operator()(qint32 value) const { return Tagged(int32Tag, value); }
    Json operator()(quint16 value) const { return Tagged(uint16Tag, value); }
    Json operator()(double value) const { return Tagged(doubleTag, value); }
    Json operator()(const QString &value) const { return Tagged(textTag, value.toStdString()); }

    Json operator()(const QDateTime &value) const
    {
        // Kept with an explicit offset, so local time reads back as the same instant and offset.
        const QDateTime withOffset = value.toOffsetFromUtc(value.offsetFromUtc());
        return Tagged(dateTimeTag, withOffset.toString(Qt::ISODateWithMs).toStdString());
    }

    Json operator()(const QUuid &value) const
    {
        return Tagged(guidTag, value.toString(QUuid::WithoutBraces).toStdString());
    }
};

std::optional<std::int64_t> Integer(const Json &number)
{
    if (number.is_number_unsigned()) {
        const auto value = number.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    if (number.is_number_integer())
        return number.get<std::int64_t>();
    return std::nullopt;
}

template <typename T>
std::optional<SettingValue> IntegerOf(const Json &number)
{
    const std::optional<std::int64_t> value = Integer(number);
    if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max())
        return std::nullopt;
    return static_cast<T>(*value);
}

std::optional<SettingValue> Decode(const Json &entry)
{
    if (!entry.is_object() || entry.size() != 1)
        return std::nullopt;
    const std::string &tag = entry.begin().key();
    const Json &value = entry.begin().value();

    if (tag == boolTag && value.is_boolean())
        return value.get<bool>();
    if (tag == int32Tag)
        return IntegerOf<qint32>(value);
    if (tag == uint16Tag)
        return IntegerOf<quint16>(value);
    if (tag == doubleTag && value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;

    const QString text = QString::fromStdString(value.get<std::string>());
    if (tag == textTag)
        return text;
    if (tag == dateTimeTag) {
        const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (dateTime.isValid())
            return dateTime;
    }
    if (tag == guidTag) {
        const QUuid guid = QUuid::fromString(text);
        if (!guid.isNull() || text == QUuid().toString(QUuid::WithoutBraces))
            return guid;
    }
    return std::nullopt;
}

bool IsContainer(const Json &entry)
{
    return entry.is_object() && entry.size() == 1 && entry.contains(containerTag) && entry.at(containerTag).is_object();
}

const Json *FindContainer(const Json &root, const QStringList &path)
{
    const Json *container = &root;
    for (const QString &name : path) {
        const auto entry = container->find(ToKey(name));
        if (entry == container->end() || !IsContainer(*entry))
            return nullptr;
        container = &entry->at(containerTag);
    }
    return container;
}

Json &OpenContainer(Json &root, const QStringList &path)
{
    Json *container = &root;
    for (const QString &name : path) {
        Json &entry = (*container)[ToKey(name)];
        if (!IsContainer(entry)) {
            if (!entry.is_null())
                qCWarning(lcLocalSettings)
                    << "Setting" << name << "held a value where a container belongs; replaced by an empty container";
            entry = Json::object();
            entry[containerTag] = Json::object();
        }
        container = &entry[containerTag];
    }
    return *container;
}

void LogUnreadableEntries(const Json &container, const QString &prefix)
{
    for (const auto &[key, entry] : container.items()) {
        const QString name = prefix + QString::fromStdString(key);
        if (IsContainer(entry))
            LogUnreadableEntries(entry.at(containerTag), name + QLatin1Char('/'));
        else if (!Decode(entry))
            qCWarning(lcLocalSettings) << "Setting" << name << "is unreadable and reads as no value";
    }
}

/// The document, or none when the bytes are not a settings document; no bytes is an empty one.
std::optional<Json> Parse(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return Json::object();
    // A document nested too deeply reads as corrupt, like any other that cannot be read.
    Json document = BoundedJson::ParseOrDiscarded<Json>(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    return document;
}

QByteArray Serialize(const Json &document)
{
    return QByteArray::fromStdString(document.dump(2, ' ', false, Json::error_handler_t::replace));
}

struct FileContent
{
    bool readable = true;
    bool oversized = false; // then bytes stay empty
    QByteArray bytes;       // empty for a missing file
};

FileContent ReadFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {false, false, {}};
    if (file.size() > maxFileBytes)
        return {true, true, {}};
    return {true, false, file.read(maxFileBytes + 1)};
}

/// What tells one version of the file from another without reading it: a write replaces the
/// file by a new one.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;

    static FileStamp Of(const QString &filePath)
    {
        struct stat status = {};
        if (::stat(QFile::encodeName(filePath).constData(), &status) != 0)
            return {};
        const auto nanoseconds = [](const timespec &time) {
            return std::int64_t(time.tv_sec) * 1000 * 1000 * 1000 + time.tv_nsec;
        };
        return {true,
                status.st_dev,
                status.st_ino,
                status.st_size,
                nanoseconds(status.st_mtim),
                nanoseconds(status.st_ctim)};
    }

    /// Whether a later write would show in the stamp.
    bool IsSettled() const
    {
        return !exists ||
               QDateTime::currentMSecsSinceEpoch() * 1000 * 1000 - std::max(modified, changed) > settledNanoseconds;
    }

    bool operator==(const FileStamp &) const = default;
};

QMutex notKeptHookMutex;

std::function<void()> &notKeptHook()
{
    static std::function<void()> hook;
    return hook;
}

bool AcquireLock(QLockFile &lock)
{
    const QDeadlineTimer deadline(lockTimeoutMilliseconds);
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(lockPollMilliseconds);
    }
    return true;
}

} // namespace

/// The state shared by a file's containers: the document as last read or written.
class LocalSettings::Store
{
public:
    using Change = std::function<void(Json &container)>;

    explicit Store(QString filePath)
        : m_filePath(std::move(filePath))
    {
    }

    const QString &FilePath() const { return m_filePath; }

    std::optional<SettingValue> Value(const QStringList &path, const QString &key)
    {
        const QMutexLocker locker(&m_mutex);
        const Json *entry = Entry(path, key);
        return entry ? Decode(*entry) : std::nullopt;
    }

    bool Has(const QStringList &path, const QString &key)
    {
        const QMutexLocker locker(&m_mutex);
        return Entry(path, key) != nullptr;
    }

    /// Applies the change unless it would leave the container as it is: a write costs a lock
    /// and a synced file, which a start-up pays for every setting it touches.
    bool Update(const QStringList &path, const Change &change)
    {
        const QMutexLocker locker(&m_mutex);
        Refresh();
        if (const Json *container = FindContainer(m_document, path)) {
            Json changed = *container;
            change(changed);
            // A change kept in memory only after a failed write is no change of the file.
            if (changed == *container && !m_unwritten)
                return true;
        }
        return UpdateLocked(path, change);
    }

    void EnsureContainer(const QStringList &path)
    {
        const QMutexLocker locker(&m_mutex);
        Refresh();
        if (!FindContainer(m_document, path))
            UpdateLocked(path, [](Json &) {});
    }

private:
    const Json *Entry(const QStringList &path, const QString &key)
    {
        Refresh();
        const Json *container = FindContainer(m_document, path);
        if (!container)
            return nullptr;
        const auto entry = container->find(ToKey(key));
        return entry == container->end() ? nullptr : &*entry;
    }

    // Another process may have written the file since it was last read; the file is read
    // again only when it may have changed, as every setting read comes here.
    void Refresh()
    {
        const FileStamp stamp = FileStamp::Of(m_filePath);
        if (m_stamp && *m_stamp == stamp && stamp.IsSettled())
            return;
        FileContent file = ReadFile(m_filePath);
        if (!file.readable) {
            m_stamp.reset();
            Fault(QStringLiteral("it cannot be read"));
            return;
        }
        m_stamp = stamp;
        if (file.oversized) {
            if (!m_oversized) {
                m_oversized = true;
                m_bytes.reset();
                m_document = Json::object();
                qCWarning(lcLocalSettings) << "Settings file" << m_filePath << "is corrupt: larger than" << maxFileBytes
                                           << "bytes; defaults are used";
            }
            return;
        }
        m_oversized = false;
        if (m_bytes == file.bytes)
            return;
        m_bytes = std::move(file.bytes);
        if (std::optional<Json> document = Parse(*m_bytes)) {
            m_document = std::move(*document);
            LogUnreadableEntries(m_document, QString());
        } else {
            m_document = Json::object();
            qCWarning(lcLocalSettings) << "Settings file" << m_filePath << "is corrupt; defaults are used";
        }
    }

    bool UpdateLocked(const QStringList &path, const Change &change)
    {
        if (WriteMerged(path, change))
            return true;
        // A full disk is told by its own hook; anything else would lose every change unheard.
        if (!LocalFiles::IsFull(QFileInfo(m_filePath).absolutePath())) {
            std::function<void()> hook;
            {
                const QMutexLocker locker(&notKeptHookMutex);
                hook = notKeptHook();
            }
            if (hook)
                hook();
        }
        // This process keeps the change for as long as the file stays as it is.
        Refresh();
        change(OpenContainer(m_document, path));
        m_unwritten = true;
        return false;
    }

    // Merges the change into the file as it is on disk now, under the cross-process lock.
    bool WriteMerged(const QStringList &path, const Change &change)
    {
        if (!LocalFiles::MakePrivateFolder(QFileInfo(m_filePath).absolutePath()))
            return WriteFault(QStringLiteral("its folder cannot be created"));
        QLockFile lock(m_filePath + QStringLiteral(".lock"));
        if (!AcquireLock(lock))
            return WriteFault(QStringLiteral("it cannot be locked"));

        const FileContent file = ReadFile(m_filePath);
        if (!file.readable)
            return Fault(QStringLiteral("it cannot be read"));
        std::optional<Json> document = file.oversized ? std::nullopt : Parse(file.bytes);
        if (!document) {
            if (!KeepCorruptFileAside())
                return Fault(QStringLiteral("the corrupt file cannot be kept aside"));
            document = Json::object();
        }

        change(OpenContainer(*document, path));
        const QByteArray bytes = Serialize(*document);
        if (bytes != file.bytes) {
            if (!LocalFiles::WriteAtomically(m_filePath, bytes))
                return Fault(QStringLiteral("it cannot be written"));
        }
        m_bytes = bytes;
        m_stamp = FileStamp::Of(m_filePath);
        m_oversized = false;
        m_document = std::move(*document);
        m_faultLogged = false;
        m_unwritten = false;
        return true;
    }

    bool KeepCorruptFileAside()
    {
        const QString asidePath = m_filePath + QStringLiteral(".corrupt");
        QFile::remove(asidePath);
        if (!QFile::rename(m_filePath, asidePath))
            return false;
        qCWarning(lcLocalSettings) << "Corrupt settings file kept as" << asidePath;
        return true;
    }

    bool Fault(const QString &reason)
    {
        if (!m_faultLogged)
            qCWarning(lcLocalSettings).noquote() << "Settings file" << m_filePath << "is not usable:" << reason;
        m_faultLogged = true;
        return false;
    }

    // The lock is a file too: on a full disk it is the first write that fails.
    bool WriteFault(const QString &reason)
    {
        if (LocalFiles::IsFull(QFileInfo(m_filePath).absolutePath()))
            LocalFiles::ReportStorageFull();
        return Fault(reason);
    }

    const QString m_filePath;
    QMutex m_mutex;
    // The file content m_document was read from; none before the first read and for a file
    // too large to be read.
    std::optional<QByteArray> m_bytes;
    std::optional<FileStamp> m_stamp; // of the file as last read
    bool m_oversized = false;
    Json m_document = Json::object();
    bool m_faultLogged = false;
    // The document holds changes that the file does not.
    bool m_unwritten = false;
};

LocalSettings::LocalSettings(const QString &filePath)
    : LocalSettings(std::make_shared<Store>(filePath), {})
{
}

LocalSettings::LocalSettings(std::shared_ptr<Store> store, QStringList containerPath)
    : m_store(std::move(store))
    , m_containerPath(std::move(containerPath))
{
}

LocalSettings LocalSettings::Default()
{
    // Looked up on every call, so a test that points the configuration folder elsewhere
    // gets a file of its own.
    const QString filePath =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.json");
    static QMutex mutex;
    static std::shared_ptr<Store> store;
    const QMutexLocker locker(&mutex);
    if (!store || store->FilePath() != filePath)
        store = std::make_shared<Store>(filePath);
    return LocalSettings(store, {});
}

std::optional<SettingValue> LocalSettings::GetValue(const QString &key) const
{
    return m_store->Value(m_containerPath, key);
}

bool LocalSettings::HasKey(const QString &key) const
{
    return m_store->Has(m_containerPath, key);
}

bool LocalSettings::SetValue(const QString &key, const SettingValue &value)
{
    return SetValues({{key, value}});
}

bool LocalSettings::SetValues(const QList<std::pair<QString, SettingValue>> &values)
{
    Json entries = Json::object();
    for (const auto &[key, value] : values)
        entries[ToKey(key)] = std::visit(Encoder(), value);
    return m_store->Update(m_containerPath, [&](Json &container) {
        for (const auto &[key, entry] : entries.items())
            container[key] = entry;
    });
}

bool LocalSettings::Remove(const QString &key)
{
    return m_store->Update(m_containerPath, [&](Json &container) { container.erase(ToKey(key)); });
}

void LocalSettings::SetNotKeptHook(std::function<void()> hook)
{
    const QMutexLocker locker(&notKeptHookMutex);
    notKeptHook() = std::move(hook);
}

LocalSettings LocalSettings::Container(const QString &name) const
{
    QStringList path = m_containerPath;
    path.append(name);
    m_store->EnsureContainer(path);
    return LocalSettings(m_store, path);
}

} // namespace Orzola::Platform
