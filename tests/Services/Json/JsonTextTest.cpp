/*
 * Checks that JsonText::Compact writes the same text as the JSON library's own compact dump. One
 * data-driven test feeds it tokens chosen for escapes, number formats, broken UTF-8 and length,
 * and compares the result with LibraryText. A second test does the same for binary values. The
 * expected text is computed at run time, so no row spells it out.
 */
#include "Services/Json/JsonText.h"

#include "support/Fixtures.h"

#include <QTest>

using Orzola::JsonText;
using Json = JsonText::Json;

namespace {

QString LibraryText(const Json &token)
{
    // An indent of -1 gives one line without blanks. The replace handler writes U+FFFD for broken
    // UTF-8, where the default handler would throw.
    return QString::fromStdString(token.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Bytes as a string token, also bytes that are no UTF-8.
Json Bytes(std::initializer_list<unsigned char> bytes)
{
    // The bytes go in as one std::string with its length, so a zero byte stays inside the text.
    return Json(std::string(bytes.begin(), bytes.end()));
}

} // namespace

Q_DECLARE_METATYPE(Json)

class JsonTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compactTextIsTheLibrarysDump_data()
    {
        QTest::addColumn<Json>("token");

        QTest::newRow("recipe fixture") << Json::parse(
            Orzola::Testing::Fixture("recipes/complete-recipe.json").toStdString());
        QTest::newRow("nested and empty containers")
            << Json::parse(R"({"b":1,"a":{"c":[],"d":{},"e":[[],[{}],[1,[2,{"f":null}]]]},"":true})");
        QTest::newRow("empty object") << Json::object();
        QTest::newRow("empty array") << Json::array();
        QTest::newRow("scalars at the top") << Json::parse(R"([null,true,false,"",0,-0,1])");
        QTest::newRow("integers at the limits")
            << Json::parse(R"([-9223372036854775808,9223372036854775807,18446744073709551615])");
        QTest::newRow("floats") << Json::parse(
            R"([0.1,355.0,-0.0,1e21,1.5e-7,12.5,1e300,2.2250738585072014e-308,123456789012345678.0])");
        // JSON has no form for these values; the library writes null for them.
        QTest::newRow("float not finite") << Json::array({std::nan(""), INFINITY, -INFINITY});
        QTest::newRow("escapes") << Json::array({"q\"b\\s/l\b\f\n\r\t", Bytes({0x01, 0x1f, 0x7f}), "end\\"});
        QTest::newRow("escapes in keys") << Json::object({{"a\"b\n", Bytes({0x00})}});
        QTest::newRow("non-ASCII") << Json::parse(R"(["Crème brûlée ½ °C","日本","😀 \ud83d\ude00"])");
        QTest::newRow("invalid UTF-8") << Json::array({Bytes({0x61, 0xff, 0x62}), Bytes({0xc3}), Bytes({0xe2, 0x82}),
                                                       Bytes({0xed, 0xa0, 0x80}), Bytes({0xf4, 0x90, 0x80, 0x80}),
                                                       Bytes({0xc0, 0xaf}), Bytes({0x6f, 0x6b})});
        QTest::newRow("escapes and characters across eight-byte runs")
            << Json::array({"abcdefg\"hijklmnop\\qrstuvw\nxyz", "1234567é89abcdef€ghijklm😀",
                            std::string(40, 'x') + "\t" + std::string(7, 'y'), "12345678", "123456789"});
        // Lengths 1 to 17 with three specials at each position make 153 * 3 = 459 strings, so a
        // special falls before, on and after the eight-byte and sixteen-byte borders. The two-byte
        // character also lengthens its string by one.
        Json everyPlace = Json::array();
        for (std::size_t length = 1; length <= 17; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                for (const char *special : {"\"", "\n", "\xc3\xa9"}) {
                    std::string text(length, 'p');
                    text.replace(at, 1, special);
                    everyPlace.push_back(text);
                }
            }
        }
        QTest::newRow("a special character at every place of short strings") << everyPlace;
        QTest::newRow("longer than the first buffer")
            << Json::array({std::string(40000, 'a'), std::string(5000, '\x01'), std::string(3000, '"'),
                            Json::array({std::string(20000, 'b'), 1.5, 7})});
        QTest::newRow("invalid UTF-8 in a key") << Json::object({{Bytes({0x6b, 0xfe}).get<std::string>(), 1}});
    }

    void compactTextIsTheLibrarysDump()
    {
        QFETCH(Json, token);
        QCOMPARE(JsonText::Compact(token), LibraryText(token));
    }

    void binaryValuesAreWrittenByTheLibrary()
    {
        // The library writes binary as an object with bytes and subtype, which the text beside it
        // must not disturb.
        const Json token = Json::object({{"data", Json::binary({1, 2, 3})}, {"text", "a\"b"}});
        QCOMPARE(JsonText::Compact(token), LibraryText(token));
    }
};

QTEST_GUILESS_MAIN(JsonTextTest)
#include "JsonTextTest.moc"
