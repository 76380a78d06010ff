/*
 * Stores incoming readings and draws the newest as a running chart, or a frozen copy of them that
 * can be zoomed and dragged. A reading's place is its number since the last clearing; the held
 * readings, the drawn range and the frozen copy are all addressed by place, and x on the axis is a
 * place less that of the drawing's origin. getDataSlot() only stores; updatePlotSlot() draws
 * later. Both ways of drawing end in showRanges(), which sets the axes before the trace is mapped
 * to them, and settingRanges keeps those changes apart from the band's zoom.
 */
#include "results/plotwidget.h"
#include "ui_plotwidget.h"

#include "program/appsettings.h"
#include "results/outputbands.h"
#include "results/plotimagename.h"
#include "results/plottrace.h"
#include "results/plotview.h"
#include "results/predictionlabels.h"

#include <QDateTime>
#include <QFileDialog>
#include <QPixmap>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <limits>

using namespace QtCharts;

namespace {
// Readings held beyond those shown: what a redraw drew is still there when the next readings
// have come (1,290 at the line rate between two redraws), so that a pause freezes it.
constexpr int heldMargin = 32768;
// The fewest readings a zoom shows across the chart.
constexpr double narrowestSpan = 2;
// How near the mouse, in pixels along the readings, the reading it names is looked for.
constexpr double readoutReach = 8;
// A wheel notch zooms in or out by this much.
constexpr double wheelZoom = 0.8;

// The Y axis's fixed range when none is stored.
constexpr int defaultYMin = 0;
constexpr int defaultYMax = 1000;

// 1, 2 or 5 times a power of ten near step, and at least one reading.
double roundStep(double step)
{
    // Ticks closer than one reading would repeat whole-number labels; this also keeps zero and
    // negative steps away from the logarithm.
    if (step <= 1)
        return 1;
    // A step of 260 has magnitude 100 and multiple 2.6, which gives 200; 800 has multiple 8 and
    // gives 1000.
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    const double multiple = step / magnitude;
    return magnitude * (multiple < 1.5 ? 1 : multiple < 3 ? 2 : multiple < 7 ? 5 : 10);
}
} // namespace

const QVector<int> &PlotWidget::pointCounts()
{
    // The box's entries are added in this order, so an index in the box is also an index here. The
    // first count is the fallback for an unknown stored one.
    static const QVector<int> counts{500, 5000, 50000, HistoryLog::defaultCapacity};
    return counts;
}

PlotWidget::PlotWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::PlotWidget), held(pointCounts().first() + heldMargin)
{
    // The order matters: setupChart() places the view in a layout that setupUi() makes, and
    // setupControls() already draws through choosePoints(), which needs the chart, the trace and
    // the bands.
    ui->setupUi(this);
    setupChart();
    setupControls();
}

PlotWidget::~PlotWidget()
{
    delete ui;
}

void PlotWidget::setupChart()
{
    series = new QLineSeries();
    series->setName(tr("数据点"));

    // The view is built around the chart: a view built without one makes a default chart of its
    // own, which setChart() would then leave behind.
    chart = new QChart();
    view = new PlotView(chart, this);
    xAxis = new QValueAxis();
    yAxis = new QValueAxis();

    view->setRubberBand(QChartView::HorizontalRubberBand);
    view->setRenderHint(QPainter::Antialiasing, true);

    chart->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->legend()->setVisible(true);

    yAxis->setLabelsAngle(-90);

    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // The chart's theme gives the series its pen when it is added, so the trace and the readout
    // copy the pen only after this. The axes too can be attached only to a series already in the
    // chart.
    chart->addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);

    xAxis->setRange(0, pointsShown);
    xAxis->setTickCount(6);
    xAxis->setLabelFormat(QStringLiteral("%d"));
    yAxis->setRange(0, 500);

    // Over everything in the plot area, which is all they draw in; the legend is outside it.
    traceItem = new PlotTrace(series->pen(), chart);
    traceItem->setZValue(1000);
    readout = new PlotReadout(series->pen(), xAxis->labelsFont(), chart);
    readout->setZValue(1001);
    readout->hide();
    // Behind the line, over the grid.
    bands = new OutputBands(xAxis->labelsFont(), chart);
    bands->setZValue(999);

    ui->displayZoom->addWidget(view);
}

