// Scrolls a grid of recipe tiles (1,000 unless told another count; the application's
// RecipeListView, pictures from the stand-in program) from its first row to its last, a fixed
// distance each frame, and prints, against the same grid with plain tiles in the same run: the
// UI thread's time per frame, the render thread's time per frame, the intervals between the
// frames presented and the frames a 60 Hz display would drop. A frame's UI-thread time is the
// processor time that thread spends from the start of one frame to the next (the offset moves,
// tiles are made and laid out) plus the scene-graph synchronisation it is blocked on; time it
// merely waits for the renderer does not count. The render thread's time runs from its
// synchronisation to the frame's swap; a frame's interval, from one swap to the next. Runs
// alternate; medians are printed. It also counts the objects of one tile and of the window
// (under its content item) once the first screen has settled. Run it under Xvfb (xvfb-run); it
// measures and prints, it checks nothing.
//
//     orzola_bench_scroll [runs] [recipes] [pixels per frame]

#include "App/App.h"
#include "ObjectCount.h"
#include "Services/Search/SearchRecipeJsonParser.h"
#include "Services/Server/FixedPlatformService.h"
#include "StandInProgram.h"
#include "ViewModels/Partials/PaginatedRecipeListViewModel.h"
#include "support/TemporaryHome.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryFile>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace Orzola;
using Orzola::ViewModels::Partials::PaginatedRecipeListViewModel;

namespace {

constexpr int defaultRecipeCount = 1000;
constexpr int tileSize = 300;
constexpr double frameBudgetMs = 1000.0 / 60.0;
constexpr double targetMs = 2.0;
constexpr int defaultRuns = 3;
constexpr int defaultPixelsPerFrame = 60;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Processor time of the calling thread.
double UiThreadCpuMilliseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The grid of either kind, filling a window of a desktop's size.
const char *const windowQml = R"(import QtQuick
import QtQuick.Controls
import Orzola.Views

Window {
    property bool plain: false
    // The view that scrolls: the recipe grid's list of rows, or the plain grid itself.
    readonly property Item grid: loader.item ? (loader.item.view ?? loader.item) : null

    width: 1280
    height: 800
    visible: true

    Loader {
        id: loader

        anchors.fill: parent
        sourceComponent: plain ? plainGrid : recipeGrid
    }

    Component {
        id: recipeGrid

        RecipeListView {
            itemSize: 300
            model: recipes
        }
    }

    // The same grid with tiles of a rectangle and a name: what any grid costs.
    Component {
        id: plainGrid

        GridView {
            cellWidth: 300
            cellHeight: 300
            clip: true
            reuseItems: true
            model: recipes
            delegate: Rectangle {
                required property var item

                width: 300
                height: 300
                color: "#efe6da"

                Text {
                    anchors.centerIn: parent
                    text: parent.item ? parent.item.Name : ""
                }
            }
        }
    }
})";

