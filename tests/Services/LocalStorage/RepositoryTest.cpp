/*
 * Runs Repository against a real SQLite file and checks what lands on disk as well as what comes
 * back. Each test, and each data row of a test, starts from a database newly created through Db in
 * its own temporary folder and dropped afterwards, so no rows carry over. Repository calls go
 * through Await, which also brings a task's exception to the test. Raw SQL bypasses the
 * repository, to look at stored values, alter them or plant a trigger that makes an insert fail.
 */
#include "Services/LocalStorage/Repository.h"

#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageException.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Models/Entities/Diet.h"
#include "Models/Entities/Recipe.h"
#include "Models/Entities/User.h"
#include "Platform/KeyFileOnly.h"
#include "support/Await.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Orzola;
using Orzola::Testing::Await;
using StorageTesting::Raw;

namespace {

// The two tokens are long and distinct, so a substring search of a raw row shows whether either
// was stored in clear.
const QString token = QStringLiteral("service-token-0123456789");
const QString externalToken = QStringLiteral("social-token-abcdefghij");

User SignedInUser(const QString &email)
{
    User user;
    user.Email = email;
    user.AuthenticationProviderName = QStringLiteral("orzola");
    user.Token = token;
    user.TokenExpiration = 1700000000;
    user.ExternalToken = externalToken;
    user.ExternalTokenExpiration = 1800000000;
    return user;
}

Diet CatalogueDiet(const QString &resourceKey)
{
    Diet diet;
    diet.Index = 1;
    diet.ResourceKey = resourceKey;
    return diet;
}

// Keeps the order of the rows, so comparing two results checks order as well as content.
QStringList ResourceKeys(const QList<Diet> &diets)
{
    QStringList keys;
    for (const Diet &diet : diets)
        keys.append(diet.ResourceKey);
    return keys;
}

// Lets any key but 'Bad' through. A list of Good then Bad therefore fails only at its second row,
// when there is already work to take back.
const QString refuseBadDiets =
    QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"Diet\" "
                   "WHEN NEW.\"ResourceKey\" = 'Bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");

} // namespace

class RepositoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first init(), so the key file's folder is in place before any token is
    // protected.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        UseOnlyAKeyFileIn(m_home);
    }

    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes that folder
        // from disk.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Db::SetFolder(m_dir->path());
        Await(Db::CreateDbAsync());
    }

    // The missing-file test has already deleted its database, so there this is a second deletion
    // and must cope with an absent file.
    void cleanup() { Await(Db::DeleteDbAsync()); }

    void emptyTableGivesNoValueWithoutFailing()
    {
        Repository repository;
        QVERIFY(!Await(repository.FirstOrDefaultAsync<Recipe>()));
        QVERIFY(!Await(repository.GetByIdAsync<Recipe>(1)));
        QVERIFY(Await(repository.GetAllAsync<Recipe>()).isEmpty());
    }

    void insertedRecipeCarriesItsKeyAndReadsBackItsStoredColumns()
    {
        Repository repository;
        Recipe recipe;
        recipe.ServerId = QStringLiteral("Soup-123");
        recipe.Name = QStringLiteral("Soup");
        recipe.Zofs = 7;
        recipe.IsZoffed = true;
        recipe.Json = QStringLiteral("{\"id\":\"Soup-123\"}");
        // The explicit length keeps all six bytes. Without it the array would end at the embedded
        // zero, after four, and the blob check would miss truncation.
        recipe.ImageBytes = QByteArray("\x89PNG\0\1", 6);
        recipe.ImageSize = 360;
        Await(repository.InsertAsync(recipe));
        // InsertAsync writes the generated id back into the caller's object; the first row of a
        // fresh table gets 1.
        QCOMPARE(recipe.Id, 1);

        const std::optional<Recipe> read = Await(repository.GetByIdAsync<Recipe>(recipe.Id));
        QVERIFY(read);
        QCOMPARE(read->ServerId, recipe.ServerId);
        QCOMPARE(read->Name, recipe.Name);
        QCOMPARE(read->Zofs, 7);
        QCOMPARE(read->IsZoffed, true);
        QCOMPARE(read->Json, recipe.Json);
        QCOMPARE(read->ImageBytes, recipe.ImageBytes);
        // A string that was never set must come back null, not merely empty.
        QVERIFY(read->GroupName.isNull());
        // ImageSize was 360 on the inserted object but is not a stored column, so a row read back
        // has the default 0.
        QCOMPARE(read->ImageSize, 0);
    }

    void firstIsTheRowWithTheSmallestId()
    {
        Repository repository;
        User first = SignedInUser(QStringLiteral("first@example.org"));
        User second = SignedInUser(QStringLiteral("second@example.org"));
        Await(repository.InsertAsync(first));
        Await(repository.InsertAsync(second));
        Await(repository.DeleteAsync(first));

        const std::optional<User> found = Await(repository.FirstOrDefaultAsync<User>());
        QVERIFY(found);
        QCOMPARE(found->Email, second.Email);
    }

    void tokensAreStoredProtectedAndReadInClear()
    {
        Repository repository;
        User user = SignedInUser(QStringLiteral("user@example.org"));
        Await(repository.InsertAsync(user));
        // Protection must not leak into the caller's object: after the insert it still holds the
        // clear token.
        QCOMPARE(user.Token, token);

        const QStringList raw =
            Raw(Db::FullPath(), QStringLiteral("SELECT \"Token\", \"ExternalToken\" FROM \"User\""));
        QCOMPARE(raw.size(), 1);
        QVERIFY(!raw.first().contains(token));
        QVERIFY(!raw.first().contains(externalToken));
        // An empty column would also pass the two checks above, so this one proves that something
        // was stored for Token.
        QVERIFY(!raw.first().split(QLatin1Char('|')).first().isEmpty());

        const std::optional<User> read = Await(repository.FirstOrDefaultAsync<User>());
        QVERIFY(read);
        QCOMPARE(read->Token, token);
        QCOMPARE(read->ExternalToken, externalToken);
        QCOMPARE(read->TokenExpiration, user.TokenExpiration);
    }

    void updateStoresTheNewTokenProtected()
    {
        Repository repository;
        User user = SignedInUser(QStringLiteral("user@example.org"));
        Await(repository.InsertAsync(user));
        const QString before = Raw(Db::FullPath(), QStringLiteral("SELECT \"Token\" FROM \"User\"")).value(0);
        user.Token = QStringLiteral("renewed-token-42");
        // An emptied token must survive the update too, and read back as empty.
        user.ExternalToken.clear();
        Await(repository.UpdateAsync(user));

        const QString after = Raw(Db::FullPath(), QStringLiteral("SELECT \"Token\" FROM \"User\"")).value(0);
        QVERIFY(after != before);
        QVERIFY(!after.contains(user.Token));
        const std::optional<User> read = Await(repository.GetByIdAsync<User>(user.Id));
        QVERIFY(read);
        QCOMPARE(read->Token, user.Token);
        QVERIFY(read->ExternalToken.isEmpty());
    }

    void tokenThatCannotBeReadComesBackEmpty()
    {
        Repository repository;
        User user = SignedInUser(QStringLiteral("user@example.org"));
        Await(repository.InsertAsync(user));
        // Swaps in a stored value that this test's key did not produce, leaving ExternalToken as
        // the repository wrote it.
        Raw(Db::FullPath(),
            QStringLiteral(
                "UPDATE \"User\" SET \"Token\" = 'f:c2VhbGVkIGJ5IGFub3RoZXIga2V5IGxvbmcgZW5vdWdoIHRvIHBhc3M='"));

        // Must be registered before the read; Qt Test also fails the test if the warning never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
        const std::optional<User> read = Await(repository.FirstOrDefaultAsync<User>());
        QVERIFY(read);
        QVERIFY(read->Token.isEmpty());
        // One unreadable token costs only its own field, and the rest of the row stays usable.
        QCOMPARE(read->ExternalToken, externalToken);
        QCOMPARE(read->Email, user.Email);
    }

    void overwriteReplacesAllRows_data()
    {
        QTest::addColumn<QStringList>("replacement");
        QTest::newRow("two rows") << QStringList{QStringLiteral("New1"), QStringLiteral("New2")};
        QTest::newRow("no rows") << QStringList{};
    }

    void overwriteReplacesAllRows()
    {
        QFETCH(QStringList, replacement);
        Repository repository;
        QList<Diet> diets;
        for (const QString &key : replacement)
            diets.append(CatalogueDiet(key));

        Await(repository.OverwriteAsync(diets));

        QCOMPARE(ResourceKeys(Await(repository.GetAllAsync<Diet>())), replacement);
        // The new table already holds six diets. Overwriting deletes them without resetting the id
        // counter, so New1 and New2 get ids such as 7 and 8. With no replacement rows the loop
        // checks nothing.
        for (const Diet &diet : diets)
            QVERIFY(diet.Id > 6);
    }

    void failingInsertDuringOverwriteKeepsTheOldRows()
    {
        Repository repository;
        const QList<Diet> before = Await(repository.GetAllAsync<Diet>());
        Raw(Db::FullPath(), refuseBadDiets);
        QList<Diet> diets{CatalogueDiet(QStringLiteral("Good")), CatalogueDiet(QStringLiteral("Bad"))};

        // By the time Bad is refused, Good has been accepted and the old rows are due to go; both
        // changes have to be undone together.
        QVERIFY_THROWS_EXCEPTION(StorageException, Await(repository.OverwriteAsync(diets)));

        QCOMPARE(ResourceKeys(Await(repository.GetAllAsync<Diet>())), ResourceKeys(before));
        // Guards the comparison above, which would also hold between two empty lists.
        QCOMPARE(before.size(), 6);
    }

    void insertAllStoresAllOrNone()
    {
        Repository repository;
        Raw(Db::FullPath(), refuseBadDiets);
        QList<Diet> diets{CatalogueDiet(QStringLiteral("Good")), CatalogueDiet(QStringLiteral("Bad"))};

        QVERIFY_THROWS_EXCEPTION(StorageException, Await(repository.InsertAllAsync(diets)));

        // Six rather than seven: Good must be rolled back along with Bad.
        QCOMPARE(Await(repository.GetAllAsync<Diet>()).size(), 6);
    }

    void deleteAllKeepsTheIdCounter()
    {
        Repository repository;
        User user = SignedInUser(QStringLiteral("user@example.org"));
        Await(repository.InsertAsync(user));
        const int firstId = user.Id;
        Await(repository.DeleteAllAsync<User>());
        QVERIFY(!Await(repository.FirstOrDefaultAsync<User>()));

        User next = SignedInUser(QStringLiteral("next@example.org"));
        Await(repository.InsertAsync(next));
        // SQLite may hand out id 1 again in an emptied table unless the counter is kept. Keeping
        // it means an old id cannot come to denote another user.
        QVERIFY(next.Id > firstId);
    }

    void findMatchesBoundValuesOnly_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("found");
        // The apostrophe would end a quoted SQL literal early, so this row is found only if the
        // value is bound.
        QTest::newRow("stored value") << QStringLiteral("o'brien@example.org") << true;
        QTest::newRow("no such value") << QStringLiteral("nobody@example.org") << false;
        // Spliced into the statement, this text would make the condition true for the stored user;
        // bound, it is just an email nobody has.
        QTest::newRow("injection") << QStringLiteral("x' OR '1'='1") << false;
    }

    void findMatchesBoundValuesOnly()
    {
        QFETCH(QString, email);
        QFETCH(bool, found);
        Repository repository;
        User user = SignedInUser(QStringLiteral("o'brien@example.org"));
        Await(repository.InsertAsync(user));

        // Both conditions must hold. The stored user matches on IsNewUser in every data row, so
        // the email alone decides the result.
        const std::optional<User> result =
            Await(repository.FindAsync<User>({{QStringLiteral("Email"), email}, {QStringLiteral("IsNewUser"), false}}));
        QCOMPARE(result.has_value(), found);
        if (found)
            QCOMPARE(result->Token, token);
    }

    // Column names cannot be bound like values, so an unknown one has to be refused before it
    // reaches the SQL. Token is a real column, but its stored form is protected and would not
    // equal a clear value.
    void findRefusesColumnsThatCannotBeSearched_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("not a column") << QStringLiteral("Email\" OR 1=1 --");
        QTest::newRow("not stored") << QStringLiteral("NameFromResource");
        QTest::newRow("protected") << QStringLiteral("Token");
    }

    void findRefusesColumnsThatCannotBeSearched()
    {
        QFETCH(QString, column);
        Repository repository;
        // The entity type is fixed at compile time, hence the branch: NameFromResource is tried on
        // Diet, the other two names on User.
        const bool onUser = column != QLatin1String("NameFromResource");
        if (onUser)
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Await(repository.FindAsync<User>({{column, 1}})));
        else
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Await(repository.FindAsync<Diet>({{column, 1}})));
    }

    // SQLite by default creates a missing file when opening it, so both a read and a write are
    // tried before checking that none appeared.
    void repositoryOnMissingFileFailsAndCreatesNoFile()
    {
        Await(Db::DeleteDbAsync());
        Repository repository;
        QVERIFY_THROWS_EXCEPTION(StorageException, Await(repository.GetAllAsync<Diet>()));
        User user = SignedInUser(QStringLiteral("user@example.org"));
        QVERIFY_THROWS_EXCEPTION(StorageException, Await(repository.InsertAsync(user)));
        QVERIFY(!QFile::exists(Db::FullPath()));
    }

private:
    // Lives for the whole run, unlike m_dir, which init() replaces for each test.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(RepositoryTest)
#include "RepositoryTest.moc"
