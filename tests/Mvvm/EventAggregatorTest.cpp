/*
 * Checks how EventAggregator hands published messages to subscribers: once each, in subscription
 * order, by message type and on the UI thread. Subscriber logs what it receives and then runs an
 * optional callback in the middle of a delivery. The tests use that callback to unsubscribe,
 * subscribe, destroy or throw while a message is still being passed round. Published from the UI
 * thread, a message has been delivered when PublishOnUIThread returns, so those tests compare
 * results at once.
 */
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Execute.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace Orzola::Mvvm;

namespace {

struct SearchSubmittedMessage
{
    QString QueryText;
};

struct LogoutMessage
{
};

// Implements two IHandle interfaces on one object, so a single Subscribe call has to cover both
// message types.
class Subscriber : public QObject, public IHandle<SearchSubmittedMessage>, public IHandle<LogoutMessage>
{
    Q_OBJECT

public:
    void Handle(const SearchSubmittedMessage &message) override
    {
        queries.append(message.QueryText);
        // Lets a test check which thread the handler ran on.
        threads.append(QThread::currentThread());
        if (onSearch) {
            onSearch();
        }
    }

    void Handle(const LogoutMessage &) override { ++logouts; }

    QStringList queries;
    QList<QThread *> threads;
    int logouts = 0;
    // Runs inside the delivery, after the message is logged. An exception from it leaves Handle as
    // a handler failure would.
    std::function<void()> onSearch;
};

// Handles one message type only; the other is not its business.
class LogoutOnly : public QObject, public IHandle<LogoutMessage>
{
    Q_OBJECT

public:
    void Handle(const LogoutMessage &) override { ++logouts; }
    int logouts = 0;
};

} // namespace

class EventAggregatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Drops a hook that captures a test's local counter, before the next test runs.
    void cleanup() { Execute::SetFailureHook({}); }

    void doubleSubscribeDeliversOnce()
    {
        EventAggregator aggregator;
        Subscriber subscriber;
        aggregator.Subscribe(&subscriber);
        aggregator.Subscribe(&subscriber);
        aggregator.PublishOnUIThread(SearchSubmittedMessage{QStringLiteral("soup")});
        QCOMPARE(subscriber.queries, QStringList{QStringLiteral("soup")});
    }

    void subscriberOfTwoMessageTypesGetsEach()
    {
        EventAggregator aggregator;
        Subscriber both;
        LogoutOnly logoutOnly;
        aggregator.Subscribe(&both);
        aggregator.Subscribe(&logoutOnly);
        aggregator.PublishOnUIThread(SearchSubmittedMessage{QStringLiteral("kale")});
        aggregator.PublishOnUIThread(LogoutMessage{});
        QCOMPARE(both.queries, QStringList{QStringLiteral("kale")});
        QCOMPARE(both.logouts, 1);
        // The search message published earlier must pass this subscriber by, since it has no
        // handler for it.
        QCOMPARE(logoutOnly.logouts, 1);
    }

    void deliveryFollowsSubscriptionOrder()
    {
        EventAggregator aggregator;
        Subscriber first;
        Subscriber second;
        QStringList order;
        first.onSearch = [&] { order.append(QStringLiteral("first")); };
        second.onSearch = [&] { order.append(QStringLiteral("second")); };
        aggregator.Subscribe(&first);
        aggregator.Subscribe(&second);
        // Subscribing again neither adds a second delivery nor moves the subscriber to the end;
        // the order stays first, second.
        aggregator.Subscribe(&first);
        aggregator.PublishOnUIThread(SearchSubmittedMessage{});
        QCOMPARE(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    void unsubscribeDuringDeliveryIsSafe()
    {
        EventAggregator aggregator;
        Subscriber first;
        Subscriber second;
        // While "one" is being delivered, first removes itself and second, whose turn has not come
        // yet. So second hears nothing at all, and "two" reaches neither of them.
        first.onSearch = [&] {
            aggregator.Unsubscribe(&first);
            aggregator.Unsubscribe(&second);
        };
        aggregator.Subscribe(&first);
        aggregator.Subscribe(&second);
        aggregator.PublishOnUIThread(SearchSubmittedMessage{QStringLiteral("one")});
        aggregator.PublishOnUIThread(SearchSubmittedMessage{QStringLiteral("two")});
        QCOMPARE(first.queries, QStringList{QStringLiteral("one")});
        QVERIFY(second.queries.isEmpty());
    }

    void subscriberAddedDuringDeliveryGetsOnlyLaterMessages()
    {
        EventAggregator aggregator;
        Subscriber first;
        Subscriber late;
        // Runs during "one", which late must not receive. It runs again during "two", when late is
        // already subscribed, and late still gets "two" just once.
        first.onSearch = [&] { aggregator.Subscribe(&late); };
        aggregator.Subscribe(&first);
        aggregator.PublishOnUIThread(SearchSubmittedMessage{QStringLiteral("one")});
        aggregator.PublishOnUIThread(SearchSubmittedMessage{QStringLiteral("two")});
        QCOMPARE(late.queries, QStringList{QStringLiteral("two")});
    }

    void destroyedSubscriberIsSkipped()
    {
        EventAggregator aggregator;
        Subscriber first;
        auto destroyedBefore = std::make_unique<Subscriber>();
        auto destroyedDuring = std::make_unique<Subscriber>();
        Subscriber last;
        // destroyedDuring comes after first in the order, so it vanishes between the start of the
        // delivery and its own turn.
        first.onSearch = [&] { destroyedDuring.reset(); };
        aggregator.Subscribe(&first);
        aggregator.Subscribe(destroyedBefore.get());
        aggregator.Subscribe(destroyedDuring.get());
        aggregator.Subscribe(&last);
        // Destroyed without Unsubscribe: the aggregator itself has to notice that the subscriber
        // is gone.
        destroyedBefore.reset();
        aggregator.PublishOnUIThread(SearchSubmittedMessage{QStringLiteral("pie")});
        QCOMPARE(last.queries, QStringList{QStringLiteral("pie")});
    }

    void messageFromWorkerThreadIsHandledOnUIThread()
    {
        EventAggregator aggregator;
        Subscriber subscriber;
        aggregator.Subscribe(&subscriber);
        std::unique_ptr<QThread> worker(QThread::create(
            [&aggregator] { aggregator.PublishOnUIThread(SearchSubmittedMessage{QStringLiteral("stew")}); }));
        worker->start();
        // Waiting here blocks the UI thread, so publishing from a worker must return without
        // waiting for the handlers. The message is delivered once QTRY_COMPARE below runs the
        // event loop.
        QVERIFY(worker->wait());
        QTRY_COMPARE(subscriber.queries, QStringList{QStringLiteral("stew")});
        QCOMPARE(subscriber.threads, QList<QThread *>{QThread::currentThread()});
    }

    void failingHandlerReachesTheHookAndTheOthersStillHear()
    {
        int failures = 0;
        Execute::SetFailureHook([&failures](std::exception_ptr) { ++failures; });
        EventAggregator aggregator;
        Subscriber failing;
        Subscriber other;
        // Subscribed ahead of other, so its exception would cut other off if it stopped the
        // delivery.
        failing.onSearch = [] { throw std::runtime_error("broken handler"); };
        aggregator.Subscribe(&failing);
        aggregator.Subscribe(&other);
        aggregator.PublishOnUIThread(SearchSubmittedMessage{QStringLiteral("rice")});
        QCOMPARE(failures, 1);
        QCOMPARE(other.queries, QStringList{QStringLiteral("rice")});
    }
};

// A core application is enough, as no windows are involved; the thread running the tests acts as
// the UI thread.
QTEST_GUILESS_MAIN(EventAggregatorTest)
#include "EventAggregatorTest.moc"
