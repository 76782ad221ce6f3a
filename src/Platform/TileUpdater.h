#pragma once

#include <QString>

namespace Orzola::Platform {

/// The application's tile: the XML document it shows, kept as a file that the running
/// application presents. Each update replaces the document.
class TileUpdater
{
public:
    /// The updater of the application's own tile, whose document lives in the local data folder.
    static TileUpdater CreateTileUpdaterForApplication();

    explicit TileUpdater(QString documentPath);

    QString DocumentPath() const { return m_documentPath; }

    /// Stores document as the tile's content; false, with the earlier content left in place,
    /// when it is not well-formed XML or cannot be written.
    bool Update(const QString &document);

    /// Leaves the tile without content.
    void Clear();

private:
    QString m_documentPath;
};

} // namespace Orzola::Platform