void PlotWidget::setupControls()
{
    for (int count : pointCounts())
        ui->pointsBox->addItem(QString::number(count), count);
    const int storedCount = AppSettings::plotPoints();
    // indexOf() gives -1 for a stored count that is not offered, which becomes index 0, 500
    // readings.
    const int countIndex = qMax(0, pointCounts().indexOf(storedCount));
    // The box is not connected yet, so this does not store the count again, and choosePoints() has
    // to be called by hand.
    ui->pointsBox->setCurrentIndex(countIndex);
    choosePoints(pointCounts().at(countIndex));

    int yMin = AppSettings::plotYMin();
    int yMax = AppSettings::plotYMax();
    if (yMin >= yMax) {
        yMin = defaultYMin;
        yMax = defaultYMax;
    }
    // The two ends keep their order: each box stops short of the other's value.
    ui->yAxisMinBox->setMaximum(yMax - 1);
    ui->yAxisMaxBox->setMinimum(yMin + 1);
    // Set before the connections below are made, so loading the range does not write it back to
    // the settings.
    ui->yAxisMinBox->setValue(yMin);
    ui->yAxisMaxBox->setValue(yMax);
    yAuto = AppSettings::plotYAuto();
    ui->yAxisAutoBox->setChecked(yAuto);
    ui->yAxisMinBox->setEnabled(!yAuto);
    ui->yAxisMaxBox->setEnabled(!yAuto);
    if (!yAuto)
        yAxis->setRange(yMin, yMax);

    QCheckBox *const bandBoxes[] = {ui->bandMABox, ui->bandPNPBox, ui->bandNPNBox};
    QLabel *const predictionLabels[] = {ui->predictionMA, ui->predictionPNP, ui->predictionNPN};
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        QCheckBox *box = bandBoxes[output];
        // The casts give the list one element type; a check box and a label side by side would not
        // let the compiler deduce it.
        for (QWidget *named :
             {static_cast<QWidget *>(box), static_cast<QWidget *>(predictionLabels[output])}) {
            QPalette palette = named->palette();
            palette.setColor(QPalette::WindowText, OutputBands::colour(output).darker(130));
            named->setPalette(palette);
        }
        box->setChecked(AppSettings::plotBand(output));
        bands->setShown(output, box->isChecked());
        connect(box, &QCheckBox::toggled, this, [this, output](bool on) {
            AppSettings::setPlotBand(output, on);
            bands->setShown(output, on);
        });
    }
    predictions =
        new PredictionLabels({ui->predictionMA, ui->predictionPNP, ui->predictionNPN}, this);

    connect(ui->pausePlotBtn, &QPushButton::clicked, this, [this] {
        if (paused)
            resume();
        else
            pause();
    });
    connect(ui->pointsBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                // A combo box reports -1 when it has no current entry.
                if (index < 0)
                    return;
                AppSettings::setPlotPoints(pointCounts().at(index));
                choosePoints(pointCounts().at(index));
            });
    connect(ui->yAxisAutoBox, &QCheckBox::toggled, this, [this](bool on) {
        yAuto = on;
        ui->yAxisMinBox->setEnabled(!on);
        ui->yAxisMaxBox->setEnabled(!on);
        AppSettings::setPlotYAuto(on);
        redraw();
    });
    // Each end moves the other's limit before the pair is stored: a lower end of 300 keeps the
    // upper box at 301 or more.
    connect(ui->yAxisMinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int cm) {
        ui->yAxisMaxBox->setMinimum(cm + 1);
        storeYRange();
    });
    connect(ui->yAxisMaxBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int cm) {
        ui->yAxisMinBox->setMaximum(cm - 1);
        storeYRange();
    });

    // Only a pause made by the gesture itself is marked, so a gesture on a chart already paused
    // does not resume it at its end.
    connect(view, &PlotView::gestureStarted, this, [this] {
        if (paused)
            return;
        pause();
        pausedForGesture = true;
    });
    connect(view, &PlotView::gestureEnded, this, [this] {
        if (!pausedForGesture)
            return;
        pausedForGesture = false;
        // A plain click begins and ends a gesture without moving the view, and the chart runs on.
        // After a zoom or a drag it stays paused.
        if (!viewMoved)
            resume();
    });
    connect(view, &PlotView::dragged, this, &PlotWidget::drag);
    connect(view, &PlotView::wheelTurned, this, &PlotWidget::zoom);
    connect(view, &PlotView::doubleClicked, this, [this] {
        if (paused)
            resume();
    });
    connect(view, &PlotView::pointed, this, &PlotWidget::point);
    connect(view, &PlotView::left, this, &PlotWidget::hideReadout);

    // The band zooms through the chart itself.
    connect(xAxis, &QValueAxis::rangeChanged, this, [this](qreal min, qreal max) {
        // A change made by the widget itself is skipped, or moveView() would call itself through
        // this signal.
        if (!settingRanges && paused)
            moveView(min, max);
    });
    connect(yAxis, &QValueAxis::rangeChanged, this, [this] {
        if (!settingRanges && paused)
            drawPaused();
    });
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        // New ranges can change the width of the axis labels and with it the plot area. That
        // change needs no redraw of its own, as the trace is mapped once the ranges are set.
        if (!settingRanges)
            redraw();
    });
}

