/*
 * Tests SlicedJson::Parse, which reads a JSON text into a tree and may also give the text of each
 * element of the root array under a named key. One test compares those texts with the dump of the
 * tree's own elements, or expects none. The other feeds the same input to BoundedJson and compares
 * the trees or the exception messages. Qt Test runs each test once per row of its _data function,
 * so the columns there must match the QFETCH names and types.
 */
#include "Services/Json/SlicedJson.h"

#include "Platform/BoundedJson.h"

#include <QByteArray>
#include <QTest>

#include <optional>
#include <string>
#include <string_view>

using Orzola::SlicedJson;
using Orzola::Platform::BoundedJson;
using Json = SlicedJson::Json;

namespace {

// Copies nothing, so the QByteArray must outlive the view. The explicit size lets an empty array
// give an empty view.
std::string_view View(const QByteArray &text)
{
    return {text.constData(), std::size_t(text.size())};
}

// Nested(3) is [[[]]]. The rows wrap it in an object, which adds one level: Nested(63) makes 64.
QByteArray Nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Counts "matches" as the first member, so the loop adds count - 1 more: ManyKeys(3) is
// {"matches":[],"k0":0,"k1":0}. The numbered keys keep the members distinct.
QByteArray ManyKeys(int count)
{
    QByteArray text = "{\"matches\":[]";
    for (int i = 0; i < count - 1; ++i)
        text += ",\"k" + QByteArray::number(i) + "\":0";
    return text + '}';
}

// What a reader of the text gives: its tree, or the text of its failure.
struct Outcome
{
    std::optional<Json> tree;
    std::string failure;
};

// Catches only the JSON library's exceptions; one of another type passes through instead of
// becoming an Outcome.
template <typename Read>
Outcome OutcomeOf(Read read)
{
    try {
        return {read(), {}};
    } catch (const Json::exception &e) {
        return {std::nullopt, e.what()};
    }
}

} // namespace

class SlicedJsonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every element text given is the library's compact text of the element; texts are given
    // for an answer that is its tree's compact text, around blanks aside, and for no other.
    void elementTextsAreTheirCompactText_data()
    {
        QTest::addColumn<QByteArray>("text");
        // False still requires the right tree; only the element texts must be missing.
        QTest::addColumn<bool>("cut");

        QTest::newRow("compact")
            << QByteArray(
                   R"({"totalMatchCount":2,"matches":[{"id":"a","zofs":{"count":1},"n":[1,true,null]},{"id":"b"}],"x":{}})")
            << true;
        QTest::newRow("blanks around the root") << QByteArray(" \r\n\t{\"matches\":[{\"a\":1},[]]}\n") << true;
        // Zero elements give zero texts, so this row would pass with false as well.
        QTest::newRow("matches empty") << QByteArray(R"({"matches":[]})") << true;
        QTest::newRow("elements of every kind")
            << QByteArray(R"({"matches":[1,"a",null,false,[2,{}],{"b":[]},-3]})") << true;
        // The inner "matches":[9] comes first but is not the root's, so the one text expected is
        // {"c":"d"}.
        QTest::newRow("matches not first")
            << QByteArray(R"({"a":[[1],{"matches":[9]}],"matches":[{"c":"d"}]})") << true;
        QTest::newRow("pretty-printed") << QByteArray(
                                               "{\n  \"matches\": [\n    {\"a\": 1},\n    {\"b\": [1, 2]}\n  ]\n}")
                                        << false;
        QTest::newRow("a blank between elements only") << QByteArray(R"({"matches":[{"a":1}, {"b":2}]})") << false;
        QTest::newRow("a blank inside an element") << QByteArray(R"({"matches":[{"a":1},{"b": 2}]})") << false;
        QTest::newRow("a blank after the array") << QByteArray(R"({"matches":[{"a":1}] ,"c":0})") << false;
        QTest::newRow("UTF-8 as it is") << QByteArray(R"({"matches":[{"n":"Crème brûlée ½ °C 日本 😀"}]})") << true;
        QTest::newRow("DEL as it is") << QByteArray("{\"matches\":[{\"n\":\"a\x7f\"}]}") << true;
        // The dump would write these same escapes, yet no texts are expected: in this table that
        // holds for every row with a backslash in its JSON.
        QTest::newRow("escaped quote and backslash")
            << QByteArray("{\"matches\":[{\"n\":\"say \\\"hi\\\" \\\\ bye\"}]}") << false;
        QTest::newRow("escaped control characters") << QByteArray(R"({"matches":[{"n":"a\nb\tc\u001Fd"}]})") << false;
        QTest::newRow("escaped slash") << QByteArray(R"({"matches":[{"u":"https:\/\/a.example\/b"}]})") << false;
        QTest::newRow("escaped letter") << QByteArray(R"({"matches":[{"n":"Cr\u00e8me"}]})") << false;
        QTest::newRow("escaped surrogate pair") << QByteArray(R"({"matches":[{"n":"\ud83d\ude00"}]})") << false;
        QTest::newRow("escape in a key") << QByteArray(R"({"matches":[{"n\u0061me":"a"}]})") << false;
        QTest::newRow("escaped array key") << QByteArray(R"({"m\u0061tches":[{"a":1}]})") << false;
        // The dump keeps .0 on whole floats (355.0) and writes at least two exponent digits
        // (1.5e-07), so these come back unchanged.
        QTest::newRow("floats as the library writes them")
            << QByteArray(R"({"matches":[{"q":[1.5,355.0,0.1,-0.0,12.5,1.5e-07,1e+21,0.0001,123456789012345.0]}]})")
            << true;
        QTest::newRow("integers at the limits")
            << QByteArray(R"({"matches":[[-9223372036854775808,9223372036854775807,18446744073709551615,0]]})") << true;
        QTest::newRow("float with a trailing zero") << QByteArray(R"({"matches":[{"q":1.50}]})") << false;
        // Reads as a float and dumps as 100.0, so the input is not the compact text.
        QTest::newRow("float as an exponent") << QByteArray(R"({"matches":[{"q":1e2}]})") << false;
        QTest::newRow("float with a capital exponent") << QByteArray(R"({"matches":[{"q":1.5E-07}]})") << false;
        QTest::newRow("float exponent without its zero") << QByteArray(R"({"matches":[{"q":1.5e-7}]})") << false;
        QTest::newRow("float with more digits than it keeps")
            << QByteArray(R"({"matches":[{"q":0.10000000000000000555}]})") << false;
        // Reads as the integer 0 and dumps without its sign, unlike the float -0.0 above.
        QTest::newRow("minus zero integer") << QByteArray(R"({"matches":[{"q":-0}]})") << false;
        // One more than the largest unsigned 64-bit value, so the library falls back to a double.
        QTest::newRow("integer beyond 64 bits") << QByteArray(R"({"matches":[{"q":18446744073709551616}]})") << false;
        QTest::newRow("repeated key in an element") << QByteArray(R"({"matches":[{"a":1,"a":2}]})") << false;
        QTest::newRow("repeated key outside the array") << QByteArray(R"({"x":1,"matches":[{"a":1}],"x":2})") << false;
        // The tree keeps the last array, with two elements; a text taken from the first would not
        // belong to it.
        QTest::newRow("repeated array key")
            << QByteArray(R"({"matches":[{"a":1}],"matches":[{"b":2},{"c":3}]})") << false;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"matches\":[{\"a\":1}]}") << false;
        QTest::newRow("matches not an array") << QByteArray(R"({"matches":{"a":{"b":1}}})") << false;
        QTest::newRow("matches only deeper") << QByteArray(R"({"a":{"matches":[{"b":1}]}})") << false;
        QTest::newRow("root an array") << QByteArray(R"([{"matches":[{"b":1}]}])") << false;
    }

    void elementTextsAreTheirCompactText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, cut);

        const SlicedJson::Parsed parsed = SlicedJson::Parse(View(text), "matches");

        // Json::parse throws on malformed text, so each row of this test must be valid JSON.
        QVERIFY(parsed.Root == Json::parse(View(text)));
        const Json *matches = nullptr;
        // On a const object, operator[] needs an existing key, hence contains comes first.
        if (parsed.Root.is_object() && parsed.Root.contains("matches") && parsed.Root["matches"].is_array())
            matches = &parsed.Root["matches"];
        QCOMPARE(parsed.Elements.size(), cut && matches ? matches->size() : 0);
        for (std::size_t i = 0; i < parsed.Elements.size(); ++i)
            QCOMPARE(std::string(parsed.Elements[i]), matches->at(i).dump());
    }

    // The reading gives the tree BoundedJson gives, and fails where it fails with its failure.
    void readsAndRefusesAsBoundedJson_data()
    {
        QTest::addColumn<QByteArray>("text");

        // No row states whether it is refused; the test only demands that both readers agree.
        QTest::newRow("64 levels") << "{\"matches\":" + Nested(63) + '}';
        QTest::newRow("65 levels") << "{\"matches\":" + Nested(64) + '}';
        // Holds two faults, so the equal messages also show that both readers report the same one.
        QTest::newRow("65 levels, malformed after") << "{\"matches\":" + Nested(64) + ",}";
        QTest::newRow("4,096 members") << ManyKeys(4096);
        QTest::newRow("4,097 members") << ManyKeys(4097);
        // The root has a single member here; the 4,097 belong to the element.
        QTest::newRow("4,097 members in an element") << "{\"matches\":[" + ManyKeys(4097) + "]}";
        QTest::newRow("not JSON") << QByteArray("<html>Bad gateway</html>");
        QTest::newRow("truncated") << QByteArray("{\"matches\":[{\"id\":\"secret");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blanks only") << QByteArray(" \n");
        QTest::newRow("text after the root") << QByteArray(R"({"matches":[]} {})");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"matches\":[\"a\xff\"]}");
        QTest::newRow("control character in a string") << QByteArray("{\"matches\":[\"a\x01\"]}");
        QTest::newRow("a scalar root") << QByteArray("12.50");
        // The library reports this as out_of_range, not parse_error; OutcomeOf catches their
        // common base.
        QTest::newRow("float beyond the doubles") << QByteArray(R"({"matches":[{"q":1e400}]})");
    }

    void readsAndRefusesAsBoundedJson()
    {
        QFETCH(QByteArray, text);

        const Outcome bounded = OutcomeOf([&] { return BoundedJson::Parse<Json>(View(text)); });
        const Outcome sliced = OutcomeOf([&] { return SlicedJson::Parse(View(text), "matches").Root; });

        QCOMPARE(sliced.failure, bounded.failure);
        // QCOMPARE leaves the function on a mismatch, so below this line sliced.tree holds a value
        // whenever bounded.tree does.
        QCOMPARE(sliced.tree.has_value(), bounded.tree.has_value());
        if (bounded.tree)
            QVERIFY(*sliced.tree == *bounded.tree);
    }
};

QTEST_GUILESS_MAIN(SlicedJsonTest)
#include "SlicedJsonTest.moc"
