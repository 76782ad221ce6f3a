/*
 * Checks that a deployment setting comes from its environment variable when that is set and from a
 * built-in value otherwise.
 */
#include "Platform/DeploymentSettings.h"

#include <QTest>

using Orzola::Platform::DeploymentKey;
using Orzola::Platform::DeploymentSettings;

class DeploymentSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInAddressPointsNowhereReal()
    {
        // A value left in the caller's environment would hide the built-in one that this test is
        // about.
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
        const QString url = DeploymentSettings::Value(DeploymentKey::SERVER_API_BASE_URL);
        QVERIFY(url.endsWith(QLatin1String("/mapi/v6/")));
        QVERIFY(url.contains(QLatin1String(".invalid")));
    }

    void environmentOverridesBuiltInValue()
    {
        qputenv("ORZOLA_SERVER_API_BASE_URL", "http://127.0.0.1:8080/mapi/v6/");
        QCOMPARE(DeploymentSettings::Value(DeploymentKey::SERVER_API_BASE_URL),
                 QStringLiteral("http://127.0.0.1:8080/mapi/v6/"));
        // A variable that is set but empty reads as an empty string.
        qputenv("ORZOLA_TRACKER_ID", "");
        QCOMPARE(DeploymentSettings::Value(DeploymentKey::TRACKER_ID), QString());
        qunsetenv("ORZOLA_SERVER_API_BASE_URL");
        qunsetenv("ORZOLA_TRACKER_ID");
    }
};

QTEST_GUILESS_MAIN(DeploymentSettingsTest)
#include "DeploymentSettingsTest.moc"
