// Prints the time from the stand-in's answer to the list of recipes of one search page of 15:
// the transfer over loopback, reading the answer and narrowing it to recipes with images, as
// the search screen receives it. It measures and prints; it checks nothing.

#include "GeneratedSearchAnswer.h"
#include "Infrastructure/Storage/Db.h"
#include "Services/Authentication/AuthenticationService.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Search/SearchService.h"
#include "Services/Server/FixedPlatformService.h"
#include "support/StandInServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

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

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);

    Testing::StandInServer server;
    if (!server.Start()) {
        QTextStream(stderr) << "The stand-in cannot listen\n";
        return 1;
    }
    const QByteArray answer = OrzolaBench::GeneratedSearchAnswer(pageSize).toUtf8();
    QElapsedTimer sinceAnswer;
    server.Route("GET", "/mapi/v6/recipes.mobile", [&](const Testing::RecordedRequest &) {
        sinceAnswer.start();
        return Testing::StandInResponse::Json(answer);
    });
    qputenv("ORZOLA_SERVER_API_BASE_URL", (server.BaseUrl() + QStringLiteral("mapi/v6/")).toUtf8());

    Db::SetFolder(home.filePath(QStringLiteral("db")));
    QCoro::waitFor(Db::CreateDbAsync());
    const auto platform = std::make_shared<Testing::FixedPlatformService>();
    const auto repository = std::make_shared<Repository>();
    SearchService service(std::make_shared<AuthenticationService>(nullptr, repository, platform), nullptr, platform,
                          repository);

    // The first round opens the connection and warms the caches; it is not counted.
    if (!QCoro::waitFor(Search(service)))
        return 1;
    std::vector<qint64> nanoseconds;
    for (int round = 0; round < rounds; ++round) {
        if (!QCoro::waitFor(Search(service)))
            return 1;
        nanoseconds.push_back(sinceAnswer.nsecsElapsed());
    }
    std::sort(nanoseconds.begin(), nanoseconds.end());
    // Closed while the process still runs: the database thread must not outlive Qt's SQL layer.
    QCoro::waitFor(Db::DeleteDbAsync());

    out << "Search page: " << pageSize << " recipes, " << answer.size() / 1024 << " KiB, " << rounds << " rounds\n";
    out << "Stand-in answer to recipe list: median " << Milliseconds(nanoseconds[nanoseconds.size() / 2])
        << " ms, fastest " << Milliseconds(nanoseconds.front()) << " ms, slowest "
        << Milliseconds(nanoseconds.back()) << " ms\n";
    return 0;
}
