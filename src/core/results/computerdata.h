#pragma once

#include "results/statistics.h"
#include "serial/reading.h"

#include <QObject>
#include <QVector>

// Statistics worker: counts the readings and keeps the mean and sample deviation of the last
// 1000, batch by batch as the serial worker hands them over. Lives on its own thread; reached
// only through queued signals and calls.
class ComputerData : public QObject
{
    Q_OBJECT

public:
    explicit ComputerData(QObject *parent = nullptr);

signals:
    void sendDataResult_signal(float data, float mean, float std);
    // The batch as it came, with the count of readings after it.
    void showResultMsg_signal(ReadingBatch batch, qint64 numPoints);
    // The batch's last reading, with the statistics after it.
    void dealedData_signal(int crrentTof, float mean, float std);

public slots:
    void getDataSlot(ReadingBatch batch);
    void clearDataSlot();

private:
    void addToWindow(const ReadingBatch &batch);
    void computeMeanAndStd(float &mean, float &std) const;

    QVector<int> recentReadings;
    qint64 readingCount = 0;
    qint64 windowSum = 0;
};
