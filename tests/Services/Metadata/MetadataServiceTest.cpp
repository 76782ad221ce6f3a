#include "Services/Metadata/MetadataService.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Infrastructure/Exceptions/ServerException.h"
#include "Services/Server/FixedPlatformService.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/Fixtures.h"

#include <QLocale>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

namespace {

// Serves both as the route and as the expected request target, so a query string added to the
// request would fail the comparison.
constexpr char metadataPath[] = "/api/v1/metadata/mobile";

using Orzola::Testing::Fixture;

QByteArray MetadataFixture()
{
    return Fixture(QStringLiteral("Models/metadata-answer.json"));
}

// Reduces a list to its ids, in order, for comparison. A missing list and an empty one both give
// an empty result, so tests that care about the difference look at the optional itself.
template <typename Entry>
QStringList Ids(const std::optional<QList<Entry>> &entries)
{
    QStringList ids;
    for (const Entry &entry : entries.value_or(QList<Entry>()))
        ids.append(entry.Id);
    return ids;
}

} // namespace

class MetadataServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the default locale so that nothing derived from it varies with the machine running
        // the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(m_server.Start());
        qputenv("ORZOLA_METADATA_BASE_URL", m_server.BaseUrl().toUtf8());
    }

    // Runs before each data row too, so a route replaced by one row does not reach the next.
    void init()
    {
        m_server.Route("GET", metadataPath, StandInResponse::Json(MetadataFixture()));
        m_server.ClearRequests();
    }

    void vocabularyIsSortedByNameAndAskedForOnce()
    {
        MetadataService service(std::make_shared<FixedPlatformService>());

        // The first call is awaited to its end before the second starts; two overlapping calls are
        // not covered here.
        const std::optional<MetaData> first = Await(service.GetData());
        const std::optional<MetaData> second = Await(service.GetData());

        QVERIFY(first);
        QCOMPARE(Ids(first->Courses),
                 (QStringList{QStringLiteral("course-Desserts"), QStringLiteral("course-Main Dishes")}));
        QCOMPARE(Ids(first->Cuisines),
                 (QStringList{QStringLiteral("cuisine-american"), QStringLiteral("cuisine-thai")}));
        // Checked on the optional, since Ids would show a missing list as an empty one.
        QVERIFY(!first->Techniques);
        QVERIFY(second);
        QCOMPARE(Ids(second->Cuisines), Ids(first->Cuisines));
        // Two calls but one request: the second answer came from what the service kept.
        QCOMPARE(m_server.Requests().size(), 1);
        const auto &request = m_server.Requests().first();
        QCOMPARE(request.Target, QByteArray(metadataPath));
        QVERIFY(!request.Headers.Contains("X-Orzola-Auth-Token"));
        QVERIFY(!request.Headers.Contains("X-Orzola-Auth-Type"));
        QVERIFY(!request.Headers.Contains("x-orzola-tracking-username"));
    }

    void namesCompareAsTextNotAsCodesAndEqualNamesKeepTheirOrder()
    {
        m_server.Route("GET", metadataPath, StandInResponse::Json(Fixture(QStringLiteral("metadata/techniques.json"))));
        MetadataService service(std::make_shared<FixedPlatformService>());

        const std::optional<MetaData> data = Await(service.GetData());

        QVERIFY(data);
        QCOMPARE(Ids(data->Techniques), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("e1"),
                                                     QStringLiteral("e2"), QStringLiteral("z")}));
        // An empty list in the answer stays a list with no entries, while a missing one has no
        // value.
        QVERIFY(data->Courses && data->Courses->isEmpty());
        QVERIFY(!data->Cuisines);
    }

    void unusableAnswerCachesNothingAndTheNextCallAsksAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // True where a ServerException is expected, false where the call must end normally without
        // a value.
        QTest::addColumn<bool>("fails");

        QTest::newRow("no en-US part") << 200 << QByteArray(R"({"fr-FR":{"course":[]}})") << true;
        QTest::newRow("en-US null") << 200 << QByteArray(R"({"en-US":null})") << true;
        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << true;
        QTest::newRow("a list") << 200 << QByteArray("[]") << true;
        QTest::newRow("a course that is no object") << 200 << QByteArray(R"({"en-US":{"course":[7]}})") << true;
        QTest::newRow("server error") << 500 << QByteArray("{}") << true;
        // An empty body and a JSON null count as no data rather than as a failure.
        QTest::newRow("empty answer") << 200 << QByteArray() << false;
        QTest::newRow("JSON null") << 200 << QByteArray("null") << false;
    }

    void unusableAnswerCachesNothingAndTheNextCallAsksAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        m_server.Route("GET", metadataPath, StandInResponse::Json(body, status));
        MetadataService service(std::make_shared<FixedPlatformService>());

        bool failed = false;
        try {
            // Where the call throws, the check is never reached; it matters for the rows that
            // return without a value.
            QVERIFY(!Await(service.GetData()));
        } catch (const ServerException &e) {
            failed = true;
            QCOMPARE(e.Message(), ServerException::RetrieveMessage);
            QVERIFY(e.InnerException());
        }
        // Catches both a missing exception and one thrown where none was expected.
        QCOMPARE(failed, fails);

        m_server.Route("GET", metadataPath, StandInResponse::Json(MetadataFixture()));
        // The same instance now gets a good answer. Data together with a second request shows that
        // the bad answer was not kept.
        QVERIFY(Await(service.GetData()));
        QCOMPARE(m_server.Requests().size(), 2);
    }

    void unreadableAnswerFailsWithAJsonExceptionInside_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Every row fails; this tells whether the cause is a JSON failure. The 500 answer must
        // have another cause.
        QTest::addColumn<bool>("unreadable");

        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << true;
        QTest::newRow("cut short") << 200 << QByteArray(R"({"en-US":{"course":[)") << true;
        QTest::newRow("a list") << 200 << QByteArray("[]") << true;
        QTest::newRow("no en-US part") << 200 << QByteArray(R"({"fr-FR":{"course":[]}})") << true;
        QTest::newRow("a course that is no object") << 200 << QByteArray(R"({"en-US":{"course":[7]}})") << true;
        QTest::newRow("server error") << 500 << QByteArray("{}") << false;
    }

    void unreadableAnswerFailsWithAJsonExceptionInside()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unreadable);
        m_server.Route("GET", metadataPath, StandInResponse::Json(body, status));
        MetadataService service(std::make_shared<FixedPlatformService>());

        std::exception_ptr cause;
        try {
            Await(service.GetData());
        } catch (const ServerException &e) {
            cause = e.InnerException();
        }

        // Stops here if nothing was thrown, because rethrowing a null exception pointer is
        // undefined.
        QVERIFY(cause);
        bool isJsonFailure = false;
        // An exception pointer shows its type only when rethrown. Other types are swallowed,
        // leaving the flag false for the comparison below.
        try {
            std::rethrow_exception(cause);
        } catch (const JsonException &e) {
            isJsonFailure = true;
            QCOMPARE(e.Message(), JsonException::ParseMessage);
        } catch (...) {
        }
        QCOMPARE(isJsonFailure, unreadable);
    }

    void addressIsTheDeploymentBaseFollowedByTheMetadataPath()
    {
        // The base ends in a slash and the path begins with one; the expected address has a single
        // slash between them.
        qputenv("ORZOLA_METADATA_BASE_URL", "http://api.example.org/");
        const QUrl url = MetadataService::MetadataUrl();
        // Restored before the comparison, since a failed check leaves the function at once.
        qputenv("ORZOLA_METADATA_BASE_URL", m_server.BaseUrl().toUtf8());

        QCOMPARE(url, QUrl(QStringLiteral("http://api.example.org/api/v1/metadata/mobile")));
    }

private:
    StandInServer m_server;
};

QTEST_GUILESS_MAIN(MetadataServiceTest)
#include "MetadataServiceTest.moc"
