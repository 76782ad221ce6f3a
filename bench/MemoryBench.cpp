// Prints the memory of the application after it opened recipes one after the other in the
// recipe details screen, each with its directions web view shown (against the stand-in
// program's catalogue, back to the first page after each), against a trivial Qt Quick window
// with WebEngine initialised and one web view showing a page. Two figures: the resident size
// of the process itself, and the proportional set size of it with its web engine processes
// (their renderers hold the web views' pages), which shares out the memory they have in
// common. On the way it prints the growth per opened recipe between 50, 100, 200, 400 and
// 800 openings (as far as the run goes). Each figure comes from a process of its own; runs
// alternate and medians are printed. Every measured run starts as a signed-in user's later
// start does, at the home screen: one unmeasured run signs in and fills the caches first. Run
// it under Xvfb (xvfb-run); it measures and prints, it checks nothing.
//
//     orzola_bench_memory [runs] [recipes opened]

#include "App/App.h"
#include "Mvvm/Frame.h"
#include "RecipeDetailTesting.h"
#include "Services/Search/SearchRecipeJsonParser.h"
#include "StandInProgram.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace Orzola;

namespace {

const QString trivialMode = QStringLiteral("--trivial-window");
const QString recipesMode = QStringLiteral("--open-recipes");
const QString signInMode = QStringLiteral("--sign-in");
constexpr int defaultRecipesOpened = 200;
// Where the growth per recipe is taken, past the screen's first loads.
constexpr int checkpoints[] = {50, 100, 200, 400, 800};
const char *const openedVariable = "ORZOLA_BENCH_RECIPES_OPENED";
constexpr int defaultRuns = 3;
// A run may take this long, and this much more for each recipe it opens.
constexpr int runTimeoutMilliseconds = 120000;
constexpr int runTimeoutPerRecipeMilliseconds = 3000;

// Kilobytes of a line of one of the kernel's accounts of this process.
long KilobytesOf(const QString &file, const QByteArray &key)
{
    QFile status(file);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').constFirst().toLong();
    }
    return 0;
}

long ResidentKilobytes()
{
    return KilobytesOf(QStringLiteral("/proc/self/status"), "VmRSS:");
}

// The heap and other private memory; the rest of the resident size is mapped files, mostly code.
long AnonymousKilobytes()
{
    return KilobytesOf(QStringLiteral("/proc/self/smaps_rollup"), "Anonymous:");
}

// The processes a process started, and theirs: the web engine's zygote, renderers and GPU process.
QList<qint64> Descendants(qint64 pid)
{
    QList<qint64> found;
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().simplified().split(' ')) {
            if (child.isEmpty())
                continue;
            found.append(child.toLongLong());
            found.append(Descendants(child.toLongLong()));
        }
    }
    return found;
}

// The proportional set size of this process and its descendants: each shares out the pages it
// has in common with others, so the sum counts shared code once.
long TreeKilobytes()
{
    long total = KilobytesOf(QStringLiteral("/proc/self/smaps_rollup"), "Pss:");
    for (const qint64 pid : Descendants(::getpid()))
        total += KilobytesOf(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:");
    return total;
}

// Lets the event loop run until done answers true or the time runs out.
bool RunUntil(const std::function<bool()> &done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void Settle()
{
    RunUntil([] { return false; }, 1000);
}

bool PageShown(const QObject *webView)
{
    return webView && !webView->property("loading").toBool() && webView->property("loadProgress").toInt() == 100 &&
           !webView->property("url").toUrl().isEmpty();
}

// A figure on the way, read by the measuring process to tell a growth per recipe from a fixed cost.
void ReportOnTheWay(int opened)
{
    QTextStream(stdout) << "after " << opened << ' ' << ResidentKilobytes() << ' ' << TreeKilobytes() << '\n';
}

int Report()
{
    const long resident = ResidentKilobytes();
    QTextStream(stdout) << "anonymous " << AnonymousKilobytes() << '\n'
                        << "tree " << TreeKilobytes() << '\n'
                        << "rss " << resident << '\n';
    std::fflush(stdout);
    // The figure is out; an orderly end of WebEngine and the database costs time and says nothing.
    ::_exit(resident > 0 ? 0 : 1);
}

void AllowWebEngineAsRoot()
{
    // As the program does for the about page's web view: as root its sandbox cannot start.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox");
}

int RunTrivialWindow(int argc, char *argv[])
{
    AllowWebEngineAsRoot();
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.setInitialProperties(
        {{QStringLiteral("page"), QUrl(qEnvironmentVariable("ORZOLA_WEB_SITE_URL") + QStringLiteral("terms"))}});
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
import QtWebEngine
ApplicationWindow {
    property url page
    width: 1280; height: 800; visible: true
    WebEngineView { objectName: "webView"; anchors.fill: parent; url: page }
})");
    if (engine.rootObjects().isEmpty())
        return 1;
    const auto *webView = engine.rootObjects().constFirst()->findChild<QObject *>(QStringLiteral("webView"));
    if (!RunUntil([webView] { return PageShown(webView); }, 30000))
        return 1;
    Settle();
    return Report();
}

QStringList CatalogueIds(const QString &baseUrl)
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    const std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
        QUrl(baseUrl + QStringLiteral("mapi/v6/recipes.mobile?q=&start=0&maxResult=100&requirePictures=1")))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    QStringList ids;
    for (const Recipe &recipe : SearchRecipeJsonParser::ParseSearchResult(reply->readAll()).Recipes)
        ids.append(recipe.ServerId);
    return ids;
}

