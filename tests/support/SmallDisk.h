#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace Orzola::Testing {

// A 1 MiB file system mounted over a folder for one test, so that it can be filled up; mounting
// takes root, so IsMounted() is false elsewhere and the test skips.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &folder)
        : m_folder(folder)
    {
        if (!QDir().mkpath(folder))
            return;
        m_mounted =
            Run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=1m,mode=0700"), QStringLiteral("tmpfs"), folder});
    }

    ~SmallDisk()
    {
        if (m_mounted)
            Run(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }

    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool IsMounted() const { return m_mounted; }

    // Takes every free page but freePages; true when the disk was full before they were given back.
    bool Fill(int freePages = 0) const
    {
        QFile filler(QDir(m_folder).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray page(pageBytes, 'x');
        while (filler.write(page) == page.size()) {
        }
        const bool full = filler.write("x", 1) != 1;
        return full && filler.resize(filler.size() - qint64(freePages) * pageBytes);
    }

private:
    static bool Run(const QString &program, const QStringList &arguments)
    {
        // A test may have put stand-ins alone on PATH (the fake systemd).
        QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            found = QStandardPaths::findExecutable(program, {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
        if (found.isEmpty())
            return false;
        QProcess process;
        process.start(found, arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    static constexpr int pageBytes = 4096;

    QString m_folder;
    bool m_mounted = false;
};

} // namespace Orzola::Testing
