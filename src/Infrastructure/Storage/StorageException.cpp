/*
 * Carries a storage failure's message with SQLite's result code and sorts it into the kinds
 * callers react to. The tests compare the low byte, so an extended code counts as its primary one.
 * A failure with code 0 answers false to the four code tests.
 */
#include "Infrastructure/Storage/StorageException.h"

namespace Orzola {

namespace {

// SQLite's primary result codes; extended codes keep them in the low byte.
constexpr int sqliteBusy = 5;
constexpr int sqliteLocked = 6;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteCorrupt = 11;
constexpr int sqliteFull = 13;
constexpr int sqliteNotADatabase = 26;

} // namespace

StorageException::StorageException(const QString &message, int resultCode)
    : OrzolaException(message)
    , m_resultCode(resultCode)
{
}

StorageException StorageException::StorageFull(const QString &message)
{
    return StorageException(message, sqliteFull);
}

StorageException StorageException::SettingsNotKept(const QString &message)
{
    // The code stays 0, so this failure is recognised by its flag alone.
    StorageException failure(message);
    failure.m_settingsNotKept = true;
    return failure;
}

bool StorageException::IsUnreadableFile() const
{
    // The extended code 267 is 256 + 11, and masking leaves 11, sqliteCorrupt.
    const int primary = m_resultCode & 0xff;
    return primary == sqliteCorrupt || primary == sqliteNotADatabase;
}

bool StorageException::IsStorageFull() const
{
    return (m_resultCode & 0xff) == sqliteFull;
}

bool StorageException::IsBusy() const
{
    const int primary = m_resultCode & 0xff;
    return primary == sqliteBusy || primary == sqliteLocked;
}

bool StorageException::IsReadOnly() const
{
    return (m_resultCode & 0xff) == sqliteReadOnly;
}

bool StorageException::IsSettingsNotKept() const
{
    return m_settingsNotKept;
}

} // namespace Orzola
