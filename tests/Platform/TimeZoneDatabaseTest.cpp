/*
 * Checks how TimeZoneDatabase::CanonicalId follows the link lines of a small database, each giving
 * the target first and the alias second. initTestCase writes the file and points TZDIR at its
 * folder, which must happen before the first lookup. Names that no usable link covers come back as
 * they are, and so does a name caught in a cycle.
 */
#include "Platform/TimeZoneDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Orzola::Platform::TimeZoneDatabase;

namespace {

// A small database in the form the system's compiler input has.
const QByteArray database = "# version 2025b\n"
                            "Z America/Los_Angeles -7:52:58 - LMT 1883 N 18 20u\n"
                            "L America/Los_Angeles US/Pacific\n"
                            "L US/Pacific Old/Chain\n"
                            "L Loop/B Loop/A\n"
                            "L Loop/A Loop/B\n"
                            "L  Etc/UTC   UTC  \n"
                            "L Broken\n"
                            "# L Etc/UTC Commented/Out\n";

} // namespace

class TimeZoneDatabaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The database is read once per process, so the whole binary uses this one.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QFile file(m_folder.filePath(QStringLiteral("tzdata.zi")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Comparing the size makes a short write fail here and not as a puzzling lookup later.
        QCOMPARE(file.write(database), database.size());
        file.close();
        qputenv("TZDIR", m_folder.path().toUtf8());
    }

    void aliasesGiveTheirCanonicalZone_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("canonical");

        QTest::newRow("alias") << QStringLiteral("US/Pacific") << QStringLiteral("America/Los_Angeles");
        // Takes two steps: Old/Chain to US/Pacific, then to America/Los_Angeles. Stopping after
        // one would return another alias.
        QTest::newRow("link to a link") << QStringLiteral("Old/Chain") << QStringLiteral("America/Los_Angeles");
        // This line has runs of blanks between its fields and at its end; splitting at each single
        // blank would yield empty names.
        QTest::newRow("extra blanks") << QStringLiteral("UTC") << QStringLiteral("Etc/UTC");
        QTest::newRow("canonical") << QStringLiteral("America/Los_Angeles") << QStringLiteral("America/Los_Angeles");
        QTest::newRow("unknown") << QStringLiteral("Nowhere/Town") << QStringLiteral("Nowhere/Town");
        // The line "L Broken" has a target but no alias, so it must add no link.
        QTest::newRow("incomplete link") << QStringLiteral("Broken") << QStringLiteral("Broken");
        QTest::newRow("comment") << QStringLiteral("Commented/Out") << QStringLiteral("Commented/Out");
        QTest::newRow("empty") << QString() << QString();
    }

    void aliasesGiveTheirCanonicalZone()
    {
        QFETCH(QString, id);
        QFETCH(QString, canonical);
        QCOMPARE(TimeZoneDatabase::CanonicalId(id), canonical);
    }

    void cycleOfLinksGivesTheNameItself()
    {
        // Loop/A leads to Loop/B and back again. The lookup has to notice this, warn with the name
        // asked for and return it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Loop/A.*cycle")));
        QCOMPARE(TimeZoneDatabase::CanonicalId(QStringLiteral("Loop/A")), QStringLiteral("Loop/A"));
    }

private:
    // A member and not a local of initTestCase, because the folder is deleted together with this
    // object.
    QTemporaryDir m_folder;
};

QTEST_GUILESS_MAIN(TimeZoneDatabaseTest)
#include "TimeZoneDatabaseTest.moc"
