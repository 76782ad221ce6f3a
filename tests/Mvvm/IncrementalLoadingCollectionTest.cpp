/*
 * Checks how IncrementalLoadingCollection loads batches: one at a time, only while its owner
 * reports more, and never from an outdated generation. Each collection is built from two
 * callbacks, one that tells whether more items exist and one that returns a task with the next
 * batch. Gate lets a test hold such a task open, look at the loading state and then release it.
 * Failures end up in the awaiting caller or, for fetchMore, in the failure hook counted by
 * m_failures.
 */
#include "Mvvm/IncrementalLoadingCollection.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using Orzola::Mvvm::Execute;
using Orzola::Mvvm::IncrementalLoadingCollection;
using Orzola::Mvvm::LoadMoreItemsResult;

namespace {

// Holds a batch back until the test releases it.
class Gate : public QObject
{
    Q_OBJECT

public:
    // Resumes the coroutines waiting at this moment. A release with nobody waiting is lost, so
    // tests that cannot be sure a load has begun check Holding() first.
    void Release() { Q_EMIT released(); }
    /// Whether a batch waits for the gate.
    bool Holding() const { return isSignalConnected(QMetaMethod::fromSignal(&Gate::released)); }

Q_SIGNALS:
    void released();
};

using Collection = IncrementalLoadingCollection<int>;

// The batch is taken by value, so it lives in the coroutine while it waits. The gate is only
// pointed to and must outlive the wait.
QCoro::Task<QList<int>> heldBatch(Gate *gate, QList<int> batch)
{
    co_await qCoro(gate, &Gate::released);
    co_return batch;
}

// Fails only after the gate opens, so the load is already under way when the exception comes.
QCoro::Task<QList<int>> failingBatch(Gate *gate)
{
    co_await qCoro(gate, &Gate::released);
    throw std::runtime_error("no page");
}

// Completes without suspending, for tests where the timing of a batch does not matter.
QCoro::Task<QList<int>> readyBatch(QList<int> batch)
{
    co_return batch;
}

// QCoro::waitFor never returns from a task that fails; this keeps the failure instead.
QCoro::Task<> capture(QCoro::Task<LoadMoreItemsResult> load, std::exception_ptr *failure, bool *done)
{
    try {
        co_await std::move(load);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
}

} // namespace

class IncrementalLoadingCollectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_failures = 0;
        // Replaces the hook of the test before, so each test counts its own failures from zero.
        Execute::SetFailureHook([this](std::exception_ptr) { ++m_failures; });
    }

    void appendsWhateverTheBatchHolds_data()
    {
        QTest::addColumn<QList<int>>("batch");
        QTest::addColumn<quint32>("count");

        // The count is only a request: 20 asked may give 0 or 3 items, and 2 asked may give 5.
        QTest::newRow("empty") << QList<int>{} << 20u;
        QTest::newRow("smaller than asked") << QList<int>{1, 2, 3} << 20u;
        QTest::newRow("larger than asked") << QList<int>{1, 2, 3, 4, 5} << 2u;
    }

    void appendsWhateverTheBatchHolds()
    {
        QFETCH(QList<int>, batch);
        QFETCH(quint32, count);

        int askedFor = -1;
        // No more items for the tester: only the explicit load below runs.
        Collection collection([] { return false; },
                              [&](int asked) {
                                  askedFor = asked;
                                  return readyBatch(batch);
                              });
        QAbstractItemModelTester tester(&collection, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&collection, &QAbstractItemModel::rowsInserted);
        const LoadMoreItemsResult result = QCoro::waitFor(collection.LoadMoreItemsAsync(count));
        QCOMPARE(askedFor, int(count));
        // Count tells how many items were added, not how many were asked for: asked for 2 and
        // given 5, it is 5.
        QCOMPARE(result.Count, quint32(batch.size()));
        QCOMPARE(collection.size(), batch.size());
        // One notification per item, so a view shows the batch while it is added.
        QCOMPARE(inserted.size(), batch.size());
        for (qsizetype i = 0; i < batch.size(); ++i)
            QCOMPARE(collection.at(i), batch.at(i));
    }

    void hasMoreItemsAsksTheOwnerAtEveryRead()
    {
        bool more = true;
        Collection collection([&] { return more; }, [](int) { return readyBatch({}); });
        QVERIFY(collection.HasMoreItems());
        QVERIFY(collection.canFetchMore({}));
        // The callback reads this variable by reference, so a collection that remembered the
        // earlier answer would fail the checks below.
        more = false;
        QVERIFY(!collection.HasMoreItems());
        QVERIFY(!collection.canFetchMore({}));
    }

    // A view asks again while its first request is out: the second asks nothing.
    void oneLoadAtATime()
    {
        Gate gate;
        int loads = 0;
        Collection collection([] { return true; },
                              [&](int) {
                                  ++loads;
                                  return heldBatch(&gate, {1, 2});
                              });
        collection.fetchMore({});
        // Polled, as fetchMore may start the load in a later turn of the event loop.
        QTRY_COMPARE(loads, 1);
        QVERIFY(collection.IsLoading());
        // The owner still reports more items here; it is the running load that makes this false.
        QVERIFY(!collection.canFetchMore({}));
        collection.fetchMore({});
        // An overlapping call finishes at once with a count of 0 and never reaches the batch
        // callback. If it waited for the gate, waitFor would hang, since nothing has released it
        // yet.
        const LoadMoreItemsResult overlapping = QCoro::waitFor(collection.LoadMoreItemsAsync(20));
        QCOMPARE(overlapping.Count, 0u);
        QCOMPARE(loads, 1);

        gate.Release();
        QTRY_COMPARE(collection.size(), 2);
        QVERIFY(!collection.IsLoading());
        QVERIFY(collection.canFetchMore({}));
        QCOMPARE(m_failures, 0);
    }

    // A restart while a batch is out: that batch never lands, the new one does.
    void aNewGenerationDropsTheOlderBatch()
    {
        Gate older;
        Gate newer;
        Gate *next = &older;
        Collection collection([] { return true; },
                              [&](int) {
                                  // The gate is picked when the load starts, so changing next
                                  // later does not touch a batch that is already out.
                                  Gate *gate = next;
                                  return heldBatch(gate, gate == &older ? QList<int>{1, 2} : QList<int>{7});
                              });
        QCoro::Task<LoadMoreItemsResult> olderLoad = collection.LoadMoreItemsAsync(20);
        // Must follow the first load and precede the change of next: the older load has to be
        // holding its own gate when it becomes outdated.
        collection.StartNewGeneration();
        next = &newer;
        // The older batch is still out, but it no longer blocks loading in the new generation.
        QVERIFY(collection.canFetchMore({}));
        QCoro::Task<LoadMoreItemsResult> newerLoad = collection.LoadMoreItemsAsync(20);

        older.Release();
        // The older load still finishes for its caller, but with a count of 0 and its items 1 and
        // 2 dropped.
        QCOMPARE(QCoro::waitFor(olderLoad).Count, 0u);
        QCOMPARE(collection.size(), 0);
        // The end of the older load must not clear the loading state, which now belongs to the
        // newer one.
        QVERIFY(collection.IsLoading());
        newer.Release();
        QCOMPARE(QCoro::waitFor(newerLoad).Count, 1u);
        QCOMPARE(collection.size(), 1);
        QCOMPARE(collection.at(0), 7);
        QVERIFY(!collection.IsLoading());
    }

    void aFailedBatchAppendsNothingAndAllowsTheNextLoad()
    {
        Gate gate;
        bool fail = true;
        // fail is read at each load, so the same collection can fail first and succeed later.
        Collection collection([] { return true; },
                              [&](int) { return fail ? failingBatch(&gate) : heldBatch(&gate, {3}); });
        collection.fetchMore({});
        // The gate must be waited on before it is released, or the signal would be lost and the
        // load would never end.
        QTRY_VERIFY(gate.Holding());
        gate.Release();
        // Nobody awaits a load started by fetchMore, so its failure goes to the hook.
        QTRY_COMPARE(m_failures, 1);
        QCOMPARE(collection.size(), 0);
        QVERIFY(!collection.IsLoading());
        QVERIFY(collection.canFetchMore({}));

        fail = false;
        collection.fetchMore({});
        // A second load reaching the gate shows that the failure did not leave the collection
        // stuck in loading.
        QTRY_VERIFY(gate.Holding());
        gate.Release();
        QTRY_COMPARE(collection.size(), 1);
    }

    void aFailureReachesTheAwaitingCaller()
    {
        Gate gate;
        Collection collection([] { return true; }, [&](int) { return failingBatch(&gate); });
        std::exception_ptr failure;
        bool done = false;
        // The load has to reach the gate before this returns, because the release follows at once.
        QCoro::Task<> awaiting = capture(collection.LoadMoreItemsAsync(20), &failure, &done);
        gate.Release();
        QTRY_VERIFY(done);
        // The exception comes back with its own type, so a caller can handle it like any other.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(failure));
        QVERIFY(!collection.IsLoading());
    }

    // The tester asks for more itself, inside the model's own signals; pages still land one
    // at a time, outside them, until the owner says there are no more.
    void aViewFetchingPageAfterPageKeepsTheModelSound()
    {
        int pages = 0;
        // The callback ends the loading after three pages, and each page is counted when its batch
        // is asked for.
        Collection collection([&] { return pages < 3; },
                              [&](int) {
                                  ++pages;
                                  return readyBatch({pages * 10, pages * 10 + 1});
                              });
        QAbstractItemModelTester tester(&collection, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Three pages of two items give 10, 11, 20, 21, 30 and 31, so the size is 6 and the item
        // at 5 is 31. No fetch is made by the test itself.
        QTRY_COMPARE(collection.size(), 6);
        QCOMPARE(pages, 3);
        QVERIFY(!collection.canFetchMore({}));
        QCOMPARE(collection.at(5), 31);
    }

    void clearAndAddStayAvailable()
    {
        // The owner has nothing to load, yet items can still be added and cleared by hand, with
        // the tester checking the notifications.
        Collection collection([] { return false; }, [](int) { return readyBatch({}); });
        QAbstractItemModelTester tester(&collection, QAbstractItemModelTester::FailureReportingMode::QtTest);
        collection.Add(4);
        collection.Add(5);
        QCOMPARE(collection.rowCount(), 2);
        collection.Clear();
        QCOMPARE(collection.rowCount(), 0);
        QVERIFY(!collection.canFetchMore({}));
    }

private:
    // Raised by the hook from init(), once for each failure that no caller awaited.
    int m_failures = 0;
};

QTEST_GUILESS_MAIN(IncrementalLoadingCollectionTest)
#include "IncrementalLoadingCollectionTest.moc"
