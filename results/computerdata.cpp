/*
 * Turns each reading into a stamped history line and keeps a sliding window with its running sum,
 * from which the mean and deviation are taken. The line is emitted before the statistics of the
 * same reading. A clear resets window, sum and count together, since the sum must match the
 * window.
 */
#include "computerdata.h"

#include <QDateTime>

ComputerData::ComputerData(QObject *parent) : QObject(parent)
{
    recentReadings.reserve(statistics::windowSize);
}

void ComputerData::getDataSlot(int distance)
{
    ++readingCount;
    lastLine =
        statistics::historyLine(stamper.prefixAt(QDateTime::currentMSecsSinceEpoch()), distance);
    pendingLines.append(lastLine);
    emit showResultMsg_signal(pendingLines, readingCount);

    if (recentReadings.size() >= statistics::windowSize) {
        // With 1000 readings held, drop is 1000 - 999 = 1; what leaves is subtracted before it is
        // removed.
        const int drop = recentReadings.size() - (statistics::windowSize - 1);
        for (int i = 0; i < drop; ++i)
            windowSum -= recentReadings.at(i);
        recentReadings.remove(0, drop);
    }
    recentReadings.append(distance);
    windowSum += distance;

    float mean = 0;
    float std = 0;
    computeMeanAndStd(mean, std);
    pendingLines.clear();
    emit dealedData_signal(distance, mean, std);
}

void ComputerData::clearDataSlot()
{
    recentReadings.clear();
    recentReadings.reserve(statistics::windowSize);
    windowSum = 0;
    readingCount = 0;
}

void ComputerData::computeMeanAndStd(float &mean, float &std) const
{
    const statistics::MeanStd result =
        statistics::meanAndStd(recentReadings.constData(), recentReadings.size(), windowSum);
    mean = result.mean;
    std = result.std;
}
