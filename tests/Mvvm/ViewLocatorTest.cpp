/*
 * Checks the naming convention that ties view models to views, working on names and files without
 * showing a page. A table of pairs is looked up from view model to view and, where marked, back
 * again. The other tests start from an object, as QML does, and from a view name to the file that
 * holds it. The conventions must be set before the first lookup, which initTestCase() sees to.
 */
#include "Mvvm/ViewLocator.h"
#include "Mvvm/QmlViewLocator.h"

#include "TestConventions.h"
#include "TestScreens.h"

#include <QTest>

using namespace Orzola::Mvvm;

class ViewLocatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UseApplicationConventions(); }

    void locatesViewsAndViewModelsByConvention_data()
    {
        QTest::addColumn<QString>("viewModel");
        QTest::addColumn<QString>("view");
        // Marks rows that are also looked up from view to view model. Rows with an empty view
        // cannot be, and others would not give back the exact text of the row.
        QTest::addColumn<bool>("viewFirst");

        QTest::newRow("screen shown by its page") << "Orzola::ViewModels::Screens::HomeViewModel"
                                                  << "Orzola.Views.HomePage" << true;
        QTest::newRow("page shown first gets its view model") << "Orzola::ViewModels::Screens::TourViewModel"
                                                              << "Orzola.Views.TourPage" << true;
        // Dots are accepted as well as "::". The way back gives the name with "::", so this row is
        // checked in one direction only.
        QTest::newRow("view model named with dots") << "Orzola.ViewModels.Screens.HomeViewModel"
                                                    << "Orzola.Views.HomePage" << false;
        // A page is preferred, and the name ending in View is taken when there is no such page:
        // ShellViewModel gives ShellView.
        QTest::newRow("screen shown by a view when it has no page") << "Orzola::ViewModels::Screens::ShellViewModel"
                                                                    << "Orzola.Views.ShellView" << true;
        // User controls carry no suffix, so RecipeDirectionsViewModel becomes plain
        // RecipeDirections in the mapped namespace.
        QTest::newRow("partial shown by its user control") << "Orzola::ViewModels::Partials::RecipeDirectionsViewModel"
                                                           << "Orzola.Views.UserControls.RecipeDirections" << false;
        QTest::newRow("alert shown by its control, the longest mapping winning")
            << "Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel"
            << "Orzola.Views.UserControls.Alerts.LoginAlert" << false;
        QTest::newRow("entity has no view") << "Orzola::ViewModels::Entities::RecipeViewModel"
                                            << "" << false;
        // The name fits the convention, but no view exists for it, so the result is empty and not
        // a guessed name.
        QTest::newRow("screen whose view is missing") << "Orzola::ViewModels::Screens::MissingViewModel"
                                                      << "" << false;
        QTest::newRow("not a view model") << "Orzola::Views::HomePage"
                                          << "" << false;
        QTest::newRow("page named without the page suffix in its view model")
            << "Orzola::ViewModels::Screens::MyZofsCategoryViewModel"
            << "Orzola.Views.MyZofsCategoryPage" << true;
        // The empty view model is the expected answer of the way back; there is nothing to look up
        // forwards.
        QTest::newRow("page outside the views has no view model") << ""
                                                                  << "Orzola.NavigationRootPage" << true;
    }

    void locatesViewsAndViewModelsByConvention()
    {
        QFETCH(QString, viewModel);
        QFETCH(QString, view);
        QFETCH(bool, viewFirst);
        // Rows without a view model test only the way back.
        if (!viewModel.isEmpty()) {
            QCOMPARE(ViewLocator::LocateForModelType(viewModel), view);
        }
        if (viewFirst) {
            QCOMPARE(ViewLocator::LocateTypeForViewType(view), viewModel);
        }
    }

    void locatesTheViewOfAnObject()
    {
        const Orzola::ViewModels::Screens::HomeViewModel viewModel;
        QCOMPARE(ViewLocator::LocateForModel(&viewModel), QStringLiteral("Orzola.Views.HomePage"));
        // Null is allowed and gives an empty name.
        QVERIFY(ViewLocator::LocateForModel(nullptr).isEmpty());
        // QML asks for the file of the same view; an object of no view model has none.
        QCOMPARE(QmlViewLocator::viewUrlFor(&viewModel), ViewLocator::ViewUrl(QStringLiteral("Orzola.Views.HomePage")));
        const QObject plain;
        // A plain QObject is not named like a view model, so it gives an empty URL, and so does
        // null.
        QVERIFY(QmlViewLocator::viewUrlFor(&plain).isEmpty());
        QVERIFY(QmlViewLocator::viewUrlFor(nullptr).isEmpty());
    }

    void viewFileLiesInTheFoldersOfItsNamespace()
    {
        // Each dot of the name becomes a folder step below the view root, and the last part
        // becomes the file: Alerts.LoginAlert ends as Alerts/LoginAlert.qml.
        QCOMPARE(ViewLocator::ViewUrl(QStringLiteral("Orzola.Views.UserControls.Alerts.LoginAlert")),
                 QUrl::fromLocalFile(
                     QStringLiteral(MVVM_TEST_VIEWS_DIR "/Orzola/Views/UserControls/Alerts/LoginAlert.qml")));
    }
};

QTEST_GUILESS_MAIN(ViewLocatorTest)
#include "ViewLocatorTest.moc"
