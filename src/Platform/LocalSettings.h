#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace Orzola::Platform {

/// One stored setting; the alternative held is its type, and it survives a round trip.
using SettingValue = std::variant<bool, qint32, quint16, double, QString, QDateTime, QUuid>;

/// The application's local settings: typed values and named sub-containers kept in one JSON
/// file. Several processes (the application and its background tasks) may read and write the
/// same file at once: every write merges its change into the file as it is on disk. A write
/// that changes nothing leaves the file alone.
class LocalSettings
{
public:
    /// The settings of the file at filePath; its folder is created on the first write.
    explicit LocalSettings(const QString &filePath);

    /// The application's own settings, under the application's configuration folder.
    static LocalSettings Default();

    /// The value under key; none when the key is missing, holds a container or an unreadable entry.
    std::optional<SettingValue> GetValue(const QString &key) const;

    /// The value under key if it has the type T; a value of another type reads as none.
    template <typename T>
    std::optional<T> Get(const QString &key) const
    {
        const std::optional<SettingValue> value = GetValue(key);
        if (!value)
            return std::nullopt;
        if (const T *typed = std::get_if<T>(&*value))
            return *typed;
        return std::nullopt;
    }

    /// Whether the container holds an entry (a value or a sub-container) under key.
    bool HasKey(const QString &key) const;

    /// The writes are true when the file holds the change; a write that failed keeps the file
    /// as it was and the change in this process only (logged; a full disk is reported to
    /// LocalFiles' storage-full hook).
    bool SetValue(const QString &key, const SettingValue &value);
    /// Stores every value (key, value) in one locked, atomic write of the file.
    bool SetValues(const QList<std::pair<QString, SettingValue>> &values);
    bool Remove(const QString &key);

    /// Tells whoever set the hook, at each write that failed for another reason than a full disk
    /// (a file that cannot be read, a folder that cannot be written), that the changes of this
    /// process are not kept. The hook runs on the writer's thread and inside its locks, as
    /// LocalFiles' storage-full hook does.
    static void SetNotKeptHook(std::function<void()> hook);

    /// The sub-container name, created when it is missing (also when it is only to be read).
    LocalSettings Container(const QString &name) const;

private:
    class Store;

    LocalSettings(std::shared_ptr<Store> store, QStringList containerPath);

    std::shared_ptr<Store> m_store;
    QStringList m_containerPath;
};

} // namespace Orzola::Platform
