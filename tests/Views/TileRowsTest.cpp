#include "Views/Controls/TileRows.h"
#include "Mvvm/BindableCollection.h"
#include "Mvvm/IncrementalLoadingCollection.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Orzola;
using Views::Controls::TileRows;
using Letters = Mvvm::BindableCollection<QString>;

Q_DECLARE_METATYPE(std::function<void(Letters &)>)

namespace {

using Change = std::function<void(Letters &)>;

// The rows as words of their letters: "abc def g".
QString RowsOf(const TileRows &rows)
{
    QStringList all;
    for (int row = 0; row < rows.rowCount(); ++row)
        all.append(rows.index(row).data(TileRows::ItemsRole).toStringList().join(QString()));
    return all.join(u' ');
}

// What a view shows: the rows as read when the model told of them.
class Shown : public QObject
{
public:
    explicit Shown(const TileRows &rows)
    {
        const auto read = [&rows](int row) {
            return rows.index(row).data(TileRows::ItemsRole).toStringList().join(QString());
        };
        connect(&rows, &TileRows::modelReset, this, [this, &rows, read] {
            m_rows.clear();
            for (int row = 0; row < rows.rowCount(); ++row)
                m_rows.append(read(row));
        });
        connect(&rows, &TileRows::rowsInserted, this, [this, read](const QModelIndex &, int first, int last) {
            for (int row = first; row <= last; ++row)
                m_rows.insert(row, read(row));
        });
        connect(&rows, &TileRows::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { m_rows.remove(first, last - first + 1); });
        connect(&rows, &TileRows::dataChanged, this, [this, read](const QModelIndex &from, const QModelIndex &to) {
            for (int row = from.row(); row <= to.row(); ++row)
                m_rows[row] = read(row);
        });
    }

    QString Rows() const { return m_rows.join(u' '); }

private:
    QStringList m_rows;
};

std::unique_ptr<Letters> LettersOf(const QString &letters)
{
    auto model = std::make_unique<Letters>();
    QList<QString> items;
    for (const QChar letter : letters)
        items.append(letter);
    model->ReplaceAll(items);
    return model;
}

// Rows of letters, checked by the model tester and watched as a view sees them.
struct Fixture
{
    Fixture(const QString &letters, int columns)
        : model(LettersOf(letters))
    {
        tiles.SetColumns(columns);
        tiles.SetModel(model.get());
    }

    std::unique_ptr<Letters> model;
    TileRows tiles;
    QAbstractItemModelTester tester{&tiles, QAbstractItemModelTester::FailureReportingMode::QtTest};
    Shown shown{tiles};
};

} // namespace

class TileRowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesReachTheRowsAtTheNextTurn_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("rows");
        QTest::newRow("a page added item by item") << Change([](Letters &model) {
            for (const QString &letter : {u"h"_qs, u"i"_qs, u"j"_qs})
                model.Add(letter);
        }) << u"abc def ghi j"_qs;
        QTest::newRow("an insertion at the front shifts every row")
            << Change([](Letters &model) { model.Insert(0, u"z"_qs); }) << u"zab cde fg"_qs;
        QTest::newRow("a removal in the middle empties the last row")
            << Change([](Letters &model) { model.RemoveAt(4); }) << u"abc dfg"_qs;
        QTest::newRow("a removal and an insertion") << Change([](Letters &model) {
            model.RemoveAt(6);
            model.Insert(3, u"x"_qs);
        }) << u"abc xde f"_qs;
    }

    // A view sees one change of the count per turn of the event loop, and rows that always
    // agree with it.
    void changesReachTheRowsAtTheNextTurn()
    {
        QFETCH(Change, change);
        QFETCH(QString, rows);
        Fixture rowsOf(u"abcdefg"_qs, 3);
        QCOMPARE(rowsOf.tiles.Count(), 7);
        QSignalSpy counted(&rowsOf.tiles, &TileRows::CountChanged);

        change(*rowsOf.model);
        QCOMPARE(rowsOf.tiles.rowCount(), 3);
        QCOMPARE(counted.size(), 0);

        QTRY_COMPARE(rowsOf.shown.Rows(), rows);
        QCOMPARE(RowsOf(rowsOf.tiles), rows);
        QCOMPARE(counted.size(), rowsOf.tiles.Count() == 7 ? 0 : 1);
        QCOMPARE(rowsOf.tiles.Count(), rowsOf.model->size());
    }

    void otherColumnsCutTheRowsAgainWithoutAReset_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("rows");
        QTest::newRow("fewer") << 2 << u"ab cd ef g"_qs;
        QTest::newRow("more") << 4 << u"abcd efg"_qs;
        QTest::newRow("at least one") << 0 << u"a b c d e f g"_qs;
    }

    // A reset would have a view ask the model for its next page at once.
    void otherColumnsCutTheRowsAgainWithoutAReset()
    {
        QFETCH(int, columns);
        QFETCH(QString, rows);
        Fixture rowsOf(u"abcdefg"_qs, 3);
        QSignalSpy resets(&rowsOf.tiles, &TileRows::modelReset);

        rowsOf.tiles.SetColumns(columns);

        QCOMPARE(rowsOf.shown.Rows(), rows);
        QCOMPARE(RowsOf(rowsOf.tiles), rows);
        QCOMPARE(resets.size(), 0);
    }

    // Views ask for more when they make their last item, not when they take it from their
    // pool: the rows ask for them.
    void theLastRowShownAsksForTheNextPage()
    {
        int pagesAsked = 0;
        Mvvm::IncrementalLoadingCollection<QString> model([] { return true; },
                                                          [&pagesAsked](int) -> QCoro::Task<QList<QString>> {
                                                              ++pagesAsked;
                                                              co_return QList<QString>{u"f"_qs, u"g"_qs};
                                                          });
        model.ReplaceAll({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs});
        TileRows tiles;
        tiles.SetColumns(2);
        tiles.SetModel(&model);

        tiles.RowShown(1);
        QCoreApplication::processEvents();
        QCOMPARE(pagesAsked, 0);

        tiles.RowShown(2);
        QTRY_COMPARE(RowsOf(tiles), u"ab cd ef g"_qs);
        QCOMPARE(pagesAsked, 1);
    }

    // Shown rows given other items change in place, so that a view keeps its delegates; a list
    // emptied, or filled from nothing, is a reset (a view then asks for more at once).
    void aReplacedListChangesShownRowsInPlace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("resets");
        QTest::newRow("other items, fewer rows") << u"abcde"_qs << u"xyz"_qs << 0;
        QTest::newRow("other items, more rows") << u"ab"_qs << u"uvwxyz"_qs << 0;
        QTest::newRow("emptied") << u"abcde"_qs << QString() << 1;
        QTest::newRow("filled from nothing") << QString() << u"xyz"_qs << 1;
    }

    void aReplacedListChangesShownRowsInPlace()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, resets);
        Fixture rowsOf(before, 2);
        QSignalSpy reset(&rowsOf.tiles, &TileRows::modelReset);
        QSignalSpy replaced(&rowsOf.tiles, &TileRows::itemsReplaced);

        QList<QString> items;
        for (const QChar letter : after)
            items.append(letter);
        rowsOf.model->ReplaceAll(items);

        QCOMPARE(reset.size(), resets);
        QCOMPARE(replaced.size(), 1 - resets);
        QCOMPARE(rowsOf.tiles.Count(), int(after.size()));
        QCOMPARE(RowsOf(rowsOf.tiles), rowsOf.shown.Rows());
        QCoreApplication::processEvents();
        QCOMPARE(rowsOf.tiles.Count(), int(after.size()));
    }

    // A replaced list and a model that goes away reach the rows at once; changes still
    // waiting are dropped with the old items.
    void aResetOrALostModelReachesTheRowsAtOnce()
    {
        Fixture rowsOf(u"abcde"_qs, 2);
        rowsOf.model->Add(u"f"_qs);

        rowsOf.model->ReplaceAll({u"x"_qs, u"y"_qs, u"z"_qs});
        QCOMPARE(rowsOf.shown.Rows(), u"xy z"_qs);
        QCoreApplication::processEvents();
        QCOMPARE(rowsOf.shown.Rows(), u"xy z"_qs);

        rowsOf.model.reset();
        QCOMPARE(rowsOf.tiles.rowCount(), 0);
        QCOMPARE(rowsOf.tiles.Count(), 0);
        QCOMPARE(rowsOf.tiles.Model(), nullptr);
    }
};

QTEST_GUILESS_MAIN(TileRowsTest)
#include "TileRowsTest.moc"
