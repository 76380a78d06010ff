#include "results/resultpanel.h"

#include "results/historymodel.h"
#include "results/historyview.h"
#include "results/labelbackdrop.h"

#include <QDeadlineTimer>
#include <QLabel>

namespace {
constexpr int displayInterval = 70; // ms, both ticks
} // namespace

ResultPanel::ResultPanel(const Controls &controls, QObject *parent)
    : QObject(parent), controls(controls),
      historyModel(new HistoryModel(HistoryLog::defaultCapacity, this))
{
    controls.resultHistory->setHistory(historyModel);
    // Their texts change at every tick.
    for (QLabel *label : {controls.currentDistance, controls.meanDistance, controls.stdDistance,
                          controls.HistoryData, controls.DPS})
        new LabelBackdrop(label);
    connect(&showTimer, &QTimer::timeout, this, &ResultPanel::showTick);
    connect(&updateTimer, &QTimer::timeout, this, &ResultPanel::plotRedrawDue);
    showDrops();
}

void ResultPanel::addReadings(const ReadingBatch &batch, qint64 count)
{
    pointCount = count;
    pendingReadings.append(batch);
    if (linkEnded)
        showReadings();
}

void ResultPanel::setStatistics(int reading, float mean, float std)
{
    currentTof = reading;
    meanValue = mean;
    stdValue = std;
    if (linkEnded)
        showLabels();
}

void ResultPanel::showTick()
{
    showReadings();
    // A steady clock: setting the system time does not disturb the figure.
    const qint64 now = QDeadlineTimer::current().deadline();
    controls.DPS->setText(QString::number(readingRate.tick(now, pointCount)));
}

void ResultPanel::showReadings()
{
    // All of them: the view's work per tick does not grow with the number of lines.
    controls.resultHistory->appendReadings(pendingReadings);
    pendingReadings.resize(0);
    showLabels();
}

void ResultPanel::showLabels()
{
    controls.HistoryData->setText(QString::number(pointCount));
    controls.currentDistance->setText(QString::number(currentTof));
    controls.meanDistance->setText(displayformat::generalNumber(double(meanValue)));
    controls.stdDistance->setText(displayformat::generalNumber(double(stdValue)));
}

void ResultPanel::setLinkDrops(qint64 linkTotal)
{
    linkDrops = linkTotal;
    showDrops();
}

void ResultPanel::showDrops()
{
    if (!controls.droppedReadings)
        return;
    const qint64 total = droppedTotal();
    controls.droppedReadings->setVisible(total > 0);
    controls.droppedReadings->setText(tr("已丢弃 %1").arg(total));
}

void ResultPanel::linkOpened()
{
    linkEnded = false;
    // The serial worker counts the drops of each link from zero.
    earlierDrops = droppedTotal();
    linkDrops = linkDropsAtClear = 0;
    showTimer.start(displayInterval);
    updateTimer.start(displayInterval);
}

void ResultPanel::linkClosed()
{
    showTimer.stop();
    updateTimer.stop();
    readingRate.reset();
    controls.DPS->setText(QStringLiteral("0"));
    showReadings();
    linkEnded = true;
    // The chart has the link's last readings already: they come to it straight from the serial
    // worker, before its answer.
    emit plotRedrawDue();
}

void ResultPanel::clear()
{
    pointCount = 0;
    clearHistory();
    earlierDrops = 0;
    linkDropsAtClear = linkDrops;
    showDrops();
    emit cleared();
}

const HistoryLog &ResultPanel::history() const
{
    return historyModel->log();
}

void ResultPanel::clearHistory()
{
    historyModel->clear();
}