void PlotWidget::getDataSlot(ReadingBatch batch)
{
    held.append(batch);
    appended += batch.size();
}

void PlotWidget::updatePlotSlot()
{
    // The predictions follow the newest reading even while the chart is paused.
    if (held.size() > 0)
        predictions->setReading(held.at(held.size() - 1).distance);
    // Nothing new, nothing to draw: the picture stays as it is without a repaint.
    if (paused || held.size() == 0 || drawnTo == appended)
        return;
    drawLive();
}

void PlotWidget::showSetup(const ConfirmedSetup &setup)
{
    bands->setWindows(setup);
    predictions->setSetup(setup);
}

void PlotWidget::redraw()
{
    if (paused)
        drawPaused();
    else
        drawLive();
}

int PlotWidget::plotPixels() const
{
    // At least one, so that a plot area without width still gives a grid with a column.
    return qMax(1, qRound(chart->plotArea().width()));
}

const Reading &PlotWidget::heldAt(qint64 place) const
{
    // The newest held reading has place appended - 1. With 40000 appended and 33000 held, the
    // oldest has place 7000 and index 0. The place must still be held; nothing is checked here.
    return held.at(int(place - (appended - held.size())));
}

const Reading &PlotWidget::frozenAt(qint64 place) const
{
    return frozen[size_t(place - frozenFrom)];
}

void PlotWidget::drawLive()
{
    // With 40000 appended and 5000 shown, from is 35000 and x runs from 0 to 4999. While fewer are
    // held than shown, the line starts at the left and the rest of the axis stays empty.
    const qint64 from = appended - qMin<qint64>(held.size(), pointsShown);
    const plotcolumns::Grid grid{pointsShown, plotPixels()};
    // The extremes start crossed, lowest above highest, so that without readings showRanges() can
    // tell there is nothing to fit and leaves an automatic Y axis alone.
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = std::numeric_limits<qint64>::min();
    if (from < appended) {
        if (plotcolumns::reduces(grid)) {
            // Given places rather than x values, since x of the same reading shifts with every
            // redraw while its place stays.
            liveColumns.follow(grid, from, appended,
                               [this](qint64 place) { return heldAt(place).distance; });
            for (const plotcolumns::Column &column : liveColumns.columns()) {
                lowest = qMin<qint64>(lowest, column.low);
                highest = qMax<qint64>(highest, column.high);
            }
            traceItem->showColumns(liveColumns.columns(), grid, from);
        } else {
            QVector<QPointF> points;
            points.reserve(int(appended - from));
            for (qint64 place = from; place < appended; ++place) {
                const qint32 distance = heldAt(place).distance;
                lowest = qMin<qint64>(lowest, distance);
                highest = qMax<qint64>(highest, distance);
                points.append(QPointF(double(place - from), distance));
            }
            traceItem->showPoints(std::move(points));
        }
        // Kept for pause(), which freezes this range, and for the readout, which may name only
        // readings that are drawn.
        drawnFrom = from;
        drawnTo = appended;
    }
    showRanges(0, pointsShown, lowest, highest);
    showReadout();
}

