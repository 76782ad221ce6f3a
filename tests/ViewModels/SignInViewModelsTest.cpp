#include "App/App.h"
#include "Infrastructure/Storage/Db.h"
#include "Models/Messages/NetworkErrorClosedMessage.h"
#include "Mvvm/Frame.h"
#include "Mvvm/NavigationService.h"
#include "Platform/KeyFileOnly.h"
#include "Platform/ResourceLoader.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Authentication/OAuth/GoogleCredentialStore.h"
#include "Services/Authentication/SignInTesting.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Platform/PlatformService.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/Alerts/DisplayErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginAlertViewModel.h"
#include "ViewModels/Partials/Alerts/LoginWithEmailAlertViewModel.h"
#include "ViewModels/Partials/Alerts/NetworkErrorAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ValidationAlertViewModel.h"
#include "ViewModels/Partials/RegisterEmailViewModel.h"
#include "ViewModels/RecordingDialogHost.h"
#include "ViewModels/Screens/TourViewModel.h"
#include "support/Await.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace Orzola;
using namespace Orzola::ViewModels::Partials;
using namespace Orzola::ViewModels::Partials::Alerts;
using Orzola::Testing::Await;
using Orzola::Testing::FixedPlatformService;
using Orzola::Testing::RecordingDialogHost;
using Orzola::ViewModels::Screens::TourViewModel;
using SignInTesting::Fixture;
using SignInTesting::MessageRecorder;
using SignInTesting::RecordedRequest;
using SignInTesting::SignInBrowser;
using SignInTesting::StandInProviders;
using SignInTesting::StandInResponse;
using SignInTesting::StandInServer;
using SignInTesting::UnansweredUrl;

namespace {

// The frame reports this page once a sign-in has succeeded or the tour was skipped. Until then it
// reports an empty name, which is how the tests tell that no navigation took place.
const QString shellPage = QStringLiteral("Orzola.Views.NavigationRootPage");
const QString knownEmail = QStringLiteral("ada@example.org");
const QString knownPassword = QStringLiteral("s3cret-pass");
const QString takenEmail = QStringLiteral("taken@example.org");

// Expected messages are looked up by key, so a reworded resource does not break a test. Where a
// missing resource could make both sides empty, the tests also check that the text is not.
QString text(const char *key)
{
    return Platform::ResourceLoader().GetString(QString::fromLatin1(key));
}

// Joins an event into one string such as "Accounts|Login|Email", so that whole lists can be
// compared and a failure prints readable text.
QString describe(const AnalyticsEvent &event)
{
    return event.Category + QLatin1Char('|') + event.Action + QLatin1Char('|') + event.Label;
}

QStringList describe(const QList<AnalyticsEvent> &events)
{
    QStringList described;
    for (const AnalyticsEvent &event : events) {
        described.append(describe(event));
    }
    return described;
}

QString query(const RecordedRequest &request, const char *name)
{
    return SignInTesting::QueryValue(request.RawQuery(), QString::fromLatin1(name));
}

// The recipe service's sign-in: one known account and one taken address.
StandInResponse answerSignIn(const RecordedRequest &request)
{
    const QString type = query(request, "type");
    // A social sign-in gets a token without any check of its parameters. A test that needs a
    // refusal has to replace the route.
    if (type != QLatin1String("email")) {
        return StandInResponse::Json(R"({"access_token":"social-token","expires":900})");
    }
    const QString email = query(request, "email-address");
    // Registration and sign-in use the same route and type, so the first name tells them apart. A
    // request without one, or with an empty one, counts as a sign-in.
    const bool registration = !query(request, "first-name").isEmpty();
    const bool accepted =
        registration ? email != takenEmail : email == knownEmail && query(request, "password") == knownPassword;
    if (!accepted) {
        // Both refusals carry the same code and status. That a taken address and a wrong password
        // lead to different messages is therefore the work of the view models, which know what
        // they asked for.
        return StandInResponse::Json(R"({"errorCode":"invalid-password"})", 401);
    }
    return StandInResponse::Json(R"({"access_token":"svc-token","expires":900})");
}

// Sends events by throwing: the completion of a sign-in fails after the service answered.
class FailingAnalyticsService : public RecordingAnalyticsService
{
public:
    void SendEvent(const AnalyticsEvent &) override { throw std::runtime_error("analytics down"); }
};

// The first two cases end signed in and differ only in the profile. Declined stops at the
// provider, RefusedByService at the recipe service after the provider agreed, and NoResponse at
// Google's token address.
enum class SocialCase { Returning, NewAccount, Declined, RefusedByService, NoResponse };
// ServiceDown gets no answer at all, ServerError gets a 500 from the sign-in route, and
// ProfileRefused gets a token but then a 403 for the profile.
enum class EmailFault { None, ServiceDown, ServerError, ProfileRefused };

} // namespace

// The test tables keep their cells as QVariant, which has to know both enums. The macro
// specialises a global template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(SocialCase)
Q_DECLARE_METATYPE(EmailFault)

