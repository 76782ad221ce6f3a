#include "Infrastructure/Storage/StorageException.h"

namespace Orzola {

namespace {

// SQLite's primary result codes; extended codes keep them in the low byte.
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

bool StorageException::IsUnreadableFile() const
{
    const int primary = m_resultCode & 0xff;
    return primary == sqliteCorrupt || primary == sqliteNotADatabase;
}

bool StorageException::IsStorageFull() const
{
    return (m_resultCode & 0xff) == sqliteFull;
}

} // namespace Orzola