void PlotWidget::drawPaused()
{
    const double xMin = xAxis->min();
    const double xMax = xAxis->max();
    const qint64 frozenTo = frozenFrom + qint64(frozen.size());
    if (frozen.empty()) {
        // Crossed extremes again: no readings, so an automatic Y axis keeps its range.
        showRanges(xMin, xMax, 1, 0);
        return;
    }
    // The readings inside the range.
    const qint64 first = qBound(frozenFrom, frozenOrigin + qint64(std::ceil(xMin)), frozenTo);
    // One past the last reading inside. For a range of 10.4 to 20.6 first is the origin plus 11
    // and end the origin plus 21, so x 11 to 20 are inside. Both are bounded by the frozen
    // readings, which makes an empty range rather than a wrong index.
    const qint64 end = qBound(frozenFrom, frozenOrigin + qint64(std::floor(xMax)) + 1, frozenTo);
    // A zoomed range is rarely whole: 2000.4 readings wide counts as 2000.
    const plotcolumns::Grid grid{qMax<qint64>(1, qRound64(xMax - xMin)), plotPixels()};
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = std::numeric_limits<qint64>::min();
    if (plotcolumns::reduces(grid)) {
        const QVector<plotcolumns::Column> columns = plotcolumns::reduce(
            grid, first, end, [this](qint64 place) { return frozenAt(place).distance; });
        for (const plotcolumns::Column &column : columns) {
            lowest = qMin<qint64>(lowest, column.low);
            highest = qMax<qint64>(highest, column.high);
        }
        traceItem->showColumns(columns, grid, frozenOrigin);
    } else {
        // With the readings next to the range, for the line to reach its edges.
        const qint64 from = qMax(frozenFrom, first - 1);
        const qint64 to = qMin(frozenTo, end + 1);
        QVector<QPointF> points;
        points.reserve(int(to - from));
        for (qint64 place = from; place < to; ++place) {
            const qint32 distance = frozenAt(place).distance;
            // The neighbours outside the range only lead the line to the edges; an extreme among
            // them must not stretch the Y axis.
            if (place >= first && place < end) {
                lowest = qMin<qint64>(lowest, distance);
                highest = qMax<qint64>(highest, distance);
            }
            points.append(QPointF(double(place - frozenOrigin), distance));
        }
        traceItem->showPoints(std::move(points));
    }
    showRanges(xMin, xMax, lowest, highest);
    showReadout();
}

void PlotWidget::showRanges(double xMin, double xMax, qint64 lowest, qint64 highest)
{
    // Both axes report their changes at once, and the plot area may follow; the handlers must
    // ignore all of these until the ranges agree.
    settingRanges = true;
    xAxis->setRange(xMin, xMax);
    // The whole view has its six ticks as always; a part of it ticks at round numbers, which six
    // ticks across an arbitrary range would not be.
    if (xMin == 0 && xMax == (paused ? frozenSpan : pointsShown)) {
        xAxis->setTickType(QValueAxis::TicksFixed);
    } else {
        xAxis->setTickType(QValueAxis::TicksDynamic);
        xAxis->setTickAnchor(0);
        // A range 1300 wide asks for steps of 260 and gets 200, with ticks at multiples of 200
        // counted from the anchor at 0.
        xAxis->setTickInterval(roundStep((xMax - xMin) / 5));
    }
    // A fixed range comes from the boxes. An automatic one leaves one unit on either side, so
    // steady readings of 300 give 299 to 301 and never a range without height, which the trace
    // would not draw.
    if (!yAuto)
        yAxis->setRange(ui->yAxisMinBox->value(), ui->yAxisMaxBox->value());
    else if (lowest <= highest)
        // In 64 bits: the range must not wrap for readings at the ends of int.
        yAxis->setRange(double(lowest - 1), double(highest + 1));
    settingRanges = false;
    mapTrace();
}

void PlotWidget::mapTrace()
{
    // Reads the axes and the plot area back rather than taking the values asked for, so the trace
    // matches what the chart shows now.
    traceItem->setMapping(chart->plotArea(), xAxis->min(), xAxis->max(), yAxis->min(),
                          yAxis->max());
    bands->setMapping(chart->plotArea(), yAxis->min(), yAxis->max());
}

