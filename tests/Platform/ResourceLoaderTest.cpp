/*
 * Looks up one present and one absent key, each time through a new ResourceLoader, and makes
 * unexpected warnings fail the test.
 */
#include "Platform/ResourceLoader.h"

#include <QRegularExpression>
#include <QTest>

using Orzola::Platform::ResourceLoader;

class ResourceLoaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first, so any fault of the built-in resource file shows up as a warning here.
    void knownKeyGivesItsText()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(ResourceLoader().GetString(QStringLiteral("MyZofs_DefaultCategoryName")), QStringLiteral("My Zofs"));
    }

    void missingKeyGivesEmptyTextAndIsLoggedOnce()
    {
        // Swallows a single matching warning. The second lookup uses another loader and must be
        // silent, so the memory of logged keys has to outlast one object.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No string resource.*No_Such_Key")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(ResourceLoader().GetString(QStringLiteral("No_Such_Key")), QString());
        QCOMPARE(ResourceLoader().GetString(QStringLiteral("No_Such_Key")), QString());
    }
};

QTEST_GUILESS_MAIN(ResourceLoaderTest)
#include "ResourceLoaderTest.moc"
