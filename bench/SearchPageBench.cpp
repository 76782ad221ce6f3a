// Prints the time from the stand-in's answer to the list of recipes of one search page of 15:
// the transfer over loopback, reading the answer and narrowing it to recipes with images, as
// the search screen receives it. Then the whole client path of the search screen: from a
// submitted term to 15 tiles in its grid's model, less the time the stand-in spends making its
// answer. It measures and prints; it checks nothing.

#include "GeneratedSearchAnswer.h"
#include "Infrastructure/Storage/Db.h"
#include "Models/Messages/SearchSubmittedMessage.h"
#include "Mvvm/EventAggregator.h"
#include "Mvvm/Frame.h"
#include "Mvvm/IoC.h"
#include "Mvvm/NavigationService.h"
#include "Mvvm/SimpleContainer.h"
#include "Services/Analytics/AnalyticsService.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/Collections/CollectionsService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Metadata/MetadataService.h"
#include "Services/Search/SearchService.h"
#include "Services/Server/FixedPlatformService.h"
#include "ViewModels/Screens/SearchViewModel.h"
#include "standin/StandInServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

using namespace Orzola;

constexpr int pageSize = 15;
constexpr int rounds = 50;

// QCoro's waitFor does not come back from a task that throws; this one reports and stops.
QCoro::Task<bool> Search(SearchService &service)
{
    try {
        QCoro::Task<SearchResult> page = service.GetRecipesAsync(QStringLiteral("generated"), 0, pageSize, 300);
        co_return (co_await page).Recipes.size() == pageSize;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "The search failed: " << e.what() << '\n';
    }
    co_return false;
}

double Milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

void PrintSpread(QTextStream &out, const QString &title, std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    out << title << ": median " << Milliseconds(nanoseconds[nanoseconds.size() / 2]) << " ms, fastest "
        << Milliseconds(nanoseconds.front()) << " ms, slowest " << Milliseconds(nanoseconds.back()) << " ms\n";
}

// Submits the term to the screen and waits until its grid holds a fresh page of tiles.
bool SubmitAndWait(Mvvm::EventAggregator &events, ViewModels::Screens::SearchViewModel &screen, const QString &term)
{
    auto &tiles = screen.RecipeListViewModel()->Recipes();
    bool cleared = tiles.size() == 0;
    QEventLoop loop;
    const auto check = [&] {
        if (tiles.size() == 0)
            cleared = true;
        if (cleared && tiles.size() >= pageSize)
            loop.quit();
    };
    QObject::connect(&tiles, &QAbstractItemModel::rowsRemoved, &loop, check);
    QObject::connect(&tiles, &QAbstractItemModel::modelReset, &loop, check);
    QObject::connect(&tiles, &QAbstractItemModel::rowsInserted, &loop, check);
    QTimer::singleShot(30000, &loop, [&loop] { loop.exit(1); });
    events.PublishOnUIThread(SearchSubmittedMessage{term});
    return loop.exec() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);

    Testing::StandInServer server;
    if (!server.Start()) {
        QTextStream(stderr) << "The stand-in cannot listen\n";
        return 1;
    }
    const QByteArray answer = OrzolaBench::GeneratedSearchAnswer(pageSize).toUtf8();
    QElapsedTimer sinceAnswer;
    qint64 answering = 0;
    server.Route("GET", "/mapi/v6/recipes.mobile", [&](const Testing::RecordedRequest &) {
        QElapsedTimer making;
        making.start();
        Testing::StandInResponse response = Testing::StandInResponse::Json(answer);
        answering = making.nsecsElapsed();
        sinceAnswer.start();
        return response;
    });
    qputenv("ORZOLA_SERVER_API_BASE_URL", (server.BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());
    qputenv("ORZOLA_METADATA_BASE_URL", server.BaseUrl().toUtf8());
    // The application's own analytics, with nowhere to send: the search event is made, not posted.
    qputenv("ORZOLA_TRACKER_ENDPOINT", "");
    qputenv("ORZOLA_TELEMETRY_ENDPOINT", "");

    Db::SetFolder(home.filePath(QStringLiteral("db")));
    QCoro::waitFor(Db::CreateDbAsync());
    const auto platform = std::make_shared<Testing::FixedPlatformService>();
    const auto repository = std::make_shared<Repository>();
    SearchService service(std::make_shared<AuthenticationService>(nullptr, repository, platform), nullptr, platform,
                          repository);

    // The first round opens the connection and warms the caches; it is not counted.
    if (!QCoro::waitFor(Search(service)))
        return 1;
    std::vector<qint64> parsing;
    for (int round = 0; round < rounds; ++round) {
        if (!QCoro::waitFor(Search(service)))
            return 1;
        parsing.push_back(sinceAnswer.nsecsElapsed());
    }

    // The screen with the services the application gives it.
    const auto events = std::make_shared<Mvvm::EventAggregator>();
    const auto container = std::make_shared<Mvvm::SimpleContainer>();
    Mvvm::IoC::SetContainer(container);
    QQmlEngine engine;
    Mvvm::Frame frame(&engine);
    const auto auth = std::make_shared<AuthenticationService>(events.get(), repository, platform);
    const auto screenSearch = std::make_shared<SearchService>(auth, events.get(), platform, repository);
    auto screen = std::make_unique<ViewModels::Screens::SearchViewModel>(
        std::make_shared<Mvvm::NavigationService>(&frame, container), auth, events,
        std::make_shared<CollectionsService>(auth, events.get(), platform), std::make_shared<AnalyticsService>(),
        screenSearch, platform, repository, std::make_shared<MetadataService>(platform));
    screen->Activate();
    // The first submission finds the screen's first search and warms its views of the data.
    if (!SubmitAndWait(*events, *screen, QStringLiteral("warm"))) {
        QTextStream(stderr) << "The search screen showed no tiles\n";
        return 1;
    }
    std::vector<qint64> client;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer submitted;
        submitted.start();
        if (!SubmitAndWait(*events, *screen, QStringLiteral("term %1").arg(round))) {
            QTextStream(stderr) << "The search screen showed no tiles\n";
            return 1;
        }
        client.push_back(submitted.nsecsElapsed() - answering);
    }
    screen.reset();
    Mvvm::IoC::SetContainer(nullptr);
    // Closed while the process still runs: the database thread must not outlive Qt's SQL layer.
    QCoro::waitFor(Db::DeleteDbAsync());

    out << "Search page: " << pageSize << " recipes, " << answer.size() / 1024 << " KiB, " << rounds << " rounds\n";
    PrintSpread(out, QStringLiteral("Stand-in answer to recipe list"), parsing);
    PrintSpread(out, QStringLiteral("Submitted term to 15 tiles in the screen's model, less the stand-in's making"),
                client);
    out << "(target: 16 ms)\n";
    return 0;
}
