#pragma once

#include "results/plotcolumns.h"

#include <QFont>
#include <QGraphicsItem>
#include <QLineF>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

// The chart's line, drawn over the chart's series, which stays empty and gives the legend and
// the axes. Drawn here rather than by the series: the series builds a path and its outline for
// every redraw and then draws the same segments; this draws them alone. Few readings are drawn as
// the series drew them, segment by segment with its antialiased pen, which keeps the chart's look
// to the pixel (one antialiased path through a zigzag costs a hundred times more). Columns of
// many readings are drawn as upright bars from their lowest to their highest reading, the pen's
// width wide: what the line through all of them would cover, at the cost of one rectangle per
// pixel column and without antialiasing, which does not show on whole pixels.
class PlotTrace : public QGraphicsItem
{
public:
    PlotTrace(const QPen &pen, QGraphicsItem *parent);

    // The readings drawn as a line through them, each at (x, distance) in the chart's values.
    void showPoints(QVector<QPointF> points);
    // Columns of grid drawn as bars; column j starts at x = grid.start(j) - origin.
    void showColumns(QVector<plotcolumns::Column> columns, const plotcolumns::Grid &grid,
                     qint64 origin);
    // Where the values are drawn: the plot area and the ranges of the axes. Lays out what was
    // shown last, to be painted if it differs from what is on the screen.
    void setMapping(const QRectF &plotArea, double xMin, double xMax, double yMin, double yMax);

    // What is drawn, in the chart's values: the points of the line, or else the columns.
    const QVector<QPointF> &points() const { return shownPoints; }
    const QVector<plotcolumns::Column> &columns() const { return shownColumns; }

    // Where a value is drawn.
    QPointF position(double x, double y) const;

    QRectF boundingRect() const override { return lineArea; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void layOut();

    QPen pen;
    QRectF area;
    // Where the line is drawn: the plot area and the pixels at its edges that the series' line
    // also reached.
    QRectF lineArea;
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
    QVector<QPointF> shownPoints;
    QVector<plotcolumns::Column> shownColumns;
    plotcolumns::Grid grid;
    qint64 origin = 0;
    // In the chart's coordinates.
    QVector<QLineF> segments;
    QVector<QRect> bars;
};

// The reading under the mouse: a ring around it and a label with its time and distance.
class PlotReadout : public QGraphicsItem
{
public:
    PlotReadout(const QPen &pen, const QFont &font, QGraphicsItem *parent);

    // Shows text beside the reading drawn at point, inside plotArea.
    void showReading(const QPointF &point, const QString &text, const QRectF &plotArea);
    const QString &text() const { return label; }

    QRectF boundingRect() const override { return bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPen pen;
    QFont font;
    QString label;
    QPointF reading;
    QRectF box;
    QRectF bounds;
};
