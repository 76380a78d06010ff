#include "results/computerdata.h"

ComputerData::ComputerData(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ReadingBatch>();
    recentReadings.reserve(statistics::windowSize);
}

void ComputerData::getDataSlot(ReadingBatch batch)
{
    readingCount += batch.size();
    addToWindow(batch);
    // Every batch is passed on, an empty one too: its taker acknowledges each to the serial worker.
    emit showResultMsg_signal(batch, readingCount);
    if (batch.isEmpty())
        return;

    float mean = 0;
    float std = 0;
    computeMeanAndStd(mean, std);
    emit dealedData_signal(batch.last().distance, mean, std);
}

// The window after the batch is the window after each of its readings in turn: the newest 1000.
void ComputerData::addToWindow(const ReadingBatch &batch)
{
    const int incoming = qMin(batch.size(), statistics::windowSize);
    const int drop = qMax(0, recentReadings.size() + incoming - statistics::windowSize);
    for (int i = 0; i < drop; ++i)
        windowSum -= recentReadings.at(i);
    recentReadings.remove(0, drop);
    for (int i = batch.size() - incoming; i < batch.size(); ++i) {
        recentReadings.append(batch.at(i).distance);
        windowSum += batch.at(i).distance;
    }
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
