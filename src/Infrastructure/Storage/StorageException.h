#pragma once

#include "Infrastructure/Exceptions/OrzolaException.h"

namespace Orzola {

/// Local storage failed: a statement on the local database, the database file itself, or
/// another of the application's own files.
class StorageException : public OrzolaException
{
public:
    /// resultCode: SQLite's result code, 0 when the failure did not come from SQLite.
    explicit StorageException(const QString &message, int resultCode = 0);
    /// A write of a file of the application's own failed for want of room.
    static StorageException StorageFull(const QString &message);
    /// The settings file cannot be read or written, so changes of the settings are not kept.
    static StorageException SettingsNotKept(const QString &message);

    /// The file is not a database or its content is damaged: it can only be recreated.
    bool IsUnreadableFile() const;
    /// The disk holding the file has no room left.
    bool IsStorageFull() const;
    /// Another process holds the database past the wait for it.
    bool IsBusy() const;
    /// The file or its folder cannot be written.
    bool IsReadOnly() const;
    bool IsSettingsNotKept() const;

private:
    int m_resultCode;
    bool m_settingsNotKept = false;
};

} // namespace Orzola
