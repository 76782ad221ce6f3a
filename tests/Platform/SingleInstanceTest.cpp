/*
 * Tests SingleInstance over a real local socket, with processes of this same binary playing other
 * starts of the application. main looks for the helper option and then runs RunHelper instead of
 * the tests; the slots start such helpers and judge them by exit code and by what they print. init
 * sets a new runtime folder, which helpers inherit through the environment, so both sides meet at
 * the same socket and tests stay apart. Further slots write raw bytes to the socket or make a
 * second SingleInstance in the same process.
 */
#include "Platform/SingleInstance.h"

#include "support/StaleSocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

using namespace std::chrono_literals;
using Orzola::Platform::SingleInstance;

namespace {

const QString name = QStringLiteral("orzola-test.socket");
const char *const helperOption = "--instance-helper";

// A second process, as a later start of the application: it hands its arguments over, or,
// when it is the first, waits for `expected` messages and reports them.
int RunHelper(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Skips the program and the helper option. With "3 0" after the option, expected becomes 3 and
    // {"0"} is what gets handed over.
    const QStringList arguments = QCoreApplication::arguments().mid(2);
    const int expected = arguments.value(0).toInt();
    SingleInstance instance(name, 5s);
    int received = 0;
    // Connected before Start, so that a message arriving right after this process becomes the
    // primary is counted.
    QObject::connect(&instance, &SingleInstance::MessageReceived, &application, [&](const QStringList &) {
        if (++received == expected)
            QCoreApplication::quit();
    });
    switch (instance.Start(arguments.mid(1))) {
    case SingleInstance::Role::Forwarded:
        fputs("forwarded\n", stdout);
        return 0;
    case SingleInstance::Role::Failed:
    case SingleInstance::Role::Alone:
        fputs("failed\n", stdout);
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }
    fputs("primary\n", stdout);
    fflush(stdout);
    // With 0 expected messages a primary ends at once. Otherwise the 20 s timer bounds the wait
    // below the 30 s the test allows, so a lost message shows up as a low count and not as a hang.
    if (expected > 0) {
        QTimer::singleShot(20s, &application, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    printf("received %d\n", received);
    return 0;
}

// Builds the wire form of a message: four bytes of length, highest first, then the payload.
// Frame(5, "[\"a\"]") gives 00 00 00 05 and five bytes of JSON. The length is a separate parameter
// so that a test can announce a size the payload does not have.
QByteArray Frame(quint32 length, const QByteArray &payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(length, frame.data());
    return frame + payload;
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test slot and each data row. Replacing the pointer deletes
    // the previous folder with what is in it. The variable has to be set before a slot makes a
    // SingleInstance or starts a helper.
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    }

    void laterStartHandsItsArgumentsToTheRunningOne()
    {
        SingleInstance primary(name);
        QCOMPARE(primary.Start({}), SingleInstance::Role::Primary);
        // Makes sure the socket lies in the test's folder and not in the user's real runtime
        // folder, where a running application could answer.
        QVERIFY(primary.ServerName().startsWith(m_runtime->path()));
        QSignalSpy received(&primary, &SingleInstance::MessageReceived);

        // The texts include one that looks like an option and one outside ASCII; both must arrive
        // unchanged and in order.
        const QStringList arguments{QStringLiteral("orzola://recipe/abc"), QStringLiteral("--toast"),
                                    QStringLiteral("é ✓")};
        QProcess later;
        later.start(QCoreApplication::applicationFilePath(),
                    QStringList{QString::fromLatin1(helperOption), QStringLiteral("0")} + arguments);
        // Comes before waitForFinished because it runs the event loop of this process, in which
        // the primary lives. waitForFinished does not run that loop, so the helper could be left
        // without a partner.
        QVERIFY(received.wait(10000));
        QCOMPARE(received.constFirst().constFirst().toStringList(), arguments);
        QVERIFY(later.waitForFinished(10000));
        QCOMPARE(later.readAllStandardOutput(), QByteArray("forwarded\n"));
        QCOMPARE(later.exitCode(), 0);
    }

    void socketLeftByACrashDoesNotStopTheNextStart()
    {
        // This is the path the instance itself uses, so Start has to get past the leftover and
        // still become Primary. The helper afterwards shows that the new socket takes messages.
        const QString path = QDir(m_runtime->path()).filePath(name);
        QVERIFY(Orzola::Testing::MakeStaleSocket(path));

        SingleInstance primary(name);
        QCOMPARE(primary.Start({}), SingleInstance::Role::Primary);
        QSignalSpy received(&primary, &SingleInstance::MessageReceived);
        QProcess later;
        later.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(helperOption), QStringLiteral("0"), QStringLiteral("x")});
        QVERIFY(received.wait(10000));
        QVERIFY(later.waitForFinished(10000));
        QCOMPARE(later.exitCode(), 0);
    }

