#include "Platform/BoundedJson.h"

#include <QByteArray>
#include <QTest>

#include <optional>
#include <string_view>

using Orzola::Platform::BoundedJson;

namespace {

std::string_view View(const QByteArray &text)
{
    return {text.constData(), std::size_t(text.size())};
}

// An object of count members; with repeats, every seventh key is one used before.
QByteArray Members(int count, bool repeats)
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i) {
        const int key = repeats && i % 7 == 6 ? i / 2 : i;
        text += (i ? ",\"k" : "\"k") + QByteArray::number(key) + "\":" + QByteArray::number(i);
    }
    return text + '}';
}

// What a reader of the text gives: its tree, or its failure with the byte a parse error names.
struct Outcome
{
    std::optional<nlohmann::ordered_json> tree;
    std::optional<std::size_t> failedAt;
};

template <typename Read>
Outcome OutcomeOf(Read read)
{
    try {
        return {read(), {}};
    } catch (const nlohmann::json::parse_error &e) {
        return {std::nullopt, e.byte};
    } catch (const nlohmann::json::exception &) {
        return {std::nullopt, 0};
    }
}

// One quoted string holding depth + 1 opening brackets, so a check that counted inside it refuses.
QByteArray BracketsInString(const QByteArray &before, const QByteArray &after)
{
    return "[\"" + before + QByteArray(BoundedJson::MaxDepth + 1, '[') + after + "\"]";
}

} // namespace

// The bounds are counted outside strings only, wherever a string's quotes and escapes fall.
class BoundedJsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The ordered tree is the library's own, member order and repeated keys included, and a
    // malformed text fails at the byte where the library's reader fails.
    void orderedTreeIsTheLibrarysTree_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("scalars") << QByteArray(R"([null,true,false,-3,18446744073709551615,1.5e-7,"a\u00e8\n"])");
        QTest::newRow("a scalar root") << QByteArray(" 12.50 ");
        QTest::newRow("nested objects and arrays")
            << QByteArray(R"({"b":{"z":[{"y":1},{}],"a":[]},"a":[[],[{"c":{}}]]})");
        QTest::newRow("few members, a key repeated") << QByteArray(R"({"a":1,"b":{"x":1},"a":{"y":[2]},"c":3,"b":4})");
        QTest::newRow("many members") << Members(2000, false);
        QTest::newRow("many members, keys repeated") << Members(2000, true);
        QTest::newRow("repeats around the sorting size")
            << "[" + Members(15, true) + "," + Members(16, true) + "," + Members(17, true) + "]";
        QTest::newRow("one key over and over") << "{" + QByteArray("\"k\":1,").repeated(300) + "\"k\":2}";
        QTest::newRow("repeats in nested objects")
            << "[" + Members(40, true) + ",{\"o\":" + Members(40, true) + ",\"o\":" + Members(20, true) + "}]";
        QTest::newRow("truncated") << QByteArray("{\"a\":[1,{\"b\":\"secret");
        QTest::newRow("not JSON") << QByteArray("<html>Bad gateway</html>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text after the root") << QByteArray("{} {}");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"a\":\"\xff\"}");
        QTest::newRow("float beyond the doubles") << QByteArray(R"({"q":1e400})");
    }

    void orderedTreeIsTheLibrarysTree()
    {
        QFETCH(QByteArray, text);
        using Json = nlohmann::ordered_json;

        const Outcome library = OutcomeOf([&] { return Json::parse(View(text)); });
        const Outcome bounded = OutcomeOf([&] { return BoundedJson::Parse<Json>(View(text)); });

        QCOMPARE(bounded.tree.has_value(), library.tree.has_value());
        // A number out of range fails the library's reader with another kind of failure.
        if (library.failedAt != std::optional<std::size_t>(0))
            QCOMPARE(bounded.failedAt, library.failedAt);
        if (library.tree) {
            // The dump shows the member order, which the comparison of trees does not weigh.
            QCOMPARE(bounded.tree->dump(), library.tree->dump());
            QVERIFY(BoundedJson::ParseOrDiscarded<Json>(View(text)).dump() == library.tree->dump());
        } else {
            QVERIFY(BoundedJson::ParseOrDiscarded<Json>(View(text)).is_discarded());
        }
    }

    void bracketsInsideStringsAreNotCounted_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("short string") << BracketsInString("", "");
        QTest::newRow("long plain run first") << BracketsInString(QByteArray(37, 'a'), QByteArray(13, 'b'));
        QTest::newRow("escaped quote in a word") << BracketsInString("abc\\\"defgh", "\\\"");
        QTest::newRow("escaped quote on a word's last byte") << BracketsInString("abcdef\\\"", "");
        QTest::newRow("escaped backslash before the end") << BracketsInString("", "abcdefg\\\\");
        QTest::newRow("escaped backslashes in a row") << BracketsInString("\\\\\\\\\\\\\\\\", "\\\\\\\"x");
        QTest::newRow("non-ASCII text") << BracketsInString("caf\xc3\xa9 cr\xc3\xa8me", "\xe2\x80\x94");
        QTest::newRow("key and value") << "{\"" + QByteArray(70, '{') + "\":\"" + QByteArray(70, '[') + "\"," +
                                              QByteArray(9, 'x') + "}";
    }

    void bracketsInsideStringsAreNotCounted()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_NO_EXCEPTION(BoundedJson::CheckBounds(View(text)));
        // Only the quotes keep them out of the count: the same brackets outside a string are
        // too deep.
        QByteArray unquoted = text;
        unquoted.replace('"', QByteArray());
        QVERIFY_THROWS_EXCEPTION(nlohmann::json::parse_error, BoundedJson::CheckBounds(View(unquoted)));
    }

    void structureOutsideStringsIsBounded_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("refused");
        const int max = int(BoundedJson::MaxDepth);
        const QByteArray longString = '"' + QByteArray(41, 's') + "\\\\\"";
        QTest::newRow("deepest allowed") << QByteArray(max, '[') + QByteArray(max, ']') << false;
        QTest::newRow("one level deeper") << QByteArray(max + 1, '[') << true;
        QTest::newRow("deeper after a long string") << longString + QByteArray(max + 1, '[') << true;
        QTest::newRow("deeper after an escaped quote") << "[\"ab\\\"cdefghijk\"," + QByteArray(max, '[') << true;
        QTest::newRow("string ends at the text's end") << "[\"" + QByteArray(23, 'a') << false;
        QTest::newRow("backslash at the text's end") << QByteArray("[\"abcdefghij\\") << false;
        QByteArray members = "{";
        for (std::size_t i = 0; i < BoundedJson::MaxMembers; ++i)
            members += (i ? ",\"" : "\"") + QByteArray(12, 'k') + "\":\"" + QByteArray(9, ',') + '"';
        QTest::newRow("most members, commas in strings") << members + '}' << false;
        QTest::newRow("one member more") << members + ",\"x\":1}" << true;
    }

    void structureOutsideStringsIsBounded()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, refused);
        bool threw = false;
        try {
            BoundedJson::CheckBounds(View(text));
        } catch (const nlohmann::json::parse_error &) {
            threw = true;
        }
        QCOMPARE(threw, refused);
    }
};

QTEST_APPLESS_MAIN(BoundedJsonTest)
#include "BoundedJsonTest.moc"