struct Figures
{
    // Once the first screen has settled: one tile, and everything under the window's content item.
    OrzolaBench::ObjectCount Tile;
    OrzolaBench::ObjectCount Window;
    int Frames = 0;
    double MaxMs = 0;
    double P99Ms = 0;
    double MedianMs = 0;
    int OverTarget = 0;
    int OverBudget = 0;
    // The render thread's time per frame, from its synchronisation to the swap.
    double RenderMaxMs = 0;
    double RenderP99Ms = 0;
    double RenderMedianMs = 0;
    // From one presented frame to the next.
    double IntervalMaxMs = 0;
    double IntervalP99Ms = 0;
    int IntervalsOverBudget = 0;
    // Vertical blanks at 60 Hz that passed without a new frame.
    int Dropped = 0;
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(std::ceil(fraction * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

Figures Summarise(const std::vector<double> &work, const std::vector<double> &render,
                  const std::vector<Clock::time_point> &swaps)
{
    Figures figures;
    figures.Frames = int(work.size());
    figures.MaxMs = work.empty() ? 0 : *std::max_element(work.begin(), work.end());
    figures.P99Ms = Percentile(work, 0.99);
    figures.MedianMs = Percentile(work, 0.5);
    figures.OverTarget = int(std::count_if(work.begin(), work.end(), [](double ms) { return ms > targetMs; }));
    figures.OverBudget = int(std::count_if(work.begin(), work.end(), [](double ms) { return ms > frameBudgetMs; }));
    figures.RenderMaxMs = render.empty() ? 0 : *std::max_element(render.begin(), render.end());
    figures.RenderP99Ms = Percentile(render, 0.99);
    figures.RenderMedianMs = Percentile(render, 0.5);
    std::vector<double> intervals;
    for (std::size_t i = 1; i < swaps.size(); ++i) {
        const double interval = Milliseconds(swaps[i] - swaps[i - 1]);
        intervals.push_back(interval);
        figures.Dropped += std::max(0, int(std::lround(interval / frameBudgetMs)) - 1);
    }
    figures.IntervalMaxMs = intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
    figures.IntervalP99Ms = Percentile(intervals, 0.99);
    figures.IntervalsOverBudget =
        int(std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > frameBudgetMs; }));
    return figures;
}

// The pictured recipes of the catalogue through the application's own reader, repeated to the
// grid's count.
QList<Recipe> Recipes(const QString &baseUrl, int recipeCount)
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    const std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
        QUrl(baseUrl + QStringLiteral("mapi/v6/recipes.mobile?q=&start=0&maxResult=100&requirePictures=1")))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QList<Recipe> catalogue =
        SearchRecipeJsonParser::ParseSearchResult(QString::fromUtf8(reply->readAll())).Recipes;
    QList<Recipe> recipes;
    for (int i = 0; !catalogue.isEmpty() && i < recipeCount; ++i) {
        Recipe recipe = catalogue.at(i % catalogue.size());
        recipe.Id = i + 1;
        recipes.append(recipe);
    }
    return recipes;
}

// What draws the frames: the OpenGL renderer's name, or the scene graph's graphics interface.
QString Renderer(QQuickWindow *window)
{
    QString name;
    QObject::connect(
        window, &QQuickWindow::beforeRendering, window,
        [&name, window] {
            if (!name.isEmpty())
                return;
            if (QOpenGLContext *context = QOpenGLContext::currentContext())
                name =
                    QStringLiteral("OpenGL: ") +
                    QString::fromLatin1(reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER)));
            else if (window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
                name = QStringLiteral("Qt Quick's software renderer");
            else
                name = QStringLiteral("graphics interface %1").arg(int(window->rendererInterface()->graphicsApi()));
        },
        Qt::DirectConnection);
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
    QObject::disconnect(window, &QQuickWindow::beforeRendering, window, nullptr);
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

// The first tile under `item`: the first item that shows a recipe.
QQuickItem *FirstTile(QQuickItem *item)
{
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->isVisible() && child->metaObject()->indexOfProperty("item") >= 0)
            return child;
        if (QQuickItem *tile = FirstTile(child))
            return tile;
    }
    return nullptr;
}

