// Prints how long the application takes from process start to its first frame, for a fresh
// installation and for an existing database, each in a temporary home, against a trivial Qt
// Quick window with the same engine set-up. The frames are taken from the windows'
// frameSwapped by a probe loaded into each process; runs alternate and medians are printed.
// It measures and prints; it checks nothing.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

namespace {

const QString trivialWindowMode = QStringLiteral("--trivial-window");
// The root view: the shell, or the tour for a user who is not signed in.
const QString rootItemClass = QStringLiteral("NavigationRootPage,TourPage");
constexpr int defaultRuns = 11;
constexpr int runTimeoutMilliseconds = 60000;

// The program compared against: one empty window, set up as the application sets up its engine.
int RunTrivialWindow(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
ApplicationWindow { width: 1024; height: 720; visible: true })");
    return engine.rootObjects().isEmpty() ? 1 : QGuiApplication::exec();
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
        QDir().mkpath(m_path);
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_path);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_path + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_path + QStringLiteral("/data"));
        // The caches of the desktop (fonts, shaders) are warm on any user account.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache);
        return environment;
    }

    void Clear() const
    {
        QDir(m_path).removeRecursively();
        QDir().mkpath(m_path);
    }

private:
    QString m_path;
    QString m_cache;
};

struct Program
{
    QString path;
    QStringList arguments;
    bool hasRootView = false;
};

// One start, ended by the probe once the frames asked for were swapped.
Frames Measure(const Program &program, const Home &home, const QString &probe)
{
    QProcessEnvironment environment = home.Environment();
    environment.insert(QStringLiteral("LD_PRELOAD"), probe);
    environment.insert(QStringLiteral("ORZOLA_PROBE_EXIT"), QStringLiteral("1"));
    if (program.hasRootView)
        environment.insert(QStringLiteral("ORZOLA_PROBE_ROOT_ITEM"), rootItemClass);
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
    return {ProbeTime(output, "application", started), ProbeTime(output, "first-frame", started),
            ProbeTime(output, "root-view", started)};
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

    void Add(const Frames &frames, bool needsRootView)
    {
        if (!frames.first || (needsRootView && !frames.rootView)) {
            ++failed;
            return;
        }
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

    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : defaultRuns;
    const QString probe = QStringLiteral(ORZOLA_BENCH_FRAME_PROBE);
    const Program orzola{QStringLiteral(ORZOLA_BENCH_APPLICATION), {}, true};
    const Program trivial{QCoreApplication::applicationFilePath(), {trivialWindowMode}, false};

    QTemporaryDir root;
    const QString cache = root.filePath(QStringLiteral("cache"));
    const Home trivialHome(root.path(), QStringLiteral("trivial"), cache);
    const Home freshHome(root.path(), QStringLiteral("fresh"), cache);
    const Home existingHome(root.path(), QStringLiteral("existing"), cache);
    if (!Install(orzola, existingHome, probe)) {
        QTextStream(stderr) << "The application did not show its root view; nothing is measured\n";
        return 1;
    }
    // A first start of each fills the shared caches before anything counts.
    Measure(trivial, trivialHome, probe);
    Measure(orzola, freshHome, probe);

    out << "Process start to first frame, " << runs << " interleaved runs, medians (platform "
        << qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")) << "):\n";
    Series trivialSeries;
    Series freshSeries;
    Series existingSeries;
    for (int run = 0; run < runs; ++run) {
        trivialSeries.Add(Measure(trivial, trivialHome, probe), false);
        freshHome.Clear();
        freshSeries.Add(Measure(orzola, freshHome, probe), true);
        existingSeries.Add(Measure(orzola, existingHome, probe), true);
    }

    const double trivialFirst = Median(trivialSeries.first);
    out << "Trivial Qt Quick window: first frame " << Milliseconds(trivialFirst) << "; application object after "
        << Milliseconds(Median(trivialSeries.application)) << '\n';
    Print(out, QStringLiteral("Orzola, fresh installation"), freshSeries, trivialFirst);
    Print(out, QStringLiteral("Orzola, existing database"), existingSeries, trivialFirst);
    return 0;
}
