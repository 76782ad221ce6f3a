#include "App/App.h"
#include "Models/Entities/MetaData.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IHandle.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SimpleContainer.h"
#include "SampleService.h"
#include "Services/Collections/CollectionsService.h"
#include "Services/HomeFeed/SignedInHome.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Metadata/MetadataService.h"
#include "Services/Search/SearchService.h"
#include "Services/Server/FixedPlatformService.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/Alerts/ResetFilterAlertViewModel.h"
#include "ViewModels/Partials/SearchBoxViewModel.h"
#include "ViewModels/RecordingDialogHost.h"
#include "ViewModels/Screens/SearchViewModel.h"
#include "standin/StandInServer.h"
#include "support/RecordingAnalyticsService.h"

#include <QCoroTask>
#include <QQmlEngine>
#include <QStringList>
#include <QUrlQuery>
#include <QtQuickTest>

#include <memory>
#include <vector>

using namespace Orzola;
using Orzola::ViewModels::Partials::Alerts::ResetFilterAlertViewModel;
using Orzola::ViewModels::Screens::SearchViewModel;

namespace {

constexpr int matchCount = 40;

// A page of the term's recipes from the start the request asks for, of matchCount in all.
Testing::StandInResponse SearchPage(const Testing::RecordedRequest &request)
{
    const QUrlQuery query(QString::fromLatin1(request.RawQuery()));
    const QString term = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    const int start = query.queryItemValue(QStringLiteral("start")).toInt();
    const int limit = query.queryItemValue(QStringLiteral("maxResult")).toInt();
    QByteArray matches;
    for (int i = 0; i < qMin(limit, matchCount - start); ++i) {
        const QByteArray id =
            (term.isEmpty() ? QByteArray("any") : term.toUtf8()) + '-' + QByteArray::number(start + i);
        matches += (matches.isEmpty() ? "" : ",") + QByteArray(R"({"id": ")") + id + R"(", "name": ")" + id +
                   R"(", "zofs": {"count": 0, "this-user": "none"}})";
    }
    return Testing::StandInResponse::Json(R"({"totalMatchCount": )" + QByteArray::number(matchCount) +
                                          R"(, "matches": [)" + matches + "]}");
}

// The screen's metadata service, renewed by the tests that need an empty cache. A renewed one
// stays alive for the calls still running on it.
class RenewableMetadata : public IMetadataService
{
public:
    explicit RenewableMetadata(std::shared_ptr<IPlatformService> platform)
        : m_platform(std::move(platform))
    {
        Renew();
    }

    QCoro::Task<std::optional<MetaData>> GetData() override { return m_services.back()->GetData(); }

    void Renew() { m_services.push_back(std::make_unique<MetadataService>(m_platform)); }

private:
    std::shared_ptr<IPlatformService> m_platform;
    std::vector<std::unique_ptr<MetadataService>> m_services;
};

