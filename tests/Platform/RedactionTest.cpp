/*
 * Runs a table of report texts through Redaction::Redact and compares each result with the exact
 * text expected, so a row fails both when a secret stays and when harmless text is lost. The rows
 * come from the _data slot, which Qt Test calls first; it then repeats the slot of the same name
 * once per row. Rows whose two columns are equal hold text that must pass through unchanged.
 */
#include "Platform/Redaction.h"

#include <QTest>

using Orzola::Platform::Redaction;

class RedactionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secretsLeaveReportTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The query goes as a whole from the question mark on, the harmless q=x included, while
        // the words after the address stay.
        QTest::newRow("url query") << "GET https://a.test/p?q=x&token=t1 failed"
                                   << "GET https://a.test/p failed";
        QTest::newRow("url fragment") << "http://a.test/cb#access_token=t2"
                                      << "http://a.test/cb";
        // One mask replaces name and password together; scheme, host and path remain readable.
        QTest::newRow("user information") << "ftp://me:pw@a.test/x"
                                          << "ftp://***@a.test/x";
        QTest::newRow("password assignment") << "login with password=hunter2 refused"
                                             << "login with password=*** refused";
        QTest::newRow("token with colon") << "Token: abc.def"
                                          << "Token: ***";
        QTest::newRow("access_token in a form") << "access_token=t3&scope=x"
                                                << "access_token=***&scope=x";
        // Guards against masking too much: a match on just the tail of a longer name would change
        // this text.
        QTest::newRow("longer word is no assignment") << "branch_key=k"
                                                      << "branch_key=k";
        QTest::newRow("JSON member") << "answer {\"id_token\": \"eyJ.x\", \"name\":\"a\"}"
                                     << "answer {\"id_token\": \"***\", \"name\":\"a\"}";
        // The value has no closing quote, so it runs to the end of the text. The expected result
        // gains a quote after the mask but no closing brace.
        QTest::newRow("JSON member cut off") << "{\"refresh_token\":\"1/0g-cut"
                                             << "{\"refresh_token\":\"***\"";
        // Unescaped, the value is a\"b. Ending it at the escaped quote would leave the rest of the
        // password in the report.
        QTest::newRow("JSON member with an escaped quote") << "{\"password\":\"a\\\"b\",\"x\":1}"
                                                           << "{\"password\":\"***\",\"x\":1}";
        QTest::newRow("bearer credential") << "Authorization: Bearer ya29.a0Af"
                                           << "Authorization: Bearer ***";
        QTest::newRow("state and code verifier") << "state=s1&code_verifier=v1 refused"
                                                 << "state=***&code_verifier=*** refused";
        // %3D stands for = and %26 for &. The mask has to run over the %21 inside the value and
        // stop at %26, so x%3D1 survives.
        QTest::newRow("percent-encoded password") << "body email%3Da%40b.c%26password%3Dhunter%212%26x%3D1"
                                                  << "body email%3Da%40b.c%26password%3D***%26x%3D1";
        QTest::newRow("parser excerpt") << "syntax error while parsing value; last read: '\"ya29.sec'"
                                        << "syntax error while parsing value; last read: '***'";
        // The path ends before the colon, which keeps the reason for the failure.
        QTest::newRow("local path") << "cannot open /home/alice/.local/share/orzola/orzola.db: denied"
                                    << "cannot open <local path>: denied";
        // Has the same /home/ start as a local path, but follows a host name and so must stay.
        QTest::newRow("path of an address stays") << "https://a.test/home/x failed"
                                                  << "https://a.test/home/x failed";
        QTest::newRow("nothing secret") << "An error occurred while parsing the Json from Server."
                                        << "An error occurred while parsing the Json from Server.";
    }

    void secretsLeaveReportTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Redaction::Redact(text), expected);
    }
};

QTEST_GUILESS_MAIN(RedactionTest)
#include "RedactionTest.moc"
