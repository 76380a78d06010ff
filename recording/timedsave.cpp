#include "ui_widget.h"
#include "widget.h"

void Widget::on_setSaveDirBtn_clicked() {}
void Widget::on_TimingSaveBox_stateChanged(int arg1)
{
    Q_UNUSED(arg1)
}
void Widget::saveHistDataTimetSlot() {}
void Widget::finishTimedSave() {}
