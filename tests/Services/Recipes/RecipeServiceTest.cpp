#include "Services/Recipes/RecipeService.h"

#include "Infrastructure/Exceptions/ServerException.h"
#include "Services/HomeFeed/SignedInHome.h"
#include "standin/StandInServer.h"
#include "support/Await.h"
#include "support/SmallDisk.h"
#include "support/fake-systemd/FakeSystemd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::FakeSystemd;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::SignedInHome;
using Orzola::Testing::StandInResponse;
using Orzola::Testing::StandInServer;

namespace {

constexpr char baseVariable[] = "ORZOLA_SERVER_API_BASE_URL";
// The trailing slash matters twice: the route matches on this prefix, and the expected request
// target is this path with the encoded segment appended.
const QByteArray recipePath = "/mapi/v6/recipe/";
// The registration names the unit without a suffix, while systemd lists the timer it makes from it
// with .timer at the end.
const QString reminderUnit = QStringLiteral("orzola-task-RecipeReminderTask.timer");

// The two cases fail at different stages. Without systemd-run the file is already written when
// registration fails; with an unwritable folder the failure comes before anything is registered.
enum class Breakage { NoSystemdRun, UnwritableLocalFolder };

// Fills just the two members the reminder tests compare; the others keep their defaults, which is
// why a reminder shows GroupName as null.
Recipe Opened(const QString &serverId, const QString &name)
{
    Recipe recipe;
    recipe.ServerId = serverId;
    recipe.Name = name;
    return recipe;
}

QString ReminderFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/rr.zof");
}

/// The whole file as one JSON value; a tail after it fails the parse.
nlohmann::ordered_json ReminderFile()
{
    QFile file(ReminderFilePath());
    // A missing file gives a JSON null, on which the lookup in Text throws, so a test that expects
    // a reminder cannot pass without one.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return nlohmann::ordered_json::parse(file.readAll().toStdString());
}

QString Text(const nlohmann::ordered_json &object, const char *key)
{
    // The placeholder stands in for an absent key only. A member that is present but not a string,
    // such as a null, makes value() throw instead.
    return QString::fromStdString(object.value(key, std::string("(missing)")));
}

// Depends on ordered_json, which keeps the members in the order of the file; the plain json type
// would sort them by name and hide a change of order.
QStringList Keys(const nlohmann::ordered_json &object)
{
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

// The arguments expected after the program name systemd-run, in order. The delay of 1380 minutes
// is 23 hours, and the program to start is the running executable, here the test itself.
QStringList ReminderRegistration()
{
    return {QStringLiteral("--user"),
            QStringLiteral("--unit=orzola-task-RecipeReminderTask"),
            QStringLiteral("--collect"),
            QStringLiteral("--on-active=1380min"),
            QCoreApplication::applicationFilePath(),
            QStringLiteral("--run-task"),
            QStringLiteral("Orzola.BackgroundTasks.RecipeReminderTask")};
}

} // namespace

class RecipeServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check in initTestCase stops the test functions from running, so none of them meets
    // a server that is not listening.
    void initTestCase() { QVERIFY(m_server.Start()); }

    void init()
    {
        // The pattern matches a warning with at least one character, so an unexpected one fails
        // the test. Tests that expect a warning must announce it with ignoreMessage beforehand. Qt
        // drops the pattern after each test function, hence the call here and not in initTestCase.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        m_home = std::make_unique<SignedInHome>();
        QVERIFY(m_home->IsValid());
        // Has to end in mapi/v6/ so that the service's requests arrive under recipePath.
        qputenv(baseVariable, m_server.BaseUrl().toUtf8() + "mapi/v6/");
        // The server outlives the single test, so requests left from an earlier one would spoil
        // the checks on their number.
        m_server.ClearRequests();
        // Prefix matching lets whatever identifier a test asks for receive the same fixture. A
        // test that needs another answer sets the same route again.
        m_server.Route("GET", recipePath,
                       StandInResponse::File(QStringLiteral(ORZOLA_FIXTURES_DIR "/recipes/complete-recipe.json")),
                       StandInServer::PathMatch::Prefix);
    }

    void cleanup()
    {
        // Dropping the home here, and not by the assignment in init, ends the old one before the
        // next is built; make_unique would otherwise construct the new home while the old one
        // still existed.
        m_home.reset();
        qunsetenv(baseVariable);
    }

    void getByIdNeedsASignedInUser()
    {
        // Suspension works without a user, but fetching does not: the call must fail before a
        // request leaves, as the empty request list at the end shows.
        RecipeService service(Nobody(), m_platform);
        try {
            Await(service.GetById(QStringLiteral("Lemon-Tart-1")));
            QFAIL("the recipe was fetched without a user");
        } catch (const ServerException &) {
            // ServerException is caught ahead of OrzolaException, so a failure reported as a
            // server error is rejected before its message is even compared.
            QFAIL("the missing user was taken for a server failure");
        } catch (const OrzolaException &e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot get zoffs without being logged in!"));
        }
        QVERIFY(m_server.Requests().isEmpty());
    }

    void getByIdRefusesIdentifiersThatLeaveTheirSegment_data()
    {
        QTest::addColumn<QString>("recipeId");

        // Put into the address unchecked, this would resolve from /mapi/v6/recipe/abc/../x to
        // /mapi/v6/recipe/x, a different recipe from the one named.
        QTest::newRow("parent path") << QStringLiteral("abc/../x");
        QTest::newRow("slash") << QStringLiteral("a/b");
        // The question mark would end the path, leaving a request for recipe "a" with a query of
        // the caller's making.
        QTest::newRow("query") << QStringLiteral("a?user=other");
        QTest::newRow("fragment") << QStringLiteral("a#b");
        QTest::newRow("dots alone") << QStringLiteral("..");
        QTest::newRow("one dot") << QStringLiteral(".");
        // URL handling treats %2E like a plain dot, so the encoded spellings have to be refused
        // along with the literal ones, in either letter case.
        QTest::newRow("one dot, percent-encoded") << QStringLiteral("%2E");
        QTest::newRow("dots, percent-encoded") << QStringLiteral("%2e%2E");
        // An empty identifier would leave the bare recipe/ path, which names no recipe.
        QTest::newRow("empty") << QString();
    }

    void getByIdRefusesIdentifiersThatLeaveTheirSegment()
    {
        QFETCH(QString, recipeId);
        // A signed-in user rules out the missing login as the reason for the refusal.
        RecipeService service(SignedIn(), m_platform);

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Await(service.GetById(recipeId)));
        QVERIFY(m_server.Requests().isEmpty());
    }

    void getByIdAsksForTheRecipeAsOnePathSegment_data()
    {
        QTest::addColumn<QString>("recipeId");
        QTest::addColumn<QByteArray>("segment");

        QTest::newRow("plain") << QStringLiteral("Lemon-Tart-1") << QByteArray("Lemon-Tart-1");
        // Encoding works on the UTF-8 bytes: è is C3 A8 and becomes %C3%A8, and a blank becomes
        // %20, not a plus sign.
        QTest::newRow("blank and accents")
            << QString::fromUtf8("Crème Brûlée 7") << QByteArray("Cr%C3%A8me%20Br%C3%BBl%C3%A9e%207");
        // The percent sign itself must turn into %25; left alone, the server would read it as the
        // start of an escape.
        QTest::newRow("percent and ampersand") << QStringLiteral("50%-Off&More") << QByteArray("50%25-Off%26More");
    }

    void getByIdAsksForTheRecipeAsOnePathSegment()
    {
        QFETCH(QString, recipeId);
        QFETCH(QByteArray, segment);
        RecipeService service(SignedIn(), m_platform);

        const std::optional<Recipe> recipe = Await(service.GetById(recipeId));

        QVERIFY(recipe);
        // This identifier comes from the fixture and not from the one asked for, so it is the same
        // in each row and shows that the answer was parsed.
        QCOMPARE(recipe->ServerId, QStringLiteral("Lemon-Tart-&-Berries-1234567"));
        QCOMPARE(m_server.Requests().size(), 1);
        // Compares the target as sent, still encoded, so a segment escaped twice or not at all
        // fails.
        QCOMPARE(m_server.Requests().first().Target, recipePath + segment);
        QCOMPARE(m_server.Requests().first().Header("X-Orzola-Auth-Token"), QByteArray("tok-recipe"));
    }

    void getByIdGivesNoRecipeForAnEmptyAnswer()
    {
        // Replaces the fixture route from init with a successful answer that has no body. That
        // counts as "no recipe" and yields an empty optional, unlike the unparsable bodies below,
        // which throw.
        m_server.Route("GET", recipePath, StandInResponse::Text(200), StandInServer::PathMatch::Prefix);
        RecipeService service(SignedIn(), m_platform);

        QVERIFY(!Await(service.GetById(QStringLiteral("Lemon-Tart-1"))));
    }

    // Two rows fail by status and two by a body that is not whole JSON despite status 200; the
    // caller sees the same exception and message for them.
    void getByIdFailuresAreServerExceptions_data()
    {
        QTest::addColumn<StandInResponse>("answer");

        QTest::newRow("status 500") << StandInResponse::Text(500, "down");
        QTest::newRow("status 404") << StandInResponse::Text(404);
        QTest::newRow("not JSON") << StandInResponse::Text(200, "<html>");
        QTest::newRow("cut short") << StandInResponse::Json("{\"id\": \"Lemon");
    }

    void getByIdFailuresAreServerExceptions()
    {
        QFETCH(StandInResponse, answer);
        m_server.Route("GET", recipePath, answer, StandInServer::PathMatch::Prefix);
        RecipeService service(SignedIn(), m_platform);

        try {
            Await(service.GetById(QStringLiteral("Lemon-Tart-1")));
            QFAIL("the answer was accepted");
        } catch (const ServerException &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("An error occurred while trying to retrieve the content from Server."));
            // The message is the same for each failure, so the inner exception is what still tells
            // a bad status from a parse error.
            QVERIFY(e.InnerException());
        }
    }

    void suspendBeforeAnyRecipeWasOpenedDoesNothing()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());

        Await(RecipeService(Nobody(), m_platform).Suspend());

        // With no recipe saved, not even the access request to systemd is made.
        QCOMPARE(systemd.Calls(), QList<QStringList>());
        QVERIFY(!QFile::exists(ReminderFilePath()));
    }

    void suspendWithAccessDeniedWritesNothingAndKeepsTheEarlierReminder()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        RecipeService service(Nobody(), m_platform);
        // The first suspension succeeds and leaves a file and a timer, which the refused second
        // one must not touch.
        service.SaveLastRecipeViewedInDetail(Opened(QStringLiteral("Lemon-Tart-1"), QStringLiteral("Lemon Tart")));
        Await(service.Suspend());

        service.SaveLastRecipeViewedInDetail(Opened(QStringLiteral("Pea-Soup-2"), QStringLiteral("Pea Soup")));
        // From here on the access request is answered by an offline manager, so Suspend has to
        // stop before it replaces the file or stops the old timer.
        systemd.SetManager(FakeSystemd::Manager::Offline);
        Await(service.Suspend());

        // Only the access request reached systemd.
        QCOMPARE(systemd.Calls().last(), QStringList({QStringLiteral("systemctl"), QStringLiteral("--user"),
                                                      QStringLiteral("show"), QStringLiteral("--property=Version")}));
        QCOMPARE(Text(ReminderFile(), "ServerId"), QStringLiteral("Lemon-Tart-1"));
        QCOMPARE(systemd.Units(), QStringList{reminderUnit});
        // One registration after two suspensions: it belongs to the first.
        QCOMPARE(systemd.CallsOf(QStringLiteral("systemd-run")).size(), 1);
    }

    void fullDiskKeepsTheEarlierReminder()
    {
        // Mounted over the folder of the reminder file, and before the first suspension, so that
        // the earlier reminder lies on the disk that later runs full.
        Orzola::Testing::SmallDisk disk(QFileInfo(ReminderFilePath()).absolutePath());
        if (!disk.IsMounted())
            QSKIP("A small file system cannot be mounted here (it takes root); the full disk is not tried.");
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        RecipeService service(Nobody(), m_platform);
        service.SaveLastRecipeViewedInDetail(Opened(QStringLiteral("Lemon-Tart-1"), QStringLiteral("Lemon Tart")));
        Await(service.Suspend());
        QVERIFY(disk.Fill());

        service.SaveLastRecipeViewedInDetail(Opened(QStringLiteral("Pea-Soup-2"), QStringLiteral("Pea Soup")));
        // Two warnings are expected, one about rr.zof itself and one about the reminder as a
        // whole. Both must be announced before Suspend; a missing one fails the test just as an
        // extra one does.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("rr.zof cannot be written")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("reminder file cannot be written")));
        Await(service.Suspend());

        // The old content is still complete, so a failed write must not have emptied or cut the
        // file first.
        QCOMPARE(Text(ReminderFile(), "ServerId"), QStringLiteral("Lemon-Tart-1"));
    }

    void twoSuspensionsLeaveOneReminderDueAfterTheLast()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        RecipeService service(Nobody(), m_platform);
        // Deliberately longer than the second recipe: if the new text were written over the old
        // without shortening the file, the remains would make ReminderFile fail to parse.
        service.SaveLastRecipeViewedInDetail(Opened(QStringLiteral("Slow-Roasted-Tomato-And-Garlic-Soup-99"),
                                                    QStringLiteral("Slow-roasted tomato and garlic soup")));
        Await(service.Suspend());
        service.SaveLastRecipeViewedInDetail(Opened(QStringLiteral("Fig-3"), QStringLiteral("Fig")));
        Await(service.Suspend());

        QCOMPARE(systemd.Units(), QStringList{reminderUnit});
        QCOMPARE(systemd.CallsOf(QStringLiteral("systemd-run")),
                 QList<QStringList>({ReminderRegistration(), ReminderRegistration()}));
        const QList<QStringList> calls = systemd.Calls();
        // The old timer is stopped in the last call but one, which leaves the new registration to
        // follow it. With fewer than two calls, value() gives an empty list and the comparison
        // fails instead of asserting.
        QCOMPARE(calls.value(calls.size() - 2).mid(0, 3),
                 QStringList({QStringLiteral("systemctl"), QStringLiteral("--user"), QStringLiteral("stop")}));
        const nlohmann::ordered_json reminder = ReminderFile();
        QCOMPARE(Text(reminder, "ServerId"), QStringLiteral("Fig-3"));
        QCOMPARE(Text(reminder, "Name"), QStringLiteral("Fig"));
    }

    void reminderFileHoldsTheRecipeMembersInOrder()
    {
        FakeSystemd systemd;
        QVERIFY(systemd.IsValid());
        Recipe recipe = Opened(QStringLiteral("Lemon-Tart-1"), QStringLiteral("Lemon Tart"));
        // Four bytes, 89 50 4E 47, expected below in Base64 as "iVBORw==": three bytes give
        // "iVBO", the remaining one gives "Rw" and two padding signs.
        recipe.ImageBytes = QByteArray("\x89PNG", 4);
        recipe.Collections = QStringList{QStringLiteral("Desserts")};
        // One ingredient and one nutrient are enough to check the member order of the nested
        // objects too.
        recipe.Ingredients.append(Ingredient(QStringLiteral("butter")));
        recipe.Nutrients.append(Nutrient(QStringLiteral("Fat")));
        RecipeService service(Nobody(), m_platform);
        service.SaveLastRecipeViewedInDetail(recipe);

        Await(service.Suspend());

        const nlohmann::ordered_json reminder = ReminderFile();
        QCOMPARE(
            Keys(reminder),
            QStringLiteral("Id,ServerId,Name,GroupName,SourceName,ImagePath,ImageSize,Zofs,IsZoffed,Json,ImageBytes,"
                           "Ingredients,Nutrients,Collections,SourceDisplayName,SourceRecipeUrl,TotalTimeInSeconds,"
                           "OriginalNumberOfServings")
                .split(u','));
        QCOMPARE(
            Keys(reminder.at("Ingredients").at(0)),
            QStringLiteral("Name,WholeLine,Quantity,Unit,UnitPlural,OriginalNumberOfServings,IsDecimal").split(u','));
        QCOMPARE(Keys(reminder.at("Nutrients").at(0)),
                 QStringLiteral("Name,DisplayQuantity,Unit,Percent,Quantity").split(u','));
        QCOMPARE(Text(reminder, "ImageBytes"), QStringLiteral("iVBORw=="));
        QVERIFY(reminder.at("Collections") == nlohmann::ordered_json::array({"Desserts"}));
        // A text that was never set is written as null. Since at() throws for an absent key, this
        // also shows that the member is not left out.
        QVERIFY(reminder.at("GroupName").is_null());
        QVERIFY(reminder.at("IsZoffed") == false);

        QFile file(ReminderFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must be one line, with no indentation and no line break at the end.
        QVERIFY(!file.readAll().contains('\n'));
    }

    void aFailureOnTheWayEndsTheSuspensionQuietly_data()
    {
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<bool>("fileWritten");
        QTest::addColumn<QString>("warning");

        // The file is written before the timer is registered and stays when registration fails.
        QTest::newRow("registration fails") << Breakage::NoSystemdRun << true << QStringLiteral("cannot be registered");
        QTest::newRow("file cannot be written")
            << Breakage::UnwritableLocalFolder << false
            << QStringLiteral("The recipe reminder is not set up: The reminder file cannot be written");
    }

    void aFailureOnTheWayEndsTheSuspensionQuietly()
    {
        QFETCH(Breakage, breakage);
        QFETCH(bool, fileWritten);
        QFETCH(QString, warning);
        // The list names the commands the fake provides; leaving out systemd-run makes
        // registration fail while the access request through systemctl still works.
        FakeSystemd systemd(breakage == Breakage::NoSystemdRun
                                ? QStringList{QStringLiteral("systemctl")}
                                : QStringList{QStringLiteral("systemctl"), QStringLiteral("systemd-run")});
        QVERIFY(systemd.IsValid());
        if (breakage == Breakage::UnwritableLocalFolder) {
            // A file where the local folder belongs.
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
            // The parent folder must exist, or the blocking file could not be created in place of
            // the local folder.
            QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            // This case warns twice: here about the file, and below with the warning of the row
            // about the whole reminder.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("rr.zof cannot be written: the folder")));
        }
        RecipeService service(Nobody(), m_platform);
        service.SaveLastRecipeViewedInDetail(Opened(QStringLiteral("Lemon-Tart-1"), QStringLiteral("Lemon Tart")));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        // Quiet means that Suspend does not throw: the failure shows only as the announced
        // warnings, and no timer exists afterwards.
        Await(service.Suspend());

        QCOMPARE(QFileInfo(ReminderFilePath()).isFile(), fileWritten);
        QCOMPARE(systemd.Units(), QStringList());
    }

private:
    // The token given here is the one the request test expects in the X-Orzola-Auth-Token header.
    std::shared_ptr<IAuthenticationService> SignedIn() const
    {
        return m_home->SignIn(SignedInHome::Cook(QStringLiteral("cook42"), QStringLiteral("tok-recipe")));
    }

    // Suspending needs no user; nobody signed in also keeps the local folder untouched until then.
    std::shared_ptr<IAuthenticationService> Nobody() const { return m_home->SignIn(std::nullopt); }

    StandInServer m_server;
    // Held by pointer so that each test can have its own home, created in init and dropped in
    // cleanup.
    std::unique_ptr<SignedInHome> m_home;
    std::shared_ptr<FixedPlatformService> m_platform = std::make_shared<FixedPlatformService>();
};

// Starts a QCoreApplication without a display, which ReminderRegistration needs for the path of
// the executable.
QTEST_GUILESS_MAIN(RecipeServiceTest)
#include "RecipeServiceTest.moc"
