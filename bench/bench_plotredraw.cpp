// One redraw of the chart at the line rate, timed for the call and until the chart view has
// painted it (the queued scene updates and the paint the operator waits for), side by side in
// one run:
//   - the chart as it was: a line series given the newest 500 readings at once, Y fitted;
//   - the chart as it is, showing 500, 5,000, 50,000 and 600,000 readings;
//   - other ways to draw: the series given every one of 600,000 readings; the 500 readings as
//     one antialiased path, without antialiasing, and with a 1-pixel pen (these two look thinner
//     or coarser: compare pictures before choosing them).
// Between two redraws 1,290 readings come in (18,432 a second, a redraw every 70 ms), noisy by
// ±50 cm over a slow wave of ±30 cm: the line zigzags over the whole height, the costliest
// picture, and the columns of many readings move; and, for comparison, a steady distance, whose
// picture does not change. Run it on the display to
// be measured (offscreen where there is none; xvfb-run for X).
#include "benchsupport.h"
#include "results/plottrace.h"
#include "results/plotwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace QtCharts;

namespace {

constexpr int perRedraw = 1290;

struct Timing
{
    double callMs = 0;  // the redraw call itself
    double totalMs = 0; // until the view has painted
    int unpainted = 0;  // redraws after which no paint came
    int redraws = 0;
};

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Noisy readings, the same each run, or a steady distance.
class Stream
{
public:
    explicit Stream(bool steady = false) : steady(steady) {}

    ReadingBatch next(int count)
    {
        ReadingBatch batch(count);
        for (Reading &reading : batch) {
            state = state * 1103515245u + 12345u;
            // A slow wave under the noise: the columns of many readings change as they move.
            const double wave = 30 * std::sin(double(arrival) * 2 * M_PI / 100000);
            reading = {arrival++,
                       steady ? 1234 : qint32(1000 + std::lround(wave) + (state >> 16) % 101 - 50)};
        }
        return batch;
    }

private:
    bool steady;
    quint32 state = 1;
    qint64 arrival = 1717236000000;
};

// Times redraws of the view: feed() brings the readings of one redraw's worth, redraw() draws.
// With steady readings a redraw may paint nothing: then it ends once the events it posted are
// handled.
Timing measure(QChartView *view, int redraws, const std::function<void()> &feed,
               const std::function<void()> &redraw, bool steady)
{
    PaintCounter painted;
    view->viewport()->installEventFilter(&painted);
    QElapsedTimer clock;
    qint64 callNs = 0;
    qint64 totalNs = 0;
    int unpainted = 0;
    for (int i = 0; i < redraws; ++i) {
        feed();
        QApplication::processEvents();
        const int paintsBefore = painted.paints;
        clock.start();
        redraw();
        callNs += clock.nsecsElapsed();
        // The scene's updates are queued, and the paint they ask for after them.
        // A picture that did not change is not painted: a few rounds of events show it.
        for (int rounds = 0;
             painted.paints == paintsBefore && clock.elapsed() < 10000 && (!steady || rounds < 5);
             ++rounds)
            QApplication::processEvents();
        totalNs += clock.nsecsElapsed();
        unpainted += painted.paints == paintsBefore;
    }
    view->viewport()->removeEventFilter(&painted);
    return Timing{callNs / 1e6 / redraws, totalNs / 1e6 / redraws, unpainted, redraws};
}

// The chart as it was built, before it drew its own line: a series over two value axes.
struct SeriesChart
{
    SeriesChart()
    {
        series->setName(QStringLiteral("数据点"));
        view.setRubberBand(QChartView::HorizontalRubberBand);
        view.setRenderHint(QPainter::Antialiasing, true);
        chart->setContentsMargins(0, 0, 0, 0);
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->setBackgroundRoundness(0);
        yAxis->setLabelsAngle(-90);
        chart->addAxis(xAxis, Qt::AlignBottom);
        chart->addAxis(yAxis, Qt::AlignLeft);
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
        xAxis->setTickCount(6);
        xAxis->setLabelFormat(QStringLiteral("%d"));
    }

