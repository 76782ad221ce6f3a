/*
 * Feeds the JSON readers with answers that are too deep, too wide or cut short, and checks that
 * they refuse or read them without a crash or a slow run. Readers() is the table the broad tests
 * run over: it pairs each reader with the Shape into which Answer() puts generated objects. The
 * data functions cross its names with the hostile or wide answers, and the tests look the reader
 * up again by name. Refusal has to show as JsonException, so entries whose reader fails otherwise
 * translate it. Tests of the exact bounds use the suggestions reader alone.
 */
#include "Infrastructure/Exceptions/JsonException.h"
#include "Models/Entities/MetaDataMessage.h"
#include "Models/Entities/Recipe.h"
#include "Platform/BoundedJson.h"
#include "Services/Authentication/AuthenticationJsonParser.h"
#include "Services/Authentication/OAuth/GoogleCredential.h"
#include "Services/Authentication/OAuth/GoogleOAuthClient.h"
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
#include <stdexcept>
#include <tuple>
#include <utility>

using namespace Orzola;

namespace {

using Reader = std::function<void(const QString &)>;

// Where a reader looks for its objects: the answer holding elements is
// before + (elementBefore + element + elementAfter, ...) + after.
struct Shape
{
    // The default end closes a list inside an object, so most entries need only the beginning.
    // With {"x":[ as before and two elements {}, the answer is {"x":[{},{}]}.
    Shape(QByteArray before = {}, QByteArray after = "]}", QByteArray elementBefore = {}, QByteArray elementAfter = {})
        : before(std::move(before))
        , after(std::move(after))
        , elementBefore(std::move(elementBefore))
        , elementAfter(std::move(elementAfter))
    {
    }

    QByteArray before;
    QByteArray after;
    QByteArray elementBefore;
    QByteArray elementAfter;
};

// read drops the parsed result, as only refusal and time matter here. It must throw JsonException
// for a refused text; other types are not caught by ReadingTime and fail the refusal test.
struct AnswerReader
{
    Reader read;
    Shape shape;
};

// Every reader of the recipe service's answers (and of Google's), each with the place where its
// answer holds a list of objects; readers of one object find theirs beside what they read.
const QHash<QString, AnswerReader> &Readers()
{
    // A list under a key of its own, for readers that take a single object: they still have to get
    // past its contents to read the whole answer.
    const Shape aside{"{\"x\":["};
    static const QHash<QString, AnswerReader> readers{
        {QStringLiteral("recipe"), {[](const QString &text) { RecipeJsonParser::LoadJsonFromString(text); }, aside}},
        {QStringLiteral("stored recipe"),
         {[](const QString &text) {
              // This reader takes its text from the recipe's Json field and not from an argument.
              Recipe recipe;
              recipe.Json = text;
              RecipeJsonParser::ParseIngredients(recipe);
          },
          {"{\"ingredientLines\":["}}},
        {QStringLiteral("search"),
         {[](const QString &text) { SearchRecipeJsonParser::ParseSearchResult(text); },
          {"{\"totalMatchCount\":1,\"matches\":["}}},
        {QStringLiteral("search, UTF-8"),
         {[](const QString &text) { SearchRecipeJsonParser::ParseSearchResult(text.toUtf8()); },
          {"{\"totalMatchCount\":1,\"matches\":["}}},
        {QStringLiteral("home feed"),
         {[](const QString &text) { HomeFeedJsonParser::ParseHomeFeed(text); },
          {"{\"feed\":[", "]}", "{\"content\":", ",\"display\":{\"flag\":\"f\"}}"}}},
        {QStringLiteral("saved recipes"),
         {[](const QString &text) { MyZofsJsonParser().ParseMyZofs(text); }, {"{\"collection-items\":["}}},
        {QStringLiteral("collections"),
         {[](const QString &text) { MyZofsJsonParser().ParseCollections(text); }, {"[", "]"}}},
        {QStringLiteral("zof answer"), {[](const QString &text) { MyZofsJsonParser().ParseSuccess(text); }, aside}},
        {QStringLiteral("suggestions"),
         {[](const QString &text) { SuggestionsJsonParser::ParseSuggestions(text, false); },
          {"{\"searches\":[\"a\"],\"x\":["}}},
        {QStringLiteral("metadata"),
         {[](const QString &text) {
              // Both steps can throw, the bounded parse and the conversion to MetaDataMessage.
              // Wrapping either failure lets the tests expect one exception type from all readers.
              try {
                  Platform::BoundedJson::Parse<nlohmann::ordered_json>(text.toStdString()).get<MetaDataMessage>();
              } catch (const std::exception &) {
                  // The metadata service's own refusal.
                  throw JsonException(JsonException::ParseMessage, std::current_exception());
              }
          },
          {"{\"en-US\":{\"course\":[", "]}}"}}},
        {QStringLiteral("sign-in"),
         {[](const QString &text) { AuthenticationJsonParser().ParseAuthenticationResult(text); }, aside}},
        {QStringLiteral("sign-in error"),
         {[](const QString &text) { AuthenticationJsonParser().ParseAuthError(text); }, aside}},
        {QStringLiteral("profile"), {[](const QString &text) { AuthenticationJsonParser().ParseUser(text); }, aside}},
        {QStringLiteral("Google token"),
         {[](const QString &text) {
              GoogleCredential credential;
              // ReadTokenAnswer reports a refusal as std::runtime_error, which is translated for
              // the same reason; the original goes along as the inner exception.
              try {
                  GoogleOAuthClient::ReadTokenAnswer(text.toUtf8(), credential);
              } catch (const std::runtime_error &) {
                  throw JsonException(JsonException::ParseMessage, std::current_exception());
              }
          },
          aside}},
    };
    // The table is built at the first call and kept, so the reference stays valid for the data
    // functions and the tests alike.
    return readers;
}

// Milliseconds the reader takes for the text, read or refused as a whole.
qint64 ReadingTime(const AnswerReader &reader, const QString &text)
{
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        // A refusal counts as a finished read, and its time is returned like that of a success.
        // Other exceptions pass through to the test.
        reader.read(text);
    } catch (const JsonException &) {
    }
    return elapsed.elapsed();
}

