/*
 * Exercises the three recipe tab view models directly, without any view: most tests build a fresh
 * one, feed it through LoadDetails and compare the headline, unit and lists it then reports.
 * Signal spies check that change signals fire only when a value really changes. Qt Test runs the
 * private slots as tests and pairs a slot ending in _data with the slot of the same name, which
 * then runs once per row. The measure unit is shared by all tests, so it is set once before the
 * first of them.
 */
#include "ViewModels/Partials/RecipeDirectionsViewModel.h"
#include "ViewModels/Partials/RecipeIngredientsViewModel.h"
#include "ViewModels/Partials/RecipeNutritionViewModel.h"

#include "Ingredients.h"
#include "Settings/AppSettings.h"
#include "support/TemporaryHome.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orzola;
using namespace Orzola::ViewModels::Partials;

namespace {

Nutrient Estimate(const QString &name, const QString &quantity)
{
    Nutrient nutrient(name);
    nutrient.SetDisplayQuantity(quantity);
    return nutrient;
}

// The quantity is the amount for originalServings people, which makes that number the base for
// later scaling.
Ingredient Line(const QString &name, int quantity, int originalServings)
{
    return Testing::Cups(name, Decimal(quantity), originalServings);
}

} // namespace

class RecipeTabsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected lines below are written in cups, so the unit must be fixed before any
    // DisplayLine is compared.
    void initTestCase() { AppSettings::SetMeasureUnit(MeasureUnits::Imperial); }

    void captionsAndUnitsOfNewTabs()
    {
        const RecipeIngredientsViewModel ingredients;
        const RecipeNutritionViewModel nutrition;
        const RecipeDirectionsViewModel directions;
        QCOMPARE(ingredients.Name(), u"Ingredients"_qs);
        QCOMPARE(ingredients.Unit(), u"Count"_qs);
        // isNull is stricter than isEmpty: an empty but non-null string would fail here.
        QVERIFY(ingredients.ServingsText().isNull());
        QCOMPARE(nutrition.Name(), u"Nutrition"_qs);
        QCOMPARE(nutrition.Unit(), u"Calories"_qs);
        QVERIFY(!nutrition.HasNutrients());
        QCOMPARE(directions.Name(), u"Directions"_qs);
        QCOMPARE(directions.Unit(), u"Minutes"_qs);
        QVERIFY(!directions.NavBarVisibility());
    }

    // The worked values of both descriptions of the headline, in one table.
    void prepTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("unit");

        // Neighbouring rows pin the switch points: 5400 s is still "90" minutes while 5401 s
        // becomes "1¾" hours, and 28800 s is "8" while one second more gives "8+". The results
        // don't rise evenly, as 3001 s gives 1 hour but 3300 s gives 55 minutes, so a new row
        // can't be guessed from those around it.
        const struct
        {
            int seconds;
            const char *headline;
            const char *unit;
        } rows[] = {
            {600, "10", "Minutes"},  {601, "20", "Minutes"},  {1000, "25", "Minutes"}, {2700, "45", "Minutes"},
            {3000, "50", "Minutes"}, {3001, "1", "Hours"},    {3300, "55", "Minutes"}, {3400, "65", "Minutes"},
            {3600, "1", "Hours"},    {3900, "65", "Minutes"}, {5400, "90", "Minutes"}, {5401, "1¾", "Hours"},
            {6001, "2", "Hours"},    {7200, "2", "Hours"},    {8100, "2¼", "Hours"},   {9000, "2½", "Hours"},
            {9900, "2¾", "Hours"},   {10500, "3", "Hours"},   {28800, "8", "Hours"},   {28801, "8+", "Hours"},
        };
        // The seconds form the row name, so a failure shows which duration broke. fromUtf8 is
        // needed because of the fraction characters.
        for (const auto &row : rows)
            QTest::addRow("%d s", row.seconds)
                << row.seconds << QString::fromUtf8(row.headline) << QString::fromUtf8(row.unit);
    }

    void prepTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, headline);
        QFETCH(QString, unit);

        RecipeDirectionsViewModel directions;
        directions.LoadDetails(seconds, u"Serious Eats"_qs, u"https://example.org/pho"_qs);
        QCOMPARE(directions.Value(), headline);
        QCOMPARE(directions.Unit(), unit);
        QCOMPARE(directions.SourceDisplayName(), u"Serious Eats"_qs);
        QCOMPARE(directions.SourceRecipeUrl(), u"https://example.org/pho"_qs);
    }

    // A total of zero counts as unknown: the placeholder appears instead of "0", and the unit
    // stays at its initial value.
    void noTotalTimeShowsDots()
    {
        RecipeDirectionsViewModel directions;
        directions.LoadDetails(0, {}, {});
        QCOMPARE(directions.Value(), u"· · ·"_qs);
        QCOMPARE(directions.Unit(), u"Minutes"_qs);
    }

    void caloriesHeadline_data()
    {
        QTest::addColumn<QList<Nutrient>>("nutrients");
        QTest::addColumn<QString>("value");

        QTest::newRow("calories") << QList{Estimate(u"Fat"_qs, u"12"_qs), Estimate(u"Calories"_qs, u"450"_qs)} << "450";
        QTest::newRow("no calories") << QList{Estimate(u"Fat"_qs, u"12"_qs)} << "· · ·";
        QTest::newRow("no nutrients") << QList<Nutrient>{} << "· · ·";
        // The lookup is case-sensitive, so this row shows dots although the list isn't empty and
        // HasNutrients is still true.
        QTest::newRow("case matters") << QList{Estimate(u"calories"_qs, u"450"_qs)} << "· · ·";
    }

    void caloriesHeadline()
    {
        QFETCH(QList<Nutrient>, nutrients);
        QFETCH(QString, value);

        RecipeNutritionViewModel nutrition;
        nutrition.LoadDetails(nutrients);
        QCOMPARE(nutrition.Value(), value);
        QCOMPARE(nutrition.HasNutrients(), !nutrients.isEmpty());
    }

    // Opening the same recipe again must not list its nutrients twice.
    void aSecondLoadReplacesTheNutrients()
    {
        RecipeNutritionViewModel nutrition;
        QSignalSpy hasNutrients(&nutrition, &RecipeNutritionViewModel::HasNutrientsChanged);
        const QList nutrients{Estimate(u"Calories"_qs, u"450"_qs), Estimate(u"Fat"_qs, u"12"_qs)};
        nutrition.LoadDetails(nutrients);
        nutrition.LoadDetails(nutrients);
        QCOMPARE(nutrition.Nutrients().size(), 2);
        QCOMPARE(nutrition.NutrientsModel()->rowCount(), 2);
        // The first load turns the flag from false to true; the second leaves it true and must
        // stay silent.
        QCOMPARE(hasNutrients.size(), 1);
    }

    void ingredientsFollowTheServings()
    {
        RecipeIngredientsViewModel ingredients;
        QSignalSpy servings(&ingredients, &RecipeIngredientsViewModel::NumberOfServingsChanged);
        ingredients.LoadDetails({Line(u"flour"_qs, 1, 4), Line(u"sugar"_qs, 2, 4)}, 4);
        QCOMPARE(servings.size(), 1);
        // The headline counts ingredient lines, here 2, not the 4 servings.
        QCOMPARE(ingredients.Value(), u"2"_qs);
        QCOMPARE(ingredients.OriginalNumberOfServings(), 4);
        QCOMPARE(ingredients.ServingsText(), u"SERVINGS"_qs);
        QCOMPARE(ingredients.Ingredients().size(), 2);
        QCOMPARE(ingredients.Ingredients().at(0)->DisplayLine(), u"1 cup flour"_qs);

        ingredients.SetNumberOfServings(2);
        // Amounts scale by current over original servings: flour is 1 × 2 / 4 = 1/2 and sugar 2 ×
        // 2 / 4 = 1.
        QCOMPARE(ingredients.Ingredients().at(0)->DisplayLine(), u"1/2 cups flour"_qs);
        QCOMPARE(ingredients.Ingredients().at(1)->DisplayLine(), u"1 cup sugar"_qs);
        ingredients.SetNumberOfServings(1);
        QCOMPARE(ingredients.ServingsText(), u"SERVING"_qs);
    }

    // A new view model already has 0 servings, so loading 0 changes nothing: no signal fires and
    // the text stays null, though the line itself is loaded.
    void aLoadWithTheSameServingsKeepsTheServingsText()
    {
        RecipeIngredientsViewModel ingredients;
        QSignalSpy servingsText(&ingredients, &RecipeIngredientsViewModel::ServingsTextChanged);
        ingredients.LoadDetails({Line(u"flour"_qs, 1, 0)}, 0);
        QCOMPARE(servingsText.size(), 0);
        QVERIFY(ingredients.ServingsText().isNull());
        QCOMPARE(ingredients.Ingredients().at(0)->NumberOfServings(), 0);
    }

    void aSecondLoadReplacesTheLines()
    {
        RecipeIngredientsViewModel ingredients;
        ingredients.LoadDetails({Line(u"flour"_qs, 1, 4), Line(u"sugar"_qs, 2, 4)}, 4);
        // Moves away from the loaded 4, so the next load has to reset it. If 8 survived, flour
        // would read 2 cups, and if lines were appended there would be three.
        ingredients.SetNumberOfServings(8);
        ingredients.LoadDetails({Line(u"flour"_qs, 1, 4)}, 4);
        QCOMPARE(ingredients.Ingredients().size(), 1);
        QCOMPARE(ingredients.NumberOfServings(), 4);
        QCOMPARE(ingredients.Ingredients().at(0)->DisplayLine(), u"1 cup flour"_qs);
    }

private:
    // As a member it is constructed before initTestCase touches the settings and lives until the
    // last test is done.
    Testing::TemporaryHome m_home;
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc include is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(RecipeTabsTest)
#include "RecipeTabsTest.moc"
