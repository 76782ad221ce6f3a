/*
 * Checks that TileUpdater stores a tile document in a file, replaces it, keeps the earlier one
 * when the new XML is malformed, and removes it on Clear. init gives each test and data row a new
 * folder and a path several missing folders deep, so the first Update also has to create those.
 * Results are judged by reading the file back.
 */
#include "Platform/TileUpdater.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Orzola::Platform::TileUpdater;

namespace {

const QString firstDocument = QStringLiteral("<tile><visual version='2'><binding template='A'/></visual></tile>");
const QString secondDocument = QStringLiteral("<tile><visual version='2'><binding template='B'/></visual></tile>");

// A file that cannot be opened reads as empty text. The documents compared with it are not empty,
// so a missing file still fails the comparison.
QString ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TileUpdaterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_documentPath = m_folder->filePath(QStringLiteral("not/yet/there/tile.xml"));
    }

    void updateReplacesTheDocument()
    {
        TileUpdater updater(m_documentPath);
        QVERIFY(updater.Update(firstDocument));
        QCOMPARE(ReadFile(m_documentPath), firstDocument);
        QVERIFY(updater.Update(secondDocument));
        QCOMPARE(ReadFile(m_documentPath), secondDocument);
    }

    void malformedDocumentLeavesTheEarlierOne_data()
    {
        // Each row breaks XML in another way: no root element, open tags at the end, an ampersand
        // that starts no entity, or a second root.
        QTest::addColumn<QString>("document");
        QTest::newRow("empty") << QString();
        QTest::newRow("unclosed") << QStringLiteral("<tile><visual>");
        QTest::newRow("bare ampersand") << QStringLiteral("<tile>Mac & Cheese</tile>");
        QTest::newRow("two roots") << QStringLiteral("<tile/><tile/>");
    }

    void malformedDocumentLeavesTheEarlierOne()
    {
        QFETCH(QString, document);
        TileUpdater updater(m_documentPath);
        // A valid document has to be there first, or there would be nothing to lose.
        QVERIFY(updater.Update(firstDocument));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not well-formed")));
        QVERIFY(!updater.Update(document));
        QCOMPARE(ReadFile(m_documentPath), firstDocument);
    }

    void unwritableFolderIsReported()
    {
        // A plain file stands where a folder is needed. Creating a folder there fails even for
        // root, which missing write permission would not ensure.
        const QString blocker = m_folder->filePath(QStringLiteral("file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be created")));
        QVERIFY(!TileUpdater(blocker + QStringLiteral("/tile.xml")).Update(firstDocument));
    }

    void clearRemovesTheDocument()
    {
        TileUpdater updater(m_documentPath);
        QVERIFY(updater.Update(firstDocument));
        updater.Clear();
        QVERIFY(!QFile::exists(m_documentPath));

        // Set after the first Clear, so it covers the second one: clearing when there is no file
        // has to be silent.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        updater.Clear();
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_documentPath;
};

QTEST_GUILESS_MAIN(TileUpdaterTest)
#include "TileUpdaterTest.moc"