QByteArray Answer(const Shape &shape, const QByteArray &element, int count)
{
    QByteArray text = shape.before;
    // The 64 bytes leave room for the comma and the shape's wrapping, which comes to 36 bytes for
    // the home feed, the longest. It is an estimate that saves copying; a longer wrapping would
    // still work.
    text.reserve(shape.before.size() + count * (element.size() + 64) + shape.after.size());
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += shape.elementBefore + element + shape.elementAfter;
    }
    return text + shape.after;
}

// A recipe object of members members, the last ones made up with values of valueBytes bytes;
// with sameKey the made-up ones all have one key.
QByteArray WideRecipe(int members, int valueBytes, bool sameKey = false)
{
    // These are the first three members, which is why the loop starts at 3: with members at 5 it
    // adds k3 and k4. Fewer than 3 still gives these three, and exactly 3 gives the small object
    // used for the reference.
    QByteArray text = R"({"id":"r1","name":"n","zofs":{"count":"1","this-user":"none"})";
    const QByteArray value = '"' + QByteArray(valueBytes, 'v') + '"';
    for (int i = 3; i < members; ++i)
        text += ",\"k" + (sameKey ? QByteArray() : QByteArray::number(i)) + "\":" + value;
    return text + '}';
}

// Nested(3) is [[[]]]: depth counts the brackets open at once, including the innermost empty
// array.
QByteArray Nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// NestedObjects(2) is {"a":{"a":1}}. The innermost value is a number, so depth is exactly the
// number of objects.
QByteArray NestedObjects(int depth)
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += "{\"a\":";
    return text + '1' + QByteArray(depth, '}');
}

