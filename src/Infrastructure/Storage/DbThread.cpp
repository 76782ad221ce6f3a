#include "Infrastructure/Storage/DbThread.h"

#include "Infrastructure/Storage/StorageException.h"
#include "Platform/LocalFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

namespace Orzola {

namespace {

// Long enough for any one statement of the other process, short enough that a database
// locked at start reaches the failure policy soon.
constexpr int busyTimeoutMs = 5000;

void stopAtExit()
{
    DbThread::Instance().Stop();
}

} // namespace

DbThread &DbThread::Instance()
{
    static DbThread thread;
    static std::once_flag started;
    std::call_once(started, [] {
        thread.setObjectName(QStringLiteral("orzola-db"));
        thread.start();
        // Static destruction would come after Qt Sql's own, with connections still open.
        if (QCoreApplication::instance())
            qAddPostRoutine(stopAtExit);
    });
    return thread;
}

DbThread::~DbThread()
{
    Stop();
}

void DbThread::Stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    wait();
}

void DbThread::Post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void DbThread::run()
{
    // A queue of our own rather than the thread's event queue: a job that runs a local event
    // loop (the key store's answer) must not start the next statement inside it.
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
    const QStringList paths = m_connectionNames.keys();
    for (const QString &path : paths)
        Close(path);
}

QSqlDatabase DbThread::Open(const QString &path, bool create)
{
    const auto found = m_connectionNames.constFind(path);
    if (found != m_connectionNames.constEnd())
        return QSqlDatabase::database(*found, false);

    // SQLite gives its journal the permissions of the database file, so the file is made
    // private before SQLite creates it, and made private where an older run left it open.
    if (create && !QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, Platform::LocalFiles::PrivateFile))
            file.close();
    }
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, Platform::LocalFiles::PrivateFile);

    const QString name = QStringLiteral("orzola-db-%1").arg(++m_connectionCount);
    QSqlError error;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // SQLite's URI mode "rw" opens an existing file only; "rwc" creates a missing one.
        QUrl uri = QUrl::fromLocalFile(path);
        uri.setQuery(create ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
        database.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        // A background task and the running application share the file: a writer waits for
        // the other's lock this long instead of failing with "database is locked".
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (database.open()) {
            m_connectionNames.insert(path, name);
            return database;
        }
        error = database.lastError();
    }
    QSqlDatabase::removeDatabase(name);
    throw StorageException(error.text(), error.nativeErrorCode().toInt());
}

void DbThread::Close(const QString &path)
{
    const QString name = m_connectionNames.take(path);
    if (name.isEmpty())
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

} // namespace Orzola