// The search views' surroundings: the sample service on loopback (with a catalogue of 40
// matches for every term), a cook signed in with a vegetarian diet, the real services and
// search screen, the messages the search bar publishes and the alerts shown.
class SearchFixture : public QObject, public Mvvm::IHandle<SearchSubmittedMessage>
{
    Q_OBJECT
    Q_PROPERTY(QStringList submissions MEMBER m_submissions NOTIFY submissionsChanged)
    Q_PROPERTY(QStringList requests READ Requests)
    Q_PROPERTY(QObject *frame READ Frame CONSTANT)
    Q_PROPERTY(QObject *screen READ Screen CONSTANT)

public:
    bool Start(QQmlEngine *engine)
    {
        m_home = std::make_unique<Testing::SignedInHome>();
        if (!m_server.Start()) {
            return false;
        }
        std::optional<StandIn::SampleCatalogue> catalogue = StandIn::SampleCatalogue::Load();
        if (!catalogue) {
            return false;
        }
        m_metadata = QByteArray::fromStdString(catalogue->Metadata().dump());
        m_sample = std::make_unique<StandIn::SampleService>(std::move(*catalogue), m_server);
        m_server.Route("GET", "/mapi/v6/recipes.mobile", &SearchPage);
        qputenv("ORZOLA_SERVER_API_BASE_URL", (m_server.BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
        qputenv("ORZOLA_METADATA_BASE_URL", m_server.BaseUrl().toUtf8());
        AppSettings::SetRecipesWithImages(false);

        User cook = Testing::SignedInHome::Cook(QStringLiteral("cook"), QStringLiteral("token-of-cook"));
        cook.Diets = QStringLiteral("2");
        const std::shared_ptr<IAuthenticationService> auth = m_home->SignIn(cook);
        auto platform = std::make_shared<Testing::FixedPlatformService>();
        auto repository = std::make_shared<Repository>();
        m_metadataService = std::make_shared<RenewableMetadata>(platform);
        m_service = std::make_shared<SearchService>(auth, m_events.get(), platform, repository);
        m_container->Instance(m_events);
        m_container->Instance<ISearchService>(m_service);
        m_container->PerRequest<ResetFilterAlertViewModel>();
        Mvvm::IoC::SetContainer(m_container);
        m_frame = std::make_unique<Mvvm::Frame>(engine);
        m_navigation = std::make_shared<Mvvm::NavigationService>(m_frame.get(), m_container);
        m_screen = std::make_shared<SearchViewModel>(
            m_navigation, auth, m_events, std::make_shared<CollectionsService>(auth, m_events.get(), platform),
            std::make_shared<RecordingAnalyticsService>(), m_service, platform, repository, m_metadataService);
        m_container->Instance(m_screen);
        m_dialogs = std::make_unique<Testing::RecordingDialogHost>();
        m_events->Subscribe(this);
        return m_home->IsValid();
    }

    void Stop()
    {
        m_events->Unsubscribe(this);
        m_searchBox.reset();
        m_dialogs.reset();
        m_screen.reset();
        m_navigation.reset();
        m_frame.reset();
        m_service.reset();
        Mvvm::IoC::SetContainer(nullptr);
        m_home.reset();
    }

    void Handle(const SearchSubmittedMessage &message) override
    {
        m_submissions.append(message.QueryText);
        Q_EMIT submissionsChanged();
    }

    QStringList Requests() const
    {
        QStringList targets;
        for (const Testing::RecordedRequest &request : m_server.Requests()) {
            targets.append(QString::fromLatin1(request.Target));
        }
        return targets;
    }

    Q_INVOKABLE void reset()
    {
        AppSettings::LastSearch = QString();
        m_submissions.clear();
        m_server.ClearRequests();
        Q_EMIT submissionsChanged();
    }

    Q_INVOKABLE QString lastSearch() const { return AppSettings::LastSearch; }

    QObject *Frame() const { return m_frame.get(); }
    QObject *Screen() const { return m_screen.get(); }

    /// Shows the search screen in the frame, as the menu does.
    Q_INVOKABLE void open() { m_navigation->NavigateToViewModel<SearchViewModel>(); }

    /// The requests for recipes so far, as request lines.
    Q_INVOKABLE QStringList searches() const
    {
        QStringList lines;
        for (const Testing::RecordedRequest &request : m_server.Requests()) {
            if (request.Path() == "/mapi/v6/recipes.mobile") {
                lines.append(QString::fromLatin1(request.Method + ' ' + request.Target + ' ' + request.Version));
            }
        }
        return lines;
    }

    /// The filter alert open now: its question, or nothing.
    Q_INVOKABLE QString resetQuestion() const
    {
        const auto alert = m_dialogs->Last<ResetFilterAlertViewModel>();
        return alert && m_dialogs->IsVisible(alert.get()) ? alert->MessageText() : QString();
    }

    /// Switches on the first `count` courses of the service's metadata; their Ids.
    Q_INVOKABLE QStringList chooseCourses(int count)
    {
        const std::optional<MetaData> data = ServiceMetadata();
        return Choose(data ? data->Courses : std::nullopt, count);
    }

    /// Switches on the first `count` techniques of the service's metadata; their Ids.
    Q_INVOKABLE QStringList chooseTechniques(int count)
    {
        const std::optional<MetaData> data = ServiceMetadata();
        return Choose(data ? data->Techniques : std::nullopt, count);
    }

    /// A search box over ingredient suggestions, as the disliked-ingredient screen has one.
    Q_INVOKABLE QObject *newSearchBox()
    {
        m_searchBox = std::make_unique<ViewModels::Partials::SearchBoxViewModel>(m_service);
        m_searchBox->SearchIngredients = true;
        QQmlEngine::setObjectOwnership(m_searchBox.get(), QQmlEngine::CppOwnership);
        return m_searchBox.get();
    }

    /// The service's metadata (cuisines, courses, techniques) answers after `ms` milliseconds.
    Q_INVOKABLE void delayMetadata(int ms)
    {
        m_server.Route("GET", "/api/v1/metadata/mobile", Testing::StandInResponse::Json(m_metadata).WithDelay(ms));
    }

    /// The screen's metadata is fetched again at its next use.
    Q_INVOKABLE void forgetMetadata() { m_metadataService->Renew(); }

    Q_INVOKABLE void confirmReset()
    {
        if (const auto alert = m_dialogs->Last<ResetFilterAlertViewModel>()) {
            alert->Confirm();
        }
    }

Q_SIGNALS:
    void submissionsChanged();

private:
    // A metadata service of its own: the screen's keeps its cache empty.
    static std::optional<MetaData> ServiceMetadata()
    {
        return QCoro::waitFor(MetadataService(std::make_shared<Testing::FixedPlatformService>()).GetData());
    }

    template <typename TOption>
    QStringList Choose(const std::optional<QList<TOption>> &options, int count)
    {
        QStringList ids;
        for (const TOption &option : options ? options->mid(0, count) : QList<TOption>()) {
            m_service->ToggleFilter(option);
            ids.append(option.Id);
        }
        return ids;
    }

    std::unique_ptr<Testing::SignedInHome> m_home;
    Testing::StandInServer m_server;
    QByteArray m_metadata;
    std::unique_ptr<StandIn::SampleService> m_sample;
    std::shared_ptr<Mvvm::SimpleContainer> m_container = std::make_shared<Mvvm::SimpleContainer>();
    std::shared_ptr<Mvvm::EventAggregator> m_events = std::make_shared<Mvvm::EventAggregator>();
    std::shared_ptr<SearchService> m_service;
    std::shared_ptr<RenewableMetadata> m_metadataService;
    std::unique_ptr<Mvvm::Frame> m_frame;
    std::shared_ptr<Mvvm::NavigationService> m_navigation;
    std::shared_ptr<SearchViewModel> m_screen;
    std::unique_ptr<Testing::RecordingDialogHost> m_dialogs;
    std::unique_ptr<ViewModels::Partials::SearchBoxViewModel> m_searchBox;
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
        App::AddCustomConventions();
        // Made here, once the application object exists: the database needs its event loop.
        // Every test file has an engine of its own, and a fixture with it.
        if (m_fixture) {
            m_fixture->Stop();
        }
        m_fixture = std::make_unique<SearchFixture>();
        if (!m_fixture->Start(engine)) {
            qFatal("The sample service did not start");
        }
        qmlRegisterSingletonInstance("SearchTest", 1, 0, "Search", m_fixture.get());
    }

    void cleanupTestCase() { m_fixture->Stop(); }

private:
    std::unique_ptr<SearchFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(SearchViewsQuickTest, Setup)
#include "SearchViewsQuickTest.moc"
