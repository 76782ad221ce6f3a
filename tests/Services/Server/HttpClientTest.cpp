#include "Services/Server/HttpClient.h"

#include "Infrastructure/Storage/StorageTesting.h"
#include "Services/Server/HttpRequestException.h"
#include "support/StandInServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace Orzola;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;
using Breakage = Orzola::Testing::StandInResponse::Breakage;
using StorageTesting::Await;

Q_DECLARE_METATYPE(Orzola::Testing::StandInResponse)

namespace {

constexpr int timeoutMs = 1000;
constexpr qint64 maxBody = 4 * 1024 * 1024;

// The process's peak resident memory since the last reset, in bytes.
qint64 PeakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression peak(QStringLiteral(R"(VmHWM:\s*(\d+) kB)"));
    const QRegularExpressionMatch match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

bool ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        qputenv("ORZOLA_REQUEST_TIMEOUT_MS", QByteArray::number(timeoutMs));
    }

    void cleanupTestCase() { qunsetenv("ORZOLA_REQUEST_TIMEOUT_MS"); }

    void hostileAnswerFailsInTimeWithBoundedMemory_data()
    {
        QTest::addColumn<StandInResponse>("answer");
        QTest::addColumn<bool>("asksForGzip");

        const QByteArray bomb(maxBody * 16, '0');
        QTest::newRow("never answers") << StandInResponse::Json("{}").WithDelay(600000) << false;
        QTest::newRow("status line, then stall") << StandInResponse::Text(200).BrokenBy(Breakage::WrongContentLength)
                                                 << false;
        QTest::newRow("trickle past the time-out")
            << StandInResponse::Json(QByteArray(1000, ' ')).BrokenBy(Breakage::Trickle) << false;
        QTest::newRow("Content-Length above the maximum")
            << StandInResponse::Json("{").WithHeader("Content-Length", QByteArray::number(maxBody * 64)) << false;
        QTest::newRow("chunked body growing past it") << StandInResponse::Json({}).BrokenBy(Breakage::EndlessChunks)
                                                      << false;
        QTest::newRow("gzip bomb, our Accept-Encoding") << StandInResponse::Json(bomb).Gzipped() << true;
        QTest::newRow("gzip bomb, decoded by Qt") << StandInResponse::Json(bomb).Gzipped() << false;
    }

    void hostileAnswerFailsInTimeWithBoundedMemory()
    {
        QFETCH(StandInResponse, answer);
        QFETCH(bool, asksForGzip);
        const QByteArray path = "/hostile/" + QByteArray::number(++m_route);
        m_server.Route("GET", path, answer);
        HttpClient client(asksForGzip ? HttpClient::HeaderList{{"Accept-Encoding", "gzip"}} : HttpClient::HeaderList{});
        QVERIFY(ResetPeakMemory());
        const qint64 before = PeakMemory();

        QElapsedTimer elapsed;
        elapsed.start();
        bool failed = false;
        try {
            Await(client.GetAsync(m_server.Url(path), maxBody));
        } catch (const HttpRequestException &) {
            failed = true;
        }

        QVERIFY(failed);
        QVERIFY2(elapsed.elapsed() < timeoutMs + 3000, QByteArray::number(elapsed.elapsed()));
#ifndef __SANITIZE_ADDRESS__
        // The address sanitizer keeps freed memory in quarantine: the peak says nothing there.
        const qint64 growth = PeakMemory() - before;
        QVERIFY2(growth < 2 * maxBody, QByteArray::number(growth));
#else
        Q_UNUSED(before);
#endif
    }

    void answerUpToTheMaximumIsRead_data()
    {
        QTest::addColumn<bool>("gzipped");
        QTest::addColumn<bool>("asksForGzip");
        QTest::newRow("plain") << false << false;
        QTest::newRow("inflated by us") << true << true;
        QTest::newRow("inflated by Qt") << true << false;
    }

    void answerUpToTheMaximumIsRead()
    {
        QFETCH(bool, gzipped);
        QFETCH(bool, asksForGzip);
        // Digits compress about as well as a real answer does, far below a bomb's ratio.
        QByteArray body(maxBody, '0');
        QRandomGenerator digits(7);
        for (char &c : body)
            c = char('0' + digits.bounded(10));
        const StandInResponse plain = StandInResponse::Json(body);
        const QByteArray path = "/whole/" + QByteArray::number(++m_route);
        m_server.Route("GET", path, gzipped ? plain.Gzipped() : plain);
        HttpClient client(asksForGzip ? HttpClient::HeaderList{{"Accept-Encoding", "gzip"}} : HttpClient::HeaderList{});

        const HttpResponse response = Await(client.GetAsync(m_server.Url(path), maxBody));

        QCOMPARE(response.StatusCode, 200);
        QCOMPARE(response.Body.size(), body.size());
    }

private:
    StandInServer m_server;
    int m_route = 0;
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "HttpClientTest.moc"
