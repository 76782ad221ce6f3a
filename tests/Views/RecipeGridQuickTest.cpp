#include "App/App.h"
#include "Mvvm/Execute.h"
#include "Services/HomeFeed/HomeFeedService.h"
#include "Services/HomeFeed/SignedInHome.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/PaginatedRecipeListViewModel.h"

#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QTemporaryFile>
#include <QTest>
#include <QtQuickTest>

#include <memory>

using namespace Orzola;
using Orzola::ViewModels::Partials::PaginatedRecipeListViewModel;

namespace {

// A platform whose recipe tiles are the size the grid of the test shows.
class TilePlatform : public Testing::FixedPlatformService
{
public:
    int GetRecipeItemSize(int) const override { return 200; }
};

// The home feed of the stand-in program, in pages of eight, for the QML test's grid.
class Feed : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *list READ List CONSTANT)
    Q_PROPERTY(QList<int> requestedStarts READ RequestedStarts NOTIFY requested)
    // Whether the run poses as a phone.
    Q_PROPERTY(bool phone READ Phone CONSTANT)

public:
    // Each step needs the one before: the program reports its port, the port gives the base
    // address, and only then are the home and the feed service made.
    bool Start()
    {
        QTemporaryFile portFile;
        if (!portFile.open())
            return false;
        m_standIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_standIn.start(QStringLiteral(ORZOLA_STANDIN_EXECUTABLE),
                        {QStringLiteral("--port-file"), portFile.fileName()});
        if (!m_standIn.waitForStarted())
            return false;
        QFile port(portFile.fileName());
        // The program picks its own port and writes it to the file. This polls for up to 200 times
        // 50 milliseconds, ten seconds in all.
        for (int i = 0; i < 200 && port.size() == 0; ++i)
            QTest::qWait(50);
        if (!port.open(QIODevice::ReadOnly))
            return false;
        qputenv("ORZOLA_SERVER_API_BASE_URL", "http://127.0.0.1:" + port.readAll().trimmed() + "/mapi/v6/");

        m_home = std::make_unique<Testing::SignedInHome>();
        AppSettings::SetRecipesWithImages(true);
        auto platform = std::make_shared<TilePlatform>();
        auto service = std::make_shared<HomeFeedService>(m_home->SignIn(std::nullopt), platform);
        m_list =
            std::make_unique<PaginatedRecipeListViewModel>(platform, [this, service](int start, int limit, int size) {
                // Recorded before the service is asked, so a page counts as requested even if it
                // later fails.
                m_starts.append(start);
                Q_EMIT requested();
                return service->GetHomeFeedAsync(start, limit, size);
            });
        m_list->SetPageSize(8);
        return m_home->IsValid();
    }

    // While the application still runs: the database goes on its own thread's event loop.
    void Stop()
    {
        // The list goes before the home whose sign-in its service uses, and the server last, so
        // nothing is left asking a dead process.
        m_list.reset();
        m_home.reset();
        m_standIn.kill();
        m_standIn.waitForFinished();
    }

    QObject *List() const { return m_list.get(); }
    QList<int> RequestedStarts() const { return m_starts; }
    static bool Phone() { return qEnvironmentVariable("ORZOLA_DEVICE_FAMILY") == QLatin1String("Mobile"); }

    Q_INVOKABLE void load() { Mvvm::Execute::FireAndForget(m_list->LoadRecipesAsync()); }

Q_SIGNALS:
    void requested();

private:
    QProcess m_standIn;
    std::unique_ptr<Testing::SignedInHome> m_home;
    std::unique_ptr<PaginatedRecipeListViewModel> m_list;
    QList<int> m_starts;
};

} // namespace

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        App::ConfigureEngine(*engine);
        Mvvm::Execute::SetFailureHook([](std::exception_ptr) { qWarning("A page of the feed failed"); });
        // Aborts the run, as no QML test could pass without the feed.
        if (!m_feed.Start())
            qFatal("The stand-in did not start");
        qmlRegisterSingletonInstance("RecipeGridTest", 1, 0, "Feed", &m_feed);
    }

    void cleanupTestCase() { m_feed.Stop(); }

private:
    // Declared before the feed, so it is made first and destroyed last.
    Testing::TemporaryHome m_home;
    Feed m_feed;
};

QUICK_TEST_MAIN_WITH_SETUP(RecipeGridQuickTest, Setup)
#include "RecipeGridQuickTest.moc"
