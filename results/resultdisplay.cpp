#include "ui_widget.h"
#include "widget.h"

void Widget::showResultMsgSlot(QStringList distanceStr, qint64 pointNum)
{
    Q_UNUSED(distanceStr)
    Q_UNUSED(pointNum)
}
void Widget::showTimerSlot() {}
void Widget::dealedDataSlot(int crrentTof, float mean, float std)
{
    Q_UNUSED(crrentTof)
    Q_UNUSED(mean)
    Q_UNUSED(std)
}
void Widget::updateTimerSlot()
{
    emit updatePlot_signal();
}
void Widget::on_clearBtn_clicked() {}
