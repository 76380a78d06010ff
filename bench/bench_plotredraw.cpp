// One redraw of a full 500-reading chart: the series' points replaced at once, against clearing
// the series and appending the points one by one, on the same shown chart in the same run. Timed
// both for the call alone and until the chart view has painted the new points (the queued scene
// updates and the paint the operator waits for).
#include "benchsupport.h"
#include "results/plotwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cstdio>

using namespace QtCharts;

namespace {

constexpr int redraws = 200;

struct Timing
{
    double callMs = 0;  // the redraw call itself
    double totalMs = 0; // until the view has painted
    int unpainted = 0;  // redraws after which no paint came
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

} // namespace

int main(int argc, char *argv[])
{
    benchsupport::quietOffscreenDefaults();
    QApplication app(argc, argv);
    PlotWidget plot;
    plot.resize(643, 622);
    plot.show();
    QApplication::processEvents();

    auto *view = plot.findChild<QChartView *>();
    QChart *chart = view->chart();
    PaintCounter painted;
    view->viewport()->installEventFilter(&painted);
    auto *series = qobject_cast<QLineSeries *>(chart->series().value(0));
    auto *yAxis = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));

    // The plot's buffer, mirrored here for the baseline redraw.
    QVector<int> buffer;
    int next = 0;
    auto feed = [&] {
        const int reading = 1000 + (next++ * 37) % 400;
        plot.getDataSlot({{0, reading}});
        buffer.append(reading);
        if (buffer.size() > 500)
            buffer.remove(0);
    };
    for (int i = 0; i < 500; ++i)
        feed();
    plot.updatePlotSlot();
    QApplication::processEvents();

    auto measure = [&](auto redraw) {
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
            while (painted.paints == paintsBefore && clock.elapsed() < 1000)
                QApplication::processEvents();
            totalNs += clock.nsecsElapsed();
            unpainted += painted.paints == paintsBefore;
        }
        return Timing{callNs / 1e6 / redraws, totalNs / 1e6 / redraws, unpainted};
    };

    const Timing appended = measure([&] {
        const auto [low, high] = std::minmax_element(buffer.cbegin(), buffer.cend());
        yAxis->setRange(*low - 1, *high + 1);
        series->clear();
        for (int i = 0; i < buffer.size(); ++i)
            series->append(i, buffer.at(i));
    });
    const Timing replaced = measure([&] { plot.updatePlotSlot(); });

    std::printf("500-point redraw, %d redraws each, chart shown (%s platform)\n", redraws,
                qPrintable(app.platformName()));
    std::printf("  clear + 500 appends : %8.3f ms per call, %8.3f ms until painted\n",
                appended.callMs, appended.totalMs);
    std::printf("  one replace()       : %8.3f ms per call, %8.3f ms until painted\n",
                replaced.callMs, replaced.totalMs);
    std::printf("  speed-up            : %8.1fx per call, %8.1fx until painted\n",
                appended.callMs / replaced.callMs, appended.totalMs / replaced.totalMs);
    if (appended.unpainted + replaced.unpainted > 0)
        std::printf("  no paint within a second after %d redraws: the figures are not whole\n",
                    appended.unpainted + replaced.unpainted);
    return series->count() == 500 && appended.unpainted + replaced.unpainted == 0 ? 0 : 1;
}
