#include "widget.h"

#include "ui_widget.h"

#include "computerdata.h"
#include "displayformat.h"
#include "plotwidget.h"

#include <QDateTime>

namespace {
constexpr int linesPerTick = 50;
}

void Widget::showResultMsgSlot(QStringList distanceStr, qint64 pointNum)
{
    pointCount = pointNum;
    pendingDisplayLines.append(distanceStr);
    if (timedSaveOn)
        pendingSaveLines.append(distanceStr);
}

void Widget::showTimerSlot()
{
    const int shown = qMin(linesPerTick, pendingDisplayLines.size());
    if (shown > 0) {
        // One edit for the whole tick: every separate append makes the document trim itself to
        // its block limit and relayout.
        ui->resultHistory->appendPlainText(
            QStringList(pendingDisplayLines.mid(0, shown)).join(QLatin1Char('\n')));
    }
    pendingDisplayLines.clear();

    ui->HistoryData->setText(QString::number(pointCount));
    ui->currentDistance->setText(QString::number(currentTof));
    ui->meanDistance->setText(displayformat::generalNumber(double(meanValue)));
    ui->stdDistance->setText(displayformat::generalNumber(double(stdValue)));

    const qint64 dt = QDateTime::currentMSecsSinceEpoch() - lastRateTime.toMSecsSinceEpoch();
    if (const auto rate = displayformat::readingsPerSecond(previousPointCount, pointCount, dt))
        ui->DPS->setText(QString::number(*rate));
    lastRateTime = QDateTime::currentDateTime();
    previousPointCount = pointCount;
}

void Widget::dealedDataSlot(int crrentTof, float mean, float std)
{
    currentTof = crrentTof;
    meanValue = mean;
    stdValue = std;
}

void Widget::updateTimerSlot()
{
    emit updatePlot_signal();
}

void Widget::on_clearBtn_clicked()
{
    pointCount = 0;
    previousPointCount = 0;
    ui->resultHistory->clear();
    if (computerData)
        QMetaObject::invokeMethod(computerData, &ComputerData::clearDataSlot, Qt::QueuedConnection);
    plotWidget->clearPoints();
}
