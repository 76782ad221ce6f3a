/*
 * Loads a search fixture whole; a file that cannot be opened aborts the test program, so no test
 * mistakes it for empty input.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// The bytes of a fixture under tests/support/fixtures/search.
inline QByteArray SearchFixture(const QString &fileName)
{
    QFile file(QStringLiteral(ORZOLA_FIXTURES_DIR "/search/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("A search fixture cannot be read");
    return file.readAll();
}
