/*
 * Holds UriEncoding to exact output bytes with table-driven Qt tests, where a slot ending in _data
 * fills rows and the slot it is named after runs once per row. Two encoders take a bare value and
 * differ in which characters they keep; the address functions take a whole URL and have to leave
 * its existing escapes alone. The tests share no state, so a row can be added or run on its own.
 */
#include "Services/Server/UriEncoding.h"

#include <QTest>

#include <stdexcept>

using Orzola::UriEncoding;

class UriEncodingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formUrlEncode_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");

        // A blank turns into a plus here, so a real plus has to become %2B; otherwise "a+b c" and
        // "a b c" would encode alike.
        QTest::newRow("plus and blank") << "a+b c" << QByteArray("a%2Bb+c");
        QTest::newRow("at sign") << "ada@example.org" << QByteArray("ada%40example.org");
        QTest::newRow("kept marks") << "Az09-_.!*()" << QByteArray("Az09-_.!*()");
        // The form encoder escapes the tilde, while the percentEncode rows keep it, so the two
        // cannot share one set of kept characters.
        QTest::newRow("tilde") << "a~b" << QByteArray("a%7Eb");
        QTest::newRow("query delimiters") << "&=?#%/" << QByteArray("%26%3D%3F%23%25%2F");
        QTest::newRow("quote and apostrophe") << "\"'" << QByteArray("%22%27");
        QTest::newRow("UTF-8 in upper-case hex") << QString::fromUtf8("é€") << QByteArray("%C3%A9%E2%82%AC");
        QTest::newRow("line break") << "a\nb" << QByteArray("a%0Ab");
        QTest::newRow("empty") << "" << QByteArray();
    }

    void formUrlEncode()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);

        QCOMPARE(UriEncoding::FormUrlEncode(value), encoded);
    }

    void percentEncode_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");

        QTest::newRow("blank") << "a b" << QByteArray("a%20b");
        QTest::newRow("query delimiters") << "t&type=x#y" << QByteArray("t%26type%3Dx%23y");
        QTest::newRow("plus and slash") << "a+b/c" << QByteArray("a%2Bb%2Fc");
        QTest::newRow("unreserved") << "Az09-._~" << QByteArray("Az09-._~");
        QTest::newRow("UTF-8") << QString::fromUtf8("é") << QByteArray("%C3%A9");
    }

    void percentEncode()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);

        QCOMPARE(UriEncoding::PercentEncode(value), encoded);
    }

    void escapeAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("escaped");

        QTest::newRow("blanks around dropped, inside escaped") << " https://api.example.test/m api/ \n"
                                                               << QByteArray("https://api.example.test/m%20api/");
        QTest::newRow("reserved characters stay")
            << "https://h.test/p?a=1&b=2#f" << QByteArray("https://h.test/p?a=1&b=2#f");
        // Escaping the percent sign again would give a%2520b, which names another path.
        QTest::newRow("escapes are not escaped twice") << "https://h.test/a%20b" << QByteArray("https://h.test/a%20b");
        QTest::newRow("non-ASCII as UTF-8")
            << QString::fromUtf8("https://h.test/é") << QByteArray("https://h.test/%C3%A9");
    }

    void escapeAddress()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, escaped);

        QCOMPARE(UriEncoding::EscapeAddress(address), escaped);
    }

    void absoluteUrlKeepsEncoding()
    {
        // Compared byte for byte: if %2B were decoded to a bare plus on the way, a form decoder
        // would read the password "a+b c" as "a b c".
        const QByteArray encoded("https://h.test/auth?password=a%2Bb+c&email=a%40b.test");

        QCOMPARE(UriEncoding::AbsoluteUrl(encoded).toEncoded(), encoded);
    }

    void absoluteUrlRejects_data()
    {
        QTest::addColumn<QByteArray>("encoded");

        // Has neither scheme nor host, and carries the word that the catch block looks for in the
        // message.
        QTest::newRow("relative") << QByteArray("mapi/v6/auth?password=secret");
        QTest::newRow("blank in host") << QByteArray("https://a b/auth?password=secret");
        QTest::newRow("empty") << QByteArray();
    }

    void absoluteUrlRejects()
    {
        QFETCH(QByteArray, encoded);

        try {
            UriEncoding::AbsoluteUrl(encoded);
            QFAIL("An address that is not absolute was accepted");
        } catch (const std::invalid_argument &failure) {
            // The address may carry a password; the failure must not repeat it.
            QVERIFY(!QByteArray(failure.what()).contains("secret"));
        }
    }
};

QTEST_GUILESS_MAIN(UriEncodingTest)
#include "UriEncodingTest.moc"
