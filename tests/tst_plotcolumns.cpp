/*
 * Checks how a stream of readings is reduced to a low, high and last value per pixel column, first
 * in one pass and then by one object updated batch after batch. A slow, simple reference
 * computation supplies the expected columns unless a data row spells them out. The spelled-out
 * rows also pin the column bounds, which the reference itself takes from the grid. Places count
 * from the start of the stream, ranges include their start but not their end, and columns without
 * readings are left out.
 */
#include "results/plotcolumns.h"

#include <QTest>

#include <algorithm>

using plotcolumns::Column;
using plotcolumns::Grid;
using plotcolumns::LiveColumns;
using Readings = QVector<qint32>;
using Columns = QVector<Column>;

// QFETCH and addColumn carry values in a QVariant, so both types must be registered before use;
// registering Column also covers the QVector of it.
Q_DECLARE_METATYPE(Column)
Q_DECLARE_METATYPE(Grid)

namespace {
// The columns as the chart's grid defines them, computed the plain way: every column from the
// first to the last place, its readings those between its start and the next column's.
Columns plainColumns(const Grid &grid, const Readings &readings, qint64 from, qint64 to)
{
    Columns columns;
    for (qint64 index = 0; grid.start(index) < to; ++index) {
        const qint64 first = qMax(from, grid.start(index));
        const qint64 end = qMin(to, grid.start(index + 1));
        // Skips columns that lie before the view or hold no place of their own. Without this,
        // minmax_element would return the end iterator for an empty range and dereferencing it
        // would be invalid.
        if (first >= end)
            continue;
        const auto begin = readings.cbegin() + first;
        const auto [low, high] = std::minmax_element(begin, readings.cbegin() + end);
        columns.append({index, *low, *high, readings.at(int(end - 1))});
    }
    return columns;
}

Readings constant(int count, qint32 value)
{
    // Parentheses matter: braces would build a list of two readings, count and value.
    return Readings(count, value);
}

// Readings that go up and down by up to 50 around 1000, the same each run.
Readings noisy(int count)
{
    Readings readings(count);
    quint32 state = 12345;
    for (qint32 &reading : readings) {
        // Unsigned arithmetic wraps at 2^32, so the sequence is well defined and repeatable.
        state = state * 1103515245u + 12345u;
        // The remainder is 0 to 100, giving 950 to 1050. The first state is 3554416254; shifted it
        // is 54236, the remainder is 100 and the reading 1050.
        reading = 1000 + qint32((state >> 16) % 101) - 50;
    }
    return readings;
}
} // namespace

// The chart's readings reduced to its pixel columns: what each column keeps, against the plain
// computation, and the columns kept up to date while the stream goes on.
class TestPlotColumns : public QObject
{
    Q_OBJECT

private slots:
    void reduce_data();
    void reduce();
    void liveColumnsFollowTheStream_data();
    void liveColumnsFollowTheStream();
};

void TestPlotColumns::reduce_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<Columns>("expected"); // empty: the plain computation's
    QTest::addColumn<bool>("reduces");

    // With ten places on twenty columns every other column is empty, so the readings land in
    // columns 1, 3 and 5.
    QTest::newRow("fewer readings than columns: each as it is")
        << Readings{7, 3, 9} << qint64(0) << Grid{10, 20}
        << Columns{{1, 7, 7, 7}, {3, 3, 3, 3}, {5, 9, 9, 9}} << false;
    QTest::newRow("lowest and highest of each column, and its last")
        << Readings{5, 1, 9, 4, 2, 8, 3, 6, 7, 7, 7, 7} << qint64(0) << Grid{12, 3}
        << Columns{{0, 1, 9, 4}, {1, 2, 8, 6}, {2, 7, 7, 7}} << true;
    // The columns start at places 0, 2 and 4: 7/3 and 14/3 rounded down. The last one takes three
    // readings.
    QTest::newRow("columns of uneven length where readings do not divide")
        << Readings{1, 2, 3, 4, 5, 6, 7} << qint64(0) << Grid{7, 3}
        << Columns{{0, 1, 2, 2}, {1, 3, 4, 4}, {2, 5, 7, 7}} << true;
    // Column 0 covers places 0 to 3, but the view starts at 2, so the 100 at place 0 must not
    // become its highest.
    QTest::newRow("a column the view cuts keeps only its readings in view")
        << Readings{100, 1, 2, 3, 4, 5, 6, 7} << qint64(2) << Grid{8, 2}
        << Columns{{0, 2, 3, 3}, {1, 4, 7, 7}} << true;
    QTest::newRow("500 readings on 300 pixels: still as they are")
        << noisy(500) << qint64(0) << Grid{500, 300} << Columns() << false;
    QTest::newRow("two readings a column: reduced")
        << noisy(1140) << qint64(0) << Grid{1140, 570} << Columns() << true;

    // A column is about 1052.6 places wide and number 328 runs from 345263 to 346314, so the spike
    // and the dip share it.
    Readings spike = constant(600000, 1000);
    spike[345678] = 5000;
    spike[345679] = 0;
    QTest::newRow("a spike and a dip among 600,000 survive")
        << spike << qint64(0) << Grid{600000, 570} << Columns() << true;
    QTest::newRow("600,000 noisy readings on a narrow chart")
        << noisy(600000) << qint64(0) << Grid{600000, 7} << Columns() << true;
    // Columns are numbered from the start of the stream, not of the view, so the first index here
    // is not 0.
    QTest::newRow("the newest 500 of a stream, columns where the stream put them")
        << noisy(2345) << qint64(1845) << Grid{500, 123} << Columns() << true;
    QTest::newRow("the ends of the reading range")
        << Readings{16777215, 0, 16777215, 0} << qint64(0) << Grid{4, 2}
        << Columns{{0, 0, 16777215, 0}, {1, 0, 16777215, 0}} << true;
}

