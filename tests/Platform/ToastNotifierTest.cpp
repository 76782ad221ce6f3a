#include "Platform/ToastNotifier.h"
#include "support/NotificationsStandIn.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

using Orzola::NotificationsStandIn;
using Orzola::Platform::ToastNotification;
using Orzola::Platform::ToastNotifier;
using Orzola::Platform::ToastOutcome;

namespace {

// The notification is taken by value, so it lives on in the coroutine while that is suspended. The
// notifier and the outcome are references and must outlive the wait.
QCoro::Task<> Show(ToastNotifier &notifier, ToastNotification notification, std::optional<ToastOutcome> &outcome)
{
    outcome = co_await notifier.ShowAsync(std::move(notification));
}

} // namespace

// Runs on a private session bus (dbus-run-session); the notification server is our stand-in.
class ToastNotifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test runs under dbus-run-session");
    }

    void theWaitEndsAtTheExpiryEvenIfTheServerKeepsTheNotification()
    {
        NotificationsStandIn server;
        QVERIFY(server.Start());
        ToastNotifier notifier;
        std::optional<ToastOutcome> outcome;
        QCoro::Task<> showing =
            Show(notifier, {QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("x"), 50}, outcome);

        QTRY_VERIFY(outcome);
        QCOMPARE(*outcome, ToastOutcome::Expired);
        QCOMPARE(server.Received.size(), 1);
        QCOMPARE(server.Received.constFirst().ExpireTimeout, 50);
    }

    void withoutAServerNothingIsShown_data()
    {
        QTest::addColumn<bool>("nameTaken");
        QTest::newRow("no server") << false;
        QTest::newRow("name taken by something else") << true;
    }

    void withoutAServerNothingIsShown()
    {
        QFETCH(bool, nameTaken);
        // A connection of its own makes the owner of the name a different bus client from one
        // using the shared session connection.
        QDBusConnection squatter =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("squatter"));
        if (nameTaken)
            QVERIFY(squatter.registerService(QStringLiteral("org.freedesktop.Notifications")));
        ToastNotifier notifier;
        // IsEnabled follows whether the name has an owner. In the second row it is true, yet the
        // squatter offers no object to answer, so the outcome is still NotShown.
        QCOMPARE(notifier.IsEnabled(), nameTaken);
        std::optional<ToastOutcome> outcome;
        QCoro::Task<> showing =
            Show(notifier, {QStringLiteral("Title"), QStringLiteral("Body"), std::nullopt, -1}, outcome);

        QTRY_VERIFY(outcome);
        QCOMPARE(*outcome, ToastOutcome::NotShown);
        // Named connections last until they are disconnected by name, so the bus name and the
        // connection are both given up here for the next row.
        squatter.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("squatter"));
    }
};

QTEST_GUILESS_MAIN(ToastNotifierTest)
#include "ToastNotifierTest.moc"
