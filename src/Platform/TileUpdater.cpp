#include "Platform/TileUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace Orzola::Platform {

namespace {

Q_LOGGING_CATEGORY(lcTileUpdater, "orzola.platform.tile")

bool IsWellFormed(const QString &document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        qCWarning(lcTileUpdater).noquote() << "Tile document is not well-formed:" << reader.errorString();
    return !reader.hasError();
}

} // namespace

TileUpdater TileUpdater::CreateTileUpdaterForApplication()
{
    return TileUpdater(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                       + QStringLiteral("/tile.xml"));
}

TileUpdater::TileUpdater(QString documentPath)
    : m_documentPath(std::move(documentPath))
{
}

bool TileUpdater::Update(const QString &document)
{
    if (!IsWellFormed(document))
        return false;
    const QString folder = QFileInfo(m_documentPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcTileUpdater).noquote() << "Tile folder" << folder << "cannot be created";
        return false;
    }
    const QByteArray bytes = document.toUtf8();
    QSaveFile file(m_documentPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcTileUpdater).noquote() << "Tile document" << m_documentPath << "cannot be written:" << file.errorString();
        return false;
    }
    return true;
}

void TileUpdater::Clear()
{
    QFile file(m_documentPath);
    if (file.exists() && !file.remove())
        qCWarning(lcTileUpdater).noquote() << "Tile document" << m_documentPath << "cannot be removed:" << file.errorString();
}

} // namespace Orzola::Platform
