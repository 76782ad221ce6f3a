/*
 * Checks how voice command definitions are installed: an XML file is checked against a table of
 * known commands, stored under the data folder and read back through InstalledCommands. The
 * install call returns an empty text on success and a reason otherwise, which is why tests look at
 * isEmpty. init points XDG_DATA_HOME at a new folder, so each test and data row starts with an
 * empty store. A file that fails its checks clears what was installed before, while a store that
 * cannot be written keeps it; separate slots cover the two cases.
 */
#include "Platform/VoiceCommandDefinitionManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/SmallDisk.h"

using Orzola::Platform::VoiceCommandDefinitionManager;

namespace {

// Maps each known command to the properties its phrases must contain. openSaved needs none, so a
// row can use it without a phrase list.
const QHash<QString, QStringList> known{{QStringLiteral("searchRecipesWithIngredient"), {QStringLiteral("ingredient")}},
                                        {QStringLiteral("openSaved"), {}}};

// Adds the root element and checks nothing, so rows can pass fragments that are broken on purpose.
QByteArray Definitions(const QByteArray &commandSet)
{
    return "<?xml version=\"1.0\"?>\n<VoiceCommands>" + commandSet + "</VoiceCommands>";
}

// The phrase uses {ingredient}, so it needs the phrase list below. The two are separate so that
// rows can leave one out or repeat it.
const QByteArray search = "<Command Name=\"searchRecipesWithIngredient\"><ListenFor>find {ingredient}</ListenFor>"
                          "<Feedback>finding {ingredient}</Feedback></Command>";
const QByteArray ingredients = "<PhraseList Label=\"ingredient\"><Item>egg</Item><Item> rice </Item></PhraseList>";

// Keeps order and duplicates, which the row with two command sets depends on.
QStringList InstalledNames()
{
    QStringList names;
    for (const auto &command : VoiceCommandDefinitionManager::InstalledCommands())
        names.append(command.Name);
    return names;
}

} // namespace

class VoiceCommandDefinitionManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Must run before anything touches the store: it keeps the tests away from the user's own data
    // folder and from each other's results.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home->path()));
    }

    void shippedDefinitionsInstallTheSearchCommand()
    {
        // Uses the file the application ships, so an edit there that breaks the rules fails here.
        // The macro has to be a string literal, as it is joined with the file name at compile
        // time.
        const QString failure = VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(
            QStringLiteral(ORZOLA_RESOURCES_DIR "/VoiceCommands.xml"), known);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const auto commands = VoiceCommandDefinitionManager::InstalledCommands();
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.constFirst().Name, QStringLiteral("searchRecipesWithIngredient"));
        QCOMPARE(commands.constFirst().Properties, QStringList{QStringLiteral("ingredient")});
    }

    // The second column holds the names to be found afterwards and also the verdict: an empty list
    // means that the file must be refused.
    void definitionsAreCheckedBeforeTheyAreInstalled_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("installed");

        // Opens a command set without closing it; each row adds the end tag itself, and the row
        // "not well-formed" leaves it out.
        const QByteArray set = "<CommandSet Name=\"s\" Language=\"en-US\">";
        QTest::newRow("valid") << Definitions(set + search + ingredients + "</CommandSet>")
                               << QStringList{QStringLiteral("searchRecipesWithIngredient")};
        // The same command may occur in different sets and is then listed once for each. Twice
        // within one set is refused, as a later row shows.
        QTest::newRow("two sets, the command once in each")
            << Definitions(set + search + ingredients + "</CommandSet><CommandSet Name=\"t\">" + search + ingredients +
                           "</CommandSet>")
            << QStringList{QStringLiteral("searchRecipesWithIngredient"),
                           QStringLiteral("searchRecipesWithIngredient")};
        QTest::newRow("not well-formed") << Definitions(set + search + ingredients) << QStringList();
        // The part before <x> is valid by itself, so the file has to be read to its end before
        // anything is installed.
        QTest::newRow("trailing garbage")
            << Definitions(set + search + ingredients + "</CommandSet>") + "<x>" << QStringList();
        QTest::newRow("another root") << QByteArray("<Commands/>") << QStringList();
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("no command set") << Definitions("") << QStringList();
        QTest::newRow("unknown command")
            << Definitions(set + "<Command Name=\"deleteEverything\"><ListenFor>x</ListenFor></Command></CommandSet>")
            << QStringList();
        // Not in the table of known commands, but accepted because it names a service to handle
        // it. The row after it shows that the service element without a target is not enough.
        const QByteArray routed = "<Command Name=\"showRecipes\"><ListenFor>show me recipes</ListenFor>"
                                  "<VoiceCommandService Target=\"OrzolaVoiceCommandService\"/></Command>";
        QTest::newRow("unknown command routed to a service")
            << Definitions(set + search + routed + ingredients + "</CommandSet>")
            << QStringList{QStringLiteral("searchRecipesWithIngredient"), QStringLiteral("showRecipes")};
        QTest::newRow("service without a target")
            << Definitions(set +
                           "<Command Name=\"showRecipes\"><ListenFor>x</ListenFor><VoiceCommandService/></Command>" +
                           "</CommandSet>")
            << QStringList();
        QTest::newRow("command twice") << Definitions(set + search + search + ingredients + "</CommandSet>")
                                       << QStringList();
        // The phrase refers to {ingredient}, but no list says which words that can be.
        QTest::newRow("property without phrase list") << Definitions(set + search + "</CommandSet>") << QStringList();
        // The reverse case: the list exists, but no phrase uses {ingredient}, which the table
        // demands for this command.
        QTest::newRow("required property missing")
            << Definitions(set +
                           "<Command Name=\"searchRecipesWithIngredient\"><ListenFor>find eggs</ListenFor></Command>" +
                           ingredients + "</CommandSet>")
            << QStringList();
        // openSaved is known and needs no property, so the missing ListenFor is all that is wrong.
        QTest::newRow("listens for nothing")
            << Definitions(set + "<Command Name=\"openSaved\"><Feedback>x</Feedback></Command></CommandSet>")
            << QStringList();
        QTest::newRow("phrase list twice")
            << Definitions(set + search + ingredients + ingredients + "</CommandSet>") << QStringList();
        QTest::newRow("set without a name")
            << Definitions("<CommandSet>" + search + ingredients + "</CommandSet>") << QStringList();
        QTest::newRow("unknown element") << Definitions(set + search + ingredients + "<Script/></CommandSet>")
                                         << QStringList();
        // An XML comment as long as the bound pads an otherwise valid file, so its size is the one
        // reason to refuse it.
        QTest::newRow("larger than the bound")
            << Definitions(set + search + ingredients + "<!--" +
                           QByteArray(VoiceCommandDefinitionManager::MaxFileBytes, 'x') + "--></CommandSet>")
            << QStringList();
    }

    void definitionsAreCheckedBeforeTheyAreInstalled()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, installed);

        // Something installed before: a file that fails leaves nothing installed.
        QVERIFY(VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(
                    QStringLiteral(ORZOLA_RESOURCES_DIR "/VoiceCommands.xml"), known)
                    .isEmpty());
        const QString path = m_home->filePath(QStringLiteral("VoiceCommands.xml"));
        QFile definitions(path);
        QVERIFY(definitions.open(QIODevice::WriteOnly));
        definitions.write(file);
        definitions.close();

        const QString failure = VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(path, known);
        // Ties the two results together: a reason is returned exactly when nothing is expected to
        // be installed.
        QCOMPARE(failure.isEmpty(), !installed.isEmpty());
        QCOMPARE(InstalledNames(), installed);
    }

    void routedCommandsKeepTheirService()
    {
        const QString path = m_home->filePath(QStringLiteral("VoiceCommands.xml"));
        QFile definitions(path);
        QVERIFY(definitions.open(QIODevice::WriteOnly));
        definitions.write(
            Definitions("<CommandSet Name=\"s\"><Command Name=\"showRecipes\"><ListenFor>show recipes</ListenFor>"
                        "<VoiceCommandService Target=\"OrzolaVoiceCommandService\"/></Command></CommandSet>"));
        definitions.close();

        QVERIFY(VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(path, known).isEmpty());

        // Read back through the store, so this shows that the target is saved with the command and
        // not just checked.
        const auto commands = VoiceCommandDefinitionManager::InstalledCommands();
        QCOMPARE(commands.size(), 1);
        QCOMPARE(commands.constFirst().ServiceTarget, QStringLiteral("OrzolaVoiceCommandService"));
    }

    void missingFileLeavesNothingInstalled()
    {
        QVERIFY(VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(
                    QStringLiteral(ORZOLA_RESOURCES_DIR "/VoiceCommands.xml"), known)
                    .isEmpty());
        // A file that cannot be opened counts like one that fails its checks: a reason comes back
        // and the earlier definitions go.
        QVERIFY(!VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(
                     m_home->filePath(QStringLiteral("none.xml")), known)
                     .isEmpty());
        QVERIFY(VoiceCommandDefinitionManager::InstalledCommands().isEmpty());
    }

    void unreadableStoreReadsAsNothingInstalled()
    {
        QFile store(VoiceCommandDefinitionManager::StorePath());
        // Nothing has been installed in this new data folder, so the folder of the store may not
        // exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
        QVERIFY(store.open(QIODevice::WriteOnly));
        // The outer array and object are not closed, so this is no valid JSON, as after a write
        // that was cut off. Reading it has to give an empty list.
        store.write("{\"CommandSets\": [{\"Commands\": [1, {\"Name\": 2}]}");
        store.close();
        QVERIFY(VoiceCommandDefinitionManager::InstalledCommands().isEmpty());
    }

    void fullDiskKeepsTheDefinitionsInstalledBefore()
    {
        const QString shipped = QStringLiteral(ORZOLA_RESOURCES_DIR "/VoiceCommands.xml");
        // Set up at the store's folder before the first install, so that the store is written to
        // the small file system.
        Orzola::Testing::SmallDisk disk(QFileInfo(VoiceCommandDefinitionManager::StorePath()).absolutePath());
        if (!disk.IsMounted())
            QSKIP("A small file system cannot be mounted here (it takes root); the full disk is not tried.");
        QVERIFY(VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(shipped, known).isEmpty());
        QFile store(VoiceCommandDefinitionManager::StorePath());
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QByteArray before = store.readAll();
        store.close();
        QVERIFY(!before.isEmpty());
        // Filled after the first install, so that one succeeds and the next finds no room.
        QVERIFY(disk.Fill());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be written")));
        QCOMPARE(VoiceCommandDefinitionManager::InstallCommandDefinitionsFromFile(shipped, known),
                 QStringLiteral("the installed definitions cannot be stored"));

        // Opens the path anew, so it reads whatever file is there now. Equal bytes show that the
        // failed write neither shortened nor replaced the store.
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), before);
        QCOMPARE(InstalledNames(), QStringList{QStringLiteral("searchRecipesWithIngredient")});
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

QTEST_GUILESS_MAIN(VoiceCommandDefinitionManagerTest)

#include "VoiceCommandDefinitionManagerTest.moc"
