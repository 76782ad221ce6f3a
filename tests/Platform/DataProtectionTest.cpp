#include "Platform/DataProtection.h"

#include "KeyFileOnly.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

using Orzola::Platform::DataProtection;

namespace {

QByteArray Key(char fill)
{
    return QByteArray(crypto_secretbox_KEYBYTES, fill);
}

} // namespace

class DataProtectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        UseOnlyAKeyFileIn(m_home);
    }

    void protectedValueReadsBackAndHidesTheValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << QStringLiteral("EAAGm0PX4ZCpsBA");
        QTest::newRow("non-ASCII") << QStringLiteral("jeton-\u00e9\u4e2d");
        QTest::newRow("long") << QString(4000, QLatin1Char('t'));
    }

    void protectedValueReadsBackAndHidesTheValue()
    {
        QFETCH(QString, value);
        const DataProtection protection(Key('a'));
        const QString first = protection.Protect(value);
        const QString second = protection.Protect(value);

        QVERIFY(!first.contains(value));
        QVERIFY(first != second);
        QCOMPARE(protection.Unprotect(first), std::optional<QString>(value));
        QCOMPARE(protection.Unprotect(second), std::optional<QString>(value));
    }

    void emptyValueStaysEmpty()
    {
        const DataProtection protection(Key('a'));
        QCOMPARE(protection.Protect(QString()), QString());
        QCOMPARE(protection.Unprotect(QString()), std::optional<QString>(QString()));
    }

    void textNotSealedUnderTheKeyReadsAsNone_data()
    {
        const DataProtection other(Key('b'));
        QString tampered = DataProtection(Key('a')).Protect(QStringLiteral("token"));
        tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

        QTest::addColumn<QString>("text");
        QTest::newRow("another key") << other.Protect(QStringLiteral("token"));
        QTest::newRow("tampered") << tampered;
        QTest::newRow("not Base64") << QStringLiteral("plain token!");
        QTest::newRow("too short") << QStringLiteral("AAAA");
    }

    void textNotSealedUnderTheKeyReadsAsNone()
    {
        QFETCH(QString, text);
        QCOMPARE(DataProtection(Key('a')).Unprotect(text), std::nullopt);
    }

    void currentUsersKeyLivesInAUserOnlyFile()
    {
        const QString sealed = DataProtection::ForCurrentUser().Protect(QStringLiteral("token"));

        QFile keyFile(QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                          .filePath(QStringLiteral("data-protection.key")));
        QVERIFY(keyFile.exists());
        QCOMPARE(keyFile.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QCOMPARE(DataProtection(keyFile.readAll()).Unprotect(sealed), std::optional<QString>(QStringLiteral("token")));
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(DataProtectionTest)
#include "DataProtectionTest.moc"
