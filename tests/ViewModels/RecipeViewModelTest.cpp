/*
 * Checks how a Recipe is turned into what a screen shows: the picture address, the zof count,
 * display texts, stored image bytes and the detail tabs. Each test builds a Recipe by hand or from
 * the JSON fixture, wraps it in a RecipeViewModel and reads its getters or records its signals.
 * Slots ending in _data supply the rows for the slot of the same name. The detail tabs are filled
 * in a separate step, LoadDetails(), which is also where unreadable JSON comes to light. The
 * measure unit is a global setting, so it is fixed before the first test runs.
 */
#include "ViewModels/Entities/RecipeViewModel.h"

#include "Infrastructure/Exceptions/JsonException.h"
#include "Services/Json/RecipeJsonParser.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/RecipeDirectionsViewModel.h"
#include "ViewModels/Partials/RecipeIngredientsViewModel.h"
#include "ViewModels/Partials/RecipeNutritionViewModel.h"
#include "support/Fixtures.h"
#include "support/TemporaryHome.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orzola;
using Orzola::ViewModels::Entities::RecipeViewModel;

namespace {

Recipe Tart()
{
    // Parses the fixture afresh on each call and returns the recipe by value, so a test may change
    // its copy without affecting another.
    return RecipeJsonParser::LoadRecipeFromJToken(
        RecipeJsonParser::LoadJsonFromString(QString::fromUtf8(Testing::Fixture("recipes/complete-recipe.json"))));
}

Recipe WithZofs(int zofs, bool isZoffed)
{
    Recipe recipe;
    recipe.Zofs = zofs;
    recipe.IsZoffed = isZoffed;
    return recipe;
}

} // namespace

class RecipeViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppSettings::SetMeasureUnit(MeasureUnits::Imperial); }

    void imagePath_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("shown");

        const QString placeholder = RecipeViewModel::PlaceholderImagePath;
        // A size above 0 is appended as "=s" plus the number, so 360 gives "=s360". It comes from
        // the recipe's ImageSize.
        QTest::newRow("sized") << "https://images.example/tart" << 360 << "https://images.example/tart=s360";
        QTest::newRow("size 0 keeps the address")
            << "https://images.example/tart" << 0 << "https://images.example/tart";
        QTest::newRow("plain http") << "http://images.example/tart" << 400 << "http://images.example/tart=s400";
        QTest::newRow("no address") << "" << 360 << placeholder;
        QTest::newRow("null address") << QString() << 0 << placeholder;
        // Only http and https addresses that name a host are shown. A local file, another scheme,
        // a relative path or an empty host gives the placeholder, whatever the size.
        QTest::newRow("a local file") << "file:///etc/passwd" << 360 << placeholder;
        QTest::newRow("another scheme") << "ftp://images.example/tart" << 360 << placeholder;
        QTest::newRow("relative") << "images/tart.jpg" << 360 << placeholder;
        QTest::newRow("no host") << "https:///tart" << 360 << placeholder;
    }

    void imagePath()
    {
        QFETCH(QString, stored);
        QFETCH(int, size);
        QFETCH(QString, shown);

        Recipe recipe;
        recipe.ImagePath = stored;
        recipe.ImageSize = size;
        // The 300 is the item size and differs from every ImageSize in the rows, so mixing up the
        // two would show in the address.
        QCOMPARE(RecipeViewModel(recipe, 300).ImagePath(), shown);
    }

    void zofCountFollowsTheState_data()
    {
        QTest::addColumn<int>("zofs");
        QTest::addColumn<bool>("isZoffed");
        QTest::addColumn<bool>("newState");
        QTest::addColumn<int>("count");

        // The count moves by one with the state: 4 + 1 = 5 on saving and 10 - 1 = 9 on un-saving.
        // Un-saving at 0 stays at 0 instead of giving -1.
        QTest::newRow("saved") << 4 << false << true << 5;
        QTest::newRow("un-saved") << 10 << true << false << 9;
        QTest::newRow("never below zero") << 0 << true << false << 0;
    }

    void zofCountFollowsTheState()
    {
        QFETCH(int, zofs);
        QFETCH(bool, isZoffed);
        QFETCH(bool, newState);
        QFETCH(int, count);

        RecipeViewModel recipe(WithZofs(zofs, isZoffed), 300);
        QStringList notified;
        // "Entity" notifications are left out, so the list holds just the names of the single
        // properties, in the order they were raised.
        connect(&recipe, &RecipeViewModel::PropertyChanged, this, [&](const QString &name) {
            if (name != QLatin1String("Entity"))
                notified << name;
        });
        recipe.SetIsZoffed(newState);
        QCOMPARE(recipe.NumberOfZofs(), count);
        QCOMPARE(recipe.IsZoffed(), std::optional(newState));
        QCOMPARE(recipe.IsZoffedVisibility(), newState);
        QCOMPARE(recipe.IsNotZoffedVisibility(), !newState);
        QCOMPARE(notified,
                 QStringList({QStringLiteral("IsZoffed"), QStringLiteral("NumberOfZofs"),
                              QStringLiteral("IsZoffedVisibility"), QStringLiteral("IsNotZoffedVisibility")}));

        notified.clear();
        // Setting the state it already has, or no state at all, must neither count again nor
        // notify. For the first row a second count would give 6 instead of 5.
        recipe.SetIsZoffed(newState);
        recipe.SetIsZoffed(std::nullopt);
        QCOMPARE(recipe.NumberOfZofs(), count);
        QVERIFY(notified.isEmpty());
    }

    void displayFields()
    {
        Recipe tart = Tart();
        RecipeViewModel recipe(tart, 250);
        QCOMPARE(recipe.Name(), u"Lemon Tart & Berries"_qs);
        QCOMPARE(recipe.SourceName(), u"TARTS & CO"_qs);
        QCOMPARE(recipe.ItemSize(), 250.0);
        QCOMPARE(recipe.Details().size(), 3);
        QCOMPARE(recipe.Details().at(0), recipe.RecipeIngredientsViewModel());
        QCOMPARE(recipe.Details().at(1), recipe.RecipeNutritionViewModel());
        QCOMPARE(recipe.Details().at(2), recipe.RecipeDirectionsViewModel());
        tart.SourceName = QString();
        const QString noSource = RecipeViewModel(tart, 250).SourceName();
        // A null source name comes out as an empty string that is not null; QString tells the two
        // apart, so both are checked.
        QVERIFY(!noSource.isNull() && noSource.isEmpty());
    }

    void itemSizeNotifiesOnlyOnChange()
    {
        RecipeViewModel recipe(Recipe{}, 250);
        QSignalSpy changed(&recipe, &RecipeViewModel::ItemSizeChanged);
        // 250 is already the size given to the constructor, so only the step to 300 raises the
        // signal.
        recipe.SetItemSize(250);
        recipe.SetItemSize(300);
        QCOMPARE(changed.size(), 1);
    }

    void storedBytesGoThroughTheImageProvider()
    {
        Recipe recipe;
        QVERIFY(RecipeViewModel(recipe, 250).Image().isEmpty());
        // The length is that of the text, 15 bytes without the closing zero. The bytes need not be
        // a real picture, because the test looks only at the address built for them.
        recipe.ImageBytes = QByteArray("\x89PNG not really", 15);
        const QUrl image = RecipeViewModel(recipe, 250).Image();
        QCOMPARE(image.scheme(), u"image"_qs);
        QCOMPARE(image.host(), u"stored"_qs);
    }

    void loadDetailsFillsTheTabs()
    {
        RecipeViewModel recipe(Tart(), 250);
        recipe.LoadDetails();
        QCOMPARE(recipe.RecipeIngredientsViewModel()->Value(), u"2"_qs);
        QCOMPARE(recipe.RecipeIngredientsViewModel()->NumberOfServings(), 8);
        QCOMPARE(recipe.RecipeIngredientsViewModel()->Ingredients().at(0)->DisplayLine(), u"1/2 cups butter"_qs);
        QCOMPARE(recipe.RecipeNutritionViewModel()->Value(), u"310"_qs);
        QCOMPARE(recipe.RecipeDirectionsViewModel()->Value(), u"75"_qs);
        QCOMPARE(recipe.RecipeDirectionsViewModel()->SourceRecipeUrl(),
                 u"https://tarts.example/lemon-tart?ref=orzola"_qs);

        // A second load must refill the lists rather than add to them; appending would leave 4
        // nutrients and 4 ingredients.
        recipe.LoadDetails();
        QCOMPARE(recipe.RecipeNutritionViewModel()->Nutrients().size(), 2);
        QCOMPARE(recipe.RecipeIngredientsViewModel()->Ingredients().size(), 2);
    }

    void unreadableJsonReachesTheCaller()
    {
        Recipe broken;
        // The array and the object are never closed, so parsing fails. The constructor sits
        // outside the check and must not throw; the exception has to leave LoadDetails().
        broken.Json = QStringLiteral("{\"ingredientLines\": [");
        RecipeViewModel recipe(broken, 250);
        QVERIFY_THROWS_EXCEPTION(JsonException, recipe.LoadDetails());
    }

private:
    // Built together with the test object, so it is in place before initTestCase() writes the
    // measure unit.
    Testing::TemporaryHome m_home;
};

QTEST_GUILESS_MAIN(RecipeViewModelTest)
#include "RecipeViewModelTest.moc"
