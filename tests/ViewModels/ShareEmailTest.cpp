/*
 * Checks the pieces of a share e-mail: text escaping, web site addresses, and the frame and footer
 * around the body. Table tests feed input and expected output to the static functions of
 * ShareEmail. HtmlFault and HtmlVisibleText then judge the markup as a reader of it would, and the
 * last test shows that HtmlFault can fail at all. Settings reach the code through environment
 * variables, which the tests set before the call and unset afterwards.
 */
#include "ViewModels/ShareEmail.h"

#include "HtmlShape.h"

#include <QTest>

using Orzola::Testing::HtmlFault;
using Orzola::Testing::HtmlVisibleText;
using Orzola::ViewModels::ShareEmail;

class ShareEmailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapeKeepsTextLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");

        QTest::newRow("plain") << "Apple Tart"
                               << "Apple Tart";
        // The ampersand has to be escaped before the angle brackets. Done afterwards, it would
        // also hit the new entities and turn "&lt;" into "&amp;lt;".
        QTest::newRow("markup") << "<b>&"
                                << "&lt;b&gt;&amp;";
        QTest::newRow("double quote") << "say \"hi\""
                                      << "say &quot;hi&quot;";
        QTest::newRow("single quote") << "Mum's pie"
                                      << "Mum&#39;s pie";
        // Escaping does not look for entities that are already there. The ampersand of "&amp;" is
        // escaped like any other, so the mail shows the five characters that were typed.
        QTest::newRow("an entity stays text") << "&amp;"
                                              << "&amp;amp;";
        QTest::newRow("empty") << ""
                               << "";
    }

    void escapeKeepsTextLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);

        QCOMPARE(ShareEmail::Escape(text), escaped);
        // Quoted both ways in an attribute and as text, it stays one attribute and shows as it was.
        const QString html = QStringLiteral("<p><a href=\"%1\" title='%1'>%1</a></p>").arg(ShareEmail::Escape(text));
        // An empty result means that no fault was found. The single arg call fills all three %1
        // markers, so one text is tried inside double quotes, inside single quotes and between
        // tags.
        QCOMPARE(HtmlFault(html), QString());
        QCOMPARE(HtmlVisibleText(html), text);
    }

    void webSiteAddress_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("address");

        const QStringList recipe{QStringLiteral("recipe"), QStringLiteral("Apple-Tart-12")};
        // The first two rows lead to the same address, so a configured site may end in a slash or
        // not.
        QTest::newRow("trailing slash removed")
            << "https://www.orzola.invalid/" << recipe << "https://www.orzola.invalid/recipe/Apple-Tart-12";
        QTest::newRow("no trailing slash")
            << "https://www.orzola.invalid" << recipe << "https://www.orzola.invalid/recipe/Apple-Tart-12";
        // One slash is cut from the end and one is put before each segment: "//" becomes "/", and
        // "/recipe" then makes it "//recipe".
        QTest::newRow("only one slash removed")
            << "https://www.orzola.invalid//" << recipe << "https://www.orzola.invalid//recipe/Apple-Tart-12";
        QTest::newRow("site below a path")
            << "https://example.invalid/orzola/" << recipe << "https://example.invalid/orzola/recipe/Apple-Tart-12";
        QTest::newRow("collection of a profile")
            << "https://www.orzola.invalid/"
            << QStringList{QStringLiteral("profile"), QStringLiteral("ann"), QStringLiteral("collections"),
                           QStringLiteral("sweet-things")}
            << "https://www.orzola.invalid/profile/ann/collections/sweet-things";
        // Segments are percent-encoded one by one before they are joined. The slash, question
        // mark, equals sign and hash become %2F, %3F, %3D and %23, so an identifier can neither
        // add a path level nor start a query or fragment. Full stops stay as they are.
        QTest::newRow("identifier stays one segment")
            << "https://www.orzola.invalid/"
            << QStringList{QStringLiteral("recipe"), QStringLiteral("../account?x=1#y")}
            << "https://www.orzola.invalid/recipe/..%2Faccount%3Fx%3D1%23y";
        QTest::newRow("spaces and quotes encoded")
            << "https://www.orzola.invalid/" << QStringList{QStringLiteral("recipe"), QStringLiteral("a b\"<c>")}
            << "https://www.orzola.invalid/recipe/a%20b%22%3Cc%3E";
    }

    void webSiteAddress()
    {
        QFETCH(QString, site);
        QFETCH(QStringList, segments);
        QFETCH(QString, address);

        QCOMPARE(ShareEmail::WebSiteAddress(site, segments), address);
    }

    void webSiteAddressReadsTheConfiguredSite()
    {
        // The overload without a site takes it from this variable, and its trailing slash is
        // dropped just as in the table above.
        qputenv("ORZOLA_WEB_SITE_URL", "https://site.invalid/");
        QCOMPARE(ShareEmail::WebSiteAddress({QStringLiteral("recipe"), QStringLiteral("x")}),
                 QStringLiteral("https://site.invalid/recipe/x"));
        qunsetenv("ORZOLA_WEB_SITE_URL");
    }

    void frameAndFooter_data()
    {
        QTest::addColumn<QString>("images");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("postalAddress");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");

        const QString consent = QStringLiteral("Orzola will not directly email you without your consent.");
        // The image setting is a list split at the comma, and the space after the comma must not
        // end up in the second src. The consent sentence is expected with any settings, as the row
        // without configuration shows.
        QTest::newRow("both texts") << "https://mail.invalid/head.png, https://mail.invalid/logo.png"
                                    << "(c) Orzola Operators"
                                    << "1 Main Street, Springfield"
                                    << QStringList{QStringLiteral("(c) Orzola Operators"),
                                                   QStringLiteral("1 Main Street, Springfield"), consent,
                                                   QStringLiteral("src=\"https://mail.invalid/head.png\""),
                                                   QStringLiteral("src=\"https://mail.invalid/logo.png\"")}
                                    << QStringList{};
        // The colour stands for the notice line: with an address but no notice it has to be
        // missing, so an empty notice leaves no empty line behind.
        QTest::newRow("no notice line") << "https://mail.invalid/head.png,https://mail.invalid/logo.png"
                                        << ""
                                        << "1 Main Street" << QStringList{QStringLiteral("1 Main Street"), consent}
                                        << QStringList{QStringLiteral("color:#333333")};
        QTest::newRow("nothing configured")
            << ""
            << ""
            << "" << QStringList{consent} << QStringList{QStringLiteral("color:#333333"), QStringLiteral("<img")};
        // With a single address in the list, the tag that begins with src appears and the one that
        // begins with a width does not.
        QTest::newRow("only a header image")
            << "https://mail.invalid/head.png"
            << ""
            << "" << QStringList{QStringLiteral("<img src=\"https://mail.invalid/head.png\"")}
            << QStringList{QStringLiteral("<img width=\"100px\"")};
        // Settings are escaped too. Left as it is, the quote in the first address would end the
        // src attribute and make onerror an attribute of its own.
        QTest::newRow("markup in the settings is text")
            << "https://mail.invalid/a\"onerror=\"x,https://mail.invalid/b'c"
            << "<i>Operators</i> & Co"
            << "<script>1</script>"
            << QStringList{QStringLiteral("&lt;i&gt;Operators&lt;/i&gt; &amp; Co"),
                           QStringLiteral("&lt;script&gt;1&lt;/script&gt;"),
                           QStringLiteral("src=\"https://mail.invalid/a&quot;onerror=&quot;x\"")}
            << QStringList{QStringLiteral("<script>"), QStringLiteral("<i>")};
    }

    void frameAndFooter()
    {
        QFETCH(QString, images);
        QFETCH(QString, notice);
        QFETCH(QString, postalAddress);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);

        qputenv("ORZOLA_SHARE_MAIL_IMAGES", images.toUtf8());
        qputenv("ORZOLA_SHARE_MAIL_NOTICE", notice.toUtf8());
        qputenv("ORZOLA_SHARE_MAIL_ADDRESS", postalAddress.toUtf8());
        // The body between them opens the table the closing ends.
        const QString html =
            ShareEmail::Opening() + QStringLiteral("<table><tbody><tr><td>Hi</td></tr>") + ShareEmail::Closing();
        // The variables are unset before the first check, because a failing QCOMPARE or QVERIFY
        // leaves the function at once and would carry the settings into the next row.
        qunsetenv("ORZOLA_SHARE_MAIL_IMAGES");
        qunsetenv("ORZOLA_SHARE_MAIL_NOTICE");
        qunsetenv("ORZOLA_SHARE_MAIL_ADDRESS");

        QCOMPARE(HtmlFault(html), QString());
        for (const QString &text : shown)
            QVERIFY2(html.contains(text), qPrintable(text));
        for (const QString &text : absent)
            QVERIFY2(!html.contains(text), qPrintable(text));
        // The outer div must come first and be closed last, so that the mail body stays within its
        // width limits.
        QVERIFY(html.startsWith(QStringLiteral("<div style=\"max-width:720px;min-width:320px;margin:auto\">")));
        QVERIFY(html.endsWith(QStringLiteral("</span></td></tr></tbody></table></div>")));
        // The list above looks for the escaped source, this check for what the recipient reads:
        // "&lt;i&gt;" has to show as "<i>" again.
        if (!notice.isEmpty())
            QVERIFY(HtmlVisibleText(html).contains(notice));
    }

    // The other tests take an empty fault for sound markup, so a checker that never complained
    // would let them pass. Each row breaks one rule: an unescaped ampersand, a tag left open, a
    // quote that closes its attribute early, and a bare ">" in text.
    void htmlFaultFindsBrokenMarkup_data()
    {
        QTest::addColumn<QString>("html");

        QTest::newRow("bare ampersand") << "<b>salt & pepper</b>";
        QTest::newRow("tag in a name") << "<b><b>Tart</b>";
        QTest::newRow("quote ends the attribute") << "<img alt=\"a\"b\">";
        QTest::newRow("stray angle") << "<td>1 > 0</td>";
    }

    void htmlFaultFindsBrokenMarkup()
    {
        QFETCH(QString, html);
        QVERIFY(!HtmlFault(html).isEmpty());
    }
};

// The macro supplies main and runs the slots. The moc output is included below it because the
// Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(ShareEmailTest)
#include "ShareEmailTest.moc"
