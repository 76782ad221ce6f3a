#include "Platform/LocalFiles.h"

#include "Platform/PlatformLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

namespace Orzola::Platform {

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
        return false;
    }
    // Unbuffered, so a full disk fails the write itself: a failed flush of a buffered tail
    // would not stop the commit from putting an empty or cut file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        (permissions && !file.setPermissions(permissions)) || file.write(bytes) != bytes.size() || !file.flush()) {
        qCWarning(lcLocalFiles).noquote() << path << "cannot be written:" << file.errorString();
        return false;
    }
    // The commit ignores a failed sync; a file system may only find out there that it is full.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        qCWarning(lcLocalFiles).noquote() << path << "cannot be written:" << qt_error_string(errno);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCWarning(lcLocalFiles).noquote() << path << "cannot be written:" << file.errorString();
        return false;
    }
    return true;
}

} // namespace Orzola::Platform
