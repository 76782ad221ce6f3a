// A start whose keyring gives no key meets a sign-in sealed under the keyring's key: the shell
// comes up signed out and says why, the sign-in is kept for a later start, and nobody is told
// that it ended.

#include "App/App.h"
#include "App/GuardedApplication.h"
#include "KeptOnThisMachine.h"

#include "Infrastructure/Storage/Db.h"
#include "Infrastructure/Storage/StorageTesting.h"
#include "Models/Entities/User.h"
#include "Mvvm/Frame.h"
#include "Mvvm/StartUpStage.h"
#include "Services/LocalStorage/Repository.h"
#include "Services/Platform/PlatformService.h"
#include "Settings/AppSettings.h"
#include "support/Await.h"
#include "support/TemporaryHome.h"
#include "support/fake-systemd/FakeSystemd.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Orzola;
using Testing::Await;

namespace {

const QString userRows = QStringLiteral("SELECT \"Email\", \"Token\" FROM \"User\"");

bool ShowsTextWith(QQuickItem *item, const QString &part)
{
    if (!item || !item->isVisible())
        return false;
    if (item->property("text").toString().contains(part))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [&part](QQuickItem *child) { return ShowsTextWith(child, part); });
}

} // namespace

class ClosedSignInStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.IsValid());
        QVERIFY(m_runtime.isValid());
        QVERIFY(m_systemd.IsValid());
        // No Secret Service runs in this session: the keyring's key is not at hand.
        ShellTesting::KeepOnThisMachine(m_home, m_runtime);

        // What an earlier session left: a user signed in while the keyring gave its key.
        Await(App::initPlatformService());
        PlatformService().SetIsNewApp(false);
        AppSettings::SetSignInEndedNotice(false);
        User user;
        user.Email = QStringLiteral("cook@example.org");
        user.Username = QStringLiteral("cook");
        user.AuthenticationProviderName = QStringLiteral("orzola");
        user.Token = QStringLiteral("stored-token");
        Await(Repository().InsertAsync(user));
        StorageTesting::Raw(Db::FullPath(), QStringLiteral("UPDATE \"User\" SET \"Token\" = 'k:%1'")
                                                .arg(QString::fromLatin1(QByteArray(56, 'x').toBase64())));
        m_stored = StorageTesting::Raw(Db::FullPath(), userRows);
        QCOMPARE(m_stored.size(), 1);
    }

    void theShellSaysWhyAndTheSignInIsKept()
    {
        App app;
        app.Activate(Mvvm::ActivatedEventArgs{});
        QTRY_VERIFY_WITH_TIMEOUT(app.RootFrame() && app.RootFrame()->SourcePageType() ==
                                                        QLatin1String("Orzola.Views.NavigationRootPage"),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(Mvvm::StartUpStage::Instance().FirstScreenShown(), 20000);
        QQuickItem *layer = app.Window()->property("dialogLayer").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(ShowsTextWith(layer, QStringLiteral("Orzola could not open it")), 20000);
        QVERIFY(!ShowsTextWith(layer, QStringLiteral("Your sign-in has ended")));
        QVERIFY(!AppSettings::SignInEndedNotice());
        QCOMPARE(StorageTesting::Raw(Db::FullPath(), userRows), m_stored);
    }

private:
    Testing::TemporaryHome m_home;
    QTemporaryDir m_runtime;
    // The launch registers the tile task: never with the developer's own systemd.
    Testing::FakeSystemd m_systemd;
    QStringList m_stored;
};

int main(int argc, char *argv[])
{
    GuardedApplication application(argc, argv);
    GuardedApplication::setApplicationName(QStringLiteral("Orzola"));
    ClosedSignInStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ClosedSignInStartTest.moc"
