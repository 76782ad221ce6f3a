// Prints the resident size of the application after it opened 200 recipes one after the other
// in the recipe details screen (against the stand-in program's catalogue, back to the first
// page after each), against a trivial Qt Quick window with WebEngine initialised. Each figure
// comes from a process of its own; runs alternate and medians are printed. Every measured run
// starts as a signed-in user's later start does, at the home screen: one unmeasured run signs in
// and fills the caches first. Run it under Xvfb (xvfb-run); it measures and prints, it checks
// nothing.

#include "App/App.h"
#include "Mvvm/Frame.h"
#include "RecipeDetailTesting.h"
#include "Services/Search/SearchRecipeJsonParser.h"
#include "StandInProgram.h"

#include <QDeadlineTimer>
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
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace Orzola;

namespace {

const QString trivialMode = QStringLiteral("--trivial-window");
const QString recipesMode = QStringLiteral("--open-recipes");
const QString signInMode = QStringLiteral("--sign-in");
constexpr int recipesOpened = 200;
// The growth per recipe is counted from here on, past the screen's first load.
constexpr int firstCounted = 20;
constexpr int defaultRuns = 3;
constexpr int runTimeoutMilliseconds = 600000;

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

// A figure on the way, read by the measuring process to tell a growth per recipe from a fixed cost.
void ReportOnTheWay(int opened, long kilobytes)
{
    QTextStream(stdout) << "after " << opened << ' ' << kilobytes << '\n';
}

int Report(long kilobytes)
{
    QTextStream(stdout) << "anonymous " << AnonymousKilobytes() << '\n' << "rss " << kilobytes << '\n';
    std::fflush(stdout);
    // The figure is out; an orderly end of WebEngine and the database costs time and says nothing.
    ::_exit(kilobytes > 0 ? 0 : 1);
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
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
ApplicationWindow { width: 1280; height: 800; visible: true })");
    if (engine.rootObjects().isEmpty())
        return 1;
    Settle();
    return Report(ResidentKilobytes());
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
    const int recipes = mode == signInMode ? 1 : recipesOpened;
    for (int opened = 0; opened < recipes; ++opened) {
        if (!frame->Navigate(QStringLiteral("Orzola.Views.RecipeDetailPage"), ids.at(opened % ids.size())))
            return 1;
        // Open once its three tabs are filled from the recipe's answer.
        const bool shown = RunUntil(
            [frame] {
                QQuickItem *tabs = Tests::RecipeDetail::Find(frame->Content(), QStringLiteral("TabControl"));
                return tabs && tabs->property("itemsCount").toInt() == 3;
            },
            20000);
        if (!shown) {
            QQuickItem *tabs = Tests::RecipeDetail::Find(frame->Content(), QStringLiteral("TabControl"));
            QTextStream(stderr) << "Recipe " << ids.at(opened % ids.size()) << " did not open on "
                                << frame->SourcePageType() << " (tabs "
                                << (tabs ? tabs->property("itemsCount").toInt() : -1) << ")\n";
            return 1;
        }
        while (frame->CanGoBack())
            frame->GoBack();
        if (opened + 1 == firstCounted || opened + 1 == recipesOpened / 2)
            ReportOnTheWay(opened + 1, ResidentKilobytes());
    }
    Settle();
    // The user and the caches are written by then; every measured start finds them.
    if (mode == signInMode)
        ::_exit(0);
    return Report(ResidentKilobytes());
}

struct Figures
{
    long resident = 0;
    long anonymous = 0;
    // Kilobytes resident after firstCounted and half of recipesOpened recipes; zero for the trivial window.
    long afterFirst = 0;
    long afterHalf = 0;
};

long FigureOf(const QByteArray &output, const QByteArray &prefix)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().toLong();
    }
    return 0;
}

long FigureAfter(const QByteArray &output, int opened)
{
    return FigureOf(output, "after " + QByteArray::number(opened) + ' ');
}

// What a run of this program in mode printed; nothing when it did not end well.
std::optional<QByteArray> RunChild(const QString &mode, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {mode});
    if (!process.waitForFinished(runTimeoutMilliseconds)) {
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
    const qsizetype last = output ? output->lastIndexOf("rss ") : -1;
    if (last < 0)
        return std::nullopt;
    return Figures{output->mid(last + 4).trimmed().toLong(), FigureOf(*output, "anonymous "),
                   FigureAfter(*output, firstCounted), FigureAfter(*output, recipesOpened / 2)};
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
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.info=false"));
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
    std::vector<long> trivial;
    std::vector<long> trivialAnonymous;
    std::vector<long> opened;
    std::vector<long> openedAnonymous;
    std::vector<long> afterFirst;
    std::vector<long> afterHalf;
    int failed = 0;
    for (int run = 0; run < runs; ++run) {
        if (const std::optional<Figures> figures = Measure(trivialMode, environment)) {
            trivial.push_back(figures->resident);
            trivialAnonymous.push_back(figures->anonymous);
        } else {
            ++failed;
        }
        if (const std::optional<Figures> figures = Measure(recipesMode, environment)) {
            opened.push_back(figures->resident);
            openedAnonymous.push_back(figures->anonymous);
            afterFirst.push_back(figures->afterFirst);
            afterHalf.push_back(figures->afterHalf);
        } else {
            ++failed;
        }
    }
    QTextStream out(stdout);
    const double trivialMb = MedianMegabytes(trivial);
    const double openedMb = MedianMegabytes(opened);
    out << "Resident size, " << runs << " alternating runs, medians (platform "
        << qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")) << "):\n";
    out << "Trivial Qt Quick window, WebEngine initialised: " << QString::number(trivialMb, 'f', 1) << " MiB\n";
    out << "Orzola after opening " << recipesOpened << " recipes: " << QString::number(openedMb, 'f', 1) << " MiB ("
        << QString::number(trivialMb > 0 ? openedMb / trivialMb : 0, 'f', 2)
        << "x the trivial window's; target 1.5x)\n";
    out << "Of which anonymous (heap and other private memory; the rest is mapped files, mostly code): "
        << QString::number(MedianMegabytes(trivialAnonymous), 'f', 1) << " MiB for the trivial window, "
        << QString::number(MedianMegabytes(openedAnonymous), 'f', 1) << " MiB for Orzola\n";
    const double afterFirstMb = MedianMegabytes(afterFirst);
    const double afterHalfMb = MedianMegabytes(afterHalf);
    out << "On the way: " << QString::number(afterFirstMb, 'f', 1) << " MiB after " << firstCounted << ", "
        << QString::number(afterHalfMb, 'f', 1) << " MiB after " << recipesOpened / 2 << "; growth per recipe from "
        << firstCounted << " on "
        << QString::number((openedMb - afterFirstMb) * 1024.0 / (recipesOpened - firstCounted), 'f', 1) << " KiB\n";
    if (failed)
        out << failed << " runs gave no figure\n";
    return 0;
}