    // The newest `shown` readings, Y fitted, given to the series at once.
    void redraw(const QVector<int> &readings, int shown)
    {
        const auto from = readings.cend() - qMin(shown, readings.size());
        const auto [low, high] = std::minmax_element(from, readings.cend());
        xAxis->setRange(0, shown);
        yAxis->setRange(*low - 1, *high + 1);
        QVector<QPointF> points;
        points.reserve(shown);
        for (auto reading = from; reading != readings.cend(); ++reading)
            points.append(QPointF(points.size(), *reading));
        series->replace(points);
    }

    QLineSeries *series = new QLineSeries();
    QChart *chart = new QChart();
    QChartView view{chart};
    QValueAxis *xAxis = new QValueAxis();
    QValueAxis *yAxis = new QValueAxis();
};

Timing seriesRedraws(int shown, int redraws, const std::function<void(QChart *)> &alter = {},
                     bool steady = false)
{
    SeriesChart before;
    before.view.resize(639, 583);
    before.view.show();
    Stream stream(steady);
    QVector<int> readings;
    const auto feed = [&] {
        for (const Reading &reading : stream.next(perRedraw))
            readings.append(reading.distance);
        if (readings.size() > 2 * shown)
            readings.remove(0, readings.size() - shown);
    };
    while (readings.size() < shown)
        feed();
    before.redraw(readings, shown);
    if (alter)
        alter(before.chart);
    QApplication::processEvents();
    return measure(
        &before.view, redraws, feed,
        [&] {
            if (alter)
                alter(before.chart);
            else
                before.redraw(readings, shown);
        },
        steady);
}

// The 500 readings drawn another way over the series' chart (its series emptied): as one path,
// or as segments with another pen or without antialiasing.
class OtherLine : public QGraphicsItem
{
public:
    enum Way { OnePath, WithoutAntialiasing, OnePixelPen };

