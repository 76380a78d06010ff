// One redraw of a full 500-reading chart: the series' points replaced at once, against clearing
// the series and appending the points one by one, on the same shown chart in the same run.
#include "plotwidget.h"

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
    double totalMs = 0; // including the repaint that follows
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PlotWidget plot;
    plot.resize(643, 622);
    plot.show();
    QApplication::processEvents();

    QChart *chart = plot.findChild<QChartView *>()->chart();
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
        for (int i = 0; i < redraws; ++i) {
            feed();
            clock.start();
            redraw();
            callNs += clock.nsecsElapsed();
            QApplication::processEvents();
            totalNs += clock.nsecsElapsed();
        }
        return Timing{callNs / 1e6 / redraws, totalNs / 1e6 / redraws};
    };

    const Timing appended = measure([&] {
        const auto [low, high] = std::minmax_element(buffer.cbegin(), buffer.cend());
        yAxis->setRange(*low - 1, *high + 1);
        series->clear();
        for (int i = 0; i < buffer.size(); ++i)
            series->append(i, buffer.at(i));
    });
    const Timing replaced = measure([&] { plot.updatePlotSlot(); });

    std::printf("500-point redraw, %d redraws each, chart shown (offscreen)\n", redraws);
    std::printf("  clear + 500 appends : %8.3f ms per call, %8.3f ms with repaint\n",
                appended.callMs, appended.totalMs);
    std::printf("  one replace()       : %8.3f ms per call, %8.3f ms with repaint\n",
                replaced.callMs, replaced.totalMs);
    std::printf("  speed-up            : %8.1fx per call, %8.1fx with repaint\n",
                appended.callMs / replaced.callMs, appended.totalMs / replaced.totalMs);
    return series->count() == 500 ? 0 : 1;
}
