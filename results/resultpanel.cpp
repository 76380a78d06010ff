#include "resultpanel.h"

#include "historyview.h"

#include <QDeadlineTimer>
#include <QLabel>

namespace {
constexpr int displayInterval = 70; // ms, both ticks
} // namespace

ResultPanel::ResultPanel(const Controls &controls, QObject *parent)
    : QObject(parent), controls(controls)
{
    connect(&showTimer, &QTimer::timeout, this, &ResultPanel::showTick);
    connect(&updateTimer, &QTimer::timeout, this, &ResultPanel::plotRedrawDue);
}

void ResultPanel::addReadings(const ReadingBatch &batch, qint64 count)
{
    pointCount = count;
    pendingReadings.append(batch);
    // Results that were on their way when the link closed complete the count at once.
    if (linkEndShown)
        controls.HistoryData->setText(QString::number(pointCount));
}

void ResultPanel::setStatistics(int reading, float mean, float std)
{
    currentTof = reading;
    meanValue = mean;
    stdValue = std;
}

void ResultPanel::showTick()
{
    // All of them: the view's work per tick does not grow with the number of lines.
    controls.resultHistory->appendReadings(pendingReadings);
    pendingReadings.resize(0);

    controls.HistoryData->setText(QString::number(pointCount));
    controls.currentDistance->setText(QString::number(currentTof));
    controls.meanDistance->setText(displayformat::generalNumber(double(meanValue)));
    controls.stdDistance->setText(displayformat::generalNumber(double(stdValue)));

    // A steady clock: setting the system time does not disturb the figure.
    const qint64 now = QDeadlineTimer::current().deadline();
    controls.DPS->setText(QString::number(readingRate.tick(now, pointCount)));
    linkEndShown = false;
}

void ResultPanel::linkOpened()
{
    showTimer.start(displayInterval);
    updateTimer.start(displayInterval);
}

void ResultPanel::linkClosed()
{
    showTimer.stop();
    updateTimer.stop();
    readingRate.reset();
    controls.DPS->setText(QStringLiteral("0"));
    controls.HistoryData->setText(QString::number(pointCount));
    linkEndShown = true;
}

void ResultPanel::clear()
{
    pointCount = 0;
    controls.resultHistory->clear();
    emit cleared();
}
