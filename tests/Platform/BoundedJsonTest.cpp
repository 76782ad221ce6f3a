#include "Platform/BoundedJson.h"

#include <QByteArray>
#include <QTest>

#include <string_view>

using Orzola::Platform::BoundedJson;

namespace {

std::string_view View(const QByteArray &text)
{
    return {text.constData(), std::size_t(text.size())};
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
        BoundedJson::CheckBounds(View(text));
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
