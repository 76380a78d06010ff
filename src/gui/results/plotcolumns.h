#pragma once

#include <QVector>
#include <QtGlobal>

// The readings of the chart reduced to its pixel columns: the lowest and the highest reading of
// each column, so that a spike shows however many readings share its column, and the drawing
// costs the same for 600,000 readings as for 500.
//
// Readings are numbered by their place in the stream (0: the first since the chart was cleared).
// A view of `span` readings on `pixels` columns cuts the stream at the places j * span / pixels
// (rounded down) for every whole j, counted from place 0 and not from the view's left edge: while
// the stream moves on, a column keeps its readings, so the picture scrolls without flickering and
// only its newest and its oldest column are computed again.
namespace plotcolumns {

struct Grid
{
    qint64 span = 1; // readings across the view
    int pixels = 1;  // columns across the view

    // The column that holds the reading at place.
    qint64 columnOf(qint64 place) const { return ((place + 1) * pixels - 1) / span; }
    // The place of the first reading of column j.
    qint64 start(qint64 column) const { return column * span / pixels; }

    friend bool operator==(const Grid &a, const Grid &b)
    {
        return a.span == b.span && a.pixels == b.pixels;
    }
    friend bool operator!=(const Grid &a, const Grid &b) { return !(a == b); }
};

// With fewer than two readings to a column the line through the readings themselves is drawn:
// it costs no more than the columns would, and it is the chart as it always looked.
inline bool reduces(const Grid &grid)
{
    return grid.span >= 2 * qint64(grid.pixels);
}

struct Column
{
    qint64 index = 0; // j
    qint32 low = 0;
    qint32 high = 0;
    qint32 last = 0; // where the line leaves for the next column

    friend bool operator==(const Column &a, const Column &b)
    {
        return a.index == b.index && a.low == b.low && a.high == b.high && a.last == b.last;
    }
};

// The columns of the readings at the places [from, to), oldest first; distanceAt(place) gives a
// reading. A column holds only its readings inside [from, to); columns without one are left out.
template <typename DistanceAt>
QVector<Column> reduce(const Grid &grid, qint64 from, qint64 to, DistanceAt distanceAt)
{
    QVector<Column> columns;
    qint64 place = from;
    while (place < to) {
        Column column;
        column.index = grid.columnOf(place);
        const qint64 end = qMin(to, grid.start(column.index + 1));
        column.low = column.high = distanceAt(place);
        for (++place; place < end; ++place) {
            const qint32 distance = distanceAt(place);
            column.low = qMin(column.low, distance);
            column.high = qMax(column.high, distance);
        }
        column.last = distanceAt(end - 1);
        columns.append(column);
    }
    return columns;
}

// The columns of a stream that grows at its new end and loses readings at its old end, kept up to
// date by computing only what changed: the columns of the new readings and the oldest column,
// which may have lost some of its readings. Another grid, or a stream that went back, is
// computed anew.
class LiveColumns
{
public:
    template <typename DistanceAt>
    void follow(const Grid &newGrid, qint64 newFrom, qint64 newTo, DistanceAt distanceAt)
    {
        if (newGrid != grid || newFrom < from || newTo < to || newFrom >= to || newFrom >= newTo) {
            grid = newGrid;
            from = newFrom;
            to = newTo;
            kept = reduce(grid, from, to, distanceAt);
            return;
        }
        // The new readings: the rest of the newest column, then columns of their own.
        qint64 place = to;
        if (place < newTo && !kept.isEmpty() && grid.columnOf(place) == kept.last().index) {
            const qint64 end = qMin(newTo, grid.start(kept.last().index + 1));
            const QVector<Column> rest = reduce(grid, place, end, distanceAt);
            Column &newest = kept.last();
            newest.low = qMin(newest.low, rest.first().low);
            newest.high = qMax(newest.high, rest.first().high);
            newest.last = rest.first().last;
            place = end;
        }
        kept += reduce(grid, place, newTo, distanceAt);
        to = newTo;

        // The readings gone at the old end.
        if (newFrom > from) {
            from = newFrom;
            const qint64 oldest = grid.columnOf(from);
            int gone = 0;
            while (gone < kept.size() && kept.at(gone).index < oldest)
                ++gone;
            kept.remove(0, gone);
            if (!kept.isEmpty() && kept.first().index == oldest && grid.start(oldest) < from) {
                const qint64 end = qMin(to, grid.start(oldest + 1));
                kept.first() = reduce(grid, from, end, distanceAt).first();
            }
        }
    }

    void clear() { *this = LiveColumns(); }
    const QVector<Column> &columns() const { return kept; }

private:
    Grid grid;
    qint64 from = 0;
    qint64 to = 0;
    QVector<Column> kept;
};

} // namespace plotcolumns
