/*
 * Checks the exact addresses that HomeFeedUriBuilder and GlanceUriBuilder produce, without sending
 * a request. The base address comes from an environment variable and the picture flag from
 * AppSettings, so both are put in place before a builder is used. Start, limit and excluded titles
 * are passed through the With methods, and Build() returns the finished URL.
 */
#include "Services/HomeFeed/GlanceUriBuilder.h"
#include "Services/HomeFeed/HomeFeedUriBuilder.h"

#include "Settings/AppSettings.h"

#include <QTemporaryDir>
#include <QTest>

using Orzola::AppSettings;
using Orzola::GlanceUriBuilder;
using Orzola::HomeFeedUriBuilder;

namespace {

constexpr char baseVariable[] = "ORZOLA_SERVER_API_BASE_URL";
// Ends right after "start=", so an expected address continues with the number itself.
const QByteArray feedPage = "https://api.example.test/mapi/v6/homefeed?start=";

} // namespace

class FeedUriBuildersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_configHome.isValid());
        // Points the configuration directory at a temporary one before a test touches AppSettings,
        // so that the user's own settings are not involved.
        qputenv("XDG_CONFIG_HOME", m_configHome.path().toUtf8());
        qputenv(baseVariable, "https://api.example.test/mapi/v6/");
    }

    void cleanupTestCase() { qunsetenv(baseVariable); }

    // Titles are escaped as HTML and then percent-encoded, so an apostrophe goes from "&#39;" to
    // "%26%2339%3B". Each title gets its own excludedSource[] parameter.
    void feedPageAddress_data()
    {
        QTest::addColumn<QStringList>("excludedSources");
        QTest::addColumn<bool>("withImages");
        QTest::addColumn<QByteArray>("excludedQuery");
        QTest::addColumn<QByteArray>("picturesQuery");

        QTest::newRow("one title, pictures required")
            << QStringList{QStringLiteral("Tarts Weekly")} << true << QByteArray("&excludedSource[]=Tarts%20Weekly")
            << QByteArray("&requirePictures=1");
        // B stays before A: the titles are not sorted.
        QTest::newRow("titles in order, pictures not required")
            << QStringList{QStringLiteral("B"), QStringLiteral("A")} << false
            << QByteArray("&excludedSource[]=B&excludedSource[]=A") << QByteArray("&requirePictures=0");
        // The references stay one value: their "&" and "#" are encoded.
        QTest::newRow("markup in a title")
            << QStringList{QStringLiteral("Tarts & <Co>'s")} << true
            << QByteArray("&excludedSource[]=Tarts%20%26amp%3B%20%26lt%3BCo%26gt%3B%26%2339%3Bs")
            << QByteArray("&requirePictures=1");
        // Left as it is, the "#" would start the fragment and cut off the rest of the query.
        QTest::newRow("query delimiters in a title")
            << QStringList{QStringLiteral("a=b?c#d")} << true << QByteArray("&excludedSource[]=a%3Db%3Fc%23d")
            << QByteArray("&requirePictures=1");
        // Encoding works on UTF-8 bytes, so the one letter "è" turns into two escapes, %C3%A8.
        QTest::newRow("non-ASCII title") << QStringList{QString::fromUtf8("Crème")} << true
                                         << QByteArray("&excludedSource[]=Cr%C3%A8me")
                                         << QByteArray("&requirePictures=1");
    }

    void feedPageAddress()
    {
        QFETCH(QStringList, excludedSources);
        QFETCH(bool, withImages);
        QFETCH(QByteArray, excludedQuery);
        QFETCH(QByteArray, picturesQuery);
        AppSettings::SetRecipesWithImages(withImages);

        const QUrl url = HomeFeedUriBuilder().WithStart(40).WithLimit(20).WithExcludedSources(excludedSources).Build();

        // Compares encoded bytes, in which the brackets of the parameter names stay literal while
        // the titles are escaped.
        QCOMPARE(url.toEncoded(),
                 feedPage + "40&limit=20&allowedContent[]=single_recipe" + excludedQuery + picturesQuery);
    }

    // With no With method called, start is 0, limit is 10 and no excludedSource appears. The
    // picture flag is still written, as 0.
    void feedPageDefaults()
    {
        AppSettings::SetRecipesWithImages(false);

        QCOMPARE(HomeFeedUriBuilder().Build().toEncoded(),
                 feedPage + "0&limit=10&allowedContent[]=single_recipe&requirePictures=0");
    }

    void glanceAddress()
    {
        QCOMPARE(GlanceUriBuilder().Build().toEncoded(),
                 QByteArray("https://api.example.test/mapi/v6/homefeed?offset=0&limit=1&homefeedType=glance&ads=false"
                            "&fetchUserCollections=false"));
    }

private:
    // Has to live as long as the tests run, because the directory is deleted together with this
    // object.
    QTemporaryDir m_configHome;
};

QTEST_GUILESS_MAIN(FeedUriBuildersTest)
#include "FeedUriBuildersTest.moc"
