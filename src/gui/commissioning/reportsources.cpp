/*
 * Gathers what a commissioning report prints about the readings: a set of figures and a picture of
 * the chart. The figures are copied from the result on show in the evaluation window where there
 * is one, and otherwise computed afresh from the newest entries of the history.
 */
#include "commissioning/reportsources.h"

#include "analysis/windowstatistics.h"
#include "evaluation/evaluationwindow.h"
#include "results/historylog.h"
#include "results/plotwidget.h"

#include <QCoreApplication>
#include <QtCharts/QChartView>

#include <vector>

namespace reportsources {

namespace {
// The labels' window: ComputerData's mean and deviation are of the last 1000 readings.
constexpr int labelWindow = 1000;
} // namespace

std::optional<commissioningreport::StatisticsSnapshot>
statistics(const EvaluationWindow *evaluation, const HistoryLog &history, double ratePerSecond)
{
    commissioningreport::StatisticsSnapshot snapshot;
    // The order matters: the window and its result are tested before they are dereferenced. A
    // result over no readings also falls through to the history.
    if (evaluation && evaluation->isVisible() && evaluation->shownResult() &&
        evaluation->shownResult()->statistics.count > 0) {
        const EvaluationResult &result = *evaluation->shownResult();
        snapshot.span = evaluation->spanName();
        snapshot.count = result.statistics.count;
        snapshot.mean = result.statistics.mean;
        snapshot.deviation = result.statistics.standardDeviation;
        snapshot.minimum = result.statistics.minimum;
        snapshot.maximum = result.statistics.maximum;
        snapshot.ratePerSecond = result.readingsPerSecond;
        return snapshot;
    }
    // A short history is used whole: with 40 readings the loop below starts at index 0, with 5000
    // at index 4000.
    const int count = qMin(history.size(), labelWindow);
    if (count == 0)
        return std::nullopt;
    std::vector<qint32> distances;
    distances.reserve(std::size_t(count));
    for (int i = history.size() - count; i < history.size(); ++i)
        distances.push_back(history.at(i).distance);
    const analysis::WindowStatistics figures =
        analysis::computeStatistics(distances.data(), count, std::nullopt);
    snapshot.span = QCoreApplication::translate("reportsources", "最近 %1 个读数").arg(count);
    snapshot.count = figures.count;
    snapshot.mean = figures.mean;
    snapshot.deviation = figures.standardDeviation;
    snapshot.minimum = figures.minimum;
    snapshot.maximum = figures.maximum;
    snapshot.ratePerSecond = ratePerSecond;
    return snapshot;
}

QImage chart(PlotWidget &plot)
{
    // A plot without a chart view gives a null image, which the caller can tell by isNull().
    auto *view = plot.findChild<QtCharts::QChartView *>();
    return view ? view->grab().toImage() : QImage();
}

} // namespace reportsources
