#include "ViewModels/Screens/MyZofsViewModel.h"

#include "CollectionsStandIn.h"
#include "HtmlShape.h"
#include "Platform/DataTransferManager.h"
#include "ScreenConventions.h"
#include "ScreenServices.h"
#include "Settings/AppSettings.h"
#include "ViewModels/Partials/Alerts/SessionEndedAlertViewModel.h"

#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::Await;
using Orzola::Testing::CollectionsStandIn;
using Orzola::ViewModels::Entities::RecipeViewModel;
using Orzola::ViewModels::Partials::Alerts::LoginAlertViewModel;
using Orzola::ViewModels::Partials::Alerts::SessionEndedAlertViewModel;
using Orzola::ViewModels::Screens::MyZofsViewModel;

namespace {

// Reads the ids of the recipes loaded so far, in display order; pages not yet asked for are not
// included.
QStringList ShownIds(MyZofsViewModel &screen)
{
    QStringList ids;
    for (const auto &recipe : screen.RecipeListViewModel()->Recipes())
        ids.append(recipe->ServerId());
    return ids;
}

QStringList Numbered(const QString &prefix, int from, int to)
{
    QStringList ids;
    for (int i = from; i <= to; ++i)
        ids.append(QStringLiteral("%1-%2").arg(prefix).arg(i));
    return ids;
}

} // namespace

