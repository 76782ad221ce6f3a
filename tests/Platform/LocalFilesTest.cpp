/*
 * Checks that LocalFiles::WriteAtomically either replaces the whole file and returns true, or
 * returns false and logs a warning. One table drives the test: a row names the path, any earlier
 * content, an obstacle to set up, the expected result and a pattern for the expected warning. Each
 * row runs in a new temporary folder.
 */
#include "Platform/LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Orzola::Platform::LocalFiles;

namespace {

enum class Obstacle { None, FileWhereTheFolderBelongs, FolderWhereTheFileBelongs };

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Makes the enum usable as a QTest data column.
Q_DECLARE_METATYPE(Obstacle)

class LocalFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void writeAtomicallyReplacesTheFileOrSaysItDidNot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("warning");

        QTest::newRow("new file in new folders")
            << QStringLiteral("a/b/c.dat") << QByteArray() << Obstacle::None << true << QString();
        // The 3 bytes of "new" go over 18 earlier ones; writing in place without truncating would
        // leave a tail behind.
        QTest::newRow("shorter text over a longer one")
            << QStringLiteral("c.dat") << QByteArray("a much longer text") << Obstacle::None << true << QString();
        QTest::newRow("a file where the folder belongs")
            << QStringLiteral("a/c.dat") << QByteArray() << Obstacle::FileWhereTheFolderBelongs << false
            << QStringLiteral("c.dat cannot be written: the folder .* cannot be created");
        QTest::newRow("a folder where the file belongs")
            << QStringLiteral("c.dat") << QByteArray() << Obstacle::FolderWhereTheFileBelongs << false
            << QStringLiteral("c.dat cannot be written: .+");
    }

    void writeAtomicallyReplacesTheFileOrSaysItDidNot()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, earlier);
        QFETCH(Obstacle, obstacle);
        QFETCH(bool, written);
        QFETCH(QString, warning);
        const QString path = m_folder->filePath(name);
        if (!earlier.isEmpty())
            QVERIFY(LocalFiles::WriteAtomically(path, earlier));
        if (obstacle == Obstacle::FileWhereTheFolderBelongs) {
            // For a/c.dat this creates a plain file named a, so the folder a cannot be made.
            QFile blocker(QFileInfo(path).absolutePath());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (obstacle == Obstacle::FolderWhereTheFileBelongs) {
            QVERIFY(QDir().mkpath(path));
        }
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        // Any warning beyond the one announced above fails the test, so successful rows must be
        // silent. An announced warning that never comes fails it too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        QCOMPARE(LocalFiles::WriteAtomically(path, "new"), written);

        QCOMPARE(QFileInfo(path).isFile(), written);
        if (written) {
            QCOMPARE(ReadFile(path), QByteArray("new"));
            const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;
            // The mask keeps the PrivateFile bits and every group and other bit: the former must
            // all be set, and no group or other right may be added to them.
            QCOMPARE(QFile::permissions(path) & (LocalFiles::PrivateFile | others), LocalFiles::PrivateFile);
        }
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_GUILESS_MAIN(LocalFilesTest)
#include "LocalFilesTest.moc"
