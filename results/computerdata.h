#pragma once

#include "statistics.h"

#include <QObject>
#include <QStringList>
#include <QVector>

// Statistics worker: one history line per reading, mean and sample deviation of the last 1000.
// Lives on its own thread; reached only through queued signals and calls.
class ComputerData : public QObject
{
    Q_OBJECT

public:
    explicit ComputerData(QObject *parent = nullptr);

signals:
    void sendDataResult_signal(float data, float mean, float std);
    void showResultMsg_signal(QStringList dataStr, qint64 numPoints);
    void dealedData_signal(int crrentTof, float mean, float std);

public slots:
    void getDataSlot(int distance);
    void clearDataSlot();

private:
    void computeMeanAndStd(float &mean, float &std) const;

    QVector<int> recentReadings;
    QStringList pendingLines;
    QString lastLine;
    qint64 readingCount = 0;
    qint64 windowSum = 0;
    statistics::TimeStamper stamper;
};
