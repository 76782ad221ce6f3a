#include "Services/ImageDownload/ImageDownloadService.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Mvvm/IoC.h"
#include "Mvvm/SimpleContainer.h"
#include "Services/Analytics/FailurePolicyHooks.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/ImageDownload/ImageDownloadUriBuilder.h"
#include "Services/Server/FixedPlatformService.h"
#include "Services/Server/HttpClient.h"
#include "Services/Server/HttpClientBuilder.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/FloodingHost.h"
#include "support/RecordingAnalyticsService.h"

#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::FloodingHost;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

namespace {

const QByteArray imageBytes("\x89PNG\r\n\x1a\nimage", 12);

// -1 stands for no size.
std::optional<int> SizeOf(int size)
{
    // The sign alone decides, so 0 would still pass as a size: -1 becomes nullopt and 300 stays
    // 300.
    return size < 0 ? std::nullopt : std::optional<int>(size);
}

} // namespace

// Lets the framing travel through a QVariant, which addColumn and QFETCH need; the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(FloodingHost::Framing)

class ImageDownloadServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test. A failure here ends the run without the
    // tests, so none of them checks the server again.
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        m_server.Route("GET", "/img/", StandInResponse::Text(200, imageBytes).WithHeader("Content-Type", "image/png"),
                       StandInServer::PathMatch::Prefix);
        // This path also falls under the /img/ prefix above; the test of the 404 answer relies on
        // the exact route being the one that replies.
        m_server.Route("GET", "/img/missing", StandInResponse::Text(404, "not here"));
    }

    // Qt Test calls this before each test function and again before each data row, so exact
    // request and exception counts hold for a single row.
    void init()
    {
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_container->Instance<IAnalyticsService>(m_analytics);
        Mvvm::IoC::SetContainer(m_container);
        ExceptionHandler::SetHooks(FailurePolicyHooks());
        m_service = std::make_unique<ImageDownloadService>(std::make_shared<FixedPlatformService>());
        // The server outlives the tests, and its log would otherwise still hold the requests of
        // earlier rows.
        m_server.ClearRequests();
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
    }

    // The target is compared as the raw bytes of the request line, which shows the escaping: a
    // blank becomes %20, an existing %20 is not escaped again to %2520, and è goes out as its two
    // UTF-8 bytes, %C3%A8.
    void imageIsAskedForAtItsSizedAddress_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("target");

        QTest::newRow("no size") << QByteArray("/img/tart") << -1 << QByteArray("/img/tart");
        QTest::newRow("size 300") << QByteArray("/img/tart") << 300 << QByteArray("/img/tart=s300");
        QTest::newRow("blank in the address")
            << QByteArray("/img/lemon tart") << 300 << QByteArray("/img/lemon%20tart=s300");
        QTest::newRow("existing escape kept")
            << QByteArray("/img/lemon%20tart") << -1 << QByteArray("/img/lemon%20tart");
        QTest::newRow("letters beyond ASCII") << QByteArray("/img/crème") << -1 << QByteArray("/img/cr%C3%A8me");
        QTest::newRow("characters an address may not hold")
            << QByteArray("/img/a\"b<c>d^e|f") << -1 << QByteArray("/img/a%22b%3Cc%3Ed%5Ee%7Cf");
    }

    void imageIsAskedForAtItsSizedAddress()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, size);
        QFETCH(QByteArray, target);

        // The rows write paths as the server logs them, with a leading slash, but BaseUrl()
        // already ends in one; mid(1) turns "/img/tart" into "img/tart" before they are joined.
        const std::optional<QByteArray> image =
            Await(m_service->DownloadImageAsync(m_server.BaseUrl() + QString::fromUtf8(path.mid(1)), SizeOf(size)));

        // QVERIFY leaves the function on failure, so the optional is not dereferenced when it is
        // empty.
        QVERIFY(image);
        QCOMPARE(*image, imageBytes);
        QCOMPARE(m_server.Requests().size(), 1);
        QCOMPARE(m_server.Requests().first().Target, target);
        // The authentication token belongs to the recipe service and must not go out with an image
        // request.
        QVERIFY(!m_server.Requests().first().Headers.Contains("X-Orzola-Auth-Token"));
        QCOMPARE(m_analytics->Exceptions, 0);
    }

    // A 404 is a complete answer and no failure: the caller gets none, and the count of exceptions
    // stays at 0.
    void answerThatIsNoSuccessGivesNoneWithoutAReport()
    {
        const QString address = m_server.BaseUrl() + QStringLiteral("img/missing");
        QVERIFY(!Await(m_service->DownloadImageAsync(address, std::nullopt)));
        QCOMPARE(m_server.Requests().size(), 1);
        QCOMPARE(m_analytics->Exceptions, 0);
    }

    // In these rows no answer can arrive, either because nothing listens at the address or because
    // it names no host to ask.
    void failureGivesNoneAndOneReport_data()
    {
        QTest::addColumn<QString>("address");

        QTest::newRow("host that cannot be reached") << UnreachableAddress();
        QTest::newRow("relative address") << QStringLiteral("img/tart");
        QTest::newRow("no address") << QString();
    }

    void failureGivesNoneAndOneReport()
    {
        QFETCH(QString, address);

        QVERIFY(!Await(m_service->DownloadImageAsync(address, 300)));
        QCOMPARE(m_analytics->Exceptions, 1);
    }

    void imageOfAnotherHostCarriesNoTrackingHeaders_data()
    {
        QTest::addColumn<bool>("apiHost");
        QTest::addColumn<bool>("givenClient");
        QTest::newRow("another host") << false << false;
        QTest::newRow("another host, given client") << false << true;
        QTest::newRow("the service's own host") << true << false;
    }

    void imageOfAnotherHostCarriesNoTrackingHeaders()
    {
        QFETCH(bool, apiHost);
        QFETCH(bool, givenClient);
        if (apiHost)
            UseTheStandInAsApi();
        // Built in each row but passed on only where the row asks for it; otherwise the service
        // gets a null client and has to use its own.
        HttpClient given = HttpClientBuilder(std::make_shared<FixedPlatformService>()).Build();
        const QString address = m_server.BaseUrl() + QStringLiteral("img/tart");

        QVERIFY(Await(m_service->DownloadImageAsync(address, givenClient ? &given : nullptr, 300)));

        const auto &headers = m_server.Requests().constFirst().Headers;
        for (const QByteArray name : {"x-orzola-device-info", "x-orzola-tracking-id", "x-orzola-tracking-session",
                                      "x-orzola-tracking-lat-long", "x-orzola-locale"})
            QCOMPARE(headers.Contains(name), apiHost);
    }

    void tooLargeImageGivesNone()
    {
        // One byte above the bound is the smallest body that must be refused.
        m_server.Route("GET", "/img/huge",
                       StandInResponse::Text(200, QByteArray(HttpClient::MaxImageBodyBytes + 1, 'x')));

        QVERIFY(!Await(m_service->DownloadImageAsync(m_server.BaseUrl() + QStringLiteral("img/huge"), std::nullopt)));
        QCOMPARE(m_analytics->Exceptions, 1);
    }

    // However an image comes, and however fast, reading stops at the bound and the request ends;
    // while the reader cannot run, Qt reads no further ahead of it than its read buffer.
    void imageIsReadNoFurtherThanTheBound_data()
    {
        QTest::addColumn<FloodingHost::Framing>("framing");
        QTest::newRow("its length given") << FloodingHost::Framing::Length;
        QTest::newRow("chunked") << FloodingHost::Framing::Chunked;
        QTest::newRow("streamed until the host closes") << FloodingHost::Framing::UntilClose;
        QTest::newRow("gzip-encoded") << FloodingHost::Framing::Gzip;
    }

    // The host offers 128 MiB but sends nothing until released, so the flood begins only once the
    // request is known to have arrived. The count of bytes sent then shows where reading stopped.
    void imageIsReadNoFurtherThanTheBound()
    {
        QFETCH(FloodingHost::Framing, framing);
        FloodingHost host(framing, 128 * 1024 * 1024, FloodingHost::Start::OnRelease);
        QVERIFY(host.Start());

        // The task is kept instead of awaited at once, because the test has to act on the host
        // while the download is under way.
        QCoro::Task<std::optional<QByteArray>> download =
            m_service->DownloadImageAsync(host.Url(QStringLiteral("/img/flood")).toString(), std::nullopt);
        // QTRY_VERIFY runs the event loop while it waits, and the request needs that loop to get
        // out.
        QTRY_VERIFY_WITH_TIMEOUT(host.HasRequest(), 30000);
        host.Release();
        host.WaitUntilHeldOrDone();
        QVERIFY(!Await(std::move(download)));

        // The download can end before the host has noticed the closed connection, so its counters
        // are read only after it is done.
        QTRY_VERIFY_WITH_TIMEOUT(host.IsDone(), 30000);
        QVERIFY(host.WasCutOff());
        // The bound, what Qt reads ahead, and the few hundred KiB the loopback holds.
        QVERIFY2(host.BodyBytesSent() < HttpClient::MaxImageBodyBytes + 2 * 1024 * 1024,
                 qPrintable(QString::number(host.BodyBytesSent())));
        QCOMPARE(m_analytics->Exceptions, 1);
    }

    void givenClientDoesTheRequestAndStaysUsable()
    {
        UseTheStandInAsApi();
        // The probe header marks the requests this client sends; finding it on both shows that the
        // service used the given client and left it fit for a second download.
        HttpClient client(HttpClient::HeaderList{{"X-Probe", "given"}});
        const QString address = m_server.BaseUrl() + QStringLiteral("img/tart");

        QVERIFY(Await(m_service->DownloadImageAsync(address, &client, 300)));
        QVERIFY(Await(m_service->DownloadImageAsync(address, &client, std::nullopt)));

        QCOMPARE(m_server.Requests().size(), 2);
        QCOMPARE(m_server.Requests().at(0).Header("X-Probe"), QByteArray("given"));
        QCOMPARE(m_server.Requests().at(1).Header("X-Probe"), QByteArray("given"));
        // The second call passes no size, and the =s300 of the first must not linger.
        QCOMPARE(m_server.Requests().at(1).Target, QByteArray("/img/tart"));
    }

    void builderMakesTheSizedAddress_data()
    {
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("no size") << QStringLiteral("https://images.example/tart") << -1
                                 << QByteArray("https://images.example/tart");
        QTest::newRow("size") << QStringLiteral("https://images.example/tart") << 640
                              << QByteArray("https://images.example/tart=s640");
        // The size goes at the very end of the address, even behind a query and a fragment: "#x"
        // becomes "#x=s90".
        QTest::newRow("reserved characters stay") << QStringLiteral("https://images.example/t?a=1&b=[2]#x") << 90
                                                  << QByteArray("https://images.example/t?a=1&b=[2]#x=s90");
        QTest::newRow("blank") << QStringLiteral("https://images.example/lemon tart") << 100
                               << QByteArray("https://images.example/lemon%20tart=s100");
    }

    void builderMakesTheSizedAddress()
    {
        QFETCH(QString, imageUrl);
        QFETCH(int, size);
        QFETCH(QByteArray, expected);

        // Comparing the encoded bytes makes the escaping itself part of the check.
        QCOMPARE(ImageDownloadUriBuilder(imageUrl).WithSize(SizeOf(size)).Build().toEncoded(), expected);
    }

    void builderRefusesMissingAndRelativeAddresses()
    {
        try {
            // Braces are needed here: with parentheses the line would declare a function and
            // construct nothing.
            ImageDownloadUriBuilder builder{QString()};
            QFAIL("an empty address was taken");
        } catch (const ArgumentNullException &e) {
            QCOMPARE(e.ParamName(), QStringLiteral("imageUrl"));
        }
        // The whole expression is under test, so it does not matter whether the constructor or
        // Build() throws. An exception derived from std::invalid_argument passes too.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ImageDownloadUriBuilder(QStringLiteral("img/tart")).Build());
    }

private:
    // Images lie under /img/ and not under this API path, so the two addresses have only the host
    // and port in common.
    void UseTheStandInAsApi() { qputenv("ORZOLA_SERVER_API_BASE_URL", m_server.BaseUrl().toUtf8() + "mapi/v6/"); }

    // A port that was free a moment ago and has no listener now.
    static QString UnreachableAddress()
    {
        QTcpServer listener;
        if (!listener.listen(QHostAddress::LocalHost))
            qFatal("No free port for the unreachable host");
        // The port has to be read before close(), since a server that no longer listens reports 0.
        const quint16 port = listener.serverPort();
        listener.close();
        return QStringLiteral("http://127.0.0.1:%1/img/tart").arg(port);
    }

    StandInServer m_server;
    // Shared with the container, where it is registered as IAnalyticsService, so what is reported
    // through the container can be counted here.
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::unique_ptr<ImageDownloadService> m_service;
};

QTEST_GUILESS_MAIN(ImageDownloadServiceTest)
#include "ImageDownloadServiceTest.moc"
