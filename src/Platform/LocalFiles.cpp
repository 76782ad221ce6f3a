#include "Platform/LocalFiles.h"

#include "Platform/PlatformLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <unistd.h>

namespace Orzola::Platform {

namespace {

// Less room than this cannot take even a small settings file with its lock.
constexpr qint64 fullBelowBytes = 64 * 1024;

QMutex hookMutex;

std::function<void()> &storageFullHook()
{
    static std::function<void()> hook;
    return hook;
}

// Fails the write, and reports a full disk to the hook.
bool WriteFailed(const QString &folder)
{
    if (LocalFiles::IsFull(folder))
        LocalFiles::ReportStorageFull();
    return false;
}

} // namespace

QString LocalFiles::PathOf(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(name);
}

bool LocalFiles::MakePrivateFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !MakePrivateFolder(parent))
        return false;
    return QDir().mkdir(folder, PrivateFolder) || QFileInfo(folder).isDir();
}

bool LocalFiles::WriteAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!MakePrivateFolder(folder)) {
        qCWarning(lcLocalFiles).noquote() << path << "cannot be written: the folder" << folder << "cannot be created";
        return WriteFailed(folder);
    }
    // Unbuffered, so a full disk fails the write itself: a failed flush of a buffered tail
    // would not stop the commit from putting an empty or cut file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        (permissions && !file.setPermissions(permissions)) || file.write(bytes) != bytes.size() || !file.flush()) {
        qCWarning(lcLocalFiles).noquote() << path << "cannot be written:" << file.errorString();
        return WriteFailed(folder);
    }
    // The commit ignores a failed sync; a file system may only find out there that it is full.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        qCWarning(lcLocalFiles).noquote() << path << "cannot be written:" << qt_error_string(errno);
        file.cancelWriting();
        return WriteFailed(folder);
    }
    if (!file.commit()) {
        qCWarning(lcLocalFiles).noquote() << path << "cannot be written:" << file.errorString();
        return WriteFailed(folder);
    }
    return true;
}

bool LocalFiles::IsFull(const QString &path)
{
    QFileInfo existing(path);
    while (!existing.exists() && !existing.isRoot() && existing.absolutePath() != existing.absoluteFilePath())
        existing.setFile(existing.absolutePath());
    const QStorageInfo storage(existing.absoluteFilePath());
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() < fullBelowBytes;
}

void LocalFiles::ReportStorageFull()
{
    std::function<void()> hook;
    {
        const QMutexLocker locker(&hookMutex);
        hook = storageFullHook();
    }
    if (hook)
        hook();
}

void LocalFiles::SetStorageFullHook(std::function<void()> hook)
{
    const QMutexLocker locker(&hookMutex);
    storageFullHook() = std::move(hook);
}

} // namespace Orzola::Platform
