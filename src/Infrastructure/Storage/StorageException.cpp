#include "Infrastructure/Storage/StorageException.h"

namespace Orzola {

namespace {

// SQLite's primary result codes; extended codes keep them in the low byte.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

} // namespace

StorageException::StorageException(const QString &message, int resultCode)
    : OrzolaException(message)
    , m_resultCode(resultCode)
{
}

bool StorageException::IsUnreadableFile() const
{
    const int primary = m_resultCode & 0xff;
    return primary == sqliteCorrupt || primary == sqliteNotADatabase;
}

} // namespace Orzola
