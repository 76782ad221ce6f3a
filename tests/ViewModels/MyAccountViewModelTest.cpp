#include "ViewModels/Screens/MyAccountViewModel.h"

#include "Models/Messages/NetworkErrorClosedMessage.h"
#include "ScreenServices.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"
#include "ViewModels/Screens/DietaryPreferencesViewModel.h"
#include "support/Fixtures.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::StandInResponse;
using Orzola::ViewModels::Partials::Alerts::LoginWithEmailAlertViewModel;
using Orzola::ViewModels::Screens::DietaryPreferencesViewModel;
using Orzola::ViewModels::Screens::MyAccountViewModel;

namespace {

// Contains the user name that NewUser gives, so the two have to be changed together.
const QByteArray collectionsPath = "/mapi/v6/collections/cook42/images";
// The picture expected whenever the user has none that can be shown from the web.
const QString chefAvatar = QStringLiteral("qrc:/qt/qml/Orzola/Views/Assets/avatar-chef.svg");

} // namespace

// The account screen against the real authentication and collections services, the stand-in
// recipe service and a database in a temporary folder.
class MyAccountViewModelTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(UsePrivateHome()); }

    void init()
    {
        // A failed check leaves init at once, and Qt Test then skips the test function itself.
        QVERIFY(StartStandIn());
        m_server->Route("GET", collectionsPath,
                        StandInResponse::File(Testing::FixturePath("collections/collections-list.json")));
        // These settings outlive a single test, so each starts from known values. The refresh flag
        // in particular must be down, because a later test checks that an unchanged choice does
        // not raise it.
        AppSettings::SetMeasureUnit(MeasureUnits::Imperial);
        AppSettings::SetRecipesWithImages(true);
        AppSettings::SearchNeedsRefresh = false;

        QVERIFY(StartServices());
        StartNavigation();
        CountFailures();
        // Exceptions that reach Execute without a caller to catch them count as failures too. The
        // hook captures this test object, which is why cleanup removes it.
        Mvvm::Execute::SetReportHook([this](std::exception_ptr) { ++m_failures; });
    }

    void cleanup()
    {
        CloseDialogs();
        // Removed before the services stop, so nothing reported during shutdown reaches the
        // counter.
        Mvvm::Execute::SetReportHook({});
        StopServices();
    }

    // The first three columns describe the stored user and the last three the expected page; flag
    // names the one provider property that must be true, and an empty flag means none of them.
    void showsWhoIsSignedIn_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("profileImage");
        QTest::addColumn<QString>("flag");

        QTest::newRow("Google, no picture") << "google"
                                            << "Lovelace"
                                            << ""
                                            << "Ada Lovelace" << chefAvatar << "google";
        QTest::newRow("Facebook with a picture") << "fb"
                                                 << "Lovelace"
                                                 << "https://images.example.org/ada.jpg"
                                                 << "Ada Lovelace"
                                                 << "https://images.example.org/ada.jpg"
                                                 << "fb";
        // A picture address that points to a local file is not passed on to the page; the chef
        // avatar takes its place.
        QTest::newRow("e-mail, picture not on the web") << "orzola"
                                                        << "Lovelace"
                                                        << "file:///etc/passwd"
                                                        << "Ada Lovelace" << chefAvatar << "orzola";
        // First and last name are joined with a blank even when the last name is empty, so the
        // trailing blank is expected.
        QTest::newRow("no last name") << "orzola"
                                      << ""
                                      << ""
                                      << "Ada " << chefAvatar << "orzola";
        // A provider the page does not know still counts as signed in, with name and avatar, but
        // sets none of the three provider properties.
        QTest::newRow("unknown provider") << "myspace"
                                          << "Lovelace"
                                          << ""
                                          << "Ada Lovelace" << chefAvatar << "";
    }

    void showsWhoIsSignedIn()
    {
        QFETCH(QString, provider);
        QFETCH(QString, lastName);
        QFETCH(QString, picture);
        QFETCH(QString, userName);
        QFETCH(QString, profileImage);
        QFETCH(QString, flag);
        // The user has to be stored before the page is built, since the page looks for one on its
        // own without being activated.
        SignIn(provider, lastName, picture);

        const auto screen = NewScreen();
        // The check finishes later on the event loop; comparing the properties before that would
        // see the signed-out page.
        QTRY_VERIFY(screen->IsUserLoggedIn());

        QCOMPARE(screen->UserName(), userName);
        QCOMPARE(screen->ProfileImage(), profileImage);
        // Comparing all three against the flag also proves that the other two are false.
        QCOMPARE(screen->IsGoogle(), flag == QLatin1String("google"));
        QCOMPARE(screen->IsFacebook(), flag == QLatin1String("fb"));
        QCOMPARE(screen->IsEmail(), flag == QLatin1String("orzola"));
        QCOMPARE(m_failures, 0);
    }

    void nobodySignedInLeavesThePageSignedOut()
    {
        const auto screen = NewScreen();
        // The check is over once the user table has been read.
        QVERIFY(!Await(m_auth->CheckLoggedInLocallyAsync()));

        QVERIFY(!screen->IsUserLoggedIn());
        // Null and not merely empty: no name has been set at all.
        QVERIFY(screen->UserName().isNull());
        QVERIFY(!screen->IsEmail() && !screen->IsFacebook() && !screen->IsGoogle());
        QCOMPARE(m_failures, 0);
    }

    void signOutForgetsTheUserAndTheCollections_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("e-mail") << "orzola" << QStringList{QStringLiteral("Accounts|Logout|Email")};
        QTest::newRow("Google") << "google" << QStringList{QStringLiteral("Accounts|Logout|Google")};
        // Signing out works for an unknown provider too, but no analytics event is recorded for
        // it.
        QTest::newRow("unknown provider") << "myspace" << QStringList();
    }

    void signOutForgetsTheUserAndTheCollections()
    {
        QFETCH(QString, provider);
        QFETCH(QStringList, events);
        User user = NewUser(provider, QStringLiteral("Lovelace"), QString());
        // Gives the preferences page something to show, so that its empty lists after the sign-out
        // mean something; the stored text "2" is read back as the list {2}.
        user.Diets = QStringLiteral("2");
        user.DislikedIngredients = QStringLiteral("olives");
        Await(m_repository->InsertAsync(user));
        const auto screen = NewScreen();
        QTRY_VERIFY(screen->IsUserLoggedIn());
        // A second page on the same services, kept alive across the sign-out to see whether it
        // holds on to the old user's choices.
        DietaryPreferencesViewModel preferences(m_navigation, m_auth, m_events, m_analytics, m_repository);
        preferences.Activate();
        QTRY_COMPARE(preferences.UserDiets(), QList<int>{2});
        preferences.Deactivate(false);
        // Fills the collections cache with the two categories of the fixture, at the cost of the
        // first request to the server.
        QCOMPARE(Await(m_collections->GetMyZofCategoriesAsync())->size(), 2);
        // Set to false beforehand, so that finding it true later can only come from the sign-out.
        m_collections->SetIsNewUserForMyZofs(false);
        // Created after the sign-in has been seen, so the single signal counted below belongs to
        // the sign-out.
        QSignalSpy loggedIn(screen.get(), &MyAccountViewModel::IsUserLoggedInChanged);

        Await(screen->LogoutAsync());

        QVERIFY(!screen->IsUserLoggedIn());
        QCOMPARE(loggedIn.size(), 1);
        // The page keeps showing who it was until it is left.
        QCOMPARE(screen->UserName(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(m_analytics->DescribedEvents(), events);
        QVERIFY(!Await(m_auth->GetCurrentUserAsync()));
        QVERIFY(Await(m_repository->GetAllAsync<User>()).isEmpty());
        QVERIFY(m_collections->IsNewUserForMyZofs());
        // The kept preferences page shows nobody's choices on its next visit.
        preferences.Activate();
        // Activating reads the user asynchronously, so the page may still show the old state for a
        // moment.
        QTRY_VERIFY(!preferences.IsUserLoggedIn());
        QVERIFY(preferences.UserDiets().isEmpty());
        QVERIFY(preferences.DislikedIngredients().isEmpty());
        // The next user's collections come from the service, not from the old cache.
        Await(m_auth->ReplaceSignedInUserAsync(user));
        Await(m_collections->GetMyZofCategoriesAsync());
        // One request before the sign-out and one after it; a cache that survived would leave the
        // count at 1.
        QCOMPARE(m_server->Requests().size(), 2);
        QCOMPARE(m_failures, 0);
    }

    void unitAndPicturesChoices()
    {
        // The opposite of what init sets, which shows that a new page takes its choices from the
        // stored settings.
        AppSettings::SetMeasureUnit(MeasureUnits::Metric);
        AppSettings::SetRecipesWithImages(false);
        const auto screen = NewScreen();
        QVERIFY(!screen->IsMeasurementImperial());
        QVERIFY(screen->IsMeasurementMetric());
        QVERIFY(!screen->RecipesWithImages());

        screen->ChangeMeasurement(MeasureUnits::Imperial);
        QCOMPARE(AppSettings::MeasureUnit(), MeasureUnits::Imperial);
        // The page's two choices keep their own state.
        QVERIFY(screen->IsMeasurementMetric());

        QSignalSpy pictures(screen.get(), &MyAccountViewModel::RecipesWithImagesChanged);
        // Choosing the value already in force must neither signal nor ask for a new search; only
        // the real change further down does both.
        screen->ChangeRecipesWithImages(false);
        QVERIFY(!AppSettings::SearchNeedsRefresh);
        QCOMPARE(pictures.size(), 0);
        screen->ChangeRecipesWithImages(true);
        QVERIFY(AppSettings::SearchNeedsRefresh);
        QVERIFY(AppSettings::RecipesWithImages());
        QVERIFY(screen->RecipesWithImages());
        QCOMPARE(pictures.size(), 1);
    }

    // The sign-in and registration forms each report through their own signal, and both must lead
    // to the same check.
    void aFinishedEmailSignInRepeatsTheCheck_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::newRow("sign-in form") << false;
        QTest::newRow("registration form") << true;
    }

    void aFinishedEmailSignInRepeatsTheCheck()
    {
        QFETCH(bool, registration);
        const auto screen = NewScreen();
        // Makes sure nobody is signed in before the user is stored, so the page can learn of the
        // user only through a repeated check.
        QVERIFY(!Await(m_auth->CheckLoggedInLocallyAsync()));
        Await(
            m_auth->ReplaceSignedInUserAsync(NewUser(QStringLiteral("orzola"), QStringLiteral("Lovelace"), QString())));

        // Even a failed attempt only repeats the check, which finds the user now.
        const std::shared_ptr<LoginWithEmailAlertViewModel> alert = screen->LoginWithEmailAlertViewModel();
        // The form's own completion signal is emitted directly, so no credentials or server answer
        // are needed.
        if (registration)
            Q_EMIT alert->RegisterViewModel()->RegisterCompleted(false);
        else
            Q_EMIT alert->LoginViewModel()->LoginCompleted(false);

        QTRY_VERIFY(screen->IsUserLoggedIn());
        QVERIFY(screen->IsEmail());
    }

    void closingTheNetworkAlertEndsTheSocialSignInsWait()
    {
        const auto screen = NewScreen();
        screen->Activate();
        // Puts the social sign-in into its waiting state without starting one.
        screen->LoginOAuthViewModel()->SetIsBusy(true);

        m_events->PublishOnUIThread(NetworkErrorClosedMessage{});

        // Checked at once and without waiting, so the message has to be delivered before the
        // publishing call returns.
        QVERIFY(!screen->LoginOAuthViewModel()->IsBusy());
    }

private:
    // The page works on the services of the test object; as a local of the test it is destroyed
    // before cleanup stops them.
    std::unique_ptr<MyAccountViewModel> NewScreen()
    {
        return std::make_unique<MyAccountViewModel>(m_navigation, m_auth, m_events, m_analytics);
    }

    // Builds the user in memory only; the caller decides how it is stored. First name and user
    // name are fixed because the expected texts and the collections path rely on them.
    static User NewUser(const QString &provider, const QString &lastName, const QString &picture)
    {
        User user;
        user.Email = QStringLiteral("cook42@example.org");
        user.Username = QStringLiteral("cook42");
        user.FirstName = QStringLiteral("Ada");
        user.LastName = lastName;
        user.PictureUrl = picture;
        user.AuthenticationProviderName = provider;
        user.Token = QStringLiteral("tok-1");
        return user;
    }

    // Writes to the repository directly, without the authentication service. Emptying the table
    // first leaves exactly one user for the page's check to find.
    User SignIn(const QString &provider, const QString &lastName, const QString &picture)
    {
        User user = NewUser(provider, lastName, picture);
        Await(m_repository->DeleteAllAsync<User>());
        Await(m_repository->InsertAsync(user));
        return user;
    }
};

QTEST_MAIN(MyAccountViewModelTest)
#include "MyAccountViewModelTest.moc"
