#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace Orzola::Testing {

// Settings, local data and cache folders of the test's own, gone when it ends.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral("cache")).toUtf8());
    }

    bool IsValid() const { return m_dir.isValid(); }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace Orzola::Testing
