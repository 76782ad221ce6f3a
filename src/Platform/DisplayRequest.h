#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace Orzola::Platform {

/// Keeps the screen on while a reader needs it, through the desktop's
/// org.freedesktop.ScreenSaver inhibit. At most one inhibit cookie is held per request, however
/// often it is asked to be active; a desktop without the service simply keeps its own timing.
/// The calls are asynchronous: a release that arrives while the inhibit is still pending hands
/// the cookie back as soon as it comes.
class DisplayRequest : public QObject
{
    Q_OBJECT

public:
    explicit DisplayRequest(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~DisplayRequest() override;

    void RequestActive();
    void RequestRelease();

    /// Whether the screen saver has given this request a cookie.
    bool IsHeld() const { return m_cookie.has_value(); }

    /// Releases every live request: suspension leaves nothing that keeps the screen on.
    static void ReleaseAll();

Q_SIGNALS:
    /// An answer to an inhibit or un-inhibit came back (or failed).
    void Settled();

private:
    void Synchronize();
    void Inhibit();
    void UnInhibit(uint cookie);

    QDBusConnection m_bus;
    bool m_wanted = false;
    bool m_pending = false;
    std::optional<uint> m_cookie;
};

} // namespace Orzola::Platform
