// Prints how long the application takes from process start to its first frame, for a fresh
// installation and for an existing database, each in a temporary home, against a trivial Qt
// Quick window with the same engine set-up, and for a signed-in user whose home screen fills
// from the recipes kept in the local table (its first frame with tiles), against a bare window
// of the home's shape too: what Qt Quick alone needs for such a start. Both windows are
// compiled ahead into this program, as the application's QML is into it. These starts share
// one warm cache folder (shaders, as on any user account). The cold case is a new user's first
// start: empty cache and data folders at each start, against the trivial window with its own
// empty cache folder, up to the tour. The frames are taken from the windows' frameSwapped by a
// probe loaded into each process, which also tells the renderer; runs alternate and medians
// are printed. Run it once under xvfb-run (OpenGL, as a desktop draws) and once with
// QT_QPA_PLATFORM=offscreen (Qt Quick's software renderer). In the frame with the first tiles
// the probe also counts the objects of one tile and of the window (under its content item), for
// the signed-in home and the bare one.
// It measures and prints; it checks nothing.

#include "GeneratedSearchAnswer.h"
#include "Infrastructure/Storage/Db.h"
#include "Models/Entities/User.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Search/SearchRecipeJsonParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTextStream>

#include <QCoroTask>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace Orzola;

namespace {

const QString trivialWindowMode = QStringLiteral("--trivial-window");
const QString bareHomeMode = QStringLiteral("--bare-home");
const QString signInMode = QStringLiteral("--sign-in-with-stored-home");
// The root view: the shell, or the tour for a user who is not signed in.
const QString rootItemClass = QStringLiteral("NavigationRootPage,TourPage");
// A tile of the home screen's grid, and of the bare home's.
const QString homeTileClass = QStringLiteral("RecipeTemplate");
const QString bareTileClass = QStringLiteral("BareTile");
constexpr int storedHomeRecipes = 20;
constexpr int defaultRuns = 11;
constexpr int runTimeoutMilliseconds = 60000;

// A window of the given document, its engine set up as the application sets up its own. The
// documents are compiled ahead into this program, as the application's are into it.
int RunWindow(int argc, char *argv[], const QUrl &document)
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(document);
    return engine.rootObjects().isEmpty() ? 1 : QGuiApplication::exec();
}

// The program compared against: one empty window.
int RunTrivialWindow(int argc, char *argv[])
{
    return RunWindow(argc, argv, QUrl(QStringLiteral("qrc:/qt/qml/OrzolaBench/TrivialWindow.qml")));
}

// The least a home screen with tiles can be in Qt Quick, in the application's order: the
// trivial window's first frame, then a navigation pane, a header and a grid of tiles of the
// home's size (a rounded plate, a name, a source, a count), nine in view; no pictures, no
// application code, no database. Its first frame with tiles is a floor for the signed-in
// start's.
int RunBareHome(int argc, char *argv[])
{
    return RunWindow(argc, argv, QUrl(QStringLiteral("qrc:/qt/qml/OrzolaBench/BareHome.qml")));
}

// Run in a home's environment: a signed-in user and a home feed in the local table, as a
// previous session leaves them.
int SignInWithStoredHome(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orzola"));
    const auto write = []() -> QCoro::Task<bool> {
        co_await Db::CreateDbAsync();
        Repository repository;
        QList<User> users(1);
        users[0].Email = QStringLiteral("bench@example.org");
        users[0].Username = QStringLiteral("bench");
        users[0].FirstName = QStringLiteral("Bench");
        users[0].AuthenticationProviderName = QStringLiteral("email");
        users[0].Token = QStringLiteral("bench-token");
        co_await repository.OverwriteAsync(users);
        QList<Recipe> recipes =
            SearchRecipeJsonParser::ParseSearchResult(OrzolaBench::GeneratedSearchAnswer(storedHomeRecipes)).Recipes;
        co_await repository.OverwriteAsync(recipes);
        co_return recipes.size() == storedHomeRecipes;
    };
    const bool written = QCoro::waitFor(write());
    // Everything is committed; leaving at once spares the database thread an orderly end
    // that must come before Qt's SQL layer goes.
    ::_exit(written ? 0 : 1);
}