int RunApplication(int argc, char *argv[], const QString &mode)
{
    AllowWebEngineAsRoot();
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Orzola"));
    const QStringList ids = CatalogueIds(qEnvironmentVariable("ORZOLA_WEB_SITE_URL"));
    if (ids.isEmpty()) {
        QTextStream(stderr) << "The stand-in has no recipes\n";
        return 1;
    }
    App app;
    app.Activate(Mvvm::ActivatedEventArgs{});
    if (!RunUntil([&app] { return app.RootFrame() && app.RootFrame()->Content(); }, 30000))
        return 1;
    app.Window()->resize(1280, 800);
    Mvvm::Frame *frame = app.RootFrame();
    frame->SetContentTransitions(false);
    Settle();
    // Signed in, as a person who saves recipes is: the screen loads the collections too.
    Tests::RecipeDetail::SetSignedIn(true);
    // The preparing run opens one recipe, so the shaders of its screen are in the disk cache too.
    const int recipes = mode == signInMode ? 1 : qEnvironmentVariableIntValue(openedVariable);
    for (int opened = 0; opened < recipes; ++opened) {
        const QString id = ids.at(opened % ids.size());
        if (!frame->Navigate(QStringLiteral("Orzola.Views.RecipeDetailPage"), id))
            return 1;
        // Open once its three tabs are filled from the recipe's answer, and its directions,
        // the source's page in the web view, are shown.
        const bool shown =
            Tests::RecipeDetail::TapHeader(frame->Content(), 2) &&
            RunUntil(
                [frame] { return PageShown(Tests::RecipeDetail::Find(frame->Content(), QStringLiteral("webView"))); },
                20000);
        if (!shown) {
            QTextStream(stderr) << "Recipe " << id << " did not open with its directions on " << frame->SourcePageType()
                                << '\n';
            return 1;
        }
        while (frame->CanGoBack())
            frame->GoBack();
        if (std::ranges::find(checkpoints, opened + 1) != std::end(checkpoints) && opened + 1 < recipes)
            ReportOnTheWay(opened + 1);
    }
    Settle();
    // The user and the caches are written by then; every measured start finds them.
    if (mode == signInMode)
        ::_exit(0);
    return Report();
}

struct Figures
{
    long resident = 0;
    long anonymous = 0;
    long tree = 0;
    // Resident and tree kilobytes at each checkpoint passed; none for the trivial window.
    std::map<int, std::pair<long, long>> onTheWay;
};

long FigureOf(const QByteArray &output, const QByteArray &prefix)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().toLong();
    }
    return 0;
}

// What a run of this program in mode printed; nothing when it did not end well.
std::optional<QByteArray> RunChild(const QString &mode, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {mode});
    const int timeout = runTimeoutMilliseconds + runTimeoutPerRecipeMilliseconds *
                                                     environment.value(QString::fromLatin1(openedVariable)).toInt();
    if (!process.waitForFinished(timeout)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<Figures> Measure(const QString &mode, const QProcessEnvironment &environment)
{
    const std::optional<QByteArray> output = RunChild(mode, environment);
    if (!output || !output->contains("rss "))
        return std::nullopt;
    Figures figures{FigureOf(*output, "rss "), FigureOf(*output, "anonymous "), FigureOf(*output, "tree "), {}};
    for (const QByteArray &line : output->split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 4 && fields[0] == "after")
            figures.onTheWay[fields[1].toInt()] = {fields[2].toLong(), fields[3].toLong()};
    }
    return figures;
}

