#include "Views/Converters/BoolToVisibilityConverter.h"
#include "Views/Converters/DetailValueConverter.h"
#include "Views/Converters/NullToVisibilityConverter.h"
#include "Views/Converters/ParallaxConverter.h"
#include "Views/Converters/ReadableLargeNumberConverter.h"

#include <QJSEngine>
#include <QLocale>
#include <QTest>

using namespace Orzola::Views::Converters;

class ConvertersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parallax_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("distance");
        // Index 1 in a window 400 wide, the start position at its default of 2.
        QTest::newRow("on the start page") << QVariant(3.0) << 1.0 << 0.0;
        QTest::newRow("half a page on") << QVariant(3.5) << 1.0 << 200.0;
        QTest::newRow("a page before") << QVariant(2.0) << 1.0 << -400.0;
        QTest::newRow("an integer") << QVariant(3) << 1.0 << 0.0;
        QTest::newRow("nothing") << QVariant() << 1.0 << 0.0;
        QTest::newRow("half the factor") << QVariant(3.5) << 0.5 << 100.0;
    }

    void parallax()
    {
        QFETCH(QVariant, value);
        QFETCH(double, factor);
        QFETCH(double, distance);
        QCOMPARE(ParallaxConverter().Convert(value, 400, 1, factor), distance);
    }

    void boolToVisibility_data()
    {
        QTest::addColumn<bool>("value");
        QTest::addColumn<QVariant>("parameter");
        QTest::addColumn<bool>("visible");
        QTest::newRow("true") << true << QVariant() << true;
        QTest::newRow("false") << false << QVariant() << false;
        QTest::newRow("true, inverted") << true << QVariant(QStringLiteral("x")) << false;
        QTest::newRow("any parameter inverts, even false") << true << QVariant(false) << false;
        QTest::newRow("false, inverted") << false << QVariant(0) << true;
        QTest::newRow("null is no parameter") << true << QVariant::fromValue(nullptr) << true;
    }

    void boolToVisibility()
    {
        QFETCH(bool, value);
        QFETCH(QVariant, parameter);
        QFETCH(bool, visible);
        BoolToVisibilityConverter converter;
        QCOMPARE(converter.Convert(value, parameter), visible);
        // And back again.
        QCOMPARE(converter.ConvertBack(visible, parameter), value);
    }

    void nullToVisibility_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("parameter");
        QTest::addColumn<bool>("visible");
        QTest::newRow("empty text") << QVariant(QString()) << QVariant() << true;
        QTest::newRow("undefined") << QVariant() << QVariant() << false;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << QVariant() << false;
        QTest::newRow("null object") << QVariant::fromValue(static_cast<QObject *>(nullptr)) << QVariant() << false;
        QTest::newRow("undefined, inverted") << QVariant() << QVariant(true) << true;
        QTest::newRow("zero, inverted") << QVariant(0) << QVariant(true) << false;
    }

    void nullToVisibility()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, parameter);
        QFETCH(bool, visible);
        QCOMPARE(NullToVisibilityConverter().Convert(value, parameter), visible);
    }

    void nullAndUndefinedFromQmlShowNothing()
    {
        QJSEngine engine;
        engine.globalObject().setProperty(QStringLiteral("converter"),
                                          engine.newQObject(new NullToVisibilityConverter));
        QCOMPARE(engine.evaluate(QStringLiteral("converter.Convert(undefined)")).toBool(), false);
        QCOMPARE(engine.evaluate(QStringLiteral("converter.Convert(null)")).toBool(), false);
        QCOMPARE(engine.evaluate(QStringLiteral("converter.Convert('')")).toBool(), true);
        QCOMPARE(engine.evaluate(QStringLiteral("converter.Convert(null, 'invert')")).toBool(), true);
    }

    void readableLargeNumber_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << 999 << "999";
        QTest::newRow("1000") << 1000 << "1k";
        QTest::newRow("1234") << 1234 << "1.2k";
        QTest::newRow("1250 rounds away from zero") << 1250 << "1.3k";
        QTest::newRow("9999") << 9999 << "10k";
        QTest::newRow("10000") << 10000 << "10k";
        QTest::newRow("12345") << 12345 << "12k";
        QTest::newRow("999999") << 999999 << "999k";
        QTest::newRow("1000000") << 1000000 << "1m";
        QTest::newRow("largest") << 2147483647 << "2,147m";
        QTest::newRow("negative") << -5 << "-5";
        QTest::newRow("large negative") << -123456 << "-123456";
    }

    void readableLargeNumber()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(ReadableLargeNumberConverter().Convert(value), text);
    }

    void readableLargeNumberFollowsTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(ReadableLargeNumberConverter().Convert(1234), QStringLiteral("1,2k"));
        QCOMPARE(ReadableLargeNumberConverter().Convert(2147483647), QStringLiteral("2.147m"));
        QLocale::setDefault(QLocale::c());
    }

    // A tab header's value with its unit, times as a person reads them.
    void detailValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("count") << "12"
                               << "Count"
                               << "12 Count";
        QTest::newRow("calories") << "350"
                                  << "Calories"
                                  << "350 Calories";
        QTest::newRow("minutes") << "75"
                                 << "Minutes"
                                 << "75 min";
        QTest::newRow("one hour") << "1"
                                  << "Hours"
                                  << "1 hour";
        QTest::newRow("a fraction of hours") << "1½"
                                             << "Hours"
                                             << "1½ hours";
        QTest::newRow("eight and more") << "8+"
                                        << "Hours"
                                        << "8+ hours";
        QTest::newRow("no value") << "· · ·"
                                  << "Minutes"
                                  << "· · ·";
        QTest::newRow("no unit") << "4"
                                 << ""
                                 << "4";
    }

    void detailValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QCOMPARE(DetailValueConverter::Convert(value, unit), text);
    }
};

QTEST_MAIN(ConvertersTest)
#include "ConvertersTest.moc"
