/*
 * Checks the address built for a suggestion search, first as an encoded URL and then as the
 * request target that a local server receives. The base address comes from an environment
 * variable, which init() points at that server before each test or data row and cleanup() removes
 * again. A test may therefore overwrite it without affecting the next one. Recorded requests are
 * cleared at the same time.
 */
#include "Services/Search/SuggestionsUriBuilder.h"

#include "standin/StandInServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <memory>
#include <stdexcept>

using Orzola::SuggestionsUriBuilder;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

namespace {

constexpr char baseUrlVariable[] = "ORZOLA_SERVER_API_BASE_URL";
// Begins with a slash, so the tests cut the trailing slash off the server's base address with
// chopped(1) before joining the two.
constexpr char suggestPath[] = "/mapi/v6/suggest?q=";

} // namespace

class SuggestionsUriBuilderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Start());
        m_server.Route("GET", "/mapi/v6/suggest", StandInResponse::Json(R"({"searches":[],"ingredients":[]})"));
    }

    void init() { qputenv(baseUrlVariable, (m_server.BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8()); }

    void cleanup()
    {
        qunsetenv(baseUrlVariable);
        m_server.ClearRequests();
    }

    void termReachesTheServicePercentEncoded_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QByteArray>("encodedTerm");

        QTest::newRow("plain") << QStringLiteral("apple") << QByteArray("apple");
        // The blank has to survive as %20; trimming the term would change what is asked for.
        QTest::newRow("trailing blank while typing") << QStringLiteral("apple ") << QByteArray("apple%20");
        // Left bare, "&" would start another parameter and "#" a fragment, which is not sent to a
        // server at all.
        QTest::newRow("ampersand and hash")
            << QStringLiteral("mac & cheese #1") << QByteArray("mac%20%26%20cheese%20%231");
        QTest::newRow("caret") << QStringLiteral("a^b") << QByteArray("a%5Eb");
        // Letters are escaped byte by byte from their UTF-8 form: "è" is the two bytes C3 A8 and
        // becomes %C3%A8.
        QTest::newRow("non-ASCII letters")
            << QStringLiteral("crème brûlée") << QByteArray("cr%C3%A8me%20br%C3%BBl%C3%A9e");
        QTest::newRow("letters outside Latin") << QStringLiteral("日本") << QByteArray("%E6%97%A5%E6%9C%AC");
        // A bare "+" is often read back as a blank, and a bare "%" would start an escape.
        QTest::newRow("plus and percent") << QStringLiteral("1+1%") << QByteArray("1%2B1%25");
        QTest::newRow("address delimiters") << QStringLiteral("a=b?c/d;e") << QByteArray("a%3Db%3Fc%2Fd%3Be");
        QTest::newRow("unreserved kept") << QStringLiteral("Az-09._~") << QByteArray("Az-09._~");
        QTest::newRow("no text") << QString() << QByteArray("");
    }

    void termReachesTheServicePercentEncoded()
    {
        QFETCH(QString, term);
        QFETCH(QByteArray, encodedTerm);
        const QByteArray target = suggestPath + encodedTerm;

        const QUrl url = SuggestionsUriBuilder().WithSearchTerm(term).Build();

        QCOMPARE(url.toEncoded(), m_server.BaseUrl().toUtf8().chopped(1) + target);
        // The answer is not examined; the reply is held so that the request stays alive until the
        // server has recorded it.
        const std::unique_ptr<QNetworkReply> reply(m_manager.get(QNetworkRequest(url)));
        QVERIFY(m_server.WaitForRequests(1));
        // Compares the raw target as it arrived, so a second round of encoding or decoding on the
        // way would show.
        QCOMPARE(m_server.Requests().front().Target, target);
    }

    void builderWithoutTermAsksWithEmptyQuery()
    {
        QCOMPARE(SuggestionsUriBuilder().Build().toEncoded(), m_server.BaseUrl().toUtf8().chopped(1) + suggestPath);
    }

    void laterTermReplacesEarlierOne()
    {
        SuggestionsUriBuilder builder;
        SuggestionsUriBuilder &chained =
            builder.WithSearchTerm(QStringLiteral("pie")).WithSearchTerm(QStringLiteral("tart"));

        // Equal addresses prove that the chained calls work on the same builder and not on a copy.
        QCOMPARE(&chained, &builder);
        QCOMPARE(builder.Build().query(QUrl::FullyEncoded), QStringLiteral("q=tart"));
    }

    void baseAddressThatIsNotAbsoluteFails_data()
    {
        QTest::addColumn<QByteArray>("baseUrl");

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("relative path") << QByteArray("mapi/v6/");
        // The bracket opens an IPv6 host that is never closed, so no valid URL results.
        QTest::newRow("malformed") << QByteArray("http://[::1/mapi/");
    }

    void baseAddressThatIsNotAbsoluteFails()
    {
        QFETCH(QByteArray, baseUrl);
        // Replaces the address set by init(); cleanup() removes it even if the check fails.
        qputenv(baseUrlVariable, baseUrl);

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 SuggestionsUriBuilder().WithSearchTerm(QStringLiteral("pie")).Build());
    }

private:
    StandInServer m_server;
    QNetworkAccessManager m_manager;
};

QTEST_GUILESS_MAIN(SuggestionsUriBuilderTest)
#include "SuggestionsUriBuilderTest.moc"
