#pragma once

#include <QByteArray>

#include <QtGlobal>

class QNetworkAccessManager;
class QNetworkReply;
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

    /// Bounds what Qt's network thread reads of the answer ahead of the reader to `bytes`.
    /// Called at once on a reply just made, before anything else is done with it.
    static void LimitReadAhead(QNetworkReply *reply, qint64 bytes);
};

} // namespace Orzola::Platform
