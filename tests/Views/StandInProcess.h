#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>

// The stand-in program as the running application's service: started on a free loopback port,
// every service address pointed at it, the requests it answered read from its log.
namespace Orzola::Tests {

class StandInProcess
{
public:
    ~StandInProcess() { Stop(); }

    /// False when the program does not start or tell its port.
    bool Start(const QString &program)
    {
        QTemporaryFile portFile;
        if (!portFile.open())
            return false;
        // Its log of requests is debug output, which the tests' own rules switch off.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orzola.standin.debug=true"));
        m_process.setProcessEnvironment(environment);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] { ReadLog(); });
        m_process.start(program, {QStringLiteral("--port-file"), portFile.fileName()});
        if (!m_process.waitForStarted() ||
            !QTest::qWaitFor([&portFile] { return QFile(portFile.fileName()).size() > 0; }, 10000))
            return false;
        QFile port(portFile.fileName());
        if (!port.open(QIODevice::ReadOnly))
            return false;
        const QByteArray base = "http://127.0.0.1:" + port.readAll().trimmed() + '/';
        qputenv("ORZOLA_SERVER_API_BASE_URL", base + "mapi/v6/");
        qputenv("ORZOLA_UPDATE_USER_URL", base + "api/taste");
        qputenv("ORZOLA_METADATA_BASE_URL", base);
        qputenv("ORZOLA_DEEP_LINK_SERVICE_URL", base + "ping");
        qputenv("ORZOLA_WEB_SITE_URL", base);
        return true;
    }

    void Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    /// "GET /mapi/v6/..." for each request answered so far, oldest first (paths without queries).
    QStringList Requests()
    {
        ReadLog();
        return m_requests;
    }

    /// The requests answered since the last call.
    QStringList TakeNewRequests()
    {
        const QStringList all = Requests();
        const QStringList fresh = all.mid(m_taken);
        m_taken = int(all.size());
        return fresh;
    }

    /// Whether `request` came since the last TakeNewRequests().
    bool Received(const QString &request) { return Requests().mid(m_taken).contains(request); }

    /// Whether a request holding `part` came since the last TakeNewRequests().
    bool ReceivedLike(const QString &part) { return !Requests().mid(m_taken).filter(part).isEmpty(); }

private:
    void ReadLog()
    {
        m_pending += m_process.readAllStandardError();
        qsizetype end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            static const QString prefix = QStringLiteral("orzola.standin: ");
            if (!line.startsWith(prefix)) {
                // Not a request: the program's other output still reaches the test's log.
                if (!line.isEmpty())
                    qInfo().noquote() << "stand-in:" << line;
                continue;
            }
            line = line.mid(prefix.size()).remove(QLatin1Char('"'));
            m_requests.append(line);
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_requests;
    int m_taken = 0;
};

} // namespace Orzola::Tests