void TestPlotColumns::reduce()
{
    QFETCH(Readings, readings);
    QFETCH(qint64, from);
    QFETCH(Grid, grid);
    QFETCH(Columns, expected);
    QFETCH(bool, reduces);

    if (expected.isEmpty())
        expected = plainColumns(grid, readings, from, readings.size());
    const Columns columns = plotcolumns::reduce(
        grid, from, readings.size(), [&](qint64 place) { return readings.at(int(place)); });
    QCOMPARE(columns, expected);
    QCOMPARE(plotcolumns::reduces(grid), reduces);

    // Every reading in view is inside its column's range, and each column's extremes are readings
    // of that column: nothing is hidden and nothing made up.
    for (qint64 place = from; place < readings.size(); ++place) {
        const qint64 index = grid.columnOf(place);
        const auto column = std::find_if(columns.cbegin(), columns.cend(),
                                         [&](const Column &c) { return c.index == index; });
        // Must come before the next line, which dereferences the column found.
        QVERIFY(column != columns.cend());
        QVERIFY(column->low <= readings.at(int(place)) && readings.at(int(place)) <= column->high);
    }
    // Only the spike row matches, since noisy readings never exceed 1050.
    if (readings.size() == 600000 && readings.at(345678) == 5000) {
        const auto highest =
            std::max_element(columns.cbegin(), columns.cend(),
                             [](const Column &a, const Column &b) { return a.high < b.high; });
        QCOMPARE(highest->high, 5000);
        QCOMPARE(highest->low, 0);
        QCOMPARE(highest->index, grid.columnOf(345678));
        QCOMPARE(
            int(std::count_if(columns.cbegin(), columns.cend(),
                              [](const Column &c) { return c.high != 1000 || c.low != 1000; })),
            1);
    }
}

void TestPlotColumns::liveColumnsFollowTheStream_data()
{
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<int>("shown"); // the newest readings in view
    QTest::addColumn<QVector<int>>("batches");

    QTest::newRow("one reading at a time, the view sliding")
        << Grid{500, 57} << 500 << QVector<int>(1200, 1);
    QTest::newRow("batches that end inside columns")
        << Grid{500, 57} << 500 << QVector<int>{7, 300, 499, 1, 2, 13, 600};
    // The view fills during the 94th batch (94 * 6451 = 606394), so the last batches also push old
    // readings out.
    QTest::newRow("five times the line rate's redraw at a time, 600,000 shown")
        << Grid{600000, 570} << 600000 << QVector<int>(100, 6451);
    // After the second batch the view is 11000 to 16000, so nothing from the first 4000 remains in
    // it.
    QTest::newRow("a batch longer than the view")
        << Grid{5000, 570} << 5000 << QVector<int>{4000, 12000, 3};
    QTest::newRow("fewer readings than columns")
        << Grid{50, 200} << 50 << QVector<int>{1, 3, 60, 1, 1};
}

void TestPlotColumns::liveColumnsFollowTheStream()
{
    QFETCH(Grid, grid);
    QFETCH(int, shown);
    QFETCH(QVector<int>, batches);

    int total = 0;
    for (int batch : batches)
        total += batch;
    const Readings stream = noisy(total);
    const auto at = [&](qint64 place) {
        return stream.at(int(place));
    };

    // One object lives through all batches, so each result builds on the state left by the one
    // before.
    LiveColumns live;
    qint64 to = 0;
    for (int batch : batches) {
        to += batch;
        const qint64 from = qMax<qint64>(0, to - shown);
        live.follow(grid, from, to, at);
        QCOMPARE(live.columns(), plainColumns(grid, stream, from, to));
    }

    // Another grid (the chart resized) and a stream that went back (cleared): computed anew.
    const Grid wider{grid.span, grid.pixels + 1};
    live.follow(wider, qMax<qint64>(0, to - shown), to, at);
    QCOMPARE(live.columns(), plainColumns(wider, stream, qMax<qint64>(0, to - shown), to));
    // The grid is unchanged here; only the range going back to 0 to 3 makes the kept columns
    // stale.
    live.follow(wider, 0, 3, at);
    QCOMPARE(live.columns(), plainColumns(wider, stream, 0, 3));
}

// No application object is created, as nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TestPlotColumns)
#include "tst_plotcolumns.moc"
