// The settings file as it may be found on disk: it reads as values, or as corrupt and empty.
#include "FuzzTarget.h"

#include "Platform/LocalSettings.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzTarget::Quiet();
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const Orzola::Platform::LocalSettings settings(path);
    for (const QString &key : {QStringLiteral("a"), QStringLiteral("MeasureUnit"), QStringLiteral("")})
        Q_UNUSED(settings.GetValue(key));
    Q_UNUSED(settings.Container(QStringLiteral("Location")).GetValue(QStringLiteral("Latitude")));
    return 0;
}
