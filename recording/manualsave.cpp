#include "ui_widget.h"
#include "widget.h"

void Widget::on_setManualFileBtn_clicked() {}
void Widget::on_saveBtn_clicked() {}