long long MonotonicNanoseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

struct Frames
{
    std::optional<double> application; // milliseconds from process start
    std::optional<double> first;
    std::optional<double> rootView;
    QString renderer;
    // In the root view's first frame: the objects and items of the first root item found and of
    // the window's content item.
    std::optional<QList<int>> objects;
};

std::optional<double> ProbeTime(const QByteArray &output, const QByteArray &what, long long started)
{
    const QByteArray prefix = "probe " + what + ' ';
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(prefix))
            return double(line.mid(prefix.size()).toLongLong() - started) / 1e6;
    }
    return std::nullopt;
}

class Home
{
public:
    Home(const QString &root, const QString &name, const QString &cache)
        : m_path(root + QLatin1Char('/') + name)
        , m_cache(cache)
    {
        Make();
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_path);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_path + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_path + QStringLiteral("/data"));
        // The caches of the desktop (fonts, shaders) are warm on any user account.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache);
        // A running Orzola (the user's, or another measurement's) would otherwise be handed
        // each start's arguments, and the start would end without a window.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeFolder());
        // The stored sign-in is sealed with a key file in the home, never the desktop's keyring;
        // the services answer from nowhere, so the screens show what the home holds.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + m_path + QStringLiteral("/no-bus"));
        for (const char *name : {"ORZOLA_SERVER_API_BASE_URL", "ORZOLA_METADATA_BASE_URL",
                                 "ORZOLA_DEEP_LINK_SERVICE_URL", "ORZOLA_UPDATE_USER_URL"})
            environment.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:9/"));
        return environment;
    }

    void Clear() const
    {
        QDir(m_path).removeRecursively();
        Make();
    }

private:
    QString RuntimeFolder() const { return m_path + QStringLiteral("/runtime"); }

    void Make() const
    {
        QDir().mkpath(RuntimeFolder());
        // As a session's runtime folder is; Qt refuses one that others may read.
        QFile::setPermissions(RuntimeFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString m_path;
    QString m_cache;
};

struct Program
{
    QString path;
    QStringList arguments;
    // Item classes whose first frame counts as the root view; none for the trivial window.
    QString rootItems;
};

// One start, ended by the probe once the frames asked for were swapped.
Frames Measure(const Program &program, const Home &home, const QString &probe)
{
    QProcessEnvironment environment = home.Environment();
    environment.insert(QStringLiteral("LD_PRELOAD"), probe);
    environment.insert(QStringLiteral("ORZOLA_PROBE_EXIT"), QStringLiteral("1"));
    if (!program.rootItems.isEmpty())
        environment.insert(QStringLiteral("ORZOLA_PROBE_ROOT_ITEM"), program.rootItems);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const long long started = MonotonicNanoseconds();
    process.start(program.path, program.arguments);
    if (!process.waitForFinished(runTimeoutMilliseconds)) {
        process.kill();
        process.waitForFinished();
    }
    const QByteArray output = process.readAllStandardError();
    QString renderer;
    std::optional<QList<int>> objects;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("probe renderer "))
            renderer = QString::fromUtf8(line.mid(15));
        if (line.startsWith("probe objects ")) {
            QList<int> counts;
            for (const QByteArray &count : line.mid(14).split(' '))
                counts.append(count.toInt());
            if (counts.size() == 4)
                objects = counts;
        }
    }
    return {ProbeTime(output, "application", started), ProbeTime(output, "first-frame", started),
            ProbeTime(output, "root-view", started), renderer, objects};
}

