/*
 * Checks a tile document and stores it as a file: Update parses the XML first and writes
 * afterwards, so a malformed document does not touch the stored one, and Clear deletes the file.
 */
#include "Platform/TileUpdater.h"

#include "Platform/LocalFiles.h"
#include "Platform/PlatformLogging.h"

#include <QFile>
#include <QXmlStreamReader>

namespace Orzola::Platform {

namespace {

bool IsWellFormed(const QString &document)
{
    // The whole text has to be read, since an error near its end shows up no sooner; atEnd() also
    // turns true on an error, which ends the loop.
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
    return TileUpdater(LocalFiles::PathOf(QStringLiteral("tile.xml")));
}

TileUpdater::TileUpdater(QString documentPath)
    : m_documentPath(std::move(documentPath))
{
}

bool TileUpdater::Update(const QString &document)
{
    if (!IsWellFormed(document))
        return false;
    if (!LocalFiles::WriteAtomically(m_documentPath, document.toUtf8())) {
        qCWarning(lcTileUpdater) << "The tile is not updated";
        return false;
    }
    return true;
}

void TileUpdater::Clear()
{
    QFile file(m_documentPath);
    // A missing file counts as already cleared and logs nothing.
    if (file.exists() && !file.remove())
        qCWarning(lcTileUpdater).noquote()
            << "Tile document" << m_documentPath << "cannot be removed:" << file.errorString();
}

} // namespace Orzola::Platform
