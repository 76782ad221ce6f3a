#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Points the data folder at home and the session bus nowhere, so that the data-protection key
// goes to a key file there and never to the developer's keyring.
inline void UseOnlyAKeyFileIn(const QTemporaryDir &home)
{
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + home.filePath(QStringLiteral("no-bus")).toUtf8());
}
