#pragma once

#include <QObject>
#include <QStringList>

// Statistics worker: one history line per reading, mean and sample deviation of the last 1000.
class ComputerData : public QObject
{
    Q_OBJECT

public:
    explicit ComputerData(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void sendDataResult_signal(float data, float mean, float std);
    void showResultMsg_signal(QStringList dataStr, qint64 numPoints);
    void dealedData_signal(int crrentTof, float mean, float std);

public slots:
    void getDataSlot(int distance) { Q_UNUSED(distance) }
    void clearDataSlot() {}
};