double MedianMegabytes(std::vector<long> kilobytes)
{
    if (kilobytes.empty())
        return 0;
    std::ranges::sort(kilobytes);
    const std::size_t middle = kilobytes.size() / 2;
    const double median = kilobytes.size() % 2 ? double(kilobytes[middle])
                                               : (double(kilobytes[middle - 1]) + double(kilobytes[middle])) / 2;
    return median / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == trivialMode)
        return RunTrivialWindow(argc, argv);
    if (mode == recipesMode || mode == signInMode)
        return RunApplication(argc, argv, mode);

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, mode.toInt()) : defaultRuns;
    const int recipesOpened = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : defaultRecipesOpened;
    OrzolaBench::StandInProgram standIn(QStringLiteral(ORZOLA_BENCH_STANDIN));
    const std::optional<QString> baseUrl = standIn.Start();
    if (!baseUrl) {
        QTextStream(stderr) << "The stand-in did not start\n";
        return 1;
    }
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.info=false"));
    environment.insert(QString::fromLatin1(openedVariable), QString::number(recipesOpened));
    // Every service address at the stand-in, so nothing leaves the machine.
    environment.insert(QStringLiteral("ORZOLA_SERVER_API_BASE_URL"), *baseUrl + QStringLiteral("mapi/v6/"));
    for (const char *name : {"ORZOLA_METADATA_BASE_URL", "ORZOLA_DEEP_LINK_SERVICE_URL", "ORZOLA_UPDATE_USER_URL",
                             "ORZOLA_WEB_SITE_URL", "ORZOLA_FACEBOOK_DIALOG_URL", "ORZOLA_FACEBOOK_WEB_URL",
                             "ORZOLA_GOOGLE_AUTH_URL", "ORZOLA_GOOGLE_REVOKE_URL", "ORZOLA_GOOGLE_TOKEN_URL"})
        environment.insert(QString::fromLatin1(name), *baseUrl);

    if (!RunChild(signInMode, environment)) {
        QTextStream(stderr) << "The run that signs in did not end well\n";
        return 1;
    }
    std::vector<Figures> trivial;
    std::vector<Figures> opened;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        for (const QString &measured : {trivialMode, recipesMode}) {
            if (const std::optional<Figures> figures = Measure(measured, environment))
                (measured == trivialMode ? trivial : opened).push_back(*figures);
            else
                ++failed;
        }
    }
    const auto median = [](const std::vector<Figures> &runs, auto figure) {
        std::vector<long> values;
        for (const Figures &figures : runs)
            values.push_back(figure(figures));
        return MedianMegabytes(values);
    };
    const auto mib = [](double value) { return QString::number(value, 'f', 1) + QStringLiteral(" MiB"); };
    const auto ratio = [](double value, double base) { return QString::number(base > 0 ? value / base : 0, 'f', 2); };
    QTextStream out(stdout);
    out << "Memory, " << runs << " alternating runs, medians (platform "
        << qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")) << "):\n";
    const double trivialResident = median(trivial, [](const Figures &f) { return f.resident; });
    const double trivialTree = median(trivial, [](const Figures &f) { return f.tree; });
    const double openedResident = median(opened, [](const Figures &f) { return f.resident; });
    const double openedTree = median(opened, [](const Figures &f) { return f.tree; });
    out << "Trivial Qt Quick window, WebEngine initialised, one page in a web view: resident " << mib(trivialResident)
        << ", with its web engine processes (proportional) " << mib(trivialTree) << '\n';
    out << "Orzola after opening " << recipesOpened << " recipes with their directions: resident "
        << mib(openedResident) << " (" << ratio(openedResident, trivialResident)
        << "x the trivial window's), with its web engine processes " << mib(openedTree) << " ("
        << ratio(openedTree, trivialTree) << "x; goal 1.5x)\n";
    out << "Of which anonymous in the process (heap and other private memory; the rest is mapped files, mostly "
           "code): "
        << mib(median(trivial, [](const Figures &f) { return f.anonymous; })) << " for the trivial window, "
        << mib(median(opened, [](const Figures &f) { return f.anonymous; })) << " for Orzola\n";
    // Growth per opened recipe between checkpoints, with the end of the run as the last one.
    std::vector<std::pair<int, std::function<long(const Figures &)>>> points;
    for (const int checkpoint : checkpoints) {
        if (checkpoint < recipesOpened)
            points.emplace_back(checkpoint, [checkpoint](const Figures &f) {
                const auto found = f.onTheWay.find(checkpoint);
                return found == f.onTheWay.end() ? 0L : found->second.second;
            });
    }
    points.emplace_back(recipesOpened, [](const Figures &f) { return f.tree; });
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double from = median(opened, points[i - 1].second);
        const double to = median(opened, points[i].second);
        out << "Growth per opened recipe from " << points[i - 1].first << " to " << points[i].first
            << " (process and web engine processes): "
            << QString::number((to - from) * 1024.0 / (points[i].first - points[i - 1].first), 'f', 1) << " KiB\n";
    }
    if (failed)
        out << failed << " runs gave no figure\n";
    return 0;
}
