/*
 * Checks how HomeFeedJsonParser turns a feed answer into recipes with group names, and when it
 * reports an odd answer. There are three outcomes: a clean read, a read with one warning sent to
 * analytics, and a JsonException with no warning. The parser is static and gets its analytics
 * service from a factory, so init() installs a new recorder before each row. The tests then read
 * the warnings from that recorder.
 */
#include "Services/HomeFeed/HomeFeedJsonParser.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "support/Fixtures.h"
#include "support/RecordingAnalyticsService.h"

#include <QTest>

#include <memory>

using Orzola::HomeFeedJsonParser;
using Orzola::JsonException;
using Orzola::Recipe;
using Orzola::RecordingAnalyticsService;

namespace {

// A warning is this prefix, the keys joined by commas, the separator and then the JSON text.
const QString warningPrefix = QStringLiteral("HomeFeed - unexpected json format. [");
const QString warningSeparator = QStringLiteral("] \r\n full json: \r\n");

QString Fixture(const QString &name)
{
    return QString::fromUtf8(Orzola::Testing::Fixture(QStringLiteral("feed/") + name));
}

/// Each recipe as "ServerId|GroupName", "~" standing for no group name.
QStringList Described(const QList<Recipe> &recipes)
{
    QStringList described;
    // Tests for null and not for empty, so a recipe with an empty group name would show as "id|"
    // and differ from one without a name.
    for (const Recipe &recipe : recipes)
        described.append(recipe.ServerId + u'|' + (recipe.GroupName.isNull() ? QStringLiteral("~") : recipe.GroupName));
    return described;
}

} // namespace

class HomeFeedJsonParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        // The factory is shared by the whole class, so it is replaced each time. The lambda holds
        // its own shared pointer, which keeps the recorder alive for as long as the factory
        // exists.
        HomeFeedJsonParser::SetAnalyticsServiceFactory([analytics = m_analytics] { return analytics; });
    }

    // Runs after each test and each row, so none of them may leave anything in OtherSends.
    void cleanup() { QCOMPARE(m_analytics->OtherSends, QStringList()); }

    void readsFeedEntries_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("recipes");
        // The keys the one warning lists; empty when no warning is expected.
        QTest::addColumn<QString>("warnedKeys");

        QTest::newRow("entries with group labels")
            << Fixture(QStringLiteral("two-entries.json"))
            << QStringList{QStringLiteral("Lemon-Tart-1|Summer & Sweet"), QStringLiteral("Pea-Soup-2|Quick")}
            << QString();
        // The two recipes without a group name are still returned, and a single warning names both
        // kinds of missing part.
        QTest::newRow("entries without content or display")
            << Fixture(QStringLiteral("missing-parts.json"))
            << QStringList{QStringLiteral("Lemon-Tart-1|~"), QStringLiteral("Pea-Soup-2|Quick"),
                           QStringLiteral("Fig-Jam-3|~")}
            << QStringLiteral("display,content");
        // Absent, empty and null content count alike as missing. The key is listed once for the
        // three entries, and display is not listed although the last two lack it as well.
        QTest::newRow("three entries without content")
            << QStringLiteral(R"({"feed": [{"display": {"flag": "a"}}, {"content": {}}, {"content": null}]})")
            << QStringList() << QStringLiteral("content");
        // A display without a flag only leaves the group name null; it is not worth a warning.
        QTest::newRow("display without flag")
            << QStringLiteral(R"({"feed": [{"content": {"id": "A", "zofs": {}}, "display": {"style": "big"}}]})")
            << QStringList{QStringLiteral("A|~")} << QString();
        // A feed that is empty, null or a scalar gives no recipes and a warning, while an answer
        // with no feed key at all gives no recipes and no warning.
        QTest::newRow("empty feed") << QStringLiteral(R"({"feed": []})") << QStringList() << QStringLiteral("feed");
        QTest::newRow("null feed") << QStringLiteral(R"({"feed": null})") << QStringList() << QStringLiteral("feed");
        QTest::newRow("scalar feed") << QStringLiteral(R"({"feed": 5})") << QStringList() << QStringLiteral("feed");
        QTest::newRow("no feed") << QStringLiteral(R"({"more": true})") << QStringList() << QString();
        QTest::newRow("empty object") << QStringLiteral("{}") << QStringList() << QString();
    }

    void readsFeedEntries()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, recipes);
        QFETCH(QString, warnedKeys);

        QCOMPARE(Described(HomeFeedJsonParser::ParseHomeFeed(answer)), recipes);

        if (warnedKeys.isEmpty()) {
            QCOMPARE(m_analytics->Warnings, QStringList());
        } else {
            QCOMPARE(m_analytics->Warnings.size(), 1);
            // Only the start is compared, as the rest is the answer itself, which
            // warningCarriesWholeAnswerIndented checks.
            QVERIFY(m_analytics->Warnings.front().startsWith(warningPrefix + warnedKeys + warningSeparator));
        }
    }

    void warningCarriesWholeAnswerIndented()
    {
        HomeFeedJsonParser::ParseHomeFeed(QStringLiteral(R"({"feed":[],"page":{"start":0}})"));

        // The compact input comes back reprinted with two spaces for each level, including the
        // "page" member that has nothing to do with the warning.
        QCOMPARE(m_analytics->Warnings,
                 QStringList{warningPrefix + QStringLiteral("feed") + warningSeparator +
                             QStringLiteral("{\n  \"feed\": [],\n  \"page\": {\n    \"start\": 0\n  }\n}")});
    }

    void logUnexpectedJsonFormatComposesWarning()
    {
        HomeFeedJsonParser::LogUnexpectedJsonFormat({QStringLiteral("content"), QStringLiteral("display")},
                                                    QStringLiteral("{}"));

        // The expected text is written out in full and not built from the constants above, so this
        // also checks that they are right.
        QCOMPARE(m_analytics->Warnings,
                 QStringList{QStringLiteral("HomeFeed - unexpected json format. [content,display] \r\n full json: "
                                            "\r\n{}")});
    }

    // Covers text that is not complete JSON as well as JSON of the wrong shape, down to the flag
    // inside display.
    void unreadableAnswerFails_data()
    {
        QTest::addColumn<QString>("answer");

        QTest::newRow("not JSON") << QStringLiteral("<html>busy</html>");
        QTest::newRow("truncated") << QStringLiteral(R"({"feed": [{"content": )");
        QTest::newRow("empty text") << QString();
        QTest::newRow("root an array") << QStringLiteral(R"([{"feed": []}])");
        QTest::newRow("entry not an object") << QStringLiteral(R"({"feed": [1]})");
        // An object is not taken as a single entry, and unlike a scalar feed it is an error and
        // not a warning.
        QTest::newRow("feed an object") << QStringLiteral(R"({"feed": {"content": {"id": "A"}}})");
        QTest::newRow("display an array")
            << QStringLiteral(R"({"feed": [{"content": {"id": "A", "zofs": {}}, "display": ["x"]}]})");
        QTest::newRow("flag an object") << QStringLiteral(
            R"({"feed": [{"content": {"id": "A", "zofs": {}}, "display": {"flag": {"a": 1}}}]})");
    }

    void unreadableAnswerFails()
    {
        QFETCH(QString, answer);

        try {
            HomeFeedJsonParser::ParseHomeFeed(answer);
            QFAIL("The answer was read");
        } catch (const JsonException &e) {
            QCOMPARE(e.Message(), JsonException::ParseMessage);
            QVERIFY(e.InnerException());
        }
        // A failed read must be reported by the exception alone, without a warning in addition.
        QCOMPARE(m_analytics->Warnings, QStringList());
    }

private:
    // Shared with the factory, so the test reads the same recorder that the parser writes to.
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
};

QTEST_GUILESS_MAIN(HomeFeedJsonParserTest)
#include "HomeFeedJsonParserTest.moc"
