#pragma once

#include "commissioning/confirmedsetup.h"

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

// The outputs' distance windows on the chart, as the sensor confirmed them in this link: each a
// translucent horizontal band from its minimum to its maximum with its name, behind the line.
// A window not known, or switched off by the operator, draws nothing, and with none to draw the
// item paints nothing at all. It is laid out again only when the plot area, the Y axis or a
// window changes, and repainted only when that moves a band.
class OutputBands : public QGraphicsItem
{
public:
    OutputBands(const QFont &font, QGraphicsItem *parent);

    // The colour each output's band is drawn in (ConfirmedSetup::Output order).
    static QColor colour(int output);

    void setWindows(const ConfirmedSetup &setup);
    void setShown(int output, bool shown);
    bool isShown(int output) const { return shown[size_t(output)]; }
    // Where the values are drawn: the plot area and the Y axis's range.
    void setMapping(const QRectF &plotArea, double yMin, double yMax);

    // The band of an output as drawn, in the chart's coordinates, inside the plot area; empty
    // when it is not drawn (unknown, switched off, or outside the Y axis's range).
    QRectF band(int output) const { return bands[size_t(output)]; }
    // The name drawn with it ("" when not drawn).
    QString label(int output) const;

    QRectF boundingRect() const override { return bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    struct Window
    {
        int min = 0;
        int max = 0;
        bool operator==(const Window &other) const { return min == other.min && max == other.max; }
    };
    void layOut();
    // "PNP 100-2000": the output's name and its window in cm.
    QString nameOf(int output) const;

    QFont font;
    QRectF area;
    double yMin = 0;
    double yMax = 1;
    std::array<std::optional<Window>, ConfirmedSetup::outputCount> windows;
    std::array<bool, ConfirmedSetup::outputCount> shown{true, true, true};
    // As laid out, in the chart's coordinates.
    std::array<QRectF, ConfirmedSetup::outputCount> bands;
    std::array<QRectF, ConfirmedSetup::outputCount> labelBoxes;
    QRectF bounds;
};
