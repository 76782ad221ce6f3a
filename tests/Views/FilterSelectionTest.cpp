/*
 * Drives a FilterSelection through its setters and compares the ordered id list, the map keyed by
 * id and the change signal afterwards. The data-driven tests pass the chosen filters as a
 * QVariant, so lists of gadgets, a null pointer and a plain string take the same path into
 * selectExisting. The tests build their own selection and, where listed filters matter, their own
 * collection, so no state passes from one to the next.
 */
#include "Views/Helpers/FilterSelection.h"
#include "Models/Entities/Course.h"
#include "Models/Entities/Cuisine.h"
#include "Mvvm/BindableCollection.h"

#include <QSignalSpy>
#include <QTest>

using namespace Orzola;
using Orzola::Views::Helpers::FilterSelection;

namespace {

Cuisine cuisine(const char *id)
{
    Cuisine filter;
    filter.Id = QString::fromLatin1(id);
    filter.Name = filter.Id;
    return filter;
}

// The chosen filters as the search screen hands them over: Filter gadgets, or null.
QVariant chosen(const QStringList &ids)
{
    QVariantList filters;
    for (const QString &id : ids) {
        // These are plain Filter gadgets while the collection holds Cuisine, so a match has to
        // come from the id.
        Filter filter;
        filter.Id = id;
        filters.append(QVariant::fromValue(filter));
    }
    return filters;
}

} // namespace

class FilterSelectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theChosenListedFiltersAreSelected_data()
    {
        QTest::addColumn<QVariant>("chosenFilters");
        QTest::addColumn<QStringList>("selected");

        // The test body selects "thai" before it applies a row, so the expected lists start with
        // it; rows that should change nothing expect just this.
        const QStringList clicked{QStringLiteral("thai")};
        QTest::newRow("two listed") << chosen({QStringLiteral("italian"), QStringLiteral("mexican")})
                                    << QStringList{QStringLiteral("thai"), QStringLiteral("italian"),
                                                   QStringLiteral("mexican")};
        // Ordinal: another case is another filter.
        QTest::newRow("case differs") << chosen({QStringLiteral("Italian")}) << clicked;
        // An unlisted id is dropped without stopping the ones after it.
        QTest::newRow("one not listed") << chosen({QStringLiteral("gone"), QStringLiteral("mexican")})
                                        << QStringList{QStringLiteral("thai"), QStringLiteral("mexican")};
        QTest::newRow("already selected") << chosen({QStringLiteral("thai")}) << clicked;
        QTest::newRow("none chosen") << chosen({}) << clicked;
        // This variant is valid and holds a null pointer, unlike a default QVariant.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << clicked;
        // The text is a listed id, so the row shows that a bare string is not taken for a choice.
        QTest::newRow("not a list") << QVariant(QStringLiteral("italian")) << clicked;
    }

    void theChosenListedFiltersAreSelected()
    {
        QFETCH(QVariant, chosenFilters);
        QFETCH(QStringList, selected);

        Mvvm::BindableCollection<Cuisine> cuisines;
        for (const char *id : {"italian", "thai", "mexican"})
            cuisines.Add(cuisine(id));
        FilterSelection selection;
        selection.SetFilters(&cuisines);
        // The list order is italian, thai, mexican, but "thai" is expected first: the id list
        // follows the order of selection.
        selection.setSelected(QStringLiteral("thai"), true);

        selection.selectExisting(chosenFilters);

        QCOMPARE(selection.SelectedIdList(), selected);
        // The map QML reads holds the same Ids, each true.
        QStringList sorted = selected;
        // The map gives its keys in ascending order, so thai, italian, mexican must become
        // italian, mexican, thai.
        sorted.sort();
        QCOMPARE(selection.SelectedIds().keys(), sorted);
        QVERIFY(selection.SelectedIds().value(selected.first()).toBool());
    }

    void clicksSwitchOneOnOrOff()
    {
        FilterSelection selection;
        // Three calls count: thai on, italian on, thai off. The repeated thai and the unselected
        // soups change nothing.
        QSignalSpy changed(&selection, &FilterSelection::selectedChanged);
        selection.setSelected(QStringLiteral("thai"), true);
        selection.setSelected(QStringLiteral("italian"), true);
        selection.setSelected(QStringLiteral("thai"), true);
        // Selecting "thai" again neither doubles it nor moves it to the end.
        QCOMPARE(selection.SelectedIdList(), (QStringList{QStringLiteral("thai"), QStringLiteral("italian")}));
        QVERIFY(selection.SelectedIds().contains(QStringLiteral("italian")));
        selection.setSelected(QStringLiteral("thai"), false);
        selection.setSelected(QStringLiteral("soups"), false);
        QCOMPARE(selection.SelectedIdList(), QStringList{QStringLiteral("italian")});
        QVERIFY(!selection.SelectedIds().contains(QStringLiteral("thai")));
        // Only real changes are told.
        QCOMPARE(changed.count(), 3);
    }

    void aResetClearsItsKindAndAllOnly_data()
    {
        QTest::addColumn<FilterTypes>("reset");
        QTest::addColumn<bool>("cleared");

        QTest::newRow("its kind") << FilterTypes::Courses << true;
        QTest::newRow("all filters") << FilterTypes::All << true;
        QTest::newRow("another list") << FilterTypes::Cuisines << false;
        QTest::newRow("the tastes") << FilterTypes::Tastes << false;
    }

    void aResetClearsItsKindAndAllOnly()
    {
        QFETCH(FilterTypes, reset);
        QFETCH(bool, cleared);

        FilterSelection selection;
        selection.SetKind(FilterTypes::Courses);
        selection.setSelected(QStringLiteral("dessert"), true);
        selection.clearFor(reset);
        QCOMPARE(selection.SelectedIdList().isEmpty(), cleared);
    }

    void filterAtReadsTheListedGadget()
    {
        Mvvm::BindableCollection<Course> courses;
        Course course;
        course.Id = QStringLiteral("course-Desserts");
        courses.Add(course);
        FilterSelection selection;
        // Without a list there is nothing to read, and the answer is an invalid variant.
        QVERIFY(!selection.filterAt(0).isValid());
        selection.SetFilters(&courses);
        QCOMPARE(selection.filterAt(0).value<Course>().Id, course.Id);
        // With one course, index 1 is just past the end.
        QVERIFY(!selection.filterAt(1).isValid());
        QVERIFY(!selection.filterAt(-1).isValid());
    }
};

QTEST_GUILESS_MAIN(FilterSelectionTest)
#include "FilterSelectionTest.moc"
