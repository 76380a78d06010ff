#pragma once

#include "report/commissioningreport.h"

#include <QImage>

#include <optional>

class EvaluationWindow;
class HistoryLog;
class PlotWidget;

// The statistics snapshot and the chart a commissioning report prints, taken from the window as
// the operator sees it at the end of the check.
namespace reportsources {

// The evaluation's figures when 评估 is on screen and has shown some, else the count, mean,
// deviation, minimum and maximum of the last 1000 readings of the history (what the labels
// show the mean and deviation of) at the rate DPS shows; none without readings.
std::optional<commissioningreport::StatisticsSnapshot>
statistics(const EvaluationWindow *evaluation, const HistoryLog &history, double ratePerSecond);

// The chart view as drawn.
QImage chart(PlotWidget &plot);

} // namespace reportsources
