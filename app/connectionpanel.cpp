#include "ui_widget.h"
#include "widget.h"

void Widget::applySettings() {}
void Widget::on_portScanBtn_clicked() {}
void Widget::on_openPortBtn_clicked() {}
void Widget::on_closePortBtn_clicked() {}
void Widget::sendLinkResSlot(QString str, bool flag)
{
    Q_UNUSED(str)
    Q_UNUSED(flag)
}
void Widget::linkLostSlot() {}
void Widget::stopDisplayTimers() {}
