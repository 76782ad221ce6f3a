/*
 * Checks how an ingredient's quantity turns into text: first the number alone, then the whole line
 * after scaling to a number of servings, and last the signals and settings that change that line.
 * Table functions supply the rows, and the test of the same name builds a flour ingredient, wraps
 * it in a view model and compares the text. The measure unit in AppSettings and Qt's default
 * locale are shared by the whole process, so a test that depends on the unit sets it before
 * reading the text, and the locale is put back before each test.
 */
#include "ViewModels/Partials/IngredientViewModel.h"

#include "Ingredients.h"
#include "Settings/AppSettings.h"
#include "support/TemporaryHome.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

// Lets Decimal travel through the test table as a column value; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Orzola::Decimal)

using namespace Orzola;
using Orzola::ViewModels::Partials::IngredientViewModel;

namespace {

// Quantities are given as text because a double cannot hold a value such as 0.135 exactly, and the
// rounding rows depend on exact ties.
Decimal Parsed(const QString &text)
{
    const std::optional<Decimal> value = Decimal::Parse(text);
    // A mistyped test value ends the run here with its text, before the empty optional could be
    // dereferenced below.
    if (!value)
        qFatal("test value %s does not parse", qPrintable(text));
    return *value;
}

Ingredient Flour(const QString &quantity, int originalServings)
{
    Ingredient flour = Testing::Cups(QStringLiteral("flour"), Parsed(quantity), originalServings);
    // Worded differently from the composed "1 cup flour", so a test can tell which of the two
    // texts was shown.
    flour.WholeLine = QStringLiteral("1 cup of flour, sifted");
    return flour;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// it is named after.
class IngredientViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each table row, which undoes the German locale set by one
    // of the tests.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void transformQuantity_data()
    {
        QTest::addColumn<MeasureUnits>("measureUnit");
        QTest::addColumn<bool>("isDecimal");
        QTest::addColumn<Decimal>("value");
        QTest::addColumn<QString>("shown");

        struct Row
        {
            const char *name;
            Decimal value;
            const char *fraction;
        };
        // The part after the whole number goes to the nearest listed fraction: 0.3 is 0.05 from
        // 1/4 but 0.075 from 3/8, so it shows 1/4. An exact tie takes the smaller one, as with
        // 0.3125. Anything above 7/8 goes up to the next whole, even 0.88, which lies only 0.005
        // from 7/8. A third is not among the choices, hence 3/8, while two thirds is.
        const Row fractions[] = {
            {"half", Parsed(u"0.5"_qs), "1/2"},
            {"one and a half", Parsed(u"1.5"_qs), "1 1/2"},
            {"whole", Decimal(2), "2"},
            {"0.3 nearer a quarter", Parsed(u"0.3"_qs), "1/4"},
            {"0.33 nearer three eighths", Parsed(u"0.33"_qs), "3/8"},
            {"tie between 1/4 and 3/8 goes down", Parsed(u"0.3125"_qs), "1/4"},
            {"2.9 goes up", Parsed(u"2.9"_qs), "3"},
            {"above seven eighths goes up", Parsed(u"0.88"_qs), "1"},
            {"seven eighths itself", Parsed(u"0.875"_qs), "7/8"},
            {"tie between 3/4 and 7/8 goes down", Parsed(u"0.8125"_qs), "3/4"},
            {"tiny drops to zero", Parsed(u"0.02"_qs), "0"},
            {"tiny above a whole", Parsed(u"1.03"_qs), "1"},
            {"an eleventh", Parsed(u"0.09"_qs), "1/11"},
            {"a third shows 3/8", Decimal(1) / Decimal(3), "3/8"},
            {"two thirds", Decimal(2) / Decimal(3), "2/3"},
            {"scaled 250 by 3/4", Decimal(250) * Decimal(3) / Decimal(4), "187 1/2"},
            {"whole beyond 32 bits", Parsed(u"5000000000.5"_qs), "5000000000 1/2"},
        };
        // The fraction path is the same in imperial, and in metric for lines not marked decimal.
        for (const Row &row : fractions) {
            // Each value is entered twice under different row names, so a failure tells which unit
            // broke.
            QTest::addRow("imperial, %s", row.name)
                << MeasureUnits::Imperial << false << row.value << QString::fromUtf8(row.fraction);
            QTest::addRow("metric non-decimal, %s", row.name)
                << MeasureUnits::Metric << false << row.value << QString::fromUtf8(row.fraction);
        }

        // Exact ties at the third decimal go to the even digit: 0.125 lies between 0.12 and 0.13
        // and gives 0.12, while 0.135 lies between 0.13 and 0.14 and gives 0.14.
        QTest::newRow("metric, half to even down") << MeasureUnits::Metric << true << Parsed(u"0.125"_qs) << "0.12";
        QTest::newRow("metric, half to even up") << MeasureUnits::Metric << true << Parsed(u"0.135"_qs) << "0.14";
        // Rounding to two places leaves the trailing zero, so 0.4995 reads 0.50; the next rows
        // show that values with fewer decimals are not padded.
        QTest::newRow("metric, more decimals keep two")
            << MeasureUnits::Metric << true << Parsed(u"0.4995"_qs) << "0.50";
        QTest::newRow("metric, whole stays whole") << MeasureUnits::Metric << true << Decimal(2) << "2";
        QTest::newRow("metric, one decimal stays") << MeasureUnits::Metric << true << Parsed(u"187.5"_qs) << "187.5";
        QTest::newRow("metric, no grouping") << MeasureUnits::Metric << true << Parsed(u"12500.25"_qs) << "12500.25";
        // A line marked decimal still shows fractions when the user reads imperial.
        QTest::newRow("imperial decimal line, 187.5")
            << MeasureUnits::Imperial << true << Parsed(u"187.5"_qs) << "187 1/2";
        QTest::newRow("imperial decimal line, 0.125") << MeasureUnits::Imperial << true << Parsed(u"0.125"_qs) << "1/8";
    }

    void transformQuantity()
    {
        QFETCH(MeasureUnits, measureUnit);
        QFETCH(bool, isDecimal);
        QFETCH(Decimal, value);
        QFETCH(QString, shown);

        AppSettings::SetMeasureUnit(measureUnit);
        // Only IsDecimal matters here: the value goes in as an argument, so this quantity and
        // these servings do not affect the text.
        Ingredient ingredient = Flour(u"1"_qs, 4);
        ingredient.IsDecimal = isDecimal;
        const IngredientViewModel line(ingredient);
        QCOMPARE(line.TransformQuantity(value), shown);
    }

    void metricUsesTheUsersDecimalPoint()
    {
        AppSettings::SetMeasureUnit(MeasureUnits::Metric);
        // Germany writes a decimal comma and groups thousands with a point, so this covers both
        // the comma and the missing grouping: 12500,25 and not 12.500,25.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Ingredient ingredient = Flour(u"1"_qs, 4);
        ingredient.IsDecimal = true;
        const IngredientViewModel line(ingredient);
        QCOMPARE(line.TransformQuantity(Parsed(u"12500.25"_qs)), u"12500,25"_qs);
    }

    void displayLine_data()
    {
        QTest::addColumn<Ingredient>("ingredient");
        QTest::addColumn<MeasureUnits>("measureUnit");
        QTest::addColumn<int>("servings");
        QTest::addColumn<QString>("line");

        // The shown quantity is quantity × servings / original servings, here 1 × 2 / 4 = 1/2.
        // Every quantity other than exactly one takes the plural unit, even one below it.
        QTest::newRow("halved") << Flour(u"1"_qs, 4) << MeasureUnits::Imperial << 2 << "1/2 cups flour";
        QTest::newRow("as written, singular") << Flour(u"1"_qs, 4) << MeasureUnits::Imperial << 4 << "1 cup flour";
        QTest::newRow("doubled") << Flour(u"1"_qs, 4) << MeasureUnits::Imperial << 8 << "2 cups flour";
        QTest::newRow("a third, plural") << Flour(u"1"_qs, 3) << MeasureUnits::Imperial << 1 << "3/8 cups flour";
        // The singular is chosen by value and not by digits: 1.00 × 2 / 2 still counts as one.
        QTest::newRow("1.00 is exactly one") << Flour(u"1.00"_qs, 2) << MeasureUnits::Imperial << 2 << "1 cup flour";
        // Not scalable: shown as written instead of dividing by zero.
        QTest::newRow("no original servings")
            << Flour(u"1.5"_qs, 0) << MeasureUnits::Imperial << 6 << "1 1/2 cups flour";

        // Scales to 250 × 3 / 4 = 187.5, which the decimal flag alone then shows as 187.5 or as
        // 187 1/2.
        Ingredient metric = Flour(u"250"_qs, 4);
        metric.Unit = metric.UnitPlural = QStringLiteral("g");
        metric.IsDecimal = true;
        QTest::newRow("metric decimal") << metric << MeasureUnits::Metric << 3 << "187.5 g flour";
        Ingredient metricFraction = metric;
        metricFraction.IsDecimal = false;
        QTest::newRow("metric not decimal") << metricFraction << MeasureUnits::Metric << 3 << "187 1/2 g flour";

        Ingredient noUnit = Flour(u"2"_qs, 2);
        noUnit.Name = QStringLiteral("eggs");
        noUnit.Unit = noUnit.UnitPlural = QString();
        // The empty unit still keeps the blank on either side of it, so two blanks in a row are
        // expected.
        QTest::newRow("no unit, two blanks") << noUnit << MeasureUnits::Imperial << 2 << "2  eggs";

        // Without a name the original wording is shown untouched, so the quantity is not halved
        // although 2 of 4 servings are asked for.
        Ingredient noName = Flour(u"1"_qs, 4);
        noName.Name = QString();
        QTest::newRow("no name shows the whole line")
            << noName << MeasureUnits::Imperial << 2 << "1 cup of flour, sifted";
        // A zero quantity drops both the number and the unit, whatever the servings.
        Ingredient noQuantity = Flour(u"0"_qs, 4);
        QTest::newRow("no quantity shows the name") << noQuantity << MeasureUnits::Imperial << 7 << "flour";
    }

    void displayLine()
    {
        QFETCH(Ingredient, ingredient);
        QFETCH(MeasureUnits, measureUnit);
        QFETCH(int, servings);
        QFETCH(QString, line);

        AppSettings::SetMeasureUnit(measureUnit);
        IngredientViewModel viewModel(ingredient);
        viewModel.SetNumberOfServings(servings);
        QCOMPARE(viewModel.DisplayLine(), line);
    }

    void servingsNotifyTheLineOnlyOnChange()
    {
        IngredientViewModel viewModel(Flour(u"1"_qs, 4));
        QSignalSpy lineChanged(&viewModel, &IngredientViewModel::DisplayLineChanged);
        QSignalSpy anyChange(&viewModel, &IngredientViewModel::PropertyChanged);
        // A new view model already stands at zero servings, so setting zero is no change and must
        // stay silent.
        viewModel.SetNumberOfServings(0);
        QCOMPARE(lineChanged.size(), 0);
        viewModel.SetNumberOfServings(2);
        QCOMPARE(lineChanged.size(), 1);
        QCOMPARE(anyChange.size(), 1);
        // The general signal carries the name of the changed property as its first argument.
        QCOMPARE(anyChange.at(0).at(0).toString(), u"DisplayLine"_qs);
        viewModel.SetNumberOfServings(2);
        QCOMPARE(lineChanged.size(), 1);
    }

    // The view model is neither rebuilt nor given new servings between the two reads, so the line
    // has to be worked out from the current setting on each read. The scaled quantity stays 0.125
    // × 4 / 4 = 0.125 throughout.
    void theLineFollowsTheMeasureUnit()
    {
        Ingredient metric = Flour(u"0.125"_qs, 4);
        metric.IsDecimal = true;
        metric.Unit = metric.UnitPlural = QStringLiteral("kg");
        IngredientViewModel viewModel(metric);
        viewModel.SetNumberOfServings(4);
        AppSettings::SetMeasureUnit(MeasureUnits::Metric);
        QCOMPARE(viewModel.DisplayLine(), u"0.12 kg flour"_qs);
        AppSettings::SetMeasureUnit(MeasureUnits::Imperial);
        QCOMPARE(viewModel.DisplayLine(), u"1/8 kg flour"_qs);
    }

private:
    // A member, so that it lasts as long as the test object and spans all the test functions.
    Testing::TemporaryHome m_home;
};

QTEST_GUILESS_MAIN(IngredientViewModelTest)
#include "IngredientViewModelTest.moc"
