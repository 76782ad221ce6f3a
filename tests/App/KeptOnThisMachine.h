#pragma once

#include "support/TemporaryHome.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace Orzola::ShellTesting {

/// Keeps the running application on this machine: the tokens' key goes to a key file in home,
/// never to the developer's keyring, and every service it would call is unreachable.
inline void KeepOnThisMachine(const Testing::TemporaryHome &home, const QTemporaryDir &runtime)
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QByteArray("unix:path=") + QFile::encodeName(home.FilePath(QStringLiteral("no-bus"))));
    for (const char *name : {"ORZOLA_SERVER_API_BASE_URL", "ORZOLA_DEEP_LINK_SERVICE_URL"})
        qputenv(name, "http://127.0.0.1:9/");
    qputenv("ORZOLA_TRACKER_ENDPOINT", "");
    qputenv("ORZOLA_TELEMETRY_ENDPOINT", "");
}

} // namespace Orzola::ShellTesting
