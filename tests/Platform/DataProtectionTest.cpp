/*
 * Checks that sealed text opens under its own key and not under another, and that the choice
 * between a keyring key, a key file and a key for the session holds from one start to the next.
 * Each call to ForKeyring plays one start of the application, with a lambda answering as its
 * keyring. Text sealed by one start is handed to the next to see whether it still opens. Key files
 * live under a temporary home shared by the tests, and a test that needs a fresh one swaps in its
 * own and puts the shared one back on leaving.
 */
#include "Platform/DataProtection.h"

#include "KeyFileOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <thread>
#include <vector>

using Orzola::Platform::DataProtection;

namespace {

using Outcome = DataProtection::KeyringReply::Outcome;

// Repeats one character to the exact length secretbox asks for, so keys with different fills
// differ and the same fill gives the same key again.
QByteArray Key(char fill)
{
    return QByteArray(crypto_secretbox_KEYBYTES, fill);
}

// A Secret Service that keeps one key, as the user's does, and answers as told.
DataProtection::Keyring Keyring(Outcome outcome)
{
    // The outcome is captured by value because the lambda outlives this call. Key bytes accompany
    // only Outcome::Key, and they are the same in each start, so what one start seals under the
    // keyring's key a later one can open.
    return [outcome] {
        return DataProtection::KeyringReply{outcome, outcome == Outcome::Key ? Key('k') : QByteArray()};
    };
}

} // namespace

// QTest can carry these enums in data columns and hand them to QFETCH only as known metatypes.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(DataProtection::KeySource)

class DataProtectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests, so even ForCurrentUser finds its key under the temporary
    // home.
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

    // Sealing the same value twice must give two different texts, so equal values cannot be
    // recognised by comparing what is stored, yet both must open to the same value.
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

    // An empty value passes through unchanged in both directions. Reading it back gives an empty
    // string, not nullopt, which is kept for text that fails to open.
    void emptyValueStaysEmpty()
    {
        const DataProtection protection(Key('a'));
        QCOMPARE(protection.Protect(QString()), QString());
        QCOMPARE(protection.Unprotect(QString()), std::optional<QString>(QString()));
    }

    void textNotSealedUnderTheKeyReadsAsNone_data()
    {
        const DataProtection other(Key('b'));
        // One character in the middle is replaced by A, or by B where it already is A, so the text
        // is sure to change while staying within the Base64 alphabet.
        QString tampered = DataProtection(Key('a')).Protect(QStringLiteral("token"));
        tampered[tampered.size() / 2] =
            tampered[tampered.size() / 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

        QTest::addColumn<QString>("text");
        QTest::newRow("another key") << other.Protect(QStringLiteral("token"));
        QTest::newRow("tampered") << tampered;
        QTest::newRow("not Base64") << QStringLiteral("plain token!");
        // This is valid Base64 but decodes to only three bytes, so it gets past the alphabet and
        // has to fail on length.
        QTest::newRow("too short") << QStringLiteral("AAAA");
    }

    void textNotSealedUnderTheKeyReadsAsNone()
    {
        QFETCH(QString, text);
        QCOMPARE(DataProtection(Key('a')).Unprotect(text), std::nullopt);
    }

    void currentUsersKeyLivesInAPrivateFolderOfItsOwn()
    {
        // Sealing comes first because it is this start that creates the key file examined below.
        const QString sealed = DataProtection::ForCurrentUser().Protect(QStringLiteral("token"));

        QFile keyFile(DataProtection::KeyFilePath());
        QVERIFY(keyFile.exists());
        const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        // The key lies outside the application's data folder, so a copy of that folder alone does
        // not carry the key to what is sealed in it.
        QVERIFY(!QFileInfo(keyFile).absoluteFilePath().startsWith(dataFolder));
        // Qt may report the current user's rights beside the owner's, so the User bits are masked
        // out. The exact comparison then fails on any group or other bit left over.
        QCOMPARE(keyFile.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QFileInfo(QFileInfo(keyFile).absolutePath()).permissions() &
                     ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // A protector built from the file's raw bytes opens the text, which shows that the file
        // really holds the key in use.
        QCOMPARE(DataProtection(keyFile.readAll()).Unprotect(sealed), std::optional<QString>(QStringLiteral("token")));
    }

    void anOpenKeyFileIsClosedAndItsKeyKept_data()
    {
        QTest::addColumn<bool>("keyThere");
        QTest::newRow("a 0644 key in a 0755 folder") << true;
        QTest::newRow("a 0755 folder without a key") << false;
    }

    void anOpenKeyFileIsClosedAndItsKeyKept()
    {
        QFETCH(bool, keyThere);
        QTemporaryDir home;
        UseOnlyAKeyFileIn(home);
        // Failing QVERIFY and QCOMPARE checks return from the function at once, so a guard does
        // the restoring. Being declared after home, it runs before that folder is deleted.
        const auto restore = qScopeGuard([this] { UseOnlyAKeyFileIn(m_home); });
        const QString path = DataProtection::KeyFilePath();
        const QString folder = QFileInfo(path).absolutePath();
        // The read bits common to both modes: adding the owner's write bit gives 0644 for the
        // file, and adding the execute bits as well gives 0755 for the folder.
        const auto open = QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ReadOwner;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, open | QFileDevice::ExeOther | QFileDevice::ExeGroup |
                                                  QFileDevice::ExeOwner | QFileDevice::WriteOwner));
        if (keyThere) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(Key('o')), qint64(crypto_secretbox_KEYBYTES));
            file.close();
            // The mode is set explicitly because the one a new file gets depends on the umask.
            QVERIFY(QFile::setPermissions(path, open | QFileDevice::WriteOwner));
        }

        // With the keyring absent this start falls back to the key file, and the permissions must
        // be tightened by the time it returns.
        const DataProtection protection = DataProtection::ForKeyring(Keyring(Outcome::Absent));

        const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFileInfo(path).permissions() & ~userBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QFileInfo(folder).permissions() & ~userBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Opening the new text with the planted key proves that the existing key was kept and not
        // replaced by a fresh one, which would have made everything sealed earlier unreadable.
        if (keyThere) {
            QCOMPARE(DataProtection(Key('o')).Unprotect(protection.Protect(QStringLiteral("token"))),
                     std::optional<QString>(QStringLiteral("token")));
        }
    }

    void keyComesFromTheKeyringWhereOneExists_data()
    {
        QTest::addColumn<Outcome>("earlier");
        QTest::addColumn<Outcome>("now");
        QTest::addColumn<DataProtection::KeySource>("source");
        QTest::addColumn<bool>("keyFile");
        QTest::addColumn<bool>("earlierOpens");
        using S = DataProtection::KeySource;
        // A key file from before still opens its values although new ones are now sealed under the
        // keyring's key.
        QTest::newRow("answers; a file key of before") << Outcome::Absent << Outcome::Key << S::Keyring << true << true;
        QTest::newRow("refuses; a file key of before")
            << Outcome::Absent << Outcome::Refused << S::Session << true << true;
        QTest::newRow("never answers; a file key of before")
            << Outcome::Absent << Outcome::NoAnswer << S::Session << true << true;
        // With no keyring the start makes a key file, which cannot open what the keyring's key
        // sealed.
        QTest::newRow("absent; a keyring key of before") << Outcome::Key << Outcome::Absent << S::File << true << false;
        // A keyring that exists but refuses leads to a session key and no key file, so keyFile is
        // false here.
        QTest::newRow("refuses; a keyring key of before")
            << Outcome::Key << Outcome::Refused << S::Session << false << false;
        QTest::newRow("never answers; a keyring key of before")
            << Outcome::Key << Outcome::NoAnswer << S::Session << false << false;
    }

    void keyComesFromTheKeyringWhereOneExists()
    {
        QFETCH(Outcome, earlier);
        QFETCH(Outcome, now);
        QFETCH(DataProtection::KeySource, source);
        QFETCH(bool, keyFile);
        QFETCH(bool, earlierOpens);
        QTemporaryDir home;
        UseOnlyAKeyFileIn(home);
        const auto restore = qScopeGuard([this] { UseOnlyAKeyFileIn(m_home); });
        // Only a start left with a session key warns. ignoreMessage also fails the test if the
        // expected warning never comes, so it is registered for just those outcomes.
        if (now != Outcome::Key && now != Outcome::Absent)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("this session only")));

        const QString sealedEarlier = DataProtection::ForKeyring(Keyring(earlier)).Protect(QStringLiteral("token"));
        const DataProtection protection = DataProtection::ForKeyring(Keyring(now));

        QCOMPARE(protection.SealingSource(), source);
        QCOMPARE(QFile::exists(DataProtection::KeyFilePath()), keyFile);
        QCOMPARE(protection.Unprotect(sealedEarlier).has_value(), earlierOpens);
        // Nothing sealed before is lost: once the keyring answers again, everything opens.
        const QString sealedNow = protection.Protect(QStringLiteral("now"));
        const DataProtection later = DataProtection::ForKeyring(Keyring(Outcome::Key));
        QCOMPARE(later.Unprotect(sealedEarlier), std::optional<QString>(QStringLiteral("token")));
        // A session key is gone with its start, so text sealed under one is left out of this
        // check.
        if (source != DataProtection::KeySource::Session)
            QCOMPARE(later.Unprotect(sealedNow), std::optional<QString>(QStringLiteral("now")));
    }

    // A value that does not open is lost, or only closed for now: a start whose keyring gives no
    // key may not open what the keyring's key sealed, and that value must outlive the start.
    void onlyAValueOfTheKeyringWaitsForALaterStart_data()
    {
        QTest::addColumn<Outcome>("earlier");
        QTest::addColumn<Outcome>("now");
        QTest::addColumn<char>("nowKey");
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("keyFileLost");
        QTest::addColumn<bool>("waits");
        QTest::newRow("keyring's; refused now") << Outcome::Key << Outcome::Refused << 'k' << false << false << true;
        QTest::newRow("keyring's; no answer now") << Outcome::Key << Outcome::NoAnswer << 'k' << false << false << true;
        QTest::newRow("keyring's; no keyring now") << Outcome::Key << Outcome::Absent << 'k' << false << false << true;
        QTest::newRow("unnamed keyring's; refused now")
            << Outcome::Key << Outcome::Refused << 'k' << true << false << true;
        // The keyring did answer here, but with a key other than the one that sealed the value, so
        // waiting for a later start would not help.
        QTest::newRow("keyring's; another key now") << Outcome::Key << Outcome::Key << 'x' << false << false << false;
        QTest::newRow("an earlier session's")
            << Outcome::NoAnswer << Outcome::NoAnswer << 'k' << false << false << false;
        // The keyring refuses in this row too, yet the value came from the key file, so the
        // keyring's return would not bring it back.
        QTest::newRow("key file's; file lost") << Outcome::Absent << Outcome::Refused << 'k' << false << true << false;
    }

    void onlyAValueOfTheKeyringWaitsForALaterStart()
    {
        QFETCH(Outcome, earlier);
        QFETCH(Outcome, now);
        QFETCH(char, nowKey);
        QFETCH(bool, unnamed);
        QFETCH(bool, keyFileLost);
        QFETCH(bool, waits);
        QTemporaryDir home;
        UseOnlyAKeyFileIn(home);
        const auto restore = qScopeGuard([this] { UseOnlyAKeyFileIn(m_home); });
        // One warning is expected for each start that ends with a session key. The row for an
        // earlier session registers two, since both of its starts go unanswered.
        for (const Outcome outcome : {earlier, now}) {
            if (outcome != Outcome::Key && outcome != Outcome::Absent)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("this session only")));
        }

        QString sealed = DataProtection::ForKeyring(Keyring(earlier)).Protect(QStringLiteral("token"));
        // Drops the two characters that name the key's source, leaving the older form without a
        // name. Such a value must still be taken as one that may wait for the keyring.
        if (unnamed)
            sealed = sealed.mid(2);
        if (keyFileLost)
            QVERIFY(QFile::remove(DataProtection::KeyFilePath()));
        const DataProtection protection = DataProtection::ForKeyring([now, nowKey] {
            return DataProtection::KeyringReply{now, now == Outcome::Key ? Key(nowKey) : QByteArray()};
        });

        // The value fails to open in every row, so Unprotect alone cannot tell lost from closed
        // for now. IsKeyNotAtHand makes that distinction.
        QCOMPARE(protection.Unprotect(sealed), std::nullopt);
        QCOMPARE(protection.IsKeyNotAtHand(sealed), waits);
        if (now != Outcome::Key)
            QVERIFY(!protection.NoKeyringKeyReason().isEmpty());
    }

    void firstStartsAtOnceAgreeOnOneKey()
    {
        QTemporaryDir home;
        UseOnlyAKeyFileIn(home);
        const auto restore = qScopeGuard([this] { UseOnlyAKeyFileIn(m_home); });
        // The vector has its full size before the threads start, so its elements never move, and
        // each thread writes only its own. They are read after every join.
        std::vector<QString> sealed(8);
        std::vector<std::thread> starts;
        for (std::size_t i = 0; i < sealed.size(); ++i) {
            starts.emplace_back([&sealed, i] {
                sealed[i] = DataProtection::ForKeyring(Keyring(Outcome::Absent)).Protect(QStringLiteral("token"));
            });
        }
        for (std::thread &start : starts)
            start.join();

        const DataProtection afterwards = DataProtection::ForKeyring(Keyring(Outcome::Absent));
        for (const QString &value : sealed)
            QCOMPARE(afterwards.Unprotect(value), std::optional<QString>(QStringLiteral("token")));
        // A single file must remain, so starts that lost the race may leave no key or temporary
        // file of their own behind.
        QCOMPARE(QDir(QFileInfo(DataProtection::KeyFilePath()).absolutePath()).entryList(QDir::Files).size(), 1);
    }

    void valueSealedBeforeSourcesWereNamedStillOpens()
    {
        QTemporaryDir home;
        UseOnlyAKeyFileIn(home);
        const auto restore = qScopeGuard([this] { UseOnlyAKeyFileIn(m_home); });
        const DataProtection protection = DataProtection::ForKeyring(Keyring(Outcome::Absent));
        const QString sealed = protection.Protect(QStringLiteral("token"));
        QVERIFY(sealed.startsWith(QLatin1String("f:")));

        // Cutting off the "f:" checked above gives the form without a source name, which must open
        // under the same key.
        QCOMPARE(protection.Unprotect(sealed.mid(2)), std::optional<QString>(QStringLiteral("token")));
    }

private:
    // Outlives the single tests, since their guards switch back to it.
    QTemporaryDir m_home;
};

// Creates a core application without a GUI, which is all these tests need.
QTEST_GUILESS_MAIN(DataProtectionTest)
#include "DataProtectionTest.moc"
