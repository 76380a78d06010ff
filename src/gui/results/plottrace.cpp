#include "results/plottrace.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <utility>

using plotcolumns::Column;

PlotTrace::PlotTrace(const QPen &pen, QGraphicsItem *parent) : QGraphicsItem(parent), pen(pen) {}

void PlotTrace::showPoints(QVector<QPointF> points)
{
    shownPoints = std::move(points);
    shownColumns.clear();
}

void PlotTrace::showColumns(QVector<Column> columns, const plotcolumns::Grid &columnGrid,
                            qint64 columnOrigin)
{
    shownColumns = std::move(columns);
    shownPoints.clear();
    grid = columnGrid;
    origin = columnOrigin;
}

void PlotTrace::setMapping(const QRectF &plotArea, double left, double right, double bottom,
                           double top)
{
    if (plotArea != area) {
        prepareGeometryChange();
        area = plotArea;
        // Clipped as the chart clips its series. The line through a reading at an end of the
        // range reaches half the pen's width beyond the plot area; the series shows it out to the
        // whole pixel at the left and the top, and at the right and the bottom as far again or to
        // where the area's size rounds to.
        const double left = area.left() - int(area.left());
        const double top = area.top() - int(area.top());
        const double right = (area.width() + 0.5) - int(area.width() + 0.5);
        const double bottom = (area.height() + 0.5) - int(area.height() + 0.5);
        lineArea = area.adjusted(-left, -top, qMax(left, right), qMax(top, bottom));
        update();
    }
    xMin = left;
    xMax = right;
    yMin = bottom;
    yMax = top;
    // A picture the same to the pixel is not painted again: steady readings cost no repaint.
    QVector<QLineF> oldSegments;
    QVector<QRect> oldBars;
    segments.swap(oldSegments);
    bars.swap(oldBars);
    layOut();
    if (segments != oldSegments || bars != oldBars)
        update();
}

QPointF PlotTrace::position(double x, double y) const
{
    // As the chart places the points of its series, in its order (the pixels per unit first, then
    // up from the bottom of the plot area, then into the chart), so that each point rounds as the
    // series' point did and the line lands on the same pixels.
    const double xScale = area.width() / (xMax - xMin);
    const double yScale = area.height() / (yMax - yMin);
    return QPointF(area.left() + (x - xMin) * xScale,
                   area.top() + (area.height() - (y - yMin) * yScale));
}

void PlotTrace::layOut()
{
    segments.resize(0);
    bars.resize(0);
    if (xMax <= xMin || yMax <= yMin)
        return;
    for (int i = 1; i < shownPoints.size(); ++i) {
        const QPointF &from = shownPoints.at(i - 1);
        const QPointF &to = shownPoints.at(i);
        segments.append(QLineF(position(from.x(), from.y()), position(to.x(), to.y())));
    }

    // A bar reaches back to where the line left the column before it, half the pen's width beyond
    // its ends, and over the pen's width from its column's left edge.
    const double halfPen = pen.widthF() / 2;
    const int barWidth = qMax(1, qRound(pen.widthF()));
    for (int i = 0; i < shownColumns.size(); ++i) {
        const Column &column = shownColumns.at(i);
        qint32 low = column.low;
        qint32 high = column.high;
        if (i > 0) {
            low = qMin(low, shownColumns.at(i - 1).last);
            high = qMax(high, shownColumns.at(i - 1).last);
        }
        // The oldest column may begin before the view: its bar begins at the view's edge.
        const double start = qMax(double(grid.start(column.index) - origin), xMin);
        const double x = std::floor(position(start, 0).x());
        const int top = qRound(position(0, high).y() - halfPen);
        const int bottom = qRound(position(0, low).y() + halfPen);
        bars.append(QRect(int(x), top, barWidth, qMax(1, bottom - top)));
    }
}

void PlotTrace::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (segments.isEmpty() && bars.isEmpty())
        return;
    painter->save();
    if (!segments.isEmpty()) {
        painter->setClipRect(lineArea);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(pen);
        painter->drawLines(segments);
    }
    if (!bars.isEmpty()) {
        painter->setClipRect(area);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(pen.color());
        painter->drawRects(bars);
    }
    painter->restore();
}

PlotReadout::PlotReadout(const QPen &pen, const QFont &font, QGraphicsItem *parent)
    : QGraphicsItem(parent), pen(pen), font(font)
{
}

void PlotReadout::showReading(const QPointF &point, const QString &text, const QRectF &plotArea)
{
    constexpr double ring = 4;
    constexpr double padding = 4;
    constexpr double gap = 8;
    const QFontMetricsF metrics(font);
    const QSizeF textSize = metrics.size(0, text);
    QRectF label(QPointF(), textSize + QSizeF(2 * padding, 2 * padding));
    if (isVisible() && text == this->label && point == reading && label.size() == box.size())
        return;
    // Above and right of the reading, unless that leaves the plot area.
    label.moveBottomLeft(point + QPointF(gap, -gap));
    if (label.right() > plotArea.right())
        label.moveRight(point.x() - gap);
    if (label.top() < plotArea.top())
        label.moveTop(point.y() + gap);
    label.moveLeft(qMax(label.left(), plotArea.left()));
    label.moveBottom(qMin(label.bottom(), plotArea.bottom()));

    prepareGeometryChange();
    this->label = text;
    reading = point;
    box = label;
    bounds = box.united(QRectF(point - QPointF(ring + 2, ring + 2), QSizeF(2, 2) * (ring + 2)));
    update();
}

void PlotReadout::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    constexpr double ring = 4;
    constexpr double padding = 4;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(pen.color(), 1.5));
    painter->setBrush(Qt::white);
    painter->drawEllipse(reading, ring, ring);
    painter->setPen(QColor(0xa0, 0xa0, 0xa0));
    painter->setBrush(QColor(255, 255, 255, 230));
    painter->drawRect(box);
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(box.adjusted(padding, padding, -padding, -padding), Qt::AlignLeft, label);
    painter->restore();
}
