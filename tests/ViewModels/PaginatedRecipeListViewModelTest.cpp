/*
 * Runs a paged recipe list against a scripted page source and checks which start offsets it asks
 * for, when it swaps its items, and what happens when loads overlap or fail. The list reaches the
 * source through the function object given to its constructor. A test first scripts the source
 * (page lengths, hold, failure) and then drives the list, either by awaiting its load methods or
 * through fetchMore, as an item view does. Failures of awaited loads come back to the test, while
 * those of pages started by fetchMore are counted through the failure hook.
 */
#include "ViewModels/Partials/PaginatedRecipeListViewModel.h"

#include "Infrastructure/Exceptions/ArgumentNullException.h"
#include "Mvvm/Execute.h"
#include "PagedRecipes.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orzola;
using Orzola::Testing::PageSource;
using Orzola::ViewModels::Partials::PaginatedRecipeListViewModel;

namespace {

// QCoro::waitFor never returns from a task that fails; this keeps the failure instead.
QCoro::Task<> capture(QCoro::Task<> task, std::exception_ptr *failure, bool *done)
{
    // The exception is stored and not rethrown, so the coroutine ends normally either way and done
    // is set after success as well as failure. Both pointers are written when the load ends, so
    // what they point to must outlive the task.
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
}

// Keeps the first element of each request in the order of asking, so that paging offsets can be
// compared on their own.
QList<int> starts(const QList<PageSource::Request> &requests)
{
    QList<int> result;
    for (const auto &[start, limit, imageSize] : requests)
        result.append(start);
    return result;
}

// These recipes have a name but no ServerId, and the "Stored" prefix tells them from the source's
// "Recipe" names. Numbering starts at 0, so recipes(3) ends with "Stored 2".
QList<Recipe> recipes(int count)
{
    QList<Recipe> list;
    for (int i = 0; i < count; ++i) {
        Recipe recipe;
        recipe.Name = QStringLiteral("Stored %1").arg(i);
        list.append(recipe);
    }
    return list;
}

} // namespace

