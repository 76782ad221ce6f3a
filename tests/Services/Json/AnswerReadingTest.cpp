#include "Services/Json/AnswerReading.h"

#include "support/Await.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <stdexcept>

using Orzola::AnswerReading;
using Orzola::Testing::Await;

// A large answer is read away from the UI thread, which goes on handling its events; a small
// one at once. Either way the caller gets the result or the failure on its own thread.
class AnswerReadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingRunsWhereTheAnswersSizeSays_data()
    {
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("small") << qsizetype(1024) << false;
        QTest::newRow("just below the bound") << AnswerReading::WorkerFrom - 1 << false;
        QTest::newRow("at the bound") << AnswerReading::WorkerFrom << true;
        QTest::newRow("at the body limit") << qsizetype(16 * 1024 * 1024) << true;
    }

    void readingRunsWhereTheAnswersSizeSays()
    {
        QFETCH(qsizetype, bytes);
        QFETCH(bool, onWorker);
        QThread *const uiThread = QThread::currentThread();

        QThread *readOn = nullptr;
        const int result = Await(AnswerReading::ReadAsync(bytes, [&readOn] {
            readOn = QThread::currentThread();
            return 42;
        }));

        QCOMPARE(result, 42);
        QCOMPARE(readOn != uiThread, onWorker);
        QCOMPARE(QThread::currentThread(), uiThread);
    }

    void failureOfAWorkersReadingReachesTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 Await(AnswerReading::ReadAsync(AnswerReading::WorkerFrom, []() -> int {
                                     throw std::invalid_argument("not an answer");
                                 })));
    }

    // What a reader hands to the UI thread (its warnings) arrives there, in order.
    void workOfAReaderForTheUiThreadArrivesThere()
    {
        QThread *const uiThread = QThread::currentThread();
        QList<QThread *> ranOn;
        QVERIFY(!AnswerReading::PostedToUiThread([] {}));
        const int posted = Await(AnswerReading::ReadAsync(AnswerReading::WorkerFrom, [&ranOn] {
            int count = 0;
            for (int i = 0; i < 3; ++i)
                count += AnswerReading::PostedToUiThread([&ranOn] { ranOn.append(QThread::currentThread()); }) ? 1 : 0;
            return count;
        }));
        QCOMPARE(posted, 3);
        QTRY_COMPARE(ranOn.size(), 3);
        QCOMPARE(ranOn, QList<QThread *>(3, uiThread));
    }
};

QTEST_GUILESS_MAIN(AnswerReadingTest)
#include "AnswerReadingTest.moc"