void PlotWidget::pause()
{
    // Zooming calls this on every notch; a second pause must not replace the frozen readings or
    // forget that the view was moved.
    if (paused)
        return;
    paused = true;
    viewMoved = false;
    // What the last redraw drew, as far as it is still held.
    frozenOrigin = drawnFrom;
    // Kept apart from pointsShown, which the user may change during the pause without changing the
    // limits of the paused view.
    frozenSpan = pointsShown;
    // Readings may have been dropped since the redraw. If it began at 1000 and the oldest held is
    // now 1732, the copy starts there, at x = 732, and the rest keeps its position.
    frozenFrom = qMax(drawnFrom, appended - held.size());
    // After clearPoints() drawnTo is -1, so nothing is copied until a redraw has drawn something.
    const qint64 to = qMin(drawnTo, appended);
    frozen.clear();
    for (qint64 place = frozenFrom; place < to; ++place)
        frozen.push_back(heldAt(place));
    ui->pausePlotBtn->setText(tr("继续"));
    view->setLive(false);
}

void PlotWidget::resume()
{
    if (!paused)
        return;
    // Cleared before drawing, because showRanges() and showReadout() choose between live and
    // frozen readings by it.
    paused = false;
    pausedForGesture = false;
    // Swapping with an empty vector gives the memory back; clear() would keep it.
    std::vector<Reading>().swap(frozen);
    ui->pausePlotBtn->setText(tr("暂停"));
    view->setLive(true);
    drawLive();
}

void PlotWidget::moveView(double xMin, double xMax)
{
    // The width is bounded first, so that the left end's upper limit cannot fall below 0. With 500
    // frozen, a request for 400 to 600 keeps its width of 200 and becomes 300 to 500; one for -50
    // to 150 becomes 0 to 200.
    const double span = qBound(narrowestSpan, xMax - xMin, double(frozenSpan));
    const double left = qBound(0.0, xMin, double(frozenSpan) - span);
    settingRanges = true;
    xAxis->setRange(left, left + span);
    settingRanges = false;
    // Tells the end of the gesture that the view is in use, so the chart stays paused.
    viewMoved = true;
    drawPaused();
}

void PlotWidget::zoom(double steps, const QPointF &at)
{
    // Not marked as a gesture's pause: the chart stays paused after the wheel until it is resumed.
    pause();
    const QRectF area = chart->plotArea();
    const double xMin = xAxis->min();
    const double span = xAxis->max() - xMin;
    const double x = xMin + (at.x() - area.left()) / area.width() * span;
    // The reading under the mouse stays under it.
    const double factor = std::pow(wheelZoom, steps);
    // One notch in at x = 100 on a range of 0 to 500 gives a factor of 0.8, a left end of 20 and a
    // width of 400; 100 is still a fifth of the way across. At the ends of the readings moveView()
    // may shift this.
    const double left = x - (x - xMin) * factor;
    moveView(left, left + span * factor);
}

void PlotWidget::drag(double dx)
{
    // The chart can resume while the button is still down; later moves must not shift the live
    // axis.
    if (!paused)
        return;
    // The view moves against the mouse: 50 pixels to the right on a plot 1000 wide showing 200
    // readings shifts the range by -10.
    const double shift = -dx / chart->plotArea().width() * (xAxis->max() - xAxis->min());
    moveView(xAxis->min() + shift, xAxis->max() + shift);
}

void PlotWidget::point(const QPointF &at)
{
    pointing = true;
    // Remembered because each redraw looks again: under a mouse at rest the readings move on.
    pointer = at;
    showReadout();
}

void PlotWidget::hideReadout()
{
    pointing = false;
    readout->hide();
}

