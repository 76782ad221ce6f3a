#include "Platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using Orzola::Platform::SingleInstance;

namespace {

constexpr int starts = 100;
constexpr int startsAtOnce = 20;
// Well beyond a start's time-out for connecting (3 s), which once made it listen itself,
// even counting the time a start takes to get there.
constexpr unsigned long busyMilliseconds = 8000;
constexpr int processTimeoutMs = 60000;

} // namespace

// Ordinary starts of the application (a launcher double-clicked, links opened in quick
// succession) while the running instance is busy and its socket's backlog full.
class InstanceBurstTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        for (const char *variable : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(variable, QFile::encodeName(m_folder.path() + QLatin1Char('/') + QLatin1String(variable)));
        for (const char *variable : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            QVERIFY(QDir().mkpath(qEnvironmentVariable(variable)));
        QFile::setPermissions(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void everyStartOfABurstReachesTheBusyRunningInstance()
    {
        SingleInstance running(QStringLiteral("orzola.instance"));
        QCOMPARE(running.Start({}), SingleInstance::Role::Primary);
        QSet<QString> received;
        connect(&running, &SingleInstance::MessageReceived, this,
                [&](const QStringList &message) { received.insert(message.join(u' ')); });

        // Connections the running instance has not taken yet, as many as its socket holds.
        std::vector<std::unique_ptr<QLocalSocket>> waiting;
        while (waiting.size() < 1000) {
            auto client = std::make_unique<QLocalSocket>();
            client->connectToServer(running.ServerName());
            if (!client->waitForConnected(100))
                break;
            waiting.push_back(std::move(client));
        }
        QVERIFY(!waiting.empty());

        std::vector<std::unique_ptr<QProcess>> processes;
        QSet<QString> sent;
        for (int i = 0; i < starts; ++i) {
            const QString link = QStringLiteral("orzola://recipe/r%1").arg(i);
            sent.insert(link);
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QStringLiteral(ORZOLA_EXECUTABLE), {link});
            processes.push_back(std::move(process));
            if (i == startsAtOnce - 1) {
                // The running instance is busy, not handling its events, while the first
                // starts come and find the backlog full.
                QThread::msleep(busyMilliseconds);
            }
            if ((i + 1) % startsAtOnce == 0) {
                for (const auto &started : processes) {
                    QTRY_VERIFY_WITH_TIMEOUT(started->state() == QProcess::NotRunning, processTimeoutMs);
                    QCOMPARE(started->exitStatus(), QProcess::NormalExit);
                    QCOMPARE(started->exitCode(), 0);
                }
                processes.clear();
            }
        }

        // Every start handed over to this instance, which is still the one that answers.
        QTRY_COMPARE(received.size(), starts);
        QCOMPARE(received, sent);
        QLocalSocket probe;
        probe.connectToServer(running.ServerName());
        QVERIFY(probe.waitForConnected(5000));
    }

private:
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(InstanceBurstTest)
#include "InstanceBurstTest.moc"
