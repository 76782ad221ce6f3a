/*
 * Checks that without a network-status backend the device counts as online and the shared instance
 * still works.
 */
#include "Platform/NetworkStatus.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Orzola::Platform::NetworkStatus;

class NetworkStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutBackendTheDeviceCountsAsOnline()
    {
        // An empty plugin folder: no network-status backend can load.
        QTemporaryDir plugins;
        QVERIFY(plugins.isValid());
        // Has to come before the first Instance() call, so that no backend is found when the
        // status is set up.
        QCoreApplication::setLibraryPaths({plugins.path()});

        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("No network-status backend")));
        QVERIFY(NetworkStatus::Instance().IsInternetAvailable());
        QCOMPARE(&NetworkStatus::Instance(), &NetworkStatus::Instance());
    }
};

QTEST_GUILESS_MAIN(NetworkStatusTest)
#include "NetworkStatusTest.moc"
