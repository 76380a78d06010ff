#include "ui_widget.h"
#include "widget.h"

void Widget::on_setBaudRateBtn_clicked() {}
void Widget::on_frequenceSetBtn_clicked() {}
void Widget::on_frequenceGetBtn_clicked() {}
void Widget::on_readSerialNumberBtn_clicked() {}
void Widget::on_versionReadBtn_clicked() {}
void Widget::on_mASetOpenBtn_clicked() {}
void Widget::on_mASetCloseBtn_clicked() {}
void Widget::on_PNPSetOpenBtn_clicked() {}
void Widget::on_PNPSetCloseBtn_clicked() {}
void Widget::on_NPNSetOpenBtn_clicked() {}
void Widget::on_NPNSetCloseBtn_clicked() {}
void Widget::on_mAZoomInverBtn_clicked() {}
void Widget::on_mAZoomPostiveBtn_clicked() {}
void Widget::on_PNPZoomInverBtn_clicked() {}
void Widget::on_PNPZoomPostiveBtn_clicked() {}
void Widget::on_NPNZoomInverBtn_clicked() {}
void Widget::on_NPNZoomPostiveBtn_clicked() {}
void Widget::on_redLaserOpenBtn_clicked() {}
void Widget::on_redLaserCloseBtn_clicked() {}
void Widget::on_setPauseModeBtn_clicked() {}
void Widget::on_setDataStreamModeBtn_clicked() {}
void Widget::on_mAZoomSetBtn_clicked() {}
void Widget::on_PNPZoomSetBtn_clicked() {}
void Widget::on_NPNZoomSetBtn_clicked() {}
void Widget::on_mAZoomReadBtn_clicked() {}
void Widget::on_PNPZoomReadBtn_clicked() {}
void Widget::on_NPNZoomReadBtn_clicked() {}
void Widget::on_redLaserOpenAndDelayBtn_clicked() {}

void Widget::sendCommand(const QString &cmd)
{
    emit setDataMode_signal(false);
    emit sendSerial_signal(cmd);
}