// A full first start that ends in an orderly close, so the next starts find its database.
bool Install(const Program &program, const Home &home, const QString &probe)
{
    QProcessEnvironment environment = home.Environment();
    environment.insert(QStringLiteral("LD_PRELOAD"), probe);
    environment.insert(QStringLiteral("ORZOLA_PROBE_ROOT_ITEM"), rootItemClass);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setReadChannel(QProcess::StandardError);
    process.start(program.path, program.arguments);
    QByteArray output;
    while (!output.contains("probe root-view") && process.waitForReadyRead(runTimeoutMilliseconds))
        output += process.readAllStandardError();
    process.terminate();
    if (!process.waitForFinished(runTimeoutMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return output.contains("probe root-view");
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series
{
    std::vector<double> application;
    std::vector<double> first;
    std::vector<double> rootView;
    int failed = 0;
    // The same in every run of a build; the last one told.
    std::optional<QList<int>> objects;

    void Add(const Frames &frames, bool needsRootView)
    {
        if (!frames.first || (needsRootView && !frames.rootView)) {
            ++failed;
            return;
        }
        if (frames.objects)
            objects = frames.objects;
        first.push_back(*frames.first);
        if (frames.application)
            application.push_back(*frames.application);
        if (frames.rootView)
            rootView.push_back(*frames.rootView);
    }
};

QString Milliseconds(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral(" ms");
}

QString Ratio(double value, double base)
{
    return QString::number(value / base, 'f', 2) + QLatin1Char('x');
}

void Print(QTextStream &out, const QString &title, const Series &series, double trivialFirst)
{
    const double first = Median(series.first);
    out << title << ": first frame " << Milliseconds(first) << " (" << Ratio(first, trivialFirst)
        << " the trivial window's)";
    if (!series.rootView.empty()) {
        const double rootView = Median(series.rootView);
        out << ", root view " << Milliseconds(rootView) << " (" << Ratio(rootView, trivialFirst) << ')';
    }
    out << "; application object after " << Milliseconds(Median(series.application));
    if (series.failed)
        out << ", " << series.failed << " runs without the frames";
    out << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == trivialWindowMode)
        return RunTrivialWindow(argc, argv);
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == bareHomeMode)
        return RunBareHome(argc, argv);
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == signInMode)
        return SignInWithStoredHome(argc, argv);

    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : defaultRuns;
    const QString probe = QStringLiteral(ORZOLA_BENCH_FRAME_PROBE);
    const Program orzola{QStringLiteral(ORZOLA_BENCH_APPLICATION), {}, rootItemClass};
    const Program signedIn{QStringLiteral(ORZOLA_BENCH_APPLICATION), {}, homeTileClass};
    const Program trivial{QCoreApplication::applicationFilePath(), {trivialWindowMode}, {}};
    const Program bare{QCoreApplication::applicationFilePath(), {bareHomeMode}, bareTileClass};

    QTemporaryDir root;
    const QString cache = root.filePath(QStringLiteral("cache"));
    const Home trivialHome(root.path(), QStringLiteral("trivial"), cache);
    const Home bareHome(root.path(), QStringLiteral("bare-home"), cache);
    const Home freshHome(root.path(), QStringLiteral("fresh"), cache);
    const Home existingHome(root.path(), QStringLiteral("existing"), cache);
    const Home signedInHome(root.path(), QStringLiteral("signed-in"), cache);
    // A new user's: empty cache and data folders at each start, the trivial window's its own.
    const Home coldHome(root.path(), QStringLiteral("cold"), root.filePath(QStringLiteral("cold/cache")));
    const Home coldTrivialHome(root.path(), QStringLiteral("cold-trivial"),
                               root.filePath(QStringLiteral("cold-trivial/cache")));
    if (!Install(orzola, existingHome, probe) || !Install(orzola, signedInHome, probe)) {
        QTextStream(stderr) << "The application did not show its root view; nothing is measured\n";
        return 1;
    }
    QProcess signIn;
    signIn.setProcessEnvironment(signedInHome.Environment());
    signIn.start(QCoreApplication::applicationFilePath(), {signInMode});
    if (!signIn.waitForFinished(runTimeoutMilliseconds) || signIn.exitCode() != 0) {
        QTextStream(stderr) << "The signed-in home could not be written: " << signIn.readAllStandardError() << '\n';
        return 1;
    }
    // A first start of each fills the shared caches before anything counts.
    Measure(trivial, trivialHome, probe);
    Measure(bare, bareHome, probe);
    Measure(orzola, freshHome, probe);

    out << "Process start to first frame, " << runs << " interleaved runs, medians (platform "
        << qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")) << "):\n";
    Series trivialSeries;
    Series bareHomeSeries;
    Series freshSeries;
    Series existingSeries;
    Series signedInSeries;
    Series coldSeries;
    Series coldTrivialSeries;
    QString renderer;
    for (int run = 0; run < runs; ++run) {
        trivialSeries.Add(Measure(trivial, trivialHome, probe), false);
        bareHomeSeries.Add(Measure(bare, bareHome, probe), true);
        freshHome.Clear();
        freshSeries.Add(Measure(orzola, freshHome, probe), true);
        existingSeries.Add(Measure(orzola, existingHome, probe), true);
        const Frames signedInFrames = Measure(signedIn, signedInHome, probe);
        signedInSeries.Add(signedInFrames, true);
        if (renderer.isEmpty())
            renderer = signedInFrames.renderer;
        coldTrivialHome.Clear();
        coldTrivialSeries.Add(Measure(trivial, coldTrivialHome, probe), false);
        coldHome.Clear();
        coldSeries.Add(Measure(orzola, coldHome, probe), true);
    }

    out << "Renderer: " << (renderer.isEmpty() ? QStringLiteral("unknown") : renderer) << '\n';
    const double trivialFirst = Median(trivialSeries.first);
    out << "Trivial Qt Quick window: first frame " << Milliseconds(trivialFirst) << "; application object after "
        << Milliseconds(Median(trivialSeries.application)) << '\n';
    Print(out, QStringLiteral("Orzola, fresh installation"), freshSeries, trivialFirst);
    Print(out, QStringLiteral("Orzola, existing database"), existingSeries, trivialFirst);
    Print(out,
          QStringLiteral("Orzola, signed in, home filled from the local table (root view: first tiles; target 1.3x)"),
          signedInSeries, trivialFirst);
    Print(out, QStringLiteral("Bare Qt Quick home, no application code (root view: first tiles)"), bareHomeSeries,
          trivialFirst);
    if (!bareHomeSeries.rootView.empty() && !signedInSeries.rootView.empty()) {
        out << "Signed-in first tiles against the bare home's: "
            << Ratio(Median(signedInSeries.rootView), Median(bareHomeSeries.rootView)) << " (goal 1.2x)\n";
    }
    const auto objects = [](const Series &series) {
        if (!series.objects)
            return QStringLiteral("not told");
        const QList<int> &counts = *series.objects;
        return QStringLiteral("a tile %1 objects (%2 items), the window %3 objects (%4 items)")
            .arg(counts[0])
            .arg(counts[1])
            .arg(counts[2])
            .arg(counts[3]);
    };
    out << "Objects in the frame with the first tiles (under the window's content item), signed-in home: "
        << objects(signedInSeries) << "; bare home: " << objects(bareHomeSeries) << '\n';
    // Cold: no shader, pipeline or font cache of the user's yet, and no database.
    const double coldTrivialFirst = Median(coldTrivialSeries.first);
    out << "Cold, a new user's first start (empty cache and data folders): trivial window first frame "
        << Milliseconds(coldTrivialFirst) << '\n';
    Print(out, QStringLiteral("Orzola, cold (root view: the tour; ratios to the cold trivial window)"), coldSeries,
          coldTrivialFirst);
    if (!coldSeries.rootView.empty() && coldTrivialFirst > 0) {
        out << "Cold tour against the cold trivial window's first frame: "
            << Ratio(Median(coldSeries.rootView), coldTrivialFirst) << " (goal 1.5x)";
        if (coldTrivialSeries.failed || coldSeries.failed)
            out << ", " << coldTrivialSeries.failed + coldSeries.failed << " runs without the frames";
        out << '\n';
    }
    return 0;
}
