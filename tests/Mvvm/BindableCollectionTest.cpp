/*
 * Checks that BindableCollection behaves as a sound Qt list model while its contents change, and
 * that views get usable values from it. Most checks compare the contents after a run of edits,
 * with signal spies or a model tester watching the notifications. The last test edits from a
 * worker thread and expects the change to be made on the UI thread.
 */
#include "Mvvm/BindableCollection.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Orzola::Mvvm;

namespace {

class Item : public QObject
{
    Q_OBJECT
};

// Copies the items into a QStringList, so that QCOMPARE can compare them with a literal list.
QStringList contents(const BindableCollection<QString> &collection)
{
    return QStringList(collection.begin(), collection.end());
}

} // namespace

class BindableCollectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesKeepTheModelConsistent()
    {
        BindableCollection<QString> collection;
        // The tester follows the model's signals and checks its consistency at each change; a
        // violation fails the test.
        QAbstractItemModelTester tester(&collection, QAbstractItemModelTester::FailureReportingMode::QtTest);
        collection.Add(QStringLiteral("b"));
        collection.Insert(0, QStringLiteral("a"));
        collection.Add(QStringLiteral("c"));
        QCOMPARE(contents(collection), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QVERIFY(collection.Remove(QStringLiteral("b")));
        QVERIFY(!collection.Remove(QStringLiteral("z")));
        collection.RemoveAt(0);
        QCOMPARE(contents(collection), QStringList{QStringLiteral("c")});
        collection.ReplaceAll({QStringLiteral("x"), QStringLiteral("y")});
        QCOMPARE(collection.rowCount(), 2);
        collection.Clear();
        QVERIFY(collection.isEmpty());
    }

    void rowsSignalTheirPlace()
    {
        BindableCollection<QString> collection;
        collection.Add(QStringLiteral("a"));
        // The spies start after the first Add, so their entry 0 belongs to the Insert and the
        // RemoveAt below.
        QSignalSpy inserted(&collection, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&collection, &QAbstractItemModel::rowsRemoved);
        collection.Insert(1, QStringLiteral("b"));
        collection.RemoveAt(0);
        // Argument 0 is the parent index and argument 1 the first row. Inserting at 1 into a list
        // of one item is an append, so row 1 is expected.
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
    }

    void itemRoleGivesValuesAndObjects()
    {
        BindableCollection<QString> texts;
        texts.Add(QStringLiteral("salt"));
        QCOMPARE(texts.roleNames().value(BindableCollectionBase::ItemRole), QByteArrayLiteral("item"));
        QCOMPARE(texts.data(texts.index(0), BindableCollectionBase::ItemRole).toString(), QStringLiteral("salt"));

        BindableCollection<std::shared_ptr<Item>> items;
        QAbstractItemModelTester tester(&items, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto item = std::make_shared<Item>();
        items.Add(item);
        QCOMPARE(items.data(items.index(0), BindableCollectionBase::ItemRole).value<QObject *>(), item.get());
        // The shared pointers own the item. Without C++ ownership, the QML engine could delete it
        // while they still hold it.
        QCOMPARE(QQmlEngine::objectOwnership(item.get()), QQmlEngine::CppOwnership);
    }

    void changeFromWorkerThreadIsMadeOnUIThread()
    {
        BindableCollection<QString> collection;
        QThread *insertedOn = nullptr;
        // A direct connection runs the lambda on the thread that emits the signal. A queued one
        // would run on the receiver's thread and prove nothing.
        connect(
            &collection, &QAbstractItemModel::rowsInserted, &collection,
            [&insertedOn] { insertedOn = QThread::currentThread(); }, Qt::DirectConnection);
        std::unique_ptr<QThread> worker(QThread::create([&collection] { collection.Add(QStringLiteral("oil")); }));
        worker->start();
        // Polling keeps the event loop running, so the UI thread can take the change. A blocking
        // wait() would keep it from doing so.
        QTRY_VERIFY(worker->isFinished());
        QCOMPARE(insertedOn, QThread::currentThread());
        QCOMPARE(contents(collection), QStringList{QStringLiteral("oil")});
    }
};

QTEST_GUILESS_MAIN(BindableCollectionTest)
#include "BindableCollectionTest.moc"
