/*
 * Checks two things DeviceInformation reports: the system facts read from files in a folder, and
 * whether the device counts as mobile. The first test writes one content into two fact files in a
 * temporary folder and hands that folder to the constructor, so the machine's own firmware data
 * plays no part. The second sets an environment variable and asks a static method. Both are
 * table-driven: each _data slot supplies the rows for the slot of the same name.
 */
#include "Platform/DeviceInformation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Orzola::Platform::DeviceInformation;

namespace {

void WriteFact(const QString &path, const QByteArray &content)
{
    // A null array means no file at all, while an empty but non-null one would still create an
    // empty file.
    if (content.isNull())
        return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class DeviceInformationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firmwareFactsAreSingleLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fact");

        QTest::newRow("as the firmware writes it")
            << QByteArray("Standard PC (Q35 + ICH9, 2009)\n") << QStringLiteral("Standard PC (Q35 + ICH9, 2009)");
        QTest::newRow("padded") << QByteArray("  ThinkPad   X1 \n\n") << QStringLiteral("ThinkPad X1");
        QTest::newRow("line break inside")
            << QByteArray("Model\r\nX-Injected: 1\n") << QStringLiteral("Model X-Injected: 1");
        // The literal is split because a hex escape takes in every hex digit after it, so the 7
        // would otherwise become part of the second escape.
        QTest::newRow("control characters") << QByteArray("Box\x01\x7f"
                                                          "7\n")
                                            << QStringLiteral("Box 7");
        QTest::newRow("blank") << QByteArray("\n") << QString();
        QTest::newRow("missing") << QByteArray() << QString();
    }

    void firmwareFactsAreSingleLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fact);

        QTemporaryDir dmi;
        QVERIFY(dmi.isValid());
        WriteFact(dmi.filePath(QStringLiteral("product_name")), content);
        WriteFact(dmi.filePath(QStringLiteral("product_version")), content);

        const DeviceInformation information(dmi.path());
        QCOMPARE(information.SystemProductName(), fact);
        QCOMPARE(information.SystemHardwareVersion(), fact);
    }

    void phoneOnlyWhenTheFamilySaysMobile_data()
    {
        QTest::addColumn<QByteArray>("family");
        QTest::addColumn<bool>("mobile");

        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("Mobile") << QByteArray("Mobile") << true;
        QTest::newRow("Desktop") << QByteArray("Desktop") << false;
        QTest::newRow("other case") << QByteArray("mobile") << false;
    }

    void phoneOnlyWhenTheFamilySaysMobile()
    {
        QFETCH(QByteArray, family);
        QFETCH(bool, mobile);

        if (family.isNull())
            qunsetenv("ORZOLA_DEVICE_FAMILY");
        else
            qputenv("ORZOLA_DEVICE_FAMILY", family);
        // Read into a variable first, because a failing QCOMPARE returns at once and would skip
        // the unsetting.
        const bool isMobile = DeviceInformation::IsMobile();
        qunsetenv("ORZOLA_DEVICE_FAMILY");
        QCOMPARE(isMobile, mobile);
    }
};

QTEST_GUILESS_MAIN(DeviceInformationTest)
#include "DeviceInformationTest.moc"
