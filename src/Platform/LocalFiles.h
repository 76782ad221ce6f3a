#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace Orzola::Platform {

/// The application's own files in its local data folder.
class LocalFiles
{
public:
    LocalFiles() = delete;

    /// Only the user may read or write the application's files, and enter its folders.
    static constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    static constexpr QFileDevice::Permissions PrivateFolder =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

    /// Creates the folder with any missing parents, each one it creates private (0700); false
    /// when it cannot be created.
    static bool MakePrivateFolder(const QString &path);

    /// Where the file called name lives in the local data folder.
    static QString PathOf(const QString &name);

    /// Replaces the file at path with bytes all at once, creating its folder: a reader sees the
    /// old content or the new, never a mix or a tail of a longer old one. False when the file
    /// was not written; the reason is logged.
    [[nodiscard]] static bool WriteAtomically(const QString &path, const QByteArray &bytes,
                                              QFileDevice::Permissions permissions = PrivateFile);

    /// Whether the file system that holds path has no room left; asked after a write there failed.
    static bool IsFull(const QString &path);
    /// Tells whoever set the hook that a write of the application's files failed on a full disk.
    /// The hook runs at once, on the writer's thread and inside its locks: it must not wait for
    /// anything, nor write a file itself.
    static void ReportStorageFull();
    static void SetStorageFullHook(std::function<void()> hook);
};

} // namespace Orzola::Platform
