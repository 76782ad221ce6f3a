#pragma once

#include <QByteArray>

class QNetworkAccessManager;
class QUrl;

namespace Orzola::Platform {

/// The one network access manager of the process, and a fire-and-forget JSON post for the
/// reporting clients.
class NetworkAccess
{
public:
    /// Made on first use on the UI thread; deleted as the application object ends, while it
    /// still delivers events.
    static QNetworkAccessManager *Manager();

    /// Posts `body` as JSON and returns at once; a failure is logged, never thrown.
    static void PostJson(const QUrl &endpoint, const QByteArray &body);
};

} // namespace Orzola::Platform
