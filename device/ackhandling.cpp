#include "ui_widget.h"
#include "widget.h"

void Widget::ackMainMsgSlot(QString cmdStr, QString data)
{
    Q_UNUSED(cmdStr)
    Q_UNUSED(data)
    emit setDataMode_signal(true);
}
int Widget::decodeFirstWord(QString data)
{
    Q_UNUSED(data)
    return 0;
}
int Widget::decodeSecondWord(QString data)
{
    Q_UNUSED(data)
    return 0;
}
void Widget::enableMAZoomControls(bool on)
{
    Q_UNUSED(on)
}
void Widget::enablePNPZoomControls(bool on)
{
    Q_UNUSED(on)
}
void Widget::enableNPNZoomControls(bool on)
{
    Q_UNUSED(on)
}
