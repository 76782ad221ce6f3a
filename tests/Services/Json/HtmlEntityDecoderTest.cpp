/*
 * Checks HtmlEntityDecoder::Decode with a table of texts and their expected results, covering
 * named, decimal and hexadecimal references. What is not a complete and valid reference has to
 * come out unchanged, and decoding must not run over its own output. A separate test covers the
 * difference between a null and an empty string, which the table cannot show.
 */
#include "Services/Json/HtmlEntityDecoder.h"

#include <QTest>

using Orzola::HtmlEntityDecoder;

class HtmlEntityDecoderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesCharacterReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain text") << QStringLiteral("Lemon tart") << QStringLiteral("Lemon tart");
        QTest::newRow("markup-significant")
            << QStringLiteral("&amp; &lt; &gt; &quot; &apos;") << QStringLiteral("& < > \" '");
        QTest::newRow("no-break space") << QStringLiteral("a&nbsp;b") << QStringLiteral("a\u00A0b");
        QTest::newRow("Latin-1 letters") << QStringLiteral(
                                                "Cr&egrave;me br&ucirc;l&eacute;e &Agrave; la Fran&ccedil;aise")
                                         << QStringLiteral("Crème brûlée À la Française");
        QTest::newRow("typographic")
            << QStringLiteral("Mom&rsquo;s &ldquo;best&rdquo; 1&ndash;2 &frac12; cup&hellip;&mdash;&deg;")
            << QStringLiteral("Mom\u2019s \u201Cbest\u201D 1\u20132 \u00BD cup\u2026\u2014\u00B0");
        QTest::newRow("Greek and symbols") << QStringLiteral("&alpha;&Omega;&euro;&trade;&hearts;")
                                           << QStringLiteral("\u03B1\u03A9\u20AC\u2122\u2665");
        // Leading zeros do not matter: 0233 is read as 233, which is U+00E9.
        QTest::newRow("decimal") << QStringLiteral("Tom&#39;s &#38; &#0233;") << QStringLiteral("Tom's & \u00E9");
        // The x may be of either case. U+1F600 lies beyond 16 bits and takes two QChars, so the
        // expected text is built from UCS-4.
        QTest::newRow("hexadecimal") << QStringLiteral("&#x27;&#X26;&#xe9;&#x1F600;")
                                     << QStringLiteral("'&\u00E9") + QString::fromUcs4(U"\U0001F600", 1);
        // Only the first five characters are a reference; the & they give must not join the
        // following "amp;" to form another.
        QTest::newRow("decoded once") << QStringLiteral("&amp;amp;") << QStringLiteral("&amp;");
        QTest::newRow("names are case-sensitive")
            << QStringLiteral("&AMP; &Eacute;&eacute;") << QStringLiteral("&AMP; \u00C9\u00E9");
        QTest::newRow("unknown name kept") << QStringLiteral("&nosuch; & x") << QStringLiteral("&nosuch; & x");
        QTest::newRow("no semicolon kept") << QStringLiteral("&amp &#39") << QStringLiteral("&amp &#39");
        QTest::newRow("empty references kept") << QStringLiteral("&; &#; &#x;") << QStringLiteral("&; &#; &#x;");
        QTest::newRow("bad digits kept") << QStringLiteral("&#12a; &#xZ1;") << QStringLiteral("&#12a; &#xZ1;");
        // Zero, a surrogate, the number just past the last code point U+10FFFF and one too large
        // for 32 bits.
        QTest::newRow("no character kept") << QStringLiteral("&#0; &#xD800; &#x110000; &#99999999999;")
                                           << QStringLiteral("&#0; &#xD800; &#x110000; &#99999999999;");
        // The lone ampersand stays, and the search for its semicolon must not swallow the real
        // reference behind it.
        QTest::newRow("reference after a lone ampersand")
            << QStringLiteral("salt & pepper &amp; oil") << QStringLiteral("salt & pepper & oil");
        // The blank ends the name, so the later semicolon does not complete it.
        QTest::newRow("semicolon beyond the reference") << QStringLiteral("&amp x;") << QStringLiteral("&amp x;");
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
    }

    void decodesCharacterReferences()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);

        QCOMPARE(HtmlEntityDecoder::Decode(text), expected);
    }

    // QCOMPARE holds a null and an empty QString to be equal, so this has to be asked with
    // isNull().
    void noTextStaysNoText()
    {
        QVERIFY(HtmlEntityDecoder::Decode(QString()).isNull());
        QVERIFY(!HtmlEntityDecoder::Decode(QStringLiteral("")).isNull());
    }
};

// Decoding needs no event loop, so the tests run without an application object.
QTEST_APPLESS_MAIN(HtmlEntityDecoderTest)
#include "HtmlEntityDecoderTest.moc"
