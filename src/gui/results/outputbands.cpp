/*
 * Turns each output's confirmed limits into a band rectangle and a label box on the plot, then
 * draws them. The setters store the windows, the switches and the axis mapping, and hand over to
 * layOut, which alone computes geometry. paint and label read the stored result, so they reflect
 * the last layout.
 */
#include "results/outputbands.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
// Apart from the line's blue and from each other; the fill lets the grid and the line show.
const QColor bandColours[ConfirmedSetup::outputCount] = {
    QColor(0xef, 0x6c, 0x00), // 4-20mA
    QColor(0x2e, 0x9d, 0x3a), // PNP
    QColor(0x8e, 0x24, 0xaa), // NPN
};
// Out of 255: the fill covers about 16 %, the edges two thirds.
constexpr int fillAlpha = 40;
constexpr int edgeAlpha = 170;
constexpr double labelPadding = 2;
constexpr double labelGap = 8;
} // namespace

OutputBands::OutputBands(const QFont &font, QGraphicsItem *parent)
    : QGraphicsItem(parent), font(font)
{
}

QColor OutputBands::colour(int output)
{
    // No range check: output must lie in 0 to outputCount - 1.
    return bandColours[output];
}

void OutputBands::setWindows(const ConfirmedSetup &setup)
{
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const OutputSetup &known = setup.outputs[size_t(output)];
        // The limits are dereferenced only once known; a window no longer known replaces the
        // earlier one with nullopt.
        windows[size_t(output)] = known.windowKnown()
                                      ? std::optional<Window>(Window{*known.min, *known.max})
                                      : std::nullopt;
    }
    layOut();
}

void OutputBands::setShown(int output, bool on)
{
    shown[size_t(output)] = on;
    layOut();
}

void OutputBands::setMapping(const QRectF &plotArea, double bottom, double top)
{
    if (plotArea == area && bottom == yMin && top == yMax)
        return;
    area = plotArea;
    yMin = bottom;
    yMax = top;
    layOut();
}

QString OutputBands::label(int output) const
{
    // nameOf needs only a known window, so the band decides here whether the name counts as drawn.
    return bands[size_t(output)].isEmpty() ? QString() : nameOf(output);
}

QString OutputBands::nameOf(int output) const
{
    const std::optional<Window> &window = windows[size_t(output)];
    if (!window)
        return QString();
    // Limits given in reverse, say 2000 and 100, still read 100-2000.
    return QStringLiteral("%1 %2-%3")
        .arg(ConfirmedSetup::outputName(output))
        .arg(qMin(window->min, window->max))
        .arg(qMax(window->min, window->max));
}

void OutputBands::layOut()
{
    std::array<QRectF, ConfirmedSetup::outputCount> laidOut;
    std::array<QRectF, ConfirmedSetup::outputCount> boxes;
    // Keeps the division in yOf from a zero range; without a usable mapping every rectangle stays
    // empty and earlier bands go.
    if (yMax > yMin && area.isValid()) {
        // Pixels grow downwards: with the area from 100 to 300 and an axis of 0 to 1000, the value
        // 250 lands at 300 - 0.25 * 200 = 250.
        const auto yOf = [this](double value) {
            return area.bottom() - (value - yMin) / (yMax - yMin) * area.height();
        };
        const QFontMetricsF metrics(font);
        // The names go side by side along the top of their bands, so that bands on top of each
        // other (the sensor's windows all start as 0 to 20500) still show every name.
        double labelLeft = area.left() + labelPadding;
        for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
            const std::optional<Window> &window = windows[size_t(output)];
            if (!window || !shown[size_t(output)])
                continue;
            double top = yOf(qMax(window->min, window->max));
            double bottom = yOf(qMin(window->min, window->max));
            // A window of one distance is still a line to see.
            if (bottom - top < 1) {
                top -= 0.5;
                bottom += 0.5;
            }
            // Cut to the plot, so a window partly beyond the axis keeps its visible part. One
            // wholly outside comes out empty and takes no room in the row of names.
            const QRectF band =
                QRectF(QPointF(area.left(), top), QPointF(area.right(), bottom)).intersected(area);
            if (band.isEmpty())
                continue;
            laidOut[size_t(output)] = band;
            QRectF box(QPointF(), metrics.size(Qt::TextSingleLine, nameOf(output)) +
                                      QSizeF(2 * labelPadding, 2 * labelPadding));
            box.moveTopLeft(QPointF(labelLeft, band.top()));
            // A band low in the plot has its name pushed up: a box 18 high at 295, with the area
            // ending at 300, starts at 282 instead.
            box.moveBottom(qMin(box.bottom(), area.bottom()));
            boxes[size_t(output)] = box;
            labelLeft = box.right() + labelGap;
        }
    }
    if (laidOut == bands && boxes == labelBoxes)
        return;
    QRectF newBounds;
    // united ignores null rectangles, so outputs that aren't drawn do not stretch the bounds to
    // the origin.
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output)
        newBounds = newBounds.united(laidOut[size_t(output)]).united(boxes[size_t(output)]);
    // The edges' pen reaches half a pixel beyond the band.
    newBounds = newBounds.isEmpty() ? QRectF() : newBounds.adjusted(-1, -1, 1, 1);
    // Must come before bounds changes, as the scene still needs the old rectangle.
    if (newBounds != bounds)
        prepareGeometryChange();
    bands = laidOut;
    labelBoxes = boxes;
    bounds = newBounds;
    update();
}

void OutputBands::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (bounds.isEmpty())
        return;
    painter->save();
    // Names laid side by side can run past the right edge; the clip cuts them there.
    painter->setClipRect(area);
    painter->setFont(font);
    // Later outputs are painted over earlier ones, names included, where they overlap.
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const QRectF &band = bands[size_t(output)];
        if (band.isEmpty())
            continue;
        QColor fill = colour(output);
        fill.setAlpha(fillAlpha);
        painter->fillRect(band, fill);
        QColor edge = colour(output);
        edge.setAlpha(edgeAlpha);
        painter->setPen(QPen(edge, 1, Qt::DashLine));
        painter->drawLine(band.topLeft(), band.topRight());
        painter->drawLine(band.bottomLeft(), band.bottomRight());
        // Readable over the line.
        painter->fillRect(labelBoxes[size_t(output)], QColor(255, 255, 255, 200));
        painter->setPen(colour(output).darker(130));
        painter->drawText(labelBoxes[size_t(output)], Qt::AlignCenter, label(output));
    }
    painter->restore();
}