// The screen of one collection against the real collections and authentication services, the
// stand-in recipe service and a database in a temporary folder; alerts go to a recording layer.
class MyZofsViewModelTest : public QObject, protected Testing::ScreenServices
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check here keeps QtTest from running any of the tests.
    void initTestCase()
    {
        QVERIFY(UsePrivateHome());
        // The stand-in pages of views/.
        Orzola::Testing::UseScreenConventions(QUrl::fromLocalFile(QStringLiteral(ORZOLA_TEST_VIEWS_DIR "/")));
    }

    void init()
    {
        QVERIFY(StartStandIn());
        m_standIn = std::make_unique<CollectionsStandIn>(*m_server);
        // The sizes are chosen around the page of 15: 20 and 17 need a second page, 3 fits in one,
        // and 0 gives the empty state. The order matters too, since tests use the positions 0 to
        // 3.
        m_standIn->Collections = {
            CollectionsStandIn::Numbered(QStringLiteral("all-zofs"), QStringLiteral("All Zofs"), 20),
            CollectionsStandIn::Numbered(QStringLiteral("weeknight"), QStringLiteral("Weeknight Dinners"), 3),
            CollectionsStandIn::Numbered(QStringLiteral("baking"), QStringLiteral("Baking"), 17),
            CollectionsStandIn::Numbered(QStringLiteral("for-guests"), QStringLiteral("For Guests"), 0)};

        QVERIFY(StartServices());
        StartNavigation();
        OfferSignInAlert();
        CountFailures();

        m_screen = std::make_unique<MyZofsViewModel>(m_auth, m_navigation, m_events, m_analytics, m_collections,
                                                     m_repository, m_platform);
        m_shared.clear();
        Platform::DataTransferManager::GetForCurrentView()->SetShareUIPresenter(
            [this](const Platform::DataPackage &package) { m_shared.append(package); });
    }

    // The presenter captures this and is held by the share manager, not by the screen, so
    // resetting the screen would leave it in place; it is replaced by an empty one.
    void cleanup()
    {
        CloseDialogs();
        m_screen.reset();
        Platform::DataTransferManager::GetForCurrentView()->SetShareUIPresenter({});
        // Nothing answers any more before the answers' data goes.
        m_server.reset();
        m_standIn.reset();
        StopServices();
    }

    // The first collection is titled "My Zofs" whatever its own name is, while others show their
    // name. A name that matches none selects index -1 and falls back to the recipes of the first
    // collection.
    void opensTheNamedCollectionPageByPage_data()
    {
        QTest::addColumn<QVariant>("parameter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<int>("total");

        QTest::newRow("no name: the first collection") << QVariant() << 0 << "My Zofs"
                                                       << "all-zofs" << 20;
        QTest::newRow("the first by its name") << QVariant(QStringLiteral("All Zofs")) << 0 << "My Zofs"
                                               << "all-zofs" << 20;
        QTest::newRow("the third collection") << QVariant(QStringLiteral("Baking")) << 2 << "Baking"
                                              << "baking" << 17;
        QTest::newRow("a name of none: all saved recipes") << QVariant(QStringLiteral("Desserts")) << -1 << "My Zofs"
                                                           << "all-zofs" << 20;
    }

    void opensTheNamedCollectionPageByPage()
    {
        QFETCH(QVariant, parameter);
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, collection);
        QFETCH(int, total);
        SignIn();
        m_screen->SetParameter(parameter);

        m_screen->Activate();

        // The visit is counted only once the first page is in, so the checks after this wait need
        // no retry.
        QTRY_COMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Collections")});
        QCOMPARE(m_screen->SelectedCollectionIndex(), index);
        QCOMPARE(m_screen->PageTitle(), title);
        // Both sizes used here, 20 and 17, exceed a page, so exactly 1 to 15 must be shown before
        // more is asked for.
        QCOMPARE(ShownIds(*m_screen), Numbered(collection, 1, 15));
        QVERIFY(!m_screen->IsPotAnimationVisible());
        QVERIFY(!m_screen->IsEmpty());

        // The grid's end asks for the next page.
        Await(m_screen->RecipeListViewModel()->Recipes().LoadMoreItemsAsync(15));
        // The second page is appended to the first: for baking it brings 16 and 17, although 15
        // were asked for.
        QCOMPARE(ShownIds(*m_screen), Numbered(collection, 1, total));
        // The second offset equals the number of recipes already shown; a wrong one would repeat
        // or skip recipes.
        QCOMPARE(m_standIn->Pages, QStringList({collection + QStringLiteral(" offset=0 limit=15"),
                                                collection + QStringLiteral(" offset=15 limit=15")}));
        QCOMPARE(m_failures, 0);
    }

    // The two rows differ in what leaving does to the list, so the second visit starts once from
    // an empty list and once from a filled one.
    void twoCollectionsOpenedOneAfterTheOther_data()
    {
        QTest::addColumn<bool>("recipeOpenedBetween");
        QTest::newRow("straight") << false;
        QTest::newRow("a recipe of the first opened, then the menu") << true;
    }

    // The page is kept between visits: the second visit must show the second collection.
    void twoCollectionsOpenedOneAfterTheOther()
    {
        QFETCH(bool, recipeOpenedBetween);
        SignIn();
        m_screen->SetParameter(QStringLiteral("Baking"));
        m_screen->Activate();
        QTRY_COMPARE(ShownIds(*m_screen), Numbered(QStringLiteral("baking"), 1, 15));
        if (recipeOpenedBetween)
            OpenRecipe(0);
        m_screen->Deactivate(false);
        // Leaving empties the list unless a recipe was opened from it; then it is kept for the way
        // back.
        QCOMPARE(m_screen->RecipeListViewModel()->Recipes().isEmpty(), !recipeOpenedBetween);

        // With the list kept, only the changed parameter tells the screen that Baking's recipes no
        // longer fit.
        m_screen->SetParameter(QStringLiteral("All Zofs"));
        m_screen->Activate();

        QTRY_COMPARE(m_analytics->PageVisits.size(), 2);
        QCOMPARE(m_screen->PageTitle(), QStringLiteral("My Zofs"));
        // Ids of both collections carry their own prefix, so any recipe left over from Baking
        // would show here.
        QCOMPARE(ShownIds(*m_screen), Numbered(QStringLiteral("all-zofs"), 1, 15));
        QCOMPARE(m_failures, 0);
    }

    // A kept list is shown again without a request only if the opened recipe still belongs to the
    // collection and the session is the same; each row touches one of these conditions.
    void returnFromARecipe_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("untouched") << "none" << false;
        QTest::newRow("un-Zoffed on the recipe screen") << "unzof" << true;
        QTest::newRow("taken out of the collection") << "removed" << true;
        QTest::newRow("collections given by name") << "named" << false;
        // The session ended on the recipe screen and the cook signed in again there.
        QTest::newRow("signed in again on the recipe screen") << "signed in again" << true;
    }

    void returnFromARecipe()
    {
        QFETCH(QString, change);
        QFETCH(bool, reloads);
        SignIn();
        m_screen->SetParameter(QStringLiteral("Baking"));
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        // A copy of the list that shares ownership of the view models. They stay alive after a
        // reload, so a new one cannot have the address of an old one, and the pointer comparisons
        // below can be relied on.
        const QList<std::shared_ptr<RecipeViewModel>> before(m_screen->RecipeListViewModel()->Recipes().begin(),
                                                             m_screen->RecipeListViewModel()->Recipes().end());
        OpenRecipe(1);
        m_screen->Deactivate(false);

        const std::shared_ptr<RecipeViewModel> opened = before.at(1);
        // A local copy of the entity; changes to it reach the opened view model only through
        // SetEntity.
        Recipe recipe = opened->Entity();
        if (change == QLatin1String("unzof")) {
            // As the recipe screen's Zof button does it.
            QVERIFY(Await(m_collections->YuckRecipeAsync(opened->ServerId())));
            opened->SetIsZoffed(false);
        } else if (change == QLatin1String("removed")) {
            m_standIn->Collections[2].RecipeIds.removeAll(opened->ServerId());
            recipe.Collections = QStringList{QStringLiteral("all-zofs")};
            opened->SetEntity(recipe);
        } else if (change == QLatin1String("named")) {
            // The same membership written with names instead of ids. Baking is still among them,
            // so this must not be taken for a removal.
            recipe.Collections = QStringList{QStringLiteral("All Zofs"), QStringLiteral("Baking")};
            opened->SetEntity(recipe);
        } else if (change == QLatin1String("signed in again")) {
            // The same user comes back with another token, so the session differs although the
            // recipes do not.
            Await(m_auth->LogoutAsync());
            User again = CollectionsStandIn::SignedInUser();
            again.Token = QStringLiteral("tok-2");
            Await(m_auth->ReplaceSignedInUserAsync(again));
        }
        // Cleared after the change and before the return, so that the log holds only what the
        // second activation asks for.
        m_standIn->Pages.clear();

        m_screen->Activate();

        QTRY_COMPARE(m_analytics->PageVisits.size(), 2);
        if (reloads) {
            // The reload starts again at offset 0, since the old list is replaced and not
            // extended.
            QTRY_COMPARE(m_standIn->Pages, QStringList{QStringLiteral("baking offset=0 limit=15")});
            // After a new sign-in the opened recipe is still in Baking and rightly returns; in the
            // other reloading rows it must be gone.
            if (change != QLatin1String("signed in again"))
                QTRY_VERIFY(!ShownIds(*m_screen).contains(opened->ServerId()));
            // Baking had 17 recipes, so with one taken out 16 remain and the first page is still
            // full.
            QTRY_COMPARE(ShownIds(*m_screen).size(), 15);
            // Recipe 1 of the list was opened, so the one at 0 has the same id before and after;
            // only a different pointer shows that it was loaded anew.
            QVERIFY(m_screen->RecipeListViewModel()->Recipes().at(0) != before.at(0));
        } else {
            QCOMPARE(m_standIn->Pages, QStringList());
            const QList<std::shared_ptr<RecipeViewModel>> after(m_screen->RecipeListViewModel()->Recipes().begin(),
                                                                m_screen->RecipeListViewModel()->Recipes().end());
            // Compares pointers: the same view models in the same order, not equal copies.
            QCOMPARE(after, before);
        }
        QCOMPARE(m_failures, 0);
    }

    void failedPageLetsTheNextActivationLoad()
    {
        SignIn();
        m_standIn->PageStatus = 500;

        m_screen->Activate();

        // No parameter is set, so this is the first collection's page. Its failure must end the
        // animation and leave the visit uncounted.
        QTRY_COMPARE(m_failures, 1);
        QVERIFY(!m_screen->IsPotAnimationVisible());
        QVERIFY(m_analytics->PageVisits.isEmpty());
        m_screen->Deactivate(false);
        m_standIn->PageStatus = 200;

        m_screen->Activate();

        QTRY_COMPARE(ShownIds(*m_screen), Numbered(QStringLiteral("all-zofs"), 1, 15));
        QVERIFY(!m_screen->IsEmpty());
        // 15 of 20 are shown, so the failed attempt must not have left the list marked as
        // complete.
        QVERIFY(m_screen->RecipeListViewModel()->Recipes().HasMoreItems());
        QCOMPARE(m_failures, 1);
    }

    // A second visit while the first one's page is on its way: the newer collection wins.
    void overlappingLoadsKeepTheNewerCollection()
    {
        SignIn();
        // Holds each page answer back for 300 ms, long enough to leave and return before the first
        // one arrives.
        m_standIn->PageDelayMs = 300;
        m_screen->SetParameter(QStringLiteral("Weeknight Dinners"));
        m_screen->Activate();
        QTRY_COMPARE(m_standIn->Pages.size(), 1);
        m_screen->Deactivate(false);

        m_screen->SetParameter(QStringLiteral("Baking"));
        m_screen->Activate();

        // Both activations count as visits, also the one whose page was overtaken.
        QTRY_COMPARE(m_analytics->PageVisits.size(), 2);
        QTRY_COMPARE(ShownIds(*m_screen), Numbered(QStringLiteral("baking"), 1, 15));
        QVERIFY(!m_screen->IsEmpty());
        QVERIFY(!m_screen->IsPotAnimationVisible());
        // Tells the two answers apart once more: Weeknight Dinners has 3 recipes and nothing
        // further, while Baking has 2 after its first page. A late first answer must not change
        // this flag.
        QVERIFY(m_screen->RecipeListViewModel()->Recipes().HasMoreItems());
        QCOMPARE(m_failures, 0);
    }

    void emptyCollectionShowsItsEmptyState()
    {
        SignIn();
        m_screen->SetParameter(QStringLiteral("For Guests"));

        m_screen->Activate();

        // An answer without recipes is still a successful load, so the visit is counted and the
        // empty state keeps the collection's own title.
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        QCOMPARE(m_screen->PageTitle(), QStringLiteral("For Guests"));
        QVERIFY(m_screen->IsEmpty());
        QVERIFY(!m_screen->IsPotAnimationVisible());
    }

    // A collection of three, one with a name that HTML would read as markup.
    void shareOffersTheWholeCollection()
    {
        qputenv("ORZOLA_WEB_SITE_URL", "https://www.orzola.invalid/");
        // Changed before Activate, so that the list the screen gets carries this name. The
        // parameter below has to match it exactly, unescaped.
        m_standIn->Collections[1].Name = QStringLiteral("Weeknight & <Dinners>");
        m_standIn->Names.insert(QStringLiteral("weeknight-2"), QStringLiteral("<b>&"));
        SignIn();
        m_screen->SetParameter(QStringLiteral("Weeknight & <Dinners>"));
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);

        m_screen->ShareCollection();

        QTRY_COMPARE(m_shared.size(), 1);
        const Platform::DataPackage &package = m_shared.constFirst();
        QCOMPARE(package.Title, QStringLiteral("I’d like to share a recipe collection with you"));
        // The link is built from the collection's id, weeknight, so the markup characters of its
        // name do not get into it. The site address ends with a slash and the path adds none.
        const QString address = QStringLiteral("https://www.orzola.invalid/profile/cook42/collections/weeknight");
        // The plain text carries the name as it is; only the HTML needs escaping.
        QCOMPARE(package.Text,
                 QStringLiteral("Check out my Weeknight & <Dinners> recipe collection on Orzola: ") + address);
        // An empty result stands for well-formed HTML. The unescaped names would break it or
        // disappear from the visible text checked next.
        QCOMPARE(Testing::HtmlFault(package.Html), QString());
        const QString text = Testing::HtmlVisibleText(package.Html);
        QVERIFY2(text.contains(QStringLiteral("Here is my collection:\n\nWeeknight & <Dinners>\n3 recipes")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Orzola Linux App")));
        // Two rows a recipe, in order, between the count and the link to the whole collection.
        const qsizetype count = package.Html.indexOf(QStringLiteral("3 recipes"));
        // Searches backwards from the closing link for the start of its own row, so that this row
        // is not counted with the recipes.
        const qsizetype whole = package.Html.lastIndexOf(
            QStringLiteral("<tr>"), package.Html.indexOf(QStringLiteral("View the whole collection on")));
        QVERIFY(count > 0 && whole > count);
        // Three recipes with two rows each make six.
        QCOMPARE(package.Html.mid(count, whole - count).count(QStringLiteral("<tr>")), 6);
        QStringList links;
        // The quote after the id ends the match at the full id, so weeknight-1 would not be found
        // in weeknight-10. A missing link gives -1, which fails the order check below.
        for (const char *id : {"weeknight-1", "weeknight-2", "weeknight-3"})
            links.append(QString::number(package.Html.indexOf(QStringLiteral("/recipe/%1\"").arg(QLatin1String(id)))));
        QVERIFY2(links.at(0).toInt() > count && links.at(0).toInt() < links.at(1).toInt() &&
                     links.at(1).toInt() < links.at(2).toInt() && links.at(2).toInt() < whole,
                 qPrintable(links.join(u' ')));
        // The name of the second recipe has to be readable as text, which it is only if the HTML
        // escaped it.
        QVERIFY(text.contains(QStringLiteral("<b>&")));
        QVERIFY(package.Html.contains(QStringLiteral("href=\"") + address + QStringLiteral("\"")));
        QVERIFY(!m_screen->IsPotAnimationVisible());
        // Sharing asks for the collection without offset or limit, so it does not depend on how
        // many pages the screen has loaded.
        QCOMPARE(m_standIn->Pages.last(), QStringLiteral("weeknight"));

        // Signed out before the share pane asks again: the text names no address.
        Await(m_auth->LogoutAsync());
        // The package is made anew for each request, so the second one reflects the sign-out while
        // the first keeps its address.
        Await(Platform::DataTransferManager::GetForCurrentView()->ShowShareUIAsync());
        QCOMPARE(m_shared.size(), 2);
        QCOMPARE(m_shared.last().Text,
                 QStringLiteral("Check out my Weeknight & <Dinners> recipe collection on Orzola"));
        QCOMPARE(m_failures, 0);
        qunsetenv("ORZOLA_WEB_SITE_URL");
    }

    void failedShareEndsThePotAnimation()
    {
        SignIn();
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        // Set only after the first page has loaded, so the one failure counted below belongs to
        // the share request.
        m_standIn->PageStatus = 500;

        m_screen->ShareCollection();

        QTRY_COMPARE(m_failures, 1);
        QVERIFY(!m_screen->IsPotAnimationVisible());
        // Without the recipes nothing is handed to the presenter.
        QVERIFY(m_shared.isEmpty());
    }

    void notSignedInAsksToSignIn_data()
    {
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("alert closed") << false;
        QTest::newRow("signed in at the alert") << true;
    }

    void notSignedInAsksToSignIn()
    {
        QFETCH(bool, signsIn);

        m_screen->Activate();

        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        // While the alert is open the title is "All Zofs"; "My Zofs" is seen only after a
        // collection has been selected.
        QCOMPARE(m_screen->PageTitle(), QStringLiteral("All Zofs"));
        QVERIFY(m_screen->IsEmpty());
        // Has to come before Close: the activation waits for the alert and looks for the user when
        // it ends.
        if (signsIn)
            SignIn();
        m_dialogs->Last<LoginAlertViewModel>()->Close();

        QTRY_COMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Collections")});
        QCOMPARE(m_screen->IsEmpty(), !signsIn);
        // All Zofs has 20 recipes, so signing in gives one full page; without a user the list
        // stays empty and the visit is still counted.
        QCOMPARE(ShownIds(*m_screen).size(), signsIn ? 15 : 0);
        QCOMPARE(m_failures, 0);
    }

    // The session ends while the page is shown; signed in again from the notice, the page
    // shows the new session's recipes as after any sign-in, and it is still the one visit.
    void signingInAgainFromTheNoticeLoadsTheNewSession()
    {
        // Registered here alone, since no other test in this class ends the session through
        // EndSessionAsync and waits for the notice.
        m_container->PerRequest<SessionEndedAlertViewModel>();
        SignIn();
        m_screen->Activate();
        QTRY_COMPARE(m_analytics->PageVisits.size(), 1);
        // Keeps the old view model alive for the comparison below; the new session's first recipe
        // has the same id.
        const auto before = m_screen->RecipeListViewModel()->Recipes().at(0);
        m_standIn->Pages.clear();

        Await(m_auth->EndSessionAsync());
        QTRY_COMPARE(m_dialogs->All<SessionEndedAlertViewModel>().size(), 1);
        // The notice does not sign in by itself but leads to the sign-in alert, so two dialogs are
        // passed in turn.
        m_dialogs->Last<SessionEndedAlertViewModel>()->SignIn();
        QTRY_COMPARE(m_dialogs->All<LoginAlertViewModel>().size(), 1);
        User again = CollectionsStandIn::SignedInUser();
        again.Token = QStringLiteral("tok-2");
        Await(m_auth->ReplaceSignedInUserAsync(again));
        m_dialogs->Last<LoginAlertViewModel>()->Close();

        // The emptiness check comes first because the list may be empty between the two sessions,
        // and at(0) needs an element.
        QTRY_VERIFY(!m_screen->RecipeListViewModel()->Recipes().isEmpty() &&
                    m_screen->RecipeListViewModel()->Recipes().at(0) != before);
        QTRY_COMPARE(ShownIds(*m_screen).size(), 15);
        QCOMPARE(m_analytics->PageVisits, QStringList{QStringLiteral("Collections")});
        // A single request: the new sign-in must not load the page twice.
        QCOMPARE(m_standIn->Pages, QStringList{QStringLiteral("all-zofs offset=0 limit=15")});
        QVERIFY(!m_screen->IsEmpty());
        QCOMPARE(m_failures, 0);
    }

private:
    void SignIn()
    {
        // Stored as a sign-in stores it: the service knows at once.
        Await(m_auth->ReplaceSignedInUserAsync(CollectionsStandIn::SignedInUser()));
    }

    // Goes through the screen's own navigation and not straight to the frame, because that is how
    // the screen learns that a recipe was opened and keeps its list on leaving.
    void OpenRecipe(int index)
    {
        m_screen->NavigateToRecipeDetails(m_screen->RecipeListViewModel()->Recipes().at(index).get());
        QCOMPARE(m_frame->SourcePageType(), QStringLiteral("Orzola.Views.RecipeDetailPage"));
    }

    std::unique_ptr<CollectionsStandIn> m_standIn;
    std::unique_ptr<MyZofsViewModel> m_screen;
    // Filled by the presenter set in init, oldest first, with one package for each time the share
    // pane is shown.
    QList<Platform::DataPackage> m_shared;
};

QTEST_MAIN(MyZofsViewModelTest)
#include "MyZofsViewModelTest.moc"