    void simultaneousStartsMakeExactlyOneRunningInstance()
    {
        constexpr int starts = 4;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < starts; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            // Any of the four may win, so each is told to expect the messages of the three others.
            // The index it gets is the argument it hands over.
            processes.back()->start(
                QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(helperOption), QString::number(starts - 1), QString::number(i)});
        }
        int primaries = 0;
        int forwarded = 0;
        for (const auto &process : processes) {
            QVERIFY(process->waitForFinished(30000));
            const QByteArray output = process->readAllStandardOutput();
            if (output.startsWith("primary")) {
                ++primaries;
                // For four starts this is "primary\nreceived 3\n"; a smaller number means that a
                // start reported as forwarded was lost.
                QCOMPARE(output, QByteArray("primary\nreceived %1\n").replace("%1", QByteArray::number(starts - 1)));
            } else {
                QCOMPARE(output, QByteArray("forwarded\n"));
                ++forwarded;
            }
        }
        QCOMPARE(primaries, 1);
        QCOMPARE(forwarded, starts - 1);
    }

    void receiverDropsWhatIsNotAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        // Announces one byte more than allowed, though just two bytes follow.
        QTest::newRow("longer than the bound") << Frame(SingleInstance::MaxMessageBytes + 1, "[]");
        // The largest 32-bit length; kept in a signed 32-bit integer it would turn into -1 and
        // slip under a simple upper bound.
        QTest::newRow("length of four gigabytes") << Frame(0xffffffffU, "[");
        // In this row and the next two the announced length is the true one, so it is the content
        // that has to be refused.
        QTest::newRow("not JSON") << Frame(5, "[\"a\",");
        QTest::newRow("not an array") << Frame(9, "{\"a\":\"b\"}");
        QTest::newRow("not only texts") << Frame(7, "[\"a\",1]");
        // Announces 100 bytes and sends 5, so the receiver would wait for the rest without a time
        // limit.
        QTest::newRow("never complete") << Frame(100, "[\"a\"]");
        // The explicit size is needed: without it the text would end at its first zero byte and
        // the row would send nothing.
        QTest::newRow("header cut short") << QByteArray("\0\0", 2);
    }

    void receiverDropsWhatIsNotAMessage()
    {
        QFETCH(QByteArray, bytes);

        // The short time limit lets rows with missing bytes be dropped well within the 5 s allowed
        // below.
        SingleInstance primary(name, 500ms);
        QCOMPARE(primary.Start({}), SingleInstance::Role::Primary);
        QSignalSpy received(&primary, &SingleInstance::MessageReceived);
        // Rows fail in different ways, by content or by time, so either warning is accepted;
        // having none at all fails the row.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused|did not arrive in time")));

        QLocalSocket sender;
        sender.connectToServer(primary.ServerName());
        QVERIFY(sender.waitForConnected(5000));
        sender.write(bytes);
        // Runs the event loop until the receiver hangs up. The sender does not close the
        // connection itself, so the change of state comes from the other side.
        QTRY_COMPARE_WITH_TIMEOUT(sender.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(sender.readAll(), QByteArray());
        QCOMPARE(received.size(), 0);

        // The running instance still takes the next proper message.
        QLocalSocket next;
        next.connectToServer(primary.ServerName());
        QVERIFY(next.waitForConnected(5000));
        next.write(Frame(5, "[\"a\"]"));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.constFirst().constFirst().toStringList(), QStringList{QStringLiteral("a")});
    }

    void messageOverTheBoundIsNotSent()
    {
        SingleInstance primary(name);
        QCOMPARE(primary.Start({}), SingleInstance::Role::Primary);
        QSignalSpy received(&primary, &SingleInstance::MessageReceived);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("too long")));
        SingleInstance later(name);
        // The letters alone fill the bound; the brackets and quotes of the JSON array take the
        // message past it.
        QCOMPARE(later.Start({QString(SingleInstance::MaxMessageBytes, QLatin1Char('a'))}),
                 SingleInstance::Role::Failed);
        // Gives the primary a chance to report anything that was sent after all, before the count
        // is checked.
        QCoreApplication::processEvents();
        QCOMPARE(received.size(), 0);
    }

    void longArgumentsAreKeptWhenNothingRuns()
    {
        // The first process reads its own arguments; only handing them over is bounded.
        SingleInstance instance(name);
        QCOMPARE(instance.Start({QString(SingleInstance::MaxMessageBytes, QLatin1Char('a'))}),
                 SingleInstance::Role::Primary);
    }

    void withoutAUsableRuntimeFolderTheProcessRunsAlone()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No single-instance socket")));
        // A name whose folder does not exist stands for a runtime folder that cannot be used.
        SingleInstance instance(QStringLiteral("missing/") + name);
        QCOMPARE(instance.Start({}), SingleInstance::Role::Alone);
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
};

int main(int argc, char *argv[])
{
    // Decided before an application object is made, because RunHelper makes its own and a process
    // may hold just one. Qt Test would also not know the helper option.
    if (argc > 1 && qstrcmp(argv[1], helperOption) == 0)
        return RunHelper(argc, argv);
    QCoreApplication application(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SingleInstanceTest.moc"