    OtherLine(Way way, const QPen &pen, QGraphicsItem *parent)
        : QGraphicsItem(parent), way(way), pen(pen)
    {
        if (way == OnePixelPen) {
            this->pen.setWidth(1);
            this->pen.setCosmetic(true);
        }
    }
    void setPoints(const QRectF &plotArea, const QVector<QPointF> &points)
    {
        prepareGeometryChange();
        area = plotArea;
        line = QPolygonF(points);
    }
    QRectF boundingRect() const override { return area; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setClipRect(area);
        painter->setPen(pen);
        painter->setRenderHint(QPainter::Antialiasing, way != WithoutAntialiasing);
        if (way == OnePath) {
            QPainterPath path;
            path.addPolygon(line);
            painter->drawPath(path);
            return;
        }
        QVector<QLineF> segments;
        for (int i = 1; i < line.size(); ++i)
            segments.append(QLineF(line.at(i - 1), line.at(i)));
        painter->drawLines(segments);
    }

private:
    Way way;
    QPen pen;
    QRectF area;
    QPolygonF line;
};

Timing otherLineRedraws(OtherLine::Way way, int redraws)
{
    OtherLine *other = nullptr;
    Stream stream;
    return seriesRedraws(500, redraws, [&](QChart *drawn) {
        auto *series = qobject_cast<QLineSeries *>(drawn->series().value(0));
        if (!other) {
            other = new OtherLine(way, series->pen(), drawn);
            other->setZValue(1000);
            series->clear();
        }
        const QRectF area = drawn->plotArea();
        QVector<QPointF> points;
        for (const Reading &reading : stream.next(500))
            points.append(QPointF(area.left() + points.size() * area.width() / 500,
                                  area.bottom() - (reading.distance - 949) * area.height() / 102));
        other->setPoints(area, points);
    });
}

Timing plotRedraws(int shown, int redraws, bool steady = false)
{
    PlotWidget plot;
    plot.resize(643, 622 + 65); // the chart view as large as the series chart's
    plot.show();
    QApplication::processEvents();
    auto *count = plot.findChild<QComboBox *>(QStringLiteral("pointsBox"));
    count->setCurrentIndex(PlotWidget::pointCounts().indexOf(shown));
    Stream stream(steady);
    const auto feed = [&] {
        plot.getDataSlot(stream.next(perRedraw));
    };
    for (int fed = 0; fed < shown; fed += perRedraw)
        feed();
    plot.updatePlotSlot();
    QApplication::processEvents();
    return measure(
        plot.findChild<QChartView *>(), redraws, feed, [&] { plot.updatePlotSlot(); }, steady);
}

void print(const char *what, const Timing &timing, const Timing &baseline)
{
    std::printf("  %-44s %8.3f ms %10.3f ms %8.2fx", what, timing.callMs, timing.totalMs,
                timing.totalMs / baseline.totalMs);
    if (timing.unpainted)
        std::printf("  (%d of %d redraws painted)", timing.redraws - timing.unpainted,
                    timing.redraws);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    benchsupport::quietOffscreenDefaults();
    QApplication app(argc, argv);
    // The chart keeps its choices in setting.ini: a folder of the benchmark's own.
    QTemporaryDir work;
    QDir::setCurrent(work.path());

    constexpr int redraws = 200;
    // Fonts, glyphs and the style's first paints, for neither to pay for them.
    seriesRedraws(500, 20);
    plotRedraws(500, 20);
    const Timing before = seriesRedraws(500, redraws);
    const Timing after500 = plotRedraws(500, redraws);
    const Timing after5000 = plotRedraws(5000, redraws);
    const Timing after50000 = plotRedraws(50000, redraws);
    const Timing after600000 = plotRedraws(600000, redraws);
    const Timing allPoints = seriesRedraws(600000, 3);
    const Timing steadyBefore = seriesRedraws(500, redraws, {}, true);
    const Timing steadyNow = plotRedraws(500, redraws, true);
    const Timing onePath = otherLineRedraws(OtherLine::OnePath, 20);
    const Timing aliased = otherLineRedraws(OtherLine::WithoutAntialiasing, redraws);
    const Timing thin = otherLineRedraws(OtherLine::OnePixelPen, redraws);

    std::printf("Chart redraw at the line rate: %d new readings (noise of +-50 cm on a wave of "
                "+-30 cm)\nbefore each redraw, chart view 639x583, %s platform\n",
                perRedraw, qPrintable(app.platformName()));
    std::printf("  %-44s %11s %13s %9s\n", "", "per call", "until painted", "vs before");
    print("before: a series given the newest 500", before, before);
    print("now: 500 readings (as drawn before)", after500, before);
    print("now: 5,000 readings (by pixel column)", after5000, before);
    print("now: 50,000 readings (by pixel column)", after50000, before);
    print("now: 600,000 readings (by pixel column)", after600000, before);
    std::printf("  a steady distance, 500 readings (nothing new to paint):\n");
    print("before: a series given the newest 500", steadyBefore, steadyBefore);
    print("now", steadyNow, steadyBefore);
    std::printf("  other ways to draw:\n");
    print("a series given all 600,000 readings", allPoints, before);
    print("the 500 readings as one antialiased path", onePath, before);
    print("the 500 readings without antialiasing", aliased, before);
    print("the 500 readings with a 1-pixel pen", thin, before);
    std::printf("  600,000 readings now against 500 now: %.2fx until painted; against 500 "
                "before: %.2fx\n",
                after600000.totalMs / after500.totalMs, after600000.totalMs / before.totalMs);
    const int unpainted = before.unpainted + after500.unpainted + after5000.unpainted +
                          after50000.unpainted + after600000.unpainted;
    return unpainted == 0 ? 0 : 1;
}