void PlotWidget::showReadout()
{
    if (!pointing)
        return;
    const QRectF area = chart->plotArea();
    // The readings drawn, and where they are.
    const qint64 from = paused ? frozenFrom : qMax(drawnFrom, appended - held.size());
    const qint64 to = paused ? frozenFrom + qint64(frozen.size()) : qMin(drawnTo, appended);
    const qint64 origin = paused ? frozenOrigin : drawnFrom;
    // An empty range would make the bounds below meaningless, and the width is divided by.
    if (!area.contains(pointer) || from >= to || area.width() <= 0) {
        readout->hide();
        return;
    }
    const auto readingAt = [&](qint64 place) -> const Reading & {
        return paused ? frozenAt(place) : heldAt(place);
    };

    // The nearest on the screen among those a few pixels to either side; beyond the ends of
    // the readings, the reading at the end.
    const double xMin = xAxis->min();
    const double perPixel = (xAxis->max() - xMin) / area.width();
    const double x = xMin + (pointer.x() - area.left()) * perPixel;
    // The reach is in pixels: at 5 readings to a pixel it takes in 40 to either side.
    qint64 low = origin + qint64(std::floor(x - readoutReach * perPixel));
    qint64 high = origin + qint64(std::ceil(x + readoutReach * perPixel));
    // For a mouse right of the newest reading both bounds become to - 1, so the loop below always
    // visits at least one reading.
    low = qBound(from, low, to - 1);
    high = qBound(from, high, to - 1);
    qint64 nearest = low;
    double nearestSquare = std::numeric_limits<double>::max();
    for (qint64 place = low; place <= high; ++place) {
        const QPointF offset =
            traceItem->position(double(place - origin), readingAt(place).distance) - pointer;
        // Measured on the screen in both directions, so a peak near the mouse can win over a
        // reading straight below it. Squares order the same as distances, and of equals the
        // earliest is kept.
        const double square = offset.x() * offset.x() + offset.y() * offset.y();
        if (square < nearestSquare) {
            nearestSquare = square;
            nearest = place;
        }
    }
    const Reading &reading = readingAt(nearest);
    const QString time = QDateTime::fromMSecsSinceEpoch(reading.arrivalMs)
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    // Uses the trace's last mapping, which is why the redraws call this only after showRanges().
    readout->showReading(traceItem->position(double(nearest - origin), reading.distance),
                         tr("%1\n%2 cm").arg(time).arg(reading.distance), area);
    readout->show();
}

QString PlotWidget::readoutText() const
{
    return readout->isVisible() ? readout->text() : QString();
}

void PlotWidget::choosePoints(int count)
{
    pointsShown = count;
    // The newest readings stay, as many as the new count holds.
    HistoryLog resized(count + heldMargin);
    ReadingBatch kept;
    // Places stay valid across the change, as the newest readings are kept in order and appended
    // is left alone.
    const int keep = qMin(held.size(), resized.capacity());
    kept.reserve(keep);
    for (int i = held.size() - keep; i < held.size(); ++i)
        kept.append(held.at(i));
    resized.append(kept);
    held = std::move(resized);
    // The columns were built for the old count's grid. A paused chart takes up the new count when
    // it resumes.
    liveColumns.clear();
    if (!paused)
        drawLive();
}

void PlotWidget::storeYRange()
{
    AppSettings::setPlotYMin(ui->yAxisMinBox->value());
    AppSettings::setPlotYMax(ui->yAxisMaxBox->value());
    // With an automatic range the axis does not follow the boxes, so there is nothing to draw.
    if (!yAuto)
        redraw();
}

void PlotWidget::clearPoints()
{
    held.clear();
    appended = 0;
    drawnFrom = 0;
    // No value of appended equals -1, so the next readings are drawn even if as many have come as
    // were drawn before. A paused chart keeps its own copy and is not touched.
    drawnTo = -1;
    liveColumns.clear();
    predictions->setReading(std::nullopt);
}

// Connected by its name through Qt's setupUi(), so the button and this method have to be renamed
// together.
void PlotWidget::on_savePlotBtn_clicked()
{
    const QString name = QFileDialog::getSaveFileName(
        this, tr("截图"), plotimagename::startDirectory(lastSavedImage), tr("Image Files (*.png)"));
    // The name is empty when the dialog was cancelled.
    if (name.isEmpty())
        return;
    savePlotImage(name);
}

bool PlotWidget::savePlotImage(const QString &name)
{
    const QString fileName = plotimagename::withPngSuffix(name);
    // Takes the view as it is now, with the bands and a visible readout.
    const QPixmap image = view->grab();
    if (!image.save(fileName, "PNG")) {
        emit warningDue(tr("提示"), tr("图片保存失败，请检查路径"));
        return false;
    }
    // Remembered only after a successful save, so the next dialog does not start from a path that
    // failed.
    lastSavedImage = fileName;
    return true;
}
