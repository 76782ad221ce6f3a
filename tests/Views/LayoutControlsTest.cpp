/*
 * Checks grid placement, row colouring and item tree searches, partly on objects built in C++ and
 * partly on QML snippets. For the grid tests, gridOf builds a grid with children and placesOf
 * forces the layout before reading their geometry. For the QML tests, create turns text into an
 * item through one engine shared by the whole class. That engine is set up in initTestCase, which
 * Qt Test runs before the other test functions. No window is shown, so layout that waits for a
 * frame has to be asked for.
 */
#include "App/App.h"
#include "Views/Controls/UniformGrid.h"
#include "Views/Helpers/AlternatingRowBackground.h"
#include "Views/Helpers/VisualTreeHelperExtensions.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace Orzola;
using Views::Controls::UniformGrid;
using Views::Helpers::VisualTreeHelperExtensions;

namespace {

using Rects = QList<QRectF>;

// The children belong to the grid and go with it. They get an implicit size only, so a width or
// height other than 40 by 20 read back later must have been set by the grid.
std::unique_ptr<UniformGrid> gridOf(int columns, int rows, int children, QSizeF size)
{
    auto grid = std::make_unique<UniformGrid>();
    grid->SetColumns(columns);
    grid->SetRows(rows);
    grid->setSize(size);
    for (int i = 0; i < children; ++i) {
        auto *child = new QQuickItem(grid.get());
        child->setImplicitWidth(40);
        child->setImplicitHeight(20);
        child->setParentItem(grid.get());
    }
    return grid;
}

// childItems lists the children in the order they were added, so the result can be compared by
// index with an expected list.
Rects placesOf(UniformGrid &grid)
{
    // The layout runs at polish time; a test without a window asks for it directly.
    grid.ensurePolished();
    Rects places;
    for (const QQuickItem *child : grid.childItems()) {
        places.append({child->position(), child->size()});
    }
    return places;
}

} // namespace

class LayoutControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { App::ConfigureEngine(m_engine); }

    void uniformGridPlacesChildrenRowByRow_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<Rects>("places");
        // The grid is 300 by 100 with 3 columns and 2 rows, so a cell is 300 / 3 = 100 wide and
        // 100 / 2 = 50 high.
        const QSizeF cell(100, 50);
        const Rects five{{{0, 0}, cell}, {{100, 0}, cell}, {{200, 0}, cell}, {{0, 50}, cell}, {{100, 50}, cell}};
        QTest::newRow("5 children") << 5 << five;
        // The seventh child has index 6: column 6 % 3 = 0 and row 6 / 3 = 2, so y is 2 * 50 = 100,
        // just below the grid. The cells keep their height of 50; the extra row does not shrink
        // them.
        QTest::newRow("7 children go on below the area")
            << 7 << (Rects(five) << QRectF({200, 50}, cell) << QRectF({0, 100}, cell));
    }

    void uniformGridPlacesChildrenRowByRow()
    {
        QFETCH(int, children);
        QFETCH(Rects, places);
        const auto grid = gridOf(3, 2, children, {300, 100});

        QCOMPARE(placesOf(*grid), places);
        // It asks for the largest child, whatever its cells.
        QCOMPARE(QSizeF(grid->implicitWidth(), grid->implicitHeight()), QSizeF(40, 20));
    }

    void aHiddenChildStillTakesItsCell()
    {
        const auto grid = gridOf(3, 2, 3, {300, 100});
        // Hidden before the first layout. If the layout passed over hidden items, the third child
        // would move up to x = 100 instead of staying at 200.
        grid->childItems().at(1)->setVisible(false);

        QCOMPARE(placesOf(*grid).at(2), QRectF(200, 0, 100, 50));
    }

    void columnsAndRowsAreAtLeastOne_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << 0 << 1;
        // Both setters raise anything below 1 to 1, which keeps the cell size free of a division
        // by zero or a negative count.
        QTest::newRow("negative") << -4 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("five") << 5 << 5;
    }

    void columnsAndRowsAreAtLeastOne()
    {
        QFETCH(int, value);
        QFETCH(int, stored);
        UniformGrid grid;
        grid.SetColumns(value);
        grid.SetRows(value);
        QCOMPARE(grid.Columns(), stored);
        QCOMPARE(grid.Rows(), stored);
    }

    void alternatingRowBackgrounds_data()
    {
        QTest::addColumn<QVariant>("row");
        QTest::addColumn<QVariant>("alternating");
        QTest::addColumn<QVariantList>("backgrounds");
        const QVariant red = QColor(Qt::red);
        const QVariant blue = QColor(Qt::blue);
        // The colour handed to At as the row's own background, expected wherever one brush is set
        // but not the one this row needs.
        const QVariant own = QColor(Qt::gray);
        // Counting starts at index 0 with the alternating brush, so even rows are blue and odd
        // rows red.
        QTest::newRow("both") << red << blue << QVariantList{blue, red, blue, red};
        QTest::newRow("only the row brush") << red << QVariant() << QVariantList{own, red, own, red};
        QTest::newRow("only the alternating brush") << QVariant() << blue << QVariantList{blue, own, blue, own};
        // With neither brush the answer is an invalid value rather than the grey that was passed
        // in, so a caller can tell "leave the row alone" from "paint it".
        QTest::newRow("neither: rows keep theirs") << QVariant() << QVariant() << QVariantList{{}, {}, {}, {}};
    }

    void alternatingRowBackgrounds()
    {
        QFETCH(QVariant, row);
        QFETCH(QVariant, alternating);
        QFETCH(QVariantList, backgrounds);
        Views::Helpers::AlternatingRowBackground helper;
        QVariantList actual;
        for (int index = 0; index < backgrounds.size(); ++index) {
            actual.append(helper.At(index, row, alternating, QColor(Qt::gray)));
        }
        QCOMPARE(actual, backgrounds);
    }

    void alternatingRowItemsPaintTheirRows()
    {
        const auto root = create(R"(
            import QtQuick
            import Orzola.Views
            AlternatingRowItemsControl {
                width: 200
                model: ["a", "b", "c"]
                rowBackground: "red"
                delegate: Text { text: modelData; height: 20 }
            })");
        QVERIFY(root);
        QList<QColor> colours;
        // The control may hold children without a colour, so those are skipped. The comparison
        // below still fixes the number of coloured rows at three, one per model entry.
        for (const QQuickItem *row : root->childItems()) {
            if (row->property("color").isValid()) {
                colours.append(row->property("color").value<QColor>());
            }
        }
        // The first row takes the alternating brush, none here, so the control's own.
        QCOMPARE(colours, (QList<QColor>{QColor(Qt::transparent), QColor(Qt::red), QColor(Qt::transparent)}));
    }

    void imageButtonDefaultsAndIsNoButtonToTheSearch()
    {
        // The ImageButton comes first in the tree. If the type search took it for a Button, the
        // name found below would be "image". The real Button sits one level deeper, so the search
        // also has to descend.
        const auto root = create(R"(
            import QtQuick
            import QtQuick.Controls
            import Orzola.Views
            Item {
                ImageButton { objectName: "image" }
                Item { Button { objectName: "plain" } }
            })");
        QVERIFY(root);
        QQuickItem *image = nullptr;
        QVERIFY(VisualTreeHelperExtensions::FindChildByName(root.get(), QStringLiteral("image"), image));
        QCOMPARE(image->property("fillMode").toInt(), 1); // Image.PreserveAspectFit
        QVERIFY(image->property("source").toUrl().isEmpty());

        QQuickItem *button = nullptr;
        QVERIFY(VisualTreeHelperExtensions::FindChildByType(root.get(), QStringLiteral("Button"), button));
        QCOMPARE(button->objectName(), QStringLiteral("plain"));
    }

    void treeSearchesArePreOrderAndExact()
    {
        // "deep" and "later" are both rectangles, and "later" is nearer to the root. A search
        // level by level would return it; a pre-order search goes through "outer" first and
        // returns "deep".
        const auto root = create(R"(
            import QtQuick
            Item {
                Item { objectName: "outer"; Rectangle { objectName: "deep" } }
                Rectangle { objectName: "later" }
                Text { objectName: "Label" }
            })");
        QVERIFY(root);
        QQuickItem *found = nullptr;
        QVERIFY(VisualTreeHelperExtensions::FindChildByType(root.get(), QStringLiteral("Rectangle"), found));
        QCOMPARE(found->objectName(), QStringLiteral("deep"));
        // Names are case-sensitive. The result still points to "deep" from the search before, so
        // the next check shows that a failed search resets it to null.
        QVERIFY(!VisualTreeHelperExtensions::FindChildByName(root.get(), QStringLiteral("label"), found));
        QVERIFY(!found);
        QVERIFY(VisualTreeHelperExtensions::FindChildByName(root.get(), QStringLiteral("Label"), found));
        // The parent itself is never a match.
        QVERIFY(!VisualTreeHelperExtensions::FindChildByType(found, QStringLiteral("Text"), found));
        QVERIFY(!found);
    }

    void clippingGridClipsToItsBounds()
    {
        // The snippet does not set clip, so the value read below is the control's own default.
        const auto root = create("import QtQuick\nimport Orzola.Views\nClippingGrid { width: 100; height: 100 }");
        QVERIFY(root);
        QVERIFY(root->clip());
    }

private:
    // The caller owns the item. The result is null when the QML fails to load or its root is not a
    // QQuickItem, so callers verify it before use; the warning then carries the QML errors into
    // the test log.
    std::unique_ptr<QQuickItem> create(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/LayoutControlsTest.qml")));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        if (!item) {
            qWarning().noquote() << component.errorString();
        }
        return item;
    }

    // Items made by create are locals of the test functions, so they are gone before the engine
    // they depend on.
    QQmlEngine m_engine;
};

QTEST_MAIN(LayoutControlsTest)
#include "LayoutControlsTest.moc"
