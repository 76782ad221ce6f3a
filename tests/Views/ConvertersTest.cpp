/*
 * Checks the value converters that the QML pages use, mostly through tables of input and expected
 * output. The conversions cover scroll offsets, visibility, shortened large numbers, nutrient
 * texts and recipe details, with the odd inputs QML can pass, such as undefined, null and lists of
 * another type. The converters are made afresh or called statically, so no state passes between
 * rows; the one thing shared is the default locale, which the number tests set themselves.
 */
#include "Models/Entities/Nutrient.h"
#include "Mvvm/BindableCollection.h"
#include "Views/Converters/BoolToVisibilityConverter.h"
#include "Views/Converters/DetailValueConverter.h"
#include "Views/Converters/NullToVisibilityConverter.h"
#include "Views/Converters/NutrientConverter.h"
#include "Views/Converters/ParallaxConverter.h"
#include "Views/Converters/ReadableLargeNumberConverter.h"

#include <QJSEngine>
#include <QLocale>
#include <QTest>

using namespace Orzola::Views::Converters;
using Orzola::Nutrient;

namespace {

// Makes one nutrient. A percent of -1 stands for no share, and a quantity text of "-1" for no
// estimate; the expected results below rely on both.
Nutrient NutrientOf(const QString &name, const QString &quantity, const QString &unit, int percent)
{
    Nutrient nutrient(name);
    nutrient.SetDisplayQuantity(quantity);
    nutrient.Unit = unit;
    nutrient.Percent = percent;
    return nutrient;
}

// A recipe's estimates: fat with a share of the daily value, sugar without one, fibre "less
// than" a gram, and sodium without an estimate.
QList<Nutrient> Estimates()
{
    return {NutrientOf(QStringLiteral("TotalFat"), QStringLiteral("12.5"), QStringLiteral("g"), 18),
            NutrientOf(QStringLiteral("Sugar"), QStringLiteral("4"), QStringLiteral("g"), -1),
            NutrientOf(QStringLiteral("Fiber"), QStringLiteral("less than 1"), QStringLiteral("g"), 2),
            NutrientOf(QStringLiteral("Sodium"), QStringLiteral("-1"), QStringLiteral("mg"), -1)};
}

} // namespace

class ConvertersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parallax_data()
    {
        // A QVariant column lets one table hold a double, an integer and no value at all.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("distance");
        // Index 1 in a window 400 wide, the start position at its default of 2.
        QTest::newRow("on the start page") << QVariant(3.0) << 1.0 << 0.0;
        // The distance is (value - start - index) * width * factor, here (3.5 - 2 - 1) * 400 * 1 =
        // 200.
        QTest::newRow("half a page on") << QVariant(3.5) << 1.0 << 200.0;
        // One page too early gives (2 - 2 - 1) * 400 = -400, so the sign tells the side.
        QTest::newRow("a page before") << QVariant(2.0) << 1.0 << -400.0;
        QTest::newRow("an integer") << QVariant(3) << 1.0 << 0.0;
        // A missing value must give 0. Read as the number 0 it would give (0 - 2 - 1) * 400 =
        // -1200.
        QTest::newRow("nothing") << QVariant() << 1.0 << 0.0;
        // The 200 from the row above, halved by the factor.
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
        // The presence of a parameter inverts, not its value, so false inverts just as "x" and 0
        // do.
        QTest::newRow("any parameter inverts, even false") << true << QVariant(false) << false;
        QTest::newRow("false, inverted") << false << QVariant(0) << true;
        // This variant is valid although it holds null, so a check for validity alone would take
        // it for a parameter and invert.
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
        // An empty text is still a value and shows; only undefined, null and a null object count
        // as nothing in this table.
        QTest::newRow("empty text") << QVariant(QString()) << QVariant() << true;
        QTest::newRow("undefined") << QVariant() << QVariant() << false;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << QVariant() << false;
        // The variant has a type and is valid, and only the pointer in it is null, so the
        // converter has to look inside.
        QTest::newRow("null object") << QVariant::fromValue(static_cast<QObject *>(nullptr)) << QVariant() << false;
        QTest::newRow("undefined, inverted") << QVariant() << QVariant(true) << true;
        // Zero counts as a value, which would be visible, and the parameter turns that into
        // hidden.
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
        // The converter has no parent, so the engine takes ownership and deletes it.
        engine.globalObject().setProperty(QStringLiteral("converter"),
                                          engine.newQObject(new NullToVisibilityConverter));
        // With one argument the call relies on the default of the second parameter, as a binding
        // in QML would.
        QCOMPARE(engine.evaluate(QStringLiteral("converter.Convert(undefined)")).toBool(), false);
        QCOMPARE(engine.evaluate(QStringLiteral("converter.Convert(null)")).toBool(), false);
        QCOMPARE(engine.evaluate(QStringLiteral("converter.Convert('')")).toBool(), true);
        QCOMPARE(engine.evaluate(QStringLiteral("converter.Convert(null, 'invert')")).toBool(), true);
    }

    void readableLargeNumber_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // Below 1,000 the number stays as it is.
        QTest::newRow("999") << 999 << "999";
        QTest::newRow("1000") << 1000 << "1k";
        // From 1,000 up to 9,999 one decimal is kept: 1.234 becomes 1.2, while a decimal of zero
        // is dropped, as in "1k".
        QTest::newRow("1234") << 1234 << "1.2k";
        // 1.25 lies exactly between two results; rounding half to even would give 1.2.
        QTest::newRow("1250 rounds away from zero") << 1250 << "1.3k";
        // 9.999 rounds up to 10.0 and loses its zero, so it reads the same as 10000.
        QTest::newRow("9999") << 9999 << "10k";
        QTest::newRow("10000") << 10000 << "10k";
        QTest::newRow("12345") << 12345 << "12k";
        // From 10,000 on the thousands are cut off, not rounded: 999.999 gives 999, where rounding
        // would give "1000k".
        QTest::newRow("999999") << 999999 << "999k";
        QTest::newRow("1000000") << 1000000 << "1m";
        // The largest int has 2,147 whole millions, so the shortened number needs a group
        // separator of its own.
        QTest::newRow("largest") << 2147483647 << "2,147m";
        QTest::newRow("negative") << -5 << "-5";
        // Negative numbers are neither shortened nor grouped, however large.
        QTest::newRow("large negative") << -123456 << "-123456";
    }

    void readableLargeNumber()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        // The converter writes with the default locale, and the expected texts use a point for
        // decimals and a comma for groups.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(ReadableLargeNumberConverter().Convert(value), text);
    }

    void readableLargeNumberFollowsTheLocale()
    {
        // German swaps the two signs: a comma before the decimal and a point between groups.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(ReadableLargeNumberConverter().Convert(1234), QStringLiteral("1,2k"));
        QCOMPARE(ReadableLargeNumberConverter().Convert(2147483647), QStringLiteral("2.147m"));
        // Leaves a neutral locale behind, so that later tests do not inherit the German one.
        QLocale::setDefault(QLocale::c());
    }

    // A tab header's value with its unit, times as a person reads them.
    // The nutrients come as the view model's collection, as a list, or as a list from QML.
    void nutrient_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QVariant>("expected");

        // The same nine cases run for each kind of container; its name at the front of the row
        // name keeps the rows apart.
        for (const char *container : {"collection", "list", "variant list"}) {
            QTest::addRow("%s: quantity and unit", container)
                << container << "TotalFat|DisplayQuantity|Unit" << QVariant(QStringLiteral("12.5g"));
            // The percent sign comes from the converter, as the parameter names no unit.
            QTest::addRow("%s: share of the daily value", container)
                << container << "TotalFat|Percent" << QVariant(QStringLiteral("18%"));
            // The words "less than" shrink to a sign and the unit is still added: "less than 1"
            // and "g" give "< 1g".
            QTest::addRow("%s: less than", container)
                << container << "Fiber|DisplayQuantity|Unit" << QVariant(QStringLiteral("< 1g"));
            QTest::addRow("%s: no share read", container) << container << "Sugar|Percent" << QVariant();
            QTest::addRow("%s: no estimate", container) << container << "Sodium|DisplayQuantity|Unit" << QVariant();
            QTest::addRow("%s: no such nutrient", container) << container << "Protein|DisplayQuantity" << QVariant();
            QTest::addRow("%s: no such property", container) << container << "TotalFat|Colour" << QVariant();
            // An unknown second property is left out and the first is kept, whereas an unknown
            // first property gives no result at all.
            QTest::addRow("%s: no such second property", container)
                << container << "TotalFat|DisplayQuantity|Colour" << QVariant(QStringLiteral("12.5"));
            QTest::addRow("%s: no property named", container) << container << "TotalFat" << QVariant();
        }
        // "nothing" matches no branch in the test, so the converter gets an invalid variant.
        QTest::newRow("no nutrients at all") << "nothing"
                                             << "TotalFat|Percent" << QVariant();
        // The list is a proper one, but its items are plain numbers, in which no nutrient can be
        // found.
        QTest::newRow("a list of something else") << "numbers"
                                                  << "TotalFat|Percent" << QVariant();
    }

    void nutrient()
    {
        QFETCH(QString, container);
        QFETCH(QString, parameter);
        QFETCH(QVariant, expected);
        // Declared outside the branches because the variant holds only its address, which must
        // still be good when Convert() runs.
        Orzola::Mvvm::BindableCollection<Nutrient> collection;
        QVariant value;
        if (container == QLatin1String("collection")) {
            for (const Nutrient &nutrient : Estimates())
                collection.Add(nutrient);
            // Passed as a plain QObject pointer, so the converter has to find out for itself that
            // it is a collection of nutrients.
            value = QVariant::fromValue(static_cast<QObject *>(&collection));
        } else if (container == QLatin1String("list")) {
            value = QVariant::fromValue(Estimates());
        } else if (container == QLatin1String("variant list")) {
            QVariantList items;
            for (const Nutrient &nutrient : Estimates())
                items.append(QVariant::fromValue(nutrient));
            value = items;
        } else if (container == QLatin1String("numbers")) {
            value = QVariantList{1, 2};
        }

        const QVariant converted = NutrientConverter().Convert(value, parameter);

        // Compared first because an invalid variant also turns into an empty text, so the texts
        // alone could not tell no result from an empty one.
        QCOMPARE(converted.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(converted.toString(), expected.toString());
    }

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
        // Minutes are only abbreviated, not turned into hours: 75 stays 75.
        QTest::newRow("minutes") << "75"
                                 << "Minutes"
                                 << "75 min";
        // Only this exact text takes the singular; "1½" and "8+" below are plural.
        QTest::newRow("one hour") << "1"
                                  << "Hours"
                                  << "1 hour";
        QTest::newRow("a fraction of hours") << "1½"
                                             << "Hours"
                                             << "1½ hours";
        QTest::newRow("eight and more") << "8+"
                                        << "Hours"
                                        << "8+ hours";
        // The placeholder for a missing value is shown without its unit.
        QTest::newRow("no value") << "· · ·"
                                  << "Minutes"
                                  << "· · ·";
        // Without a unit there must be no space left at the end.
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