// A slot ending in _data fills the rows for the slot of the same name without the ending. Qt Test
// calls init before each row, so rows share no list or source.
class PaginatedRecipeListViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_shared<Testing::SizedPlatformService>();
        // The source's function captures a raw pointer to the source, so the source is built
        // before the list and has to live as long as the list may load.
        m_source = std::make_unique<PageSource>();
        m_list = std::make_unique<PaginatedRecipeListViewModel>(m_platform, m_source->Function());
        m_failures = 0;
        Mvvm::Execute::SetFailureHook([this](std::exception_ptr) { ++m_failures; });
    }

    // HasMoreItems is false until a first load, so a view that asks canFetchMore does not start
    // paging before the screen calls LoadRecipesAsync.
    void aNewListHasNothingToLoad()
    {
        QCOMPARE(m_list->Recipes().size(), 0);
        QVERIFY(!m_list->Recipes().HasMoreItems());
        QVERIFY(!m_list->Recipes().canFetchMore({}));
        QCOMPARE(m_list->PageSize(), 20);
        QVERIFY(m_source->Requests.isEmpty());
    }

    // A first load, then a view that keeps asking (with its own count) until it may not.
    void paging_data()
    {
        QTest::addColumn<QList<int>>("pageLengths");
        QTest::addColumn<QList<int>>("requestedStarts");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("hasMore");

        QTest::newRow("first page of 20") << QList{20} << QList{0} << 20 << true;
        QTest::newRow("three pages") << QList{20, 20, 20} << QList{0, 20, 40} << 60 << true;
        // A short page is not taken as the end: after 20, 20 and 7 the list holds 47 items and
        // still reports more.
        QTest::newRow("a short page goes on") << QList{20, 20, 7} << QList{0, 20, 40} << 47 << true;
        // The next start moves on by the page size, not by the items received. The fourth request
        // starts at 60 although 47 items are held, and the total becomes 20 + 20 + 7 + 3 = 50.
        QTest::newRow("after a short page, 20 on") << QList{20, 20, 7, 3} << QList{0, 20, 40, 60} << 50 << true;
        QTest::newRow("an empty page ends it") << QList{20, 20, 0} << QList{0, 20, 40} << 40 << false;
        QTest::newRow("an empty first page") << QList{0} << QList{0} << 0 << false;
    }

    void paging()
    {
        QFETCH(QList<int>, pageLengths);
        QFETCH(QList<int>, requestedStarts);
        QFETCH(int, items);
        QFETCH(bool, hasMore);

        m_source->PageLengths = pageLengths;
        QSignalSpy loaded(m_list.get(), &PaginatedRecipeListViewModel::RecipesLoaded);
        QCoro::waitFor(m_list->LoadRecipesAsync());
        // LoadRecipesAsync took the first length, so the loop starts at 1 and asks once for each
        // length that is left.
        for (qsizetype page = 1; page < pageLengths.size(); ++page)
            QCoro::waitFor(m_list->Recipes().LoadMoreItemsAsync(40));

        QCOMPARE(starts(m_source->Requests), requestedStarts);
        for (const auto &[start, limit, imageSize] : std::as_const(m_source->Requests)) {
            // The loop asked for 40 items at a time, yet each request carries the list's own page
            // size.
            QCOMPARE(limit, 20);
            QCOMPARE(imageSize, 300);
        }
        QCOMPARE(m_list->Recipes().size(), items);
        QCOMPARE(m_list->Recipes().HasMoreItems(), hasMore);
        // RecipesLoaded fires once per page, an empty one included, and carries that page's
        // recipes, not the whole list.
        QCOMPARE(loaded.size(), pageLengths.size());
        QCOMPARE(loaded.last().at(0).value<QList<Recipe>>().size(), pageLengths.last());
        if (items > 0) {
            QCOMPARE(m_list->Recipes().at(0)->ItemSize(), 300.0);
            // The source numbers recipes from the page's start, so the last name is start + length
            // - 1. For 20, 20, 7, 3 that is 60 + 3 - 1 = 62, at index 49; with an empty last page
            // it is 40 + 0 - 1 = 39, the last item of the page before.
            QCOMPARE(m_list->Recipes().at(items - 1)->Name(),
                     QStringLiteral("Recipe %1").arg(requestedStarts.last() + pageLengths.last() - 1));
        }
    }

    void onlyAPageThatExtendsTheListShowsLoadingMore()
    {
        m_source->PageLengths = {20, 20};
        m_source->Hold = true;
        // A QCoro task runs at once up to its first suspension, so the source is already waiting
        // when Release is called. A signal emitted before that would be lost and waitFor would not
        // return.
        QCoro::Task<> first = m_list->LoadRecipesAsync();
        QVERIFY(!m_list->IsLoadingMoreRecipes());
        m_source->Release();
        QCoro::waitFor(first);
        QCoro::Task<Mvvm::LoadMoreItemsResult> second = m_list->Recipes().LoadMoreItemsAsync(20);
        QVERIFY(m_list->IsLoadingMoreRecipes());
        m_source->Release();
        QCoro::waitFor(second);
        QVERIFY(!m_list->IsLoadingMoreRecipes());
    }

    void aRefreshReplacesTheItemsWhenItsFirstPageArrives()
    {
        // The first three lengths fill the list to 60 items; the refresh takes the 5.
        m_source->PageLengths = {20, 20, 20, 5};
        QCoro::waitFor(m_list->LoadRecipesAsync());
        QCoro::waitFor(m_list->Recipes().LoadMoreItemsAsync(20));
        QCoro::waitFor(m_list->Recipes().LoadMoreItemsAsync(20));
        QCOMPARE(m_list->Recipes().size(), 60);

        QSignalSpy cleared(m_list.get(), &PaginatedRecipeListViewModel::RecipesCleared);
        QStringList events;
        // Two separate spies could not show which signal came first, so both handlers write into
        // one list.
        connect(m_list.get(), &PaginatedRecipeListViewModel::RecipesCleared, this,
                [&] { events << QStringLiteral("cleared"); });
        connect(m_list.get(), &PaginatedRecipeListViewModel::RecipesLoaded, this,
                [&] { events << QStringLiteral("loaded"); });
        m_source->Hold = true;
        QCoro::Task<> refresh = m_list->LoadRecipesAsync();
        QCOMPARE(std::get<0>(m_source->Requests.last()), 0);
        // The refresh has already asked from 0, but the old items stay until its page is there.
        QCOMPARE(m_list->Recipes().size(), 60);
        m_source->Release();
        QCoro::waitFor(refresh);
        QCOMPARE(m_list->Recipes().size(), 5);
        QCOMPARE(events, QStringList({QStringLiteral("cleared"), QStringLiteral("loaded")}));
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(m_list->Recipes().at(0)->Name(), u"Recipe 0"_qs);
    }

    void anEmptyRefreshEmptiesTheList()
    {
        m_source->PageLengths = {20, 0};
        QCoro::waitFor(m_list->LoadRecipesAsync());
        // The spies are created after the first load, so they count the refresh alone.
        QSignalSpy cleared(m_list.get(), &PaginatedRecipeListViewModel::RecipesCleared);
        QSignalSpy loaded(m_list.get(), &PaginatedRecipeListViewModel::RecipesLoaded);
        QCoro::waitFor(m_list->LoadRecipesAsync());
        QCOMPARE(m_list->Recipes().size(), 0);
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!m_list->Recipes().canFetchMore({}));
    }

    // A view's request is out when the screen restarts the list: the old page never lands.
    void overlappingLoadsAppendNothingTwice()
    {
        QAbstractItemModelTester tester(m_list->RecipesModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The source takes a length when the request arrives, not when it is released. The first
        // load, the held page and the refresh therefore use one 20 each.
        m_source->PageLengths = {20, 20, 20};
        QCoro::waitFor(m_list->LoadRecipesAsync());
        m_source->Hold = true;
        m_list->Recipes().fetchMore({});
        // fetchMore gives nothing to await, so the test runs the event loop until the source is
        // waiting for its release.
        QTRY_VERIFY(m_source->Holding());
        QVERIFY(!m_list->Recipes().canFetchMore({}));
        // The empty continuation drops the result. This call sends no request of its own while the
        // view's page is out, so the count below stays at 2.
        QCoro::Task<> overlapping = m_list->Recipes().LoadMoreItemsAsync(20).then([](auto) {});
        QCOMPARE(m_source->Requests.size(), 2);

        QCoro::Task<> refresh = m_list->LoadRecipesAsync();
        QCOMPARE(starts(m_source->Requests), QList({0, 20, 0}));
        m_source->Release(); // both pages arrive, the older one first
        QCoro::waitFor(refresh);
        // Had the older page been appended too, there would be 40 items here.
        QCOMPARE(m_list->Recipes().size(), 20);
        QCOMPARE(m_list->Recipes().at(19)->Name(), u"Recipe 19"_qs);
        QCOMPARE(m_failures, 0);

        // The tester, like a view, asks for the next page itself: it starts after the new one.
        m_source->Hold = false;
        // The earlier lengths are used up, so without a new one the next page would be empty and
        // end the list.
        m_source->PageLengths = {20};
        QTRY_COMPARE(m_list->Recipes().size(), 40);
        // Only the first four starts are compared, because the tester may go on asking after the
        // page at 20.
        QCOMPARE(starts(m_source->Requests).mid(0, 4), QList({0, 20, 0, 20}));
        QCOMPARE(m_list->Recipes().at(39)->Name(), u"Recipe 39"_qs);
    }

    void aFailedRefreshLeavesTheListUsable()
    {
        m_source->PageLengths = {20, 20, 20};
        QCoro::waitFor(m_list->LoadRecipesAsync());
        QCoro::waitFor(m_list->Recipes().LoadMoreItemsAsync(20));

        // A failing request takes no length from the source, so the third 20 is still there for
        // the retry below.
        m_source->Fail = true;
        std::exception_ptr failure;
        bool done = false;
        // The coroutine writes failure and done in this frame, so the test waits for done before
        // it reads the exception.
        QCoro::Task<> refresh = capture(m_list->LoadRecipesAsync(), &failure, &done);
        QTRY_VERIFY(done);
        QVERIFY_THROWS_EXCEPTION(ServerException, std::rethrow_exception(failure));
        QCOMPARE(m_list->Recipes().size(), 40);
        QVERIFY(!m_list->IsLoadingMoreRecipes());

        // Scrolling goes on where it was, appending to the old items.
        m_source->Fail = false;
        QVERIFY(m_list->Recipes().canFetchMore({}));
        QCoro::waitFor(m_list->Recipes().LoadMoreItemsAsync(20));
        // The failed refresh asked from 0 but did not move the list's position: the next page
        // starts at 40 and brings the size to 60.
        QCOMPARE(std::get<0>(m_source->Requests.last()), 40);
        QCOMPARE(m_list->Recipes().size(), 60);
    }

    void aFailedPageFromTheViewReachesTheFailurePolicy()
    {
        m_source->PageLengths = {20, 20};
        QCoro::waitFor(m_list->LoadRecipesAsync());
        m_source->Fail = true;
        // Nobody awaits this page, so its exception can only be seen through the hook that init
        // installed.
        m_list->Recipes().fetchMore({});
        QTRY_COMPARE(m_failures, 1);
        QVERIFY(!m_list->IsLoadingMoreRecipes());
        QCOMPARE(m_list->Recipes().size(), 20);

        m_source->Fail = false;
        QVERIFY(m_list->Recipes().canFetchMore({}));
        m_list->Recipes().fetchMore({});
        QTRY_COMPARE(m_list->Recipes().size(), 40);
        // The source records a request before it fails, so the start 20 appears twice: the failed
        // page and its retry.
        QCOMPARE(starts(m_source->Requests), QList({0, 20, 20}));
    }

    void preloadedRecipesAskForNothing()
    {
        QSignalSpy cleared(m_list.get(), &PaginatedRecipeListViewModel::RecipesCleared);
        m_list->SetPreloadedRecipes(recipes(3));
        QCOMPARE(m_list->Recipes().size(), 3);
        QCOMPARE(m_list->Recipes().at(2)->Name(), u"Stored 2"_qs);
        QCOMPARE(m_list->Recipes().at(0)->ItemSize(), 300.0);
        QVERIFY(!m_list->Recipes().canFetchMore({}));
        // An empty list replaces the three items like any other list, and RecipesCleared stays
        // silent both times.
        m_list->SetPreloadedRecipes({});
        QCOMPARE(m_list->Recipes().size(), 0);
        QCOMPARE(cleared.size(), 0);
        QVERIFY(m_source->Requests.isEmpty());
    }

    void clearingEmptiesAndRestartsTheIndex()
    {
        m_source->PageLengths = {20, 20};
        QCoro::waitFor(m_list->LoadRecipesAsync());
        QSignalSpy cleared(m_list.get(), &PaginatedRecipeListViewModel::RecipesCleared);
        m_list->ClearExistingRecipes();
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(m_list->Recipes().size(), 0);
        // The position goes back along with the items; otherwise this request would start at 20.
        QCoro::waitFor(m_list->Recipes().LoadMoreItemsAsync(20));
        QCOMPARE(std::get<0>(m_source->Requests.last()), 0);
    }

    void tilesFollowTheWidth_data()
    {
        QTest::addColumn<bool>("withArgs");
        QTest::addColumn<QSizeF>("previous");
        QTest::addColumn<QSizeF>("next");
        QTest::addColumn<int>("platformSize");
        QTest::addColumn<double>("itemSize");

        // The platform would now give 250, but the width is unchanged, so the tiles keep 300.
        QTest::newRow("height only") << true << QSizeF(800, 600) << QSizeF(800, 700) << 250 << 300.0;
        QTest::newRow("width, same tile") << true << QSizeF(800, 600) << QSizeF(820, 600) << 300 << 300.0;
        QTest::newRow("width, new tile") << true << QSizeF(800, 600) << QSizeF(500, 600) << 250 << 250.0;
        // With no arguments there are no widths to compare, and the list takes the platform's
        // size.
        QTest::newRow("no arguments") << false << QSizeF() << QSizeF() << 250 << 250.0;
    }

    void tilesFollowTheWidth()
    {
        QFETCH(bool, withArgs);
        QFETCH(QSizeF, previous);
        QFETCH(QSizeF, next);
        QFETCH(int, platformSize);
        QFETCH(double, itemSize);

        m_source->PageLengths = {3, 3};
        QCoro::waitFor(m_list->LoadRecipesAsync());
        // Changed only after the first load, so the items still have their 300 when the size event
        // arrives.
        m_platform->ItemSize = platformSize;
        std::optional<PaginatedRecipeListViewModel::SizeChangedEventArgs> args;
        if (withArgs)
            args = PaginatedRecipeListViewModel::SizeChangedEventArgs{previous, next};
        m_list->RecipeListSizeChanged(args);
        for (const auto &recipe : m_list->Recipes())
            QCOMPARE(recipe->ItemSize(), itemSize);
        // The tile size is also the image size of later requests, so the next page has to carry
        // the same number.
        QCoro::waitFor(m_list->Recipes().LoadMoreItemsAsync(20));
        QCOMPARE(std::get<2>(m_source->Requests.last()), int(itemSize));
    }

    void paddingShrinksTheTiles()
    {
        // The last argument reaches the platform as padding: 300 - 40 = 260.
        PaginatedRecipeListViewModel padded(m_platform, m_source->Function(), 40);
        padded.SetPreloadedRecipes(recipes(1));
        QCOMPARE(padded.Recipes().at(0)->ItemSize(), 260.0);
    }

    void aListNeedsItsLoadingFunction()
    {
        try {
            // An empty function is refused on construction, not at the first load, and the
            // exception names the parameter.
            PaginatedRecipeListViewModel list(m_platform, {});
            QFAIL("built without a loading function");
        } catch (const ArgumentNullException &e) {
            QCOMPARE(e.ParamName(), u"recipeLoadingFunction"_qs);
        }
    }

    // The two filters differ only in their Id. Toggling vegan a second time takes it out and moves
    // quick to index 0.
    void toggleFilterAddsThenRemoves()
    {
        Filter vegan;
        vegan.Id = QStringLiteral("vegan");
        Filter quick;
        quick.Id = QStringLiteral("quick");
        m_list->ToggleFilter(vegan);
        m_list->ToggleFilter(quick);
        QCOMPARE(m_list->AllowedFilters().size(), 2);
        m_list->ToggleFilter(vegan);
        QCOMPARE(m_list->AllowedFilters().size(), 1);
        QCOMPARE(m_list->AllowedFilters().at(0).Id, u"quick"_qs);
    }

private:
    std::shared_ptr<Testing::SizedPlatformService> m_platform;
    // Declared before m_list, so it is destroyed after it; the list's loading function points into
    // this object.
    std::unique_ptr<PageSource> m_source;
    std::unique_ptr<PaginatedRecipeListViewModel> m_list;
    int m_failures = 0;
};

// The tests need an event loop but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(PaginatedRecipeListViewModelTest)
#include "PaginatedRecipeListViewModelTest.moc"