// One end-to-end scroll of the grid of a window; the window is made and closed here.
std::optional<Figures> Scroll(QQmlEngine &engine, bool plain, int pixelsPerFrame, QString *renderer = nullptr)
{
    QQmlComponent component(&engine);
    component.setData(windowQml, QUrl(QStringLiteral("qrc:/bench/ScrollWindow.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("plain"), plain}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        QTextStream(stderr) << component.errorString();
        return std::nullopt;
    }
    auto *grid = window->property("grid").value<QQuickItem *>();
    if (!grid)
        return std::nullopt;
    if (renderer)
        *renderer = Renderer(window);

    // Let the first screen of tiles and pictures settle before measuring.
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    QQuickItem *const firstTile = FirstTile(grid);
    const OrzolaBench::ObjectCount tileObjects =
        firstTile ? OrzolaBench::CountObjects(firstTile) : OrzolaBench::ObjectCount{};
    const OrzolaBench::ObjectCount windowObjects = OrzolaBench::CountObjects(window->contentItem());

    std::vector<double> work;
    std::vector<double> render;
    std::vector<Clock::time_point> swaps;
    work.reserve(4096);
    // Written on the render thread, read here once the window is closed.
    std::mutex renderFigures;
    std::optional<Clock::time_point> renderStart;
    // The synchronisation of the last frame, written where it runs, read on the UI thread after
    // it ended (the UI thread waits for it). With the threaded render loop it runs on the render
    // thread while the UI thread is blocked, so it counts on top of the UI thread's own time.
    std::atomic<Clock::rep> syncStart{0};
    std::atomic<Clock::rep> syncEnd{0};
    std::atomic<bool> syncOnRenderThread{false};
    QThread *const uiThread = QThread::currentThread();
    std::optional<double> frameStartCpuMs;
    QEventLoop scrolling;

    const auto end = [grid] {
        return grid->property("contentHeight").toDouble() - grid->height() + grid->property("originY").toDouble();
    };
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            const Clock::time_point now = Clock::now();
            syncOnRenderThread = QThread::currentThread() != uiThread;
            syncStart = now.time_since_epoch().count();
            const std::lock_guard lock(renderFigures);
            renderStart = now;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&syncEnd] { syncEnd = Clock::now().time_since_epoch().count(); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const Clock::time_point now = Clock::now();
            const std::lock_guard lock(renderFigures);
            swaps.push_back(now);
            if (renderStart)
                render.push_back(Milliseconds(now - *renderStart));
            renderStart.reset();
        },
        Qt::DirectConnection);
    // From one frame's start to the next: the UI thread's own processor time (moving, making and
    // laying out tiles, and whatever else it handled), not the time it waited for the renderer.
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
        const double cpuNow = UiThreadCpuMilliseconds();
        if (frameStartCpuMs) {
            const double sync = syncOnRenderThread
                                    ? Milliseconds(Clock::duration(syncEnd.load()) - Clock::duration(syncStart.load()))
                                    : 0.0;
            work.push_back(cpuNow - *frameStartCpuMs + std::max(0.0, sync));
        }
        const double y = grid->property("contentY").toDouble();
        if (y >= end()) {
            QTimer::singleShot(0, &scrolling, &QEventLoop::quit);
            return;
        }
        frameStartCpuMs = cpuNow;
        grid->setProperty("contentY", std::min(end(), y + pixelsPerFrame));
    });
    window->update();
    scrolling.exec();
    window->close();
    root.reset();
    const std::lock_guard lock(renderFigures);
    Figures figures = Summarise(work, render, swaps);
    figures.Tile = tileObjects;
    figures.Window = windowObjects;
    return figures;
}

double Median(std::vector<double> values)
{
    return Percentile(std::move(values), 0.5);
}

