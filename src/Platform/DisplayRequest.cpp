/*
 * Brings the screen saver's inhibit in line with what the caller last wanted. RequestActive and
 * RequestRelease only record the wish; Synchronize compares it with the cookie held and sends
 * Inhibit or UnInhibit where they differ. While an Inhibit is pending nothing more is sent, and
 * its answer synchronizes again, so a wish changed meanwhile is carried out then. The list of live
 * requests has no lock, so requests belong on one thread.
 */
#include "Platform/DisplayRequest.h"

#include "Platform/PlatformLogging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QList>
#include <QPointer>

namespace Orzola::Platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");

QList<DisplayRequest *> &liveRequests()
{
    static QList<DisplayRequest *> requests;
    return requests;
}

QDBusMessage call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Never start a screen saver just to keep it from starting.
    message.setAutoStartService(false);
    return message;
}

} // namespace

DisplayRequest::DisplayRequest(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    liveRequests().append(this);
}

DisplayRequest::~DisplayRequest()
{
    liveRequests().removeOne(this);
    // A pending inhibit is handed back by its watcher, which outlives this object.
    if (m_cookie) {
        UnInhibit(*m_cookie);
    }
}

void DisplayRequest::RequestActive()
{
    m_wanted = true;
    Synchronize();
}

void DisplayRequest::RequestRelease()
{
    m_wanted = false;
    Synchronize();
}

void DisplayRequest::ReleaseAll()
{
    for (DisplayRequest *request : std::as_const(liveRequests())) {
        request->RequestRelease();
    }
}

void DisplayRequest::Synchronize()
{
    if (m_pending) {
        return; // the answer's handler synchronizes again
    }
    // Wanted and held, or neither, needs no call, which keeps repeated requests to a single
    // cookie.
    if (m_wanted && !m_cookie) {
        Inhibit();
    } else if (!m_wanted && m_cookie) {
        const uint cookie = *m_cookie;
        // Cleared before the call goes out, so a second release or the destructor cannot hand the
        // same cookie back twice.
        m_cookie.reset();
        UnInhibit(cookie);
    }
}

void DisplayRequest::Inhibit()
{
    // The wish stays set without a bus, so a later RequestActive comes here again.
    if (!m_bus.isConnected()) {
        return;
    }
    m_pending = true;
    const QDBusMessage message =
        call(QStringLiteral("Inhibit"), {QStringLiteral("Orzola"), QStringLiteral("Showing a recipe's directions")});
    // The watcher has no parent and is its own connection context, so the answer is handled even
    // when the request is gone; the captured bus copy then returns the cookie.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [self = QPointer<DisplayRequest>(this), bus = m_bus](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<uint> reply = *finished;
                         std::optional<uint> cookie;
                         if (reply.isError()) {
                             qCDebug(lcDisplayRequest) << "No screen-saver inhibit:" << reply.error().name();
                         } else {
                             cookie = reply.value();
                         }
                         if (!self) {
                             if (cookie) {
                                 QDBusConnection(bus).asyncCall(call(QStringLiteral("UnInhibit"), {*cookie}));
                             }
                             return;
                         }
                         self->m_pending = false;
                         self->m_cookie = cookie;
                         if (!cookie) {
                             // Asking again would fail again; the next request tries anew.
                             self->m_wanted = false;
                         }
                         // Acts on a wish changed during the wait: after RequestActive, then
                         // RequestRelease, an answer of cookie 7 is stored, found unwanted here
                         // and sent back with UnInhibit(7). Settled then comes twice, now and when
                         // that call is answered.
                         self->Synchronize();
                         Q_EMIT self->Settled();
                     });
}

void DisplayRequest::UnInhibit(uint cookie)
{
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call(QStringLiteral("UnInhibit"), {cookie})));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [self = QPointer<DisplayRequest>(this)](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         if (self) {
                             Q_EMIT self->Settled();
                         }
                     });
}

} // namespace Orzola::Platform