// ManyKeys(2) is {"k0":0,"k1":0}. The keys all differ, so count is also the number of members.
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
        // No container is set up in this program, so the two parsers that report through analytics
        // are given a factory; each call makes a fresh recorder.
        const auto analytics = [] { return std::make_shared<RecordingAnalyticsService>(); };
        RecipeJsonParser::SetAnalyticsServiceFactory(analytics);
        HomeFeedJsonParser::SetAnalyticsServiceFactory(analytics);
    }

    void everyReaderRefusesHostileAnswersQuickly_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("answer");

        // The nested recipe starts with members a recipe may really have, so a reader meets the
        // depth only after a plausible beginning.
        const QList<std::pair<const char *, QByteArray>> answers{
            {"arrays nested 20,000 deep", Nested(20000)},
            {"objects nested 10,000 deep", NestedObjects(10000)},
            {"a recipe nested 8,000 deep", "{\"id\":\"x\",\"zofs\":{},\"a\":" + Nested(8000) + '}'},
            {"80,000 distinct keys", ManyKeys(80000)},
        };
        // A QHash has no fixed order of keys and may change it from run to run; sorting keeps the
        // rows in the same order.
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
        // Converted before the timer starts, so that only the reader's own work is measured.
        const QString text = QString::fromUtf8(answer);

        QElapsedTimer elapsed;
        elapsed.start();
        // A name missing from the table would give an empty function, whose call throws
        // std::bad_function_call and so fails the test.
        QVERIFY_THROWS_EXCEPTION(JsonException, Readers().value(reader).read(text));
        // The limit guards against a reader that does refuse, but only after costly work on the
        // whole text.
        QVERIFY2(elapsed.elapsed() < 2000, QByteArray::number(elapsed.elapsed()).constData());
    }

    // Objects as wide as the bounds allow, many of them or one very long: each reader reads
    // them, or refuses them, in about the time it takes for an answer of as many bytes made
    // of small objects. Timed against that answer, so that neither the build nor the
    // machine's load decides.
    void everyReaderReadsWideObjectsInLinearTime_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<int>("count");

        // Taken from the parser's own bound, so that the objects stay as wide as allowed if the
        // bound changes.
        constexpr int widest = int(Platform::BoundedJson::MaxMembers);
        // The second case repeats one key, which burdens a reader that looks for duplicates in
        // another way than distinct keys do. The third puts more than 600 KB into a single object
        // through values of 150 bytes.
        const QList<std::tuple<const char *, QByteArray, int>> answers{
            {"16 objects of 4,096 members", WideRecipe(widest, 1), 16},
            {"16 objects of one key 4,094 times", WideRecipe(widest, 1, true), 16},
            {"one object of 4,096 long members", WideRecipe(widest, 150), 1},
        };
        QStringList names = Readers().keys();
        names.sort();
        for (const QString &name : names) {
            for (const auto &[description, element, count] : answers)
                QTest::addRow("%s, %s", qPrintable(name), description) << name << element << count;
        }
    }

    void everyReaderReadsWideObjectsInLinearTime()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, element);
        QFETCH(int, count);
        // On a const QHash operator[] returns a copy; binding it to a const reference keeps that
        // copy alive to the end of the test.
        const AnswerReader &answerReader = Readers()[reader];
        const QByteArray wide = Answer(answerReader.shape, element, count);
        const QByteArray small = WideRecipe(3, 0);
        // The small object has 62 bytes and needs a comma, so a wide answer of 630,000 bytes is
        // set against 10,000 small objects. The wrapping of the shape is left out of the sum,
        // which makes the sizes only roughly equal.
        const QByteArray reference = Answer(answerReader.shape, small, int(wide.size() / (small.size() + 1)));

        // Both texts are converted before ReadingTime starts its timer. The limit grows with the
        // reference: 20 ms allow 400 ms, and the constant 200 ms keep a reference that rounds to 0
        // from failing the test.
        const qint64 wideTime = ReadingTime(answerReader, QString::fromUtf8(wide));
        const qint64 referenceTime = ReadingTime(answerReader, QString::fromUtf8(reference));

        // Read member by member, such objects took fifty times as long and more; the margin is
        // wide so that a busy machine cannot fail a linear read.
        QVERIFY2(wideTime <= 10 * referenceTime + 200,
                 qPrintable(QStringLiteral("%1 ms, against %2 ms").arg(wideTime).arg(referenceTime)));
    }

    void nestingAndMembersWithinTheBoundsAreRead_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("suggestions");
        // The outer object is a level itself, so 1 + 63 makes 64.
        QTest::newRow("64 levels") << "{\"searches\":[\"a\"],\"x\":" + Nested(63) + '}' << 1;
        // chopped(1) takes off the closing brace so that one more member can follow: 4,095 + 1
        // makes 4,096. The searches come last, so finding both shows that the object was read to
        // its end.
        QTest::newRow("4,096 members") << ManyKeys(4095).chopped(1) + ",\"searches\":[\"a\",\"b\"]}" << 2;
    }

    void nestingAndMembersWithinTheBoundsAreRead()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, suggestions);

        QCOMPARE(SuggestionsJsonParser::ParseSuggestions(QString::fromUtf8(answer), false).size(), suggestions);
    }

    // The same answers as in the test before, each one step larger: 1 + 64 levels and 4,096 + 1
    // members. The two tests together pin the bounds from both sides.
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
        // Each run of 200 brackets would break the bound of 64 levels if it were counted. The
        // escaped quote lies between them, so a scan that took it for the end of the text would
        // count the second run.
        const QString answer = QStringLiteral("{\"searches\":[\"") + QString(200, u'[') + QStringLiteral("\\\"") +
                               QString(200, u'{') + QStringLiteral("\"]}");

        // One suggestion means that both runs and the quote were read as a single text.
        QCOMPARE(SuggestionsJsonParser::ParseSuggestions(answer, false).size(), 1);
    }

    void refusalQuotesNothingOfTheAnswer()
    {
        // The text breaks off inside the token's value, so the parser fails with the secret as the
        // last thing it has read.
        const QString answer = QStringLiteral("{\"access_token\":\"secret-token-123");
        try {
            AuthenticationJsonParser().ParseAuthenticationResult(answer);
            QFAIL("a cut answer was read");
        } catch (const JsonException &e) {
            QVERIFY(!e.Message().contains(QLatin1String("secret")));
            // The inner exception is held as a pointer that cannot be looked into, so it is thrown
            // again to get at its message. A JSON library's parse error may quote the text it
            // stopped at, so that message is checked as well.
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
