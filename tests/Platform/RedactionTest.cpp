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
        QTest::newRow("url query") << "GET https://a.test/p?q=x&token=t1 failed" << "GET https://a.test/p failed";
        QTest::newRow("url fragment") << "http://a.test/cb#access_token=t2" << "http://a.test/cb";
        QTest::newRow("user information") << "ftp://me:pw@a.test/x" << "ftp://***@a.test/x";
        QTest::newRow("password assignment") << "login with password=hunter2 refused" << "login with password=*** refused";
        QTest::newRow("token with colon") << "Token: abc.def" << "Token: ***";
        QTest::newRow("access_token in a form") << "access_token=t3&scope=x" << "access_token=***&scope=x";
        QTest::newRow("longer word is no assignment") << "branch_key=k" << "branch_key=k";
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
