#include "Infrastructure/Exceptions/JsonException.h"
#include "Models/Entities/Recipe.h"
#include "Services/Authentication/AuthenticationJsonParser.h"
#include "Services/Collections/MyZofsJsonParser.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Services/Search/SearchRecipeJsonParser.h"
#include "Services/Search/SuggestionsJsonParser.h"
#include "support/RecordingAnalyticsService.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTest>

#include <functional>
#include <memory>

using namespace Orzola;

namespace {

using Reader = std::function<void(const QString &)>;

const QHash<QString, Reader> &Readers()
{
    static const QHash<QString, Reader> readers{
        {QStringLiteral("recipe"), [](const QString &text) { RecipeJsonParser::LoadJsonFromString(text); }},
        {QStringLiteral("stored recipe"),
         [](const QString &text) {
             Recipe recipe;
             recipe.Json = text;
             RecipeJsonParser::ParseIngredients(recipe);
         }},
        {QStringLiteral("search"), [](const QString &text) { SearchRecipeJsonParser::ParseSearchResult(text); }},
        {QStringLiteral("home feed"), [](const QString &text) { HomeFeedJsonParser::ParseHomeFeed(text); }},
        {QStringLiteral("saved recipes"), [](const QString &text) { MyZofsJsonParser().ParseMyZofs(text); }},
        {QStringLiteral("collections"), [](const QString &text) { MyZofsJsonParser().ParseCollections(text); }},
        {QStringLiteral("zof answer"), [](const QString &text) { MyZofsJsonParser().ParseSuccess(text); }},
        {QStringLiteral("suggestions"),
         [](const QString &text) { SuggestionsJsonParser::ParseSuggestions(text, false); }},
        {QStringLiteral("sign-in"),
         [](const QString &text) { AuthenticationJsonParser().ParseAuthenticationResult(text); }},
        {QStringLiteral("sign-in error"), [](const QString &text) { AuthenticationJsonParser().ParseAuthError(text); }},
        {QStringLiteral("profile"), [](const QString &text) { AuthenticationJsonParser().ParseUser(text); }},
    };
    return readers;
}

QByteArray Nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray NestedObjects(int depth)
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += "{\"a\":";
    return text + '1' + QByteArray(depth, '}');
}

QByteArray ManyKeys(int count)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":0";
    return text + '}';
}

} // namespace

// Answers built to exhaust the stack, the time or the memory of a reader.
class HostileJsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const auto analytics = [] { return std::make_shared<RecordingAnalyticsService>(); };
        RecipeJsonParser::SetAnalyticsServiceFactory(analytics);
        HomeFeedJsonParser::SetAnalyticsServiceFactory(analytics);
    }

    void everyReaderRefusesHostileAnswersQuickly_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("answer");

        const QList<std::pair<const char *, QByteArray>> answers{
            {"arrays nested 20,000 deep", Nested(20000)},
            {"objects nested 10,000 deep", NestedObjects(10000)},
            {"a recipe nested 8,000 deep", "{\"id\":\"x\",\"zofs\":{},\"a\":" + Nested(8000) + '}'},
            {"80,000 distinct keys", ManyKeys(80000)},
        };
        QStringList names = Readers().keys();
        names.sort();
        for (const QString &name : names) {
            for (const auto &[description, answer] : answers)
                QTest::addRow("%s, %s", qPrintable(name), description) << name << answer;
        }
    }

    void everyReaderRefusesHostileAnswersQuickly()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, answer);
        const QString text = QString::fromUtf8(answer);

        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY_THROWS_EXCEPTION(JsonException, Readers().value(reader)(text));
        QVERIFY2(elapsed.elapsed() < 2000, QByteArray::number(elapsed.elapsed()).constData());
    }

    void nestingAndMembersWithinTheBoundsAreRead_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("suggestions");
        QTest::newRow("64 levels") << "{\"searches\":[\"a\"],\"x\":" + Nested(63) + '}' << 1;
        QTest::newRow("4,096 members") << ManyKeys(4095).chopped(1) + ",\"searches\":[\"a\",\"b\"]}" << 2;
    }

    void nestingAndMembersWithinTheBoundsAreRead()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, suggestions);

        QCOMPARE(SuggestionsJsonParser::ParseSuggestions(QString::fromUtf8(answer), false).size(), suggestions);
    }

    void oneLevelOrMemberMoreIsRefused_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("65 levels") << "{\"searches\":[\"a\"],\"x\":" + Nested(64) + '}';
        QTest::newRow("4,097 members") << ManyKeys(4096).chopped(1) + ",\"searches\":[\"a\",\"b\"]}";
    }

    void oneLevelOrMemberMoreIsRefused()
    {
        QFETCH(QByteArray, answer);

        QVERIFY_THROWS_EXCEPTION(JsonException,
                                 SuggestionsJsonParser::ParseSuggestions(QString::fromUtf8(answer), false));
    }

    // Brackets inside texts are no nesting, and an escaped quote does not end a text.
    void bracketsInsideTextsAreNoNesting()
    {
        const QString answer = QStringLiteral("{\"searches\":[\"") + QString(200, u'[') + QStringLiteral("\\\"") +
                               QString(200, u'{') + QStringLiteral("\"]}");

        QCOMPARE(SuggestionsJsonParser::ParseSuggestions(answer, false).size(), 1);
    }

    void refusalQuotesNothingOfTheAnswer()
    {
        const QString answer = QStringLiteral("{\"access_token\":\"secret-token-123");
        try {
            AuthenticationJsonParser().ParseAuthenticationResult(answer);
            QFAIL("a cut answer was read");
        } catch (const JsonException &e) {
            QVERIFY(!e.Message().contains(QLatin1String("secret")));
            try {
                std::rethrow_exception(e.InnerException());
            } catch (const std::exception &inner) {
                QVERIFY2(!QByteArray(inner.what()).contains("secret"), inner.what());
            }
        }
    }
};

QTEST_GUILESS_MAIN(HostileJsonTest)
#include "HostileJsonTest.moc"
