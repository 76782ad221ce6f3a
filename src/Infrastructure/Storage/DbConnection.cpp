/*
 * Holds the path and open mode, and reports to Db just those failures whose result code marks the
 * file unreadable.
 */
#include "Infrastructure/Storage/DbConnection.h"

#include "Infrastructure/Storage/Db.h"

namespace Orzola {

DbConnection::DbConnection(QString path, OpenMode mode)
    : m_path(std::move(path))
    , m_mode(mode)
{
}

void DbConnection::NoteFailure(const QString &path, const StorageException &failure)
{
    if (failure.IsUnreadableFile())
        Db::NoteDamaged(path);
}

} // namespace Orzola
