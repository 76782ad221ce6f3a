/*
 * Checks how a selection of collections is filled from a recipe and changed by clicks, without any
 * window. The data-driven test builds a recipe and three collections, selects an unrelated one
 * first, and then lets the recipe's own list decide the selection. The second test counts change
 * signals over a run of toggles and a clear, so both the contents and the notifications are
 * covered.
 */
#include "Views/Helpers/CollectionSelection.h"
#include "Mvvm/BindableCollection.h"
#include "ViewModels/Entities/CollectionViewModel.h"
#include "ViewModels/Entities/RecipeViewModel.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace Orzola;
using Orzola::ViewModels::Entities::CollectionViewModel;
using Orzola::ViewModels::Entities::RecipeViewModel;
using Orzola::Views::Helpers::CollectionSelection;

// QTest columns store their values in QVariant, which needs this type declared; the macro must
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<QStringList>)

class CollectionSelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theRecipesCollectionsAreSelected_data()
    {
        QTest::addColumn<bool>("zoffed");
        QTest::addColumn<std::optional<QStringList>>("holding");
        QTest::addColumn<QStringList>("selected");

        // Also serves as the expected result, so the order of the names counts as well.
        const QStringList two{QStringLiteral("desserts"), QStringLiteral("weekend")};
        QTest::newRow("saved in two") << true << std::optional<QStringList>(two) << two;
        // Ordinal: another case is another collection.
        QTest::newRow("case differs") << true << std::optional<QStringList>(QStringList{QStringLiteral("Desserts")})
                                      << QStringList();
        // "gone" is not among the three collections on offer, so only "weekend" is left of the two
        // names.
        QTest::newRow("one not listed") << true
                                        << std::optional<QStringList>(
                                               QStringList{QStringLiteral("gone"), QStringLiteral("weekend")})
                                        << QStringList{QStringLiteral("weekend")};
        // The list is filled but the flag is false, and the flag wins: nothing is selected.
        QTest::newRow("not saved") << false << std::optional<QStringList>(two) << QStringList();
        // An optional without a value and one holding an empty list are different inputs that must
        // both select nothing.
        QTest::newRow("no list") << true << std::optional<QStringList>() << QStringList();
        QTest::newRow("empty list") << true << std::optional<QStringList>(QStringList()) << QStringList();
    }

    void theRecipesCollectionsAreSelected()
    {
        QFETCH(bool, zoffed);
        QFETCH(std::optional<QStringList>, holding);
        QFETCH(QStringList, selected);

        Recipe entity;
        entity.ServerId = QStringLiteral("lemon-tart");
        entity.IsZoffed = zoffed;
        entity.Collections = holding;
        RecipeViewModel recipe(entity, 100);
        Mvvm::BindableCollection<std::shared_ptr<CollectionViewModel>> collections;
        // "soups" is in no row's list, so it can be in the selection only through the toggle
        // below.
        for (const char *urlName : {"desserts", "weekend", "soups"}) {
            Collection collection;
            collection.UrlName = QString::fromLatin1(urlName);
            collection.Name = collection.UrlName;
            collections.Add(std::make_shared<CollectionViewModel>(collection));
        }

        // Declared after the recipe and the collections, whose addresses it is given, so it is
        // destroyed before them.
        CollectionSelection selection;
        selection.SetRecipe(&recipe);
        selection.SetCollections(&collections);
        // This earlier choice must disappear: the recipe's collections replace the selection and
        // are not added to it. In the rows that expect nothing, it is what gives the call
        // something to clear.
        selection.toggle(QStringLiteral("soups"));
        selection.selectRecipeCollections();
        QCOMPARE(selection.SelectedUrlNames(), selected);
    }

    void clicksToggleAndClearEmpties()
    {
        CollectionSelection selection;
        QSignalSpy changed(&selection, &CollectionSelection::selectedUrlNamesChanged);
        selection.toggle(QStringLiteral("desserts"));
        selection.toggle(QStringLiteral("weekend"));
        // Names stand in the order they were clicked; the second click on "desserts" then takes it
        // out and leaves "weekend".
        QCOMPARE(selection.SelectedUrlNames(), (QStringList{QStringLiteral("desserts"), QStringLiteral("weekend")}));
        selection.toggle(QStringLiteral("desserts"));
        QCOMPARE(selection.SelectedUrlNames(), QStringList{QStringLiteral("weekend")});
        selection.clear();
        QVERIFY(selection.SelectedUrlNames().isEmpty());
        // Three toggles and one clear make four signals. The call that follows has no recipe and
        // nothing to change, so the count stays at four.
        QCOMPARE(changed.count(), 4);
        // Without a recipe, loading the collections selects nothing.
        selection.selectRecipeCollections();
        QCOMPARE(changed.count(), 4);
    }
};

// Nothing here needs a screen, so the test runs on a plain core application.
QTEST_GUILESS_MAIN(CollectionSelectionTest)
#include "CollectionSelectionTest.moc"
