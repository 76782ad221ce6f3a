#include "Platform/NetworkAccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

using Orzola::Platform::NetworkAccess;

class NetworkAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The manager's thread handles events while the manager waits for it to end; once the
    // application object has let go of itself, such an event crashes the process.
    void managerEndsWhileTheApplicationCanStillDeliverEvents()
    {
        for (int application = 0; application < 2; ++application) {
            int argc = 1;
            char name[] = "NetworkAccessTest";
            char *argv[] = {name, nullptr};
            auto app = std::make_unique<QCoreApplication>(argc, argv);
            QNetworkAccessManager *manager = NetworkAccess::Manager();
            QVERIFY(manager);
            QCOMPARE(NetworkAccess::Manager(), manager);
            bool ended = false;
            bool endedWhole = false;
            connect(manager, &QObject::destroyed, [&] {
                ended = true;
                endedWhole = QCoreApplication::instance() != nullptr;
            });
            app.reset();
            QVERIFY(ended);
            QVERIFY(endedWhole);
        }
    }
};

QTEST_APPLESS_MAIN(NetworkAccessTest)
#include "NetworkAccessTest.moc"
