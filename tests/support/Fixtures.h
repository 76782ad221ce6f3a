#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace Orzola::Testing {

// A file under tests/support/fixtures, by its path below that folder.
inline QString FixturePath(QAnyStringView name)
{
    return QStringLiteral(ORZOLA_FIXTURES_DIR "/") + name.toString();
}

// The bytes of a fixture. Without it no case means anything, so a missing one ends the run.
inline QByteArray Fixture(QAnyStringView name)
{
    QFile file(FixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The fixture %s cannot be read", qPrintable(name.toString()));
    return file.readAll();
}

} // namespace Orzola::Testing
