/*
 * Runs the QML tests of the search bar with the real search service talking to a sample server on
 * loopback. Once a QML engine exists, Setup configures it, starts the fixture and registers it as
 * a QML singleton. A submitted search reaches the fixture through the event aggregator and comes
 * back to QML as the submissions property, while the server's record shows what was requested.
 * Stop withdraws the subscription and the global container after the last test.
 */
#include "App/App.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/IHandle.h"
#include "Mvvm/IoC.h"
#include "Mvvm/SimpleContainer.h"
#include "SampleService.h"
#include "Services/HomeFeed/SignedInHome.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Search/SearchService.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "support/StandInServer.h"

#include <QQmlEngine>
#include <QStringList>
#include <QtQuickTest>

#include <memory>

using namespace Orzola;

namespace {

// The search bar's surroundings: the sample service on loopback, the real search service and
// the messages the bar publishes.
class SearchFixture : public QObject, public Mvvm::IHandle<SearchSubmittedMessage>
{
    Q_OBJECT
    Q_PROPERTY(QStringList submissions MEMBER m_submissions NOTIFY submissionsChanged)
    Q_PROPERTY(QStringList requests READ Requests)

public:
    // Returns false as soon as a step fails, and the caller then ends the program. The server
    // comes up first, because both the sample service and the base address below depend on it.
    bool Start()
    {
        m_home = std::make_unique<Testing::SignedInHome>();
        if (!m_server.Start()) {
            return false;
        }
        std::optional<StandIn::SampleCatalogue> catalogue = StandIn::SampleCatalogue::Load();
        if (!catalogue) {
            return false;
        }
        m_sample = std::make_unique<StandIn::SampleService>(std::move(*catalogue), m_server);
        // The path is appended directly, so BaseUrl has to end in a slash. The variable is set
        // before the search service is created.
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server.BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        m_service = std::make_shared<SearchService>(m_home->SignIn(std::nullopt), m_events.get(),
                                                    std::make_shared<Testing::FixedPlatformService>(),
                                                    std::make_shared<Repository>());
        m_container->Instance(m_events);
        m_container->Instance<ISearchService>(m_service);
        Mvvm::IoC::SetContainer(m_container);
        m_events->Subscribe(this);
        return m_home->IsValid();
    }

    void Stop()
    {
        m_events->Unsubscribe(this);
        m_service.reset();
        Mvvm::IoC::SetContainer(nullptr);
        m_home.reset();
    }

    void Handle(const SearchSubmittedMessage &message) override
    {
        m_submissions.append(message.QueryText);
        Q_EMIT submissionsChanged();
    }

    // Rebuilt from the server's record at each read. The property has no NOTIFY signal, so a QML
    // binding to it does not update by itself; a test has to read it again.
    QStringList Requests() const
    {
        QStringList targets;
        for (const Testing::RecordedRequest &request : m_server.Requests()) {
            targets.append(QString::fromLatin1(request.Target));
        }
        return targets;
    }

    // Gives a test a clean start: saved search, submissions and recorded requests are all emptied.
    // The signal makes bindings to submissions see the empty list.
    Q_INVOKABLE void reset()
    {
        AppSettings::LastSearch = QString();
        m_submissions.clear();
        m_server.ClearRequests();
        Q_EMIT submissionsChanged();
    }

    Q_INVOKABLE QString lastSearch() const { return AppSettings::LastSearch; }

Q_SIGNALS:
    void submissionsChanged();

private:
    std::unique_ptr<Testing::SignedInHome> m_home;
    Testing::StandInServer m_server;
    std::unique_ptr<StandIn::SampleService> m_sample;
    std::shared_ptr<Mvvm::SimpleContainer> m_container = std::make_shared<Mvvm::SimpleContainer>();
    // The search service gets a plain pointer to this aggregator. Declared before m_service, it is
    // destroyed after that member.
    std::shared_ptr<Mvvm::EventAggregator> m_events = std::make_shared<Mvvm::EventAggregator>();
    std::shared_ptr<SearchService> m_service;
    QStringList m_submissions;
};

} // namespace

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        App::ConfigureEngine(*engine);
        // Made here, once the application object exists: the database needs its event loop.
        m_fixture = std::make_unique<SearchFixture>();
        if (!m_fixture->Start()) {
            qFatal("The sample service did not start");
        }
        // QML reaches the fixture as Search after importing SearchTest 1.0. Setup keeps ownership
        // of the object.
        qmlRegisterSingletonInstance("SearchTest", 1, 0, "Search", m_fixture.get());
    }

    void cleanupTestCase() { m_fixture->Stop(); }

private:
    std::unique_ptr<SearchFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(SearchHeaderQuickTest, Setup)
#include "SearchHeaderQuickTest.moc"