void Print(QTextStream &out, const char *name, const std::vector<Figures> &runs)
{
    const auto median = [&runs](auto member) {
        std::vector<double> values;
        for (const Figures &figures : runs)
            values.push_back(double(figures.*member));
        return Median(values);
    };
    const auto ms = [](double value) { return QString::number(value, 'f', 2); };
    out << QStringLiteral("  %1 frames %2\n").arg(QLatin1StringView(name), -8).arg(median(&Figures::Frames));
    const Figures &first = runs.front();
    out << QStringLiteral("    objects once settled: a tile %1 (%2 items), the window %3 (%4 items)\n")
               .arg(first.Tile.Objects)
               .arg(first.Tile.Items)
               .arg(first.Window.Objects)
               .arg(first.Window.Items);
    out << QStringLiteral("    UI thread per frame: max %1 ms, 99th percentile %2 ms, median %3 ms; over %4 ms %5, "
                          "over %6 ms %7\n")
               .arg(ms(median(&Figures::MaxMs)), ms(median(&Figures::P99Ms)), ms(median(&Figures::MedianMs)))
               .arg(targetMs, 0, 'f', 0)
               .arg(median(&Figures::OverTarget))
               .arg(frameBudgetMs, 0, 'f', 1)
               .arg(median(&Figures::OverBudget));
    out << QStringLiteral("    render thread per frame (synchronisation to swap): max %1 ms, 99th percentile %2 ms, "
                          "median %3 ms\n")
               .arg(ms(median(&Figures::RenderMaxMs)), ms(median(&Figures::RenderP99Ms)),
                    ms(median(&Figures::RenderMedianMs)));
    out << QStringLiteral("    between presented frames: max %1 ms, 99th percentile %2 ms; over %3 ms %4; "
                          "dropped at 60 Hz %5\n")
               .arg(ms(median(&Figures::IntervalMaxMs)), ms(median(&Figures::IntervalP99Ms)))
               .arg(frameBudgetMs, 0, 'f', 1)
               .arg(median(&Figures::IntervalsOverBudget))
               .arg(median(&Figures::Dropped));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = std::max(1, arguments.value(1, QString::number(defaultRuns)).toInt());
    const int recipeCount = std::max(1, arguments.value(2, QString::number(defaultRecipeCount)).toInt());
    const int pixelsPerFrame = std::max(1, arguments.value(3, QString::number(defaultPixelsPerFrame)).toInt());

    Testing::TemporaryHome home;
    OrzolaBench::StandInProgram standIn(QStringLiteral(ORZOLA_BENCH_STANDIN));
    const std::optional<QString> baseUrl = standIn.Start();
    if (!home.IsValid() || !baseUrl) {
        QTextStream(stderr) << "orzola_bench_scroll: the stand-in did not start\n";
        return 1;
    }
    const QList<Recipe> recipes = Recipes(*baseUrl, recipeCount);
    if (recipes.size() != recipeCount) {
        QTextStream(stderr) << "orzola_bench_scroll: the stand-in's catalogue could not be read\n";
        return 1;
    }

    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlEngine engine;
    App::ConfigureEngine(engine);
    PaginatedRecipeListViewModel list(std::make_shared<Testing::FixedPlatformService>(),
                                      [](int, int, int) -> QCoro::Task<QList<Recipe>> { co_return {}; });
    list.SetPreloadedRecipes(recipes);
    engine.rootContext()->setContextProperty(QStringLiteral("recipes"), list.RecipesModel());

    out << QStringLiteral("Scrolling %1 recipes (tiles of %2 px) end to end, %3 px a frame, %4 runs, "
                          "platform %5, render loop %6\n")
               .arg(recipeCount)
               .arg(tileSize)
               .arg(pixelsPerFrame)
               .arg(runs)
               .arg(QGuiApplication::platformName(),
                    qEnvironmentVariable("QSG_RENDER_LOOP", QStringLiteral("default")));
    out.flush();
    QString renderer;
    std::vector<Figures> recipeRuns;
    std::vector<Figures> plainRuns;
    for (int run = 0; run < runs; ++run) {
        for (const bool plain : {false, true}) {
            const std::optional<Figures> figures =
                Scroll(engine, plain, pixelsPerFrame, renderer.isEmpty() ? &renderer : nullptr);
            if (!figures) {
                QTextStream(stderr) << "orzola_bench_scroll: the grid window could not be made\n";
                return 1;
            }
            (plain ? plainRuns : recipeRuns).push_back(*figures);
        }
    }

    out << "Renderer: " << renderer << "\nMedians of the runs:\n";
    Print(out, "recipes", recipeRuns);
    Print(out, "plain", plainRuns);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < recipeRuns.size(); ++i)
        ratios.push_back(plainRuns[i].P99Ms > 0 ? recipeRuns[i].P99Ms / plainRuns[i].P99Ms : 0);
    out << QStringLiteral("  99th percentile, recipe tiles against plain tiles: %1x\n").arg(Median(ratios), 0, 'f', 2);
    out << QStringLiteral("  Goal: no frame over %1 ms, UI thread's 99th percentile at most %2 ms\n")
               .arg(frameBudgetMs, 0, 'f', 1)
               .arg(targetMs, 0, 'f', 0);
    return 0;
}