// The sign-in view models against the real authentication service, the stand-in recipe
// service and stand-ins of the social providers; dialogs go to a recording dialog layer.
class SignInViewModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests and prepares what they can share: the home folder, both servers
    // and the QML engine. The environment is set first, before any code that might read it.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        UseOnlyAKeyFileIn(m_home);
        // Configuration that follows the XDG folders lands in the temporary home and leaves the
        // settings of whoever runs the tests alone.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        QVERIFY(m_api.Start());
        QVERIFY(m_providers.Start());
        // A browser sign-in that is never finished is given up after 1.5 seconds, well inside the
        // 20 seconds the tests wait for the busy state to end.
        Platform::WebAuthenticationBroker::SetDefaultTimeout(std::chrono::milliseconds(1500));
        App::ConfigureEngine(m_engine);
        App::AddCustomConventions();
    }

    // Runs before each test and again before each row of a table, so a row starts with an empty
    // database, the default routes and no recorded requests, events or dialogs.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The folder has to be chosen before the database is created, or the file would not be
        // placed in this row's temporary directory.
        Db::SetFolder(m_dir->path());
        Await(Db::CreateDbAsync());
        // Both addresses are set again for each row because the rows for an unreachable service
        // point them elsewhere.
        qputenv("ORZOLA_SERVER_API_BASE_URL", m_api.BaseUrl().toUtf8() + "mapi/v6/");
        qputenv("ORZOLA_GOOGLE_TOKEN_URL", m_providers.Server.Url("/token").toEncoded());
        m_api.ClearRequests();
        // These defaults describe a returning user whom the service accepts. Tests for other
        // outcomes register the same path again with another answer.
        m_api.Route("GET", "/mapi/v6/auth", answerSignIn);
        m_api.Route("GET", "/mapi/v6/user", StandInResponse::Json(Fixture(QStringLiteral("profile.json"))));
        m_providers.Reset();
        // A Google sign-in would otherwise be renewed from the last one, without the browser.
        GoogleCredentialStore(QStringLiteral("user")).Forget();
        m_browser = std::make_unique<SignInBrowser>();

        m_frame = std::make_unique<Mvvm::Frame>(&m_engine);
        m_events = std::make_shared<Mvvm::EventAggregator>();
        m_analytics = std::make_shared<RecordingAnalyticsService>();
        // The service is given a plain pointer to the aggregator and does not keep it alive. That
        // is why cleanup releases the service, while the aggregator stays until the next init
        // replaces it.
        m_auth = std::make_shared<AuthenticationService>(m_events.get(), std::make_shared<Repository>(),
                                                         std::make_shared<FixedPlatformService>());
        m_container = std::make_shared<Mvvm::SimpleContainer>();
        m_container->Instance(m_events);
        // Registered as instances, the recorder and the service that the view models receive are
        // the very objects the tests inspect. The view models are registered per request, so each
        // GetInstance starts with a fresh one.
        m_container->Instance<IAnalyticsService>(m_analytics);
        m_container->Instance<IAuthenticationService>(m_auth);
        m_container->PerRequest<IPlatformService, PlatformService>();
        m_container->Instance(std::make_shared<Mvvm::NavigationService>(m_frame.get(), m_container));
        m_container->PerRequest<TourViewModel>();
        m_container->PerRequest<LoginAlertViewModel>();
        m_container->PerRequest<LoginWithEmailAlertViewModel>();
        m_container->PerRequest<NetworkErrorAlertViewModel>();
        m_container->PerRequest<DisplayErrorAlertViewModel>();
        Mvvm::IoC::SetContainer(m_container);
        ExceptionHandler::SetHooks(FailurePolicyHooks());
        m_failures = 0;
        // Exceptions that leave a task nobody awaits arrive here and would otherwise go unnoticed
        // by the test. Sign-in tests compare the count at their end: 0 for handled outcomes, 1
        // where the completion is made to throw.
        Mvvm::Execute::SetFailureHook([this](std::exception_ptr) { ++m_failures; });
        m_messages = std::make_unique<MessageRecorder>();
        m_events->Subscribe(m_messages.get());
        m_dialogs = std::make_unique<RecordingDialogHost>();
        // A marker for the tests: a successful sign-in replaces it with an empty text, any other
        // outcome has to leave it in place.
        AppSettings::LastSearch = QStringLiteral("pending term");
    }

    // Also runs after a failed test, so it cannot count on the dialogs having been closed. Dialogs
    // go first, then the objects that served them, and the database last.
    void cleanup()
    {
        m_browser.reset();
        // Open dialogs go with their layer; the newest first, so hidden ones come back to close.
        for (qsizetype i = m_dialogs->Shown.size() - 1; i >= 0; --i) {
            m_dialogs->Shown.at(i).viewModel->Close();
            // Closing resumes the code that awaits the dialog, and a dialog hidden beneath it may
            // come back. Handling events between two steps lets that happen before the next one is
            // closed. With no dialogs the index starts at -1 and the loop is skipped.
            QCoreApplication::processEvents();
        }
        // The recording layer may go only when no dialog is left on it, so the count is awaited
        // rather than read once.
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        m_dialogs.reset();
        // The hook captures this object and is taken out before the parts it was set up with are
        // released.
        Mvvm::Execute::SetFailureHook({});
        m_container.reset();
        m_auth.reset();
        m_frame.reset();
        Await(Db::DeleteDbAsync());
    }

    void socialSignInOutcomes_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<SocialCase>("socialCase");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("networkAlerts");
        QTest::addColumn<int>("errorAlerts");

        const QStringList none;
        // Whether an event says Signup or Login depends on the profile read after the sign-in,
        // since the service's token answer is the same for both.
        QTest::newRow("Google, new account")
            << "Google" << SocialCase::NewAccount << QStringList{QStringLiteral("Accounts|Signup|Google")} << 0 << 0;
        QTest::newRow("Google, returning user")
            << "Google" << SocialCase::Returning << QStringList{QStringLiteral("Accounts|Login|Google")} << 0 << 0;
        QTest::newRow("Facebook, new account") << "Facebook" << SocialCase::NewAccount
                                               << QStringList{QStringLiteral("Accounts|Signup|Facebook")} << 0 << 0;
        QTest::newRow("Facebook, returning user")
            << "Facebook" << SocialCase::Returning << QStringList{QStringLiteral("Accounts|Login|Facebook")} << 0 << 0;
        // Cancelling is the user's own choice and brings up no alert. A refusal by the service
        // shows the error alert instead, and a missing answer the network alert.
        QTest::newRow("Facebook, cancelled") << "Facebook" << SocialCase::Declined << none << 0 << 0;
        QTest::newRow("Google, cancelled") << "Google" << SocialCase::Declined << none << 0 << 0;
        QTest::newRow("Facebook, token refused") << "Facebook" << SocialCase::RefusedByService << none << 0 << 1;
        QTest::newRow("Google, no response") << "Google" << SocialCase::NoResponse << none << 1 << 0;
    }

    // What the user sees after a social sign-in from the tour, and in which order it happens.
    void socialSignInOutcomes()
    {
        QFETCH(QString, provider);
        QFETCH(SocialCase, socialCase);
        QFETCH(QStringList, events);
        QFETCH(int, networkAlerts);
        QFETCH(int, errorAlerts);
        QByteArray profile = Fixture(QStringLiteral("profile.json"));
        switch (socialCase) {
        case SocialCase::Returning:
            break;
        case SocialCase::NewAccount:
            // The replacement works on the raw bytes and has to match the fixture to the space
            // after the colon. If it found nothing, the profile would stay that of a returning
            // user and the event would say Login.
            profile.replace("\"newUser\": false", "\"newUser\": true");
            m_api.Route("GET", "/mapi/v6/user", StandInResponse::Json(profile));
            break;
        case SocialCase::Declined:
            // Both providers are told to decline, so the case works for whichever one the row
            // names.
            m_providers.FacebookAnswer = "?error=access_denied";
            m_providers.GoogleAnswer = "?error=access_denied";
            break;
        case SocialCase::RefusedByService:
            m_api.Route("GET", "/mapi/v6/auth", StandInResponse::Json(R"({"errorCode":"oauth-unauthorized"})", 401));
            break;
        case SocialCase::NoResponse:
            // The browser part still succeeds here; what gets no reply is the exchange of its
            // result for a token. Only Google uses this address.
            qputenv("ORZOLA_GOOGLE_TOKEN_URL", UnansweredUrl("/token"));
            break;
        }
        const bool success = socialCase == SocialCase::Returning || socialCase == SocialCase::NewAccount;
        const auto tour = m_container->GetInstance<TourViewModel>();
        tour->Activate();
        LoginOAuthViewModel *buttons = tour->LoginOAuthViewModel();
        QStringList steps;
        // Both handlers write to one list, which keeps the order across the two signals. The
        // search term is read while LoginCompleted is being delivered, so the list also shows
        // whether it had been cleared by then.
        connect(buttons, &LoginOAuthViewModel::IsBusyChanged, this,
                [&] { steps.append(QStringLiteral("IsBusy %1").arg(buttons->IsBusy())); });
        connect(buttons, &LoginOAuthViewModel::LoginCompleted, this, [&](bool completed) {
            steps.append(
                QStringLiteral("LoginCompleted %1, LastSearch \"%2\"").arg(completed).arg(AppSettings::LastSearch));
        });

        provider == QLatin1String("Facebook") ? buttons->LoginFacebook() : buttons->LoginGoogle();
        // The buttons must be busy as soon as the call returns, before any event is handled.
        // Otherwise a second press could start another sign-in, and the wait below would end at
        // once.
        QVERIFY(buttons->IsBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!buttons->IsBusy(), 20000);
        // Leaving the busy state is not the end of all work: browser visits are completed and
        // queued events handled before the results are read.
        m_browser->FinishVisits();
        QCoreApplication::processEvents();

        const QString lastSearch = success ? QStringLiteral("") : QStringLiteral("pending term");
        // LoginCompleted is sent on failure too, with false, and lies between the two busy
        // changes. After a success the list reads: IsBusy 1, LoginCompleted 1 with an empty term,
        // IsBusy 0.
        QCOMPARE(steps,
                 (QStringList{QStringLiteral("IsBusy 1"),
                              QStringLiteral("LoginCompleted %1, LastSearch \"%2\"").arg(success).arg(lastSearch),
                              QStringLiteral("IsBusy 0")}));
        QCOMPARE(describe(m_analytics->Events), events);
        QCOMPARE(AppSettings::LastSearch, lastSearch);
        // QCOMPARE takes a null and an empty text for equal; the search screen does not.
        QVERIFY(!AppSettings::LastSearch.isNull());
        // The tour moves on to the shell only after a sign-in; the active screen shows the alerts.
        QCOMPARE(m_frame->SourcePageType(), success ? shellPage : QString());
        QCOMPARE(m_dialogs->All<NetworkErrorAlertViewModel>().size(), networkAlerts);
        QCOMPARE(m_dialogs->All<DisplayErrorAlertViewModel>().size(), errorAlerts);
        QCOMPARE(m_failures, 0);
        tour->Deactivate(true);
    }

    void busyEndsWhenTheCompletionFails()
    {
        // The form is built by hand to give it the throwing service, while the authentication
        // behind it succeeds. The exception comes from reporting the event, which happens before
        // LoginCompleted, so that signal is never sent; the busy state has to end all the same,
        // and the exception must still reach the failure hook.
        LoginOAuthViewModel buttons(m_auth, std::make_shared<FailingAnalyticsService>());
        QSignalSpy completed(&buttons, &LoginOAuthViewModel::LoginCompleted);

        buttons.LoginGoogle();
        QTRY_VERIFY_WITH_TIMEOUT(!buttons.IsBusy(), 20000);

        QCOMPARE(completed.size(), 0);
        QCOMPARE(m_failures, 1);
    }

    void closingTheNetworkAlertEndsTheTourSignIn()
    {
        const auto tour = m_container->GetInstance<TourViewModel>();
        tour->Activate();
        QSignalSpy busy(tour->LoginOAuthViewModel(), &LoginOAuthViewModel::IsBusyChanged);

        // With nothing in progress the message changes nothing, so no signal may be sent. Its
        // effect can be checked right away because the test itself runs on the UI thread.
        m_events->PublishOnUIThread(NetworkErrorClosedMessage{});
        QCOMPARE(busy.size(), 0);

        tour->LoginOAuthViewModel()->SetIsBusy(true);
        m_events->PublishOnUIThread(NetworkErrorClosedMessage{});
        QVERIFY(!tour->LoginOAuthViewModel()->IsBusy());
        // One change comes from setting the state by hand above, the second from the message.
        QCOMPARE(busy.size(), 2);
        tour->Deactivate(true);
    }

    void emailSignInAgainstTheService_data()
    {
        QTest::addColumn<QString>("intention");
        QTest::addColumn<QStringList>("fields"); // e-mail, password, first name, last name
        QTest::addColumn<EmailFault>("fault");
        // True where a request should leave the form. Rows with false are stopped by the form
        // itself or ignore the intention, and the test then expects no request at the server.
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("networkAlerts");
        QTest::addColumn<QStringList>("events");

        const QStringList none;
        const QString login = QStringLiteral("Login");
        const QString registration = QStringLiteral("Register");
        QTest::newRow("known account") << login << QStringList{knownEmail, knownPassword} << EmailFault::None << true
                                       << QString() << true << 0 << QStringList{QStringLiteral("Accounts|Login|Email")};
        QTest::newRow("wrong password") << login << QStringList{knownEmail, QStringLiteral("not-it")}
                                        << EmailFault::None << true << text("Login_Incorrect") << false << 0 << none;
        QTest::newRow("empty password") << login << QStringList{knownEmail, QStringLiteral("")} << EmailFault::None
                                        << false << text("Login_PasswordRequired") << false << 0 << none;
        // A single space counts as no e-mail address, so the form trims before it checks and asks
        // for the address instead of sending it.
        QTest::newRow("empty e-mail") << login << QStringList{QStringLiteral(" "), knownPassword} << EmailFault::None
                                      << false << text("Login_EmailRequired") << false << 0 << none;
        QTest::newRow("both empty") << login << QStringList{QString(), QString()} << EmailFault::None << false
                                    << text("Login_EmailAndPasswordRequired") << false << 0 << none;
        // Signing in without an answer brings up the network alert and no validation message. A
        // registration in the same situation, further down, shows its own server error message and
        // no network alert.
        QTest::newRow("sign-in, service down") << login << QStringList{knownEmail, knownPassword}
                                               << EmailFault::ServiceDown << true << QString() << false << 1 << none;
        QTest::newRow("sign-in, server error")
            << login << QStringList{knownEmail, knownPassword} << EmailFault::ServerError << true
            << text("Login_ServerError") << false << 0 << none;
        // Signed in, but the profile read was refused: the service answered, the network is fine.
        QTest::newRow("sign-in, profile refused")
            << login << QStringList{knownEmail, knownPassword} << EmailFault::ProfileRefused << true
            << text("Login_Refused") << false << 0 << none;
        QTest::newRow("new account") << registration
                                     << QStringList{QStringLiteral("new@example.org"), QStringLiteral("longer-pass"),
                                                    QStringLiteral("Ada"), QStringLiteral("Byron")}
                                     << EmailFault::None << true << QString() << true << 0
                                     << QStringList{QStringLiteral("Accounts|Signup|Email")};
        QTest::newRow("taken address") << registration
                                       << QStringList{takenEmail, QStringLiteral("longer-pass"), QStringLiteral("Ada"),
                                                      QStringLiteral("Byron")}
                                       << EmailFault::None << true << text("Register_EmailTaken") << false << 0 << none;
        QTest::newRow("registration, service down")
            << registration
            << QStringList{QStringLiteral("new@example.org"), QStringLiteral("longer-pass"), QStringLiteral("Ada"),
                           QStringLiteral("Byron")}
            << EmailFault::ServiceDown << true << text("Register_ServerError") << false << 0 << none;
        // The password "short" has five characters and the rule asks for six, so the form refuses
        // it without asking the service.
        QTest::newRow("registration, invalid fields")
            << registration
            << QStringList{QStringLiteral("new@example.org"), QStringLiteral("short"), QStringLiteral("Ada"),
                           QStringLiteral("Byron")}
            << EmailFault::None << false << text("Register_InvalidPassword") << false << 0 << none;
        // Long enough, but the line break at its end has to be noticed. A pattern whose end anchor
        // also matches before a final line break would let this password through.
        QTest::newRow("registration, password ending in a line break")
            << registration
            << QStringList{QStringLiteral("new@example.org"), QStringLiteral("longer-pass\n"), QStringLiteral("Ada"),
                           QStringLiteral("Byron")}
            << EmailFault::None << false << text("Register_InvalidPassword") << false << 0 << none;
        // Intentions are compared with their exact case. "login" matches neither form, so even
        // valid details lead to no request, no alert and no event.
        QTest::newRow("intention in lower case") << QStringLiteral("login") << QStringList{knownEmail, knownPassword}
                                                 << EmailFault::None << false << QString() << false << 0 << none;
    }

    // The e-mail alert opened from the tour, driven by the forms' intentions as Enter sends them.
    void emailSignInAgainstTheService()
    {
        QFETCH(QString, intention);
        QFETCH(QStringList, fields);
        QFETCH(EmailFault, fault);
        QFETCH(bool, requested);
        QFETCH(QString, alert);
        QFETCH(bool, completed);
        QFETCH(int, networkAlerts);
        QFETCH(QStringList, events);
        // The authentication service was created in init with the working address in place. The
        // unreachable one takes effect only because the address is looked up later, when a request
        // is made.
        if (fault == EmailFault::ServiceDown) {
            qputenv("ORZOLA_SERVER_API_BASE_URL", UnansweredUrl("/mapi/v6/"));
        } else if (fault == EmailFault::ServerError) {
            m_api.Route("GET", "/mapi/v6/auth", StandInResponse::Text(500, "down for maintenance"));
        } else if (fault == EmailFault::ProfileRefused) {
            m_api.Route("GET", "/mapi/v6/user", StandInResponse::Text(403, "not for this client"));
        }
        const auto tour = m_container->GetInstance<TourViewModel>();
        tour->Activate();
        tour->ShowLoginWithEmail();
        const auto emailAlert = m_dialogs->Last<LoginWithEmailAlertViewModel>();
        QVERIFY(emailAlert);
        const bool registering = intention == QLatin1String("Register");
        // The two forms are unrelated types to the conditional operator, so both are cast to
        // QObject to give it one result type.
        QObject *form = registering ? static_cast<QObject *>(emailAlert->RegisterViewModel())
                                    : static_cast<QObject *>(emailAlert->LoginViewModel());
        if (registering) {
            emailAlert->RegisterViewModel()->SetEmail(fields[0]);
            emailAlert->RegisterViewModel()->SetPassword(fields[1]);
            emailAlert->RegisterViewModel()->SetFirstName(fields[2]);
            emailAlert->RegisterViewModel()->SetLastName(fields[3]);
        } else {
            emailAlert->LoginViewModel()->SetEmail(fields[0]);
            emailAlert->LoginViewModel()->SetPassword(fields[1]);
        }
        // Through a QObject pointer the signal is known only by name, hence the string form of the
        // connection. The spy is set up before the intention is published, as the first busy
        // change may come during that call.
        QSignalSpy busy(form, SIGNAL(IsBusyChanged()));

        m_events->PublishOnUIThread(LoginIntentionMessage(intention));
        if (requested) {
            // Two changes mean that the form became busy and then idle again. Rows without a
            // request have nothing to wait for and only get their pending events handled.
            QTRY_COMPARE_WITH_TIMEOUT(busy.size(), 2, 10000);
        }
        QCoreApplication::processEvents();

        // With the service down the requests go to the other address, so this server sees none
        // although the form did send one.
        if (fault != EmailFault::ServiceDown) {
            QCOMPARE(m_api.Requests().size() > 0, requested);
        }
        const auto validation = m_dialogs->Last<ValidationAlertViewModel>();
        QCOMPARE(validation ? validation->Message() : QString(), alert);
        // The title asks to check what was typed only where that is what went wrong.
        if (validation) {
            QCOMPARE(validation->Title(), fault == EmailFault::ProfileRefused
                                              ? text("Login_Refused_Title")
                                              : QStringLiteral("Please check your details"));
        }
        QCOMPARE(emailAlert->IsCompleted(), completed);
        // After a failure the e-mail alert has to stay visible, so that the user can correct the
        // details and try again. It goes only once the sign-in is complete.
        QCOMPARE(m_dialogs->IsVisible(emailAlert.get()), !completed);
        QCOMPARE(m_dialogs->All<NetworkErrorAlertViewModel>().size(), networkAlerts);
        QCOMPARE(describe(m_analytics->Events), events);
        // The page may change a little after the alert has closed, so it is waited for. In rows
        // that fail, the name must still be empty.
        QTRY_COMPARE(m_frame->SourcePageType(), completed ? shellPage : QString());
        if (completed && !registering) {
            // QCOMPARE takes a null and an empty text for equal; the search screen does not.
            QVERIFY(AppSettings::LastSearch.isEmpty());
            QVERIFY(!AppSettings::LastSearch.isNull());
        }
        // Whatever happened, the password is shown to nobody.
        const QString password = fields[1];
        // Any text contains the empty string, so rows without a password would fail the checks
        // below and are left out.
        if (password.size() > 0) {
            QVERIFY(!alert.contains(password));
            for (const AnalyticsEvent &event : std::as_const(m_analytics->Events)) {
                QVERIFY(!describe(event).contains(password));
            }
        }
        QCOMPARE(m_failures, 0);
        tour->Deactivate(true);
    }

    void aClosedEmailAlertHearsNoIntentions()
    {
        // This alert is created but never shown, and so never activated. Its fields hold valid
        // details on purpose: if it did react to the intention, a request would go out and the
        // test would notice.
        auto emailAlert = m_container->GetInstance<LoginWithEmailAlertViewModel>();
        emailAlert->LoginViewModel()->SetEmail(knownEmail);
        emailAlert->LoginViewModel()->SetPassword(knownPassword);

        m_events->PublishOnUIThread(LoginIntentionMessage(QStringLiteral("Login")));
        QCoreApplication::processEvents();

        QVERIFY(m_api.Requests().isEmpty());
        QVERIFY(!emailAlert->LoginViewModel()->IsBusy());
    }

    void cancellingTheEmailAlert()
    {
        const auto tour = m_container->GetInstance<TourViewModel>();
        tour->ShowLoginWithEmail();
        const auto emailAlert = m_dialogs->Last<LoginWithEmailAlertViewModel>();
        QVERIFY(emailAlert);

        // Cancelling ends the dialog without a result. The flags must tell this apart from a
        // completed sign-in, since the page changes only after the latter.
        emailAlert->Cancel();
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);

        QVERIFY(emailAlert->IsCanceled());
        QVERIFY(!emailAlert->IsCompleted());
        QCOMPARE(m_frame->SourcePageType(), QString());
    }

    void registrationValidation_data()
    {
        QTest::addColumn<QStringList>("fields"); // first name, last name, password, e-mail
        QTest::addColumn<QStringList>("keys");

        QTest::newRow("all acceptable") << QStringList{QStringLiteral("Ada"), QStringLiteral("Byron"),
                                                       QStringLiteral("secret"), QStringLiteral("a@b.c")}
                                        << QStringList();
        // The rule asks only that both signs occur. In "a.b@c" the full stop comes before the at
        // sign, and that passes.
        QTest::newRow("e-mail signs in either order") << QStringList{QStringLiteral("Ada"), QStringLiteral("Byron"),
                                                                     QStringLiteral("secret"), QStringLiteral("a.b@c")}
                                                      << QStringList();
        // Spaces are allowed in names and are not trimmed, so a name of one space is not empty.
        // Six spaces likewise reach the minimum length for a password.
        QTest::newRow("names of spaces, password of six spaces")
            << QStringList{QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("      "),
                           QStringLiteral("ada@example.org")}
            << QStringList();
        QTest::newRow("digit in the first name")
            << QStringList{QStringLiteral("Ada2"), QStringLiteral("Byron"), QStringLiteral("secret"),
                           QStringLiteral("ada@example.org")}
            << QStringList{QStringLiteral("Register_FirstNameInvalid")};
        QTest::newRow("empty first name") << QStringList{QStringLiteral(""), QStringLiteral("Byron"),
                                                         QStringLiteral("secret"), QStringLiteral("ada@example.org")}
                                          << QStringList{QStringLiteral("Register_FirstNameRequired")};
        QTest::newRow("empty last name") << QStringList{QStringLiteral("Ada"), QStringLiteral(""),
                                                        QStringLiteral("secret"), QStringLiteral("ada@example.org")}
                                         << QStringList{QStringLiteral("Register_LastNameRequired")};
        QTest::newRow("digit in the last name")
            << QStringList{QStringLiteral("Ada"), QStringLiteral("By7ron"), QStringLiteral("secret"),
                           QStringLiteral("ada@example.org")}
            << QStringList{QStringLiteral("Register_LastNameInvalid")};
        QTest::newRow("password of five") << QStringList{QStringLiteral("Ada"), QStringLiteral("Byron"),
                                                         QStringLiteral("12345"), QStringLiteral("ada@example.org")}
                                          << QStringList{QStringLiteral("Register_InvalidPassword")};
        // With seven characters the length is sufficient; it is the line break in the middle that
        // makes the password invalid.
        QTest::newRow("password over two lines")
            << QStringList{QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("abc\ndef"),
                           QStringLiteral("ada@example.org")}
            << QStringList{QStringLiteral("Register_InvalidPassword")};
        QTest::newRow("e-mail of four with both signs") << QStringList{QStringLiteral("Ada"), QStringLiteral("Byron"),
                                                                       QStringLiteral("secret"), QStringLiteral("a@.b")}
                                                        << QStringList{QStringLiteral("Register_EmailInvalid")};
        QTest::newRow("e-mail without at sign")
            << QStringList{QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("secret"),
                           QStringLiteral("ada.example.org")}
            << QStringList{QStringLiteral("Register_EmailInvalid")};
        QTest::newRow("e-mail without full stop")
            << QStringList{QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("secret"),
                           QStringLiteral("ada@example")}
            << QStringList{QStringLiteral("Register_EmailInvalid")};
        // Checking does not stop at the first error. The messages follow the order first name,
        // last name, password, e-mail, and each field adds at most one: an empty last name is
        // reported as required and not as invalid too.
        QTest::newRow("everything wrong, in rule order")
            << QStringList{QStringLiteral("4da"), QStringLiteral(""), QStringLiteral("123"), QStringLiteral("")}
            << QStringList{QStringLiteral("Register_FirstNameInvalid"), QStringLiteral("Register_LastNameRequired"),
                           QStringLiteral("Register_InvalidPassword"), QStringLiteral("Register_EmailInvalid")};
    }

    void registrationValidation()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, keys);
        // Two of the collaborators are null because checking the fields does not need them. The
        // alert reaches the recording layer without being passed in.
        RegisterEmailViewModel form(nullptr, m_auth, nullptr, m_analytics);
        form.SetFirstName(fields[0]);
        form.SetLastName(fields[1]);
        form.SetPassword(fields[2]);
        form.SetEmail(fields[3]);

        QCOMPARE(form.Validate(), keys.isEmpty());

        QStringList texts;
        for (const QString &key : std::as_const(keys)) {
            // If a key had no resource text, the expected and the shown message could both be
            // empty and still agree. This check rules that out.
            QVERIFY2(!text(qPrintable(key)).isEmpty(), qPrintable(key));
            texts.append(text(qPrintable(key)));
        }
        const auto shown = m_dialogs->All<ValidationAlertViewModel>();
        // All errors share one alert, their texts joined by single spaces. Four wrong fields
        // therefore give one dialog and not four, and valid fields give none.
        QCOMPARE(shown.size(), keys.isEmpty() ? 0 : 1);
        if (!keys.isEmpty()) {
            QCOMPARE(shown.constFirst()->Message(), texts.join(QLatin1Char(' ')));
        }
    }

    void canRegisterFollowsTheFields()
    {
        RegisterEmailViewModel form(nullptr, m_auth, nullptr, m_analytics);
        QSignalSpy canRegister(&form, &RegisterEmailViewModel::CanRegisterChanged);
        QSignalSpy email(&form, &RegisterEmailViewModel::EmailChanged);

        // Setting the same address a second time must not announce a change, which is why one
        // EmailChanged is expected after two calls.
        form.SetEmail(QStringLiteral("ada@example.org"));
        form.SetEmail(QStringLiteral("ada@example.org"));
        form.SetPassword(QStringLiteral("secret"));
        form.SetFirstName(QStringLiteral("Ada"));
        // Three of the four fields are filled at this point. CanRegister is still false, and since
        // it never changed, its signal must not have been sent either.
        QVERIFY(!form.CanRegister());
        QCOMPARE(canRegister.size(), 0);
        QCOMPARE(email.size(), 1);

        form.SetLastName(QStringLiteral("Byron"));
        QVERIFY(form.CanRegister());
        QCOMPARE(canRegister.size(), 1);

        // One filled value replaces another, so the answer stays true and the signal count stays
        // at 1. Emptying the field afterwards turns it to false and sends the second signal.
        form.SetLastName(QStringLiteral("Lovelace"));
        QCOMPARE(canRegister.size(), 1);
        form.SetLastName(QString());
        QVERIFY(!form.CanRegister());
        QCOMPARE(canRegister.size(), 2);
    }

    void tourStartsByInstallationState_data()
    {
        QTest::addColumn<bool>("newApp");
        QTest::addColumn<int>("startPageIndex");
        // A new installation begins the tour at its first page, index 0; a known one goes straight
        // to index 4.
        QTest::newRow("new installation") << true << 0;
        QTest::newRow("known installation") << false << 4;
    }

    void tourStartsByInstallationState()
    {
        QFETCH(bool, newApp);
        QFETCH(int, startPageIndex);
        // The flag is set through a temporary object, while the tour gets a platform service of
        // its own from the container. The value must therefore outlive the object, and it has to
        // be set before the tour is created.
        PlatformService().SetIsNewApp(newApp);

        QCOMPARE(m_container->GetInstance<TourViewModel>()->StartPageIndex(), startPageIndex);
    }

    void skippingTheTourReachesTheShell()
    {
        const auto tour = m_container->GetInstance<TourViewModel>();
        // No sign-in takes place here: the shell has to be reached by the time the call returns,
        // without any waiting.
        tour->SkipAuthentication();
        QCOMPARE(m_frame->SourcePageType(), shellPage);
    }

    void loginAlertTakesItsTextsFromTheResources()
    {
        const auto loginAlert = m_container->GetInstance<LoginAlertViewModel>();
        QCOMPARE(loginAlert->LoginAlertTitle1(), text("LoginAlert_Title1"));
        QCOMPARE(loginAlert->LoginAlertTitle2(), text("LoginAlert_Title2"));
        QCOMPARE(loginAlert->LoginAlertDescription(), text("LoginAlert_Description"));
        // Comparing with the resources alone would also succeed if a text were missing on both
        // sides, so the title and the description must not be empty.
        QVERIFY(!loginAlert->LoginAlertTitle1().isEmpty() && !loginAlert->LoginAlertDescription().isEmpty());
    }

    void loginAlertHandsOverToTheEmailAlert_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::newRow("signed in by e-mail") << true;
        QTest::newRow("e-mail alert cancelled") << false;
    }

    void loginAlertHandsOverToTheEmailAlert()
    {
        QFETCH(bool, signIn);
        const auto loginAlert = m_container->GetInstance<LoginAlertViewModel>();
        // The alert is passed as a parameter because parameters are copied into the coroutine's
        // frame. A capture would belong to the lambda, which is gone after this statement while
        // the coroutine still waits for the dialog to close.
        Mvvm::Execute::FireAndForget([](std::shared_ptr<LoginAlertViewModel> alert) -> QCoro::Task<> {
            QCoro::Task<std::shared_ptr<LoginAlertViewModel>> shown = ViewModels::DialogManager::ShowDialogAsync(alert);
            co_await shown;
        }(loginAlert));
        QVERIFY(m_dialogs->IsVisible(loginAlert.get()));

        loginAlert->ShowLoginWithEmail();
        const auto emailAlert = m_dialogs->Last<LoginWithEmailAlertViewModel>();
        QVERIFY(emailAlert);
        // Only one of the two alerts is visible at a time: the login alert is hidden while the
        // e-mail alert is open but has not been closed yet.
        QVERIFY(!m_dialogs->IsVisible(loginAlert.get()));
        QVERIFY(emailAlert->IsActive());
        if (signIn) {
            emailAlert->LoginViewModel()->SetEmail(knownEmail);
            emailAlert->LoginViewModel()->SetPassword(knownPassword);
            // The intention is sent to whoever listens and not to this alert by name, so the alert
            // must be active already, as checked above.
            m_events->PublishOnUIThread(LoginIntentionMessage(QStringLiteral("Login")));
        } else {
            emailAlert->Cancel();
        }

        // After a sign-in the login alert has no purpose and closes as well. After a cancel it
        // comes back, and the one dialog still counted as open is left for cleanup to close.
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->IsVisible(loginAlert.get()), !signIn, 10000);
        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), signIn ? 0 : 1);
        QCOMPARE(loginAlert->IsActive(), !signIn);
    }

    void loginAlertClosesAfterASocialSignIn()
    {
        const auto loginAlert = m_container->GetInstance<LoginAlertViewModel>();
        Mvvm::Execute::FireAndForget([](std::shared_ptr<LoginAlertViewModel> alert) -> QCoro::Task<> {
            QCoro::Task<std::shared_ptr<LoginAlertViewModel>> shown = ViewModels::DialogManager::ShowDialogAsync(alert);
            co_await shown;
        }(loginAlert));

        loginAlert->LoginOAuthViewModel()->LoginFacebook();
        // The busy state ends first and the dialog closes in its own time, so each is waited for
        // separately. The default profile is that of a returning user, hence Login in the event.
        QTRY_VERIFY_WITH_TIMEOUT(!loginAlert->LoginOAuthViewModel()->IsBusy(), 20000);

        QTRY_COMPARE(ViewModels::DialogManager::OpenDialogCount(), 0);
        QCOMPARE(describe(m_analytics->Events), QStringList{QStringLiteral("Accounts|Login|Facebook")});
    }

private:
    // Members are destroyed in reverse order, so this folder outlasts the servers and the engine
    // declared after it. It serves the whole run, while m_dir is replaced for each row.
    QTemporaryDir m_home;
    StandInServer m_api;
    StandInProviders m_providers;
    // One engine serves all rows. The frames are given a pointer to it, so it is declared before
    // m_frame and destroyed after it.
    QQmlEngine m_engine;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SignInBrowser> m_browser;
    std::unique_ptr<Mvvm::Frame> m_frame;
    std::shared_ptr<Mvvm::EventAggregator> m_events;
    std::shared_ptr<RecordingAnalyticsService> m_analytics;
    std::shared_ptr<AuthenticationService> m_auth;
    std::shared_ptr<Mvvm::SimpleContainer> m_container;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<RecordingDialogHost> m_dialogs;
    int m_failures = 0;
};

QTEST_MAIN(SignInViewModelsTest)
#include "SignInViewModelsTest.moc"
