#pragma once

#include "Infrastructure/Storage/DbThread.h"
#include "Infrastructure/Storage/SqlSession.h"
#include "Infrastructure/Storage/StorageException.h"

#include <QFuture>
#include <QString>

#include <type_traits>

namespace Orzola {

/// An asynchronous connection to a database file. Statements of all connection objects on
/// one file run on the database thread, one at a time, over the one connection the process
/// keeps to that file, which the first statement opens.
class DbConnection
{
public:
    enum class OpenMode { ReadWrite, ReadWriteCreate };

    DbConnection(QString path, OpenMode mode);

    /// Runs work(SqlSession &) on the database thread; see DbThread::RunAsync.
    template <typename Work>
    auto RunAsync(Work work) const -> QFuture<std::invoke_result_t<Work &, SqlSession &>>
    {
        return DbThread::Instance().RunAsync(
            [path = m_path, create = m_mode == OpenMode::ReadWriteCreate, work = std::move(work)]() mutable {
                try {
                    SqlSession session(DbThread::Instance().Open(path, create));
                    return work(session);
                } catch (const StorageException &failure) {
                    NoteFailure(path, failure);
                    throw;
                }
            });
    }

private:
    // Database thread: a file met damaged is made anew at the next start.
    static void NoteFailure(const QString &path, const StorageException &failure);

    QString m_path;
    OpenMode m_mode;
};

} // namespace Orzola
