/*
 * Turns button clicks into commands for the device. Each click slot passes its button's name to
 * runDeviceCommand(), which looks up the command, gathers the input its payload needs, and has
 * devicecommands::prepare() check it and build the text. Only a text that comes back without a
 * warning goes to sendCommand(), which leaves data mode and then hands the text to the serial
 * side. ackMainMsgSlot() asks for data mode again when an answer arrives.
 */
#include "widget.h"

#include "ui_widget.h"

#include "devicecommands.h"

#include <QMessageBox>

#include <utility>

using devicecommands::Output;
using devicecommands::Payload;

// The name is the key for devicecommands::find(); a name without an entry makes the click do
// nothing, with no message.
void Widget::runDeviceCommand(const char *control)
{
    const devicecommands::Command *command = devicecommands::find(QLatin1String(control));
    if (!command)
        return;
    // Checked before any input is read; whether the user is told of the closed link depends on the
    // command.
    if (!isSerialOpen) {
        if (command->warnsWhenLinkClosed)
            QMessageBox::warning(nullptr, QStringLiteral("警告"), QStringLiteral("设备未连接"));
        return;
    }

    devicecommands::Input input;
    switch (command->payload) {
    case Payload::BaudRate:
        input.baudRateText = ui->setBaudRateBox->currentText();
        break;
    case Payload::Divider:
        input.divider = ui->frequenceBox->value();
        break;
    case Payload::Window: {
        // Any output other than MA and PNP ends at the NPN boxes, so a new output with a window
        // needs its own branch here.
        const auto [minBox, maxBox] =
            command->output == Output::MA    ? std::pair(ui->mAMinSetBox, ui->mAMaxSetBox)
            : command->output == Output::PNP ? std::pair(ui->PNPMinSetBox, ui->PNPMaxSetBox)
                                             : std::pair(ui->NPNMinSetBox, ui->NPNMaxSetBox);
        input.minText = minBox->text();
        input.maxText = maxBox->text();
        break;
    }
    // These payloads take nothing from the window; input stays as it was created.
    case Payload::Word:
    case Payload::Filler:
        break;
    }

    // Every check comes before the switch to command mode: a rejected input must not leave
    // the receiver deaf to readings.
    const devicecommands::Prepared prepared = devicecommands::prepare(*command, input, zoomLimit);
    if (prepared.warning) {
        QMessageBox::warning(nullptr, prepared.warning->title, prepared.warning->text);
        return;
    }
    // An empty text without a warning ends quietly, with the receiver's mode left as it was.
    if (prepared.text.isEmpty())
        return;
    sendCommand(prepared.text);
}

// The slot names follow the on_object_signal pattern that Qt's connectSlotsByName() matches at run
// time, so renaming only the button or only the slot would break such a connection without a
// compile error.
void Widget::on_setBaudRateBtn_clicked()
{
    runDeviceCommand("setBaudRateBtn");
}

void Widget::on_frequenceSetBtn_clicked()
{
    runDeviceCommand("frequenceSetBtn");
}

void Widget::on_frequenceGetBtn_clicked()
{
    runDeviceCommand("frequenceGetBtn");
}

void Widget::on_readSerialNumberBtn_clicked()
{
    runDeviceCommand("readSerialNumberBtn");
}

void Widget::on_versionReadBtn_clicked()
{
    runDeviceCommand("versionReadBtn");
}

void Widget::on_mASetOpenBtn_clicked()
{
    runDeviceCommand("mASetOpenBtn");
}

void Widget::on_mASetCloseBtn_clicked()
{
    runDeviceCommand("mASetCloseBtn");
}

void Widget::on_PNPSetOpenBtn_clicked()
{
    runDeviceCommand("PNPSetOpenBtn");
}

void Widget::on_PNPSetCloseBtn_clicked()
{
    runDeviceCommand("PNPSetCloseBtn");
}

void Widget::on_NPNSetOpenBtn_clicked()
{
    runDeviceCommand("NPNSetOpenBtn");
}

void Widget::on_NPNSetCloseBtn_clicked()
{
    runDeviceCommand("NPNSetCloseBtn");
}

void Widget::on_mAZoomInverBtn_clicked()
{
    runDeviceCommand("mAZoomInverBtn");
}

void Widget::on_mAZoomPostiveBtn_clicked()
{
    runDeviceCommand("mAZoomPostiveBtn");
}

void Widget::on_PNPZoomInverBtn_clicked()
{
    runDeviceCommand("PNPZoomInverBtn");
}

void Widget::on_PNPZoomPostiveBtn_clicked()
{
    runDeviceCommand("PNPZoomPostiveBtn");
}

void Widget::on_NPNZoomInverBtn_clicked()
{
    runDeviceCommand("NPNZoomInverBtn");
}

void Widget::on_NPNZoomPostiveBtn_clicked()
{
    runDeviceCommand("NPNZoomPostiveBtn");
}

void Widget::on_redLaserOpenBtn_clicked()
{
    runDeviceCommand("redLaserOpenBtn");
}

void Widget::on_redLaserCloseBtn_clicked()
{
    runDeviceCommand("redLaserCloseBtn");
}

void Widget::on_setPauseModeBtn_clicked()
{
    runDeviceCommand("setPauseModeBtn");
}

void Widget::on_setDataStreamModeBtn_clicked()
{
    runDeviceCommand("setDataStreamModeBtn");
}

void Widget::on_mAZoomSetBtn_clicked()
{
    runDeviceCommand("mAZoomSetBtn");
}

void Widget::on_PNPZoomSetBtn_clicked()
{
    runDeviceCommand("PNPZoomSetBtn");
}

void Widget::on_NPNZoomSetBtn_clicked()
{
    runDeviceCommand("NPNZoomSetBtn");
}

void Widget::on_mAZoomReadBtn_clicked()
{
    runDeviceCommand("mAZoomReadBtn");
}

void Widget::on_PNPZoomReadBtn_clicked()
{
    runDeviceCommand("PNPZoomReadBtn");
}

void Widget::on_NPNZoomReadBtn_clicked()
{
    runDeviceCommand("NPNZoomReadBtn");
}

void Widget::on_redLaserOpenAndDelayBtn_clicked()
{
    runDeviceCommand("redLaserOpenAndDelayBtn");
}

void Widget::sendCommand(const QString &cmd)
{
    // The mode change goes first, so that a receiver handling both signals in order has left data
    // mode before the command is sent and its answer can come.
    emit setDataMode_signal(false);
    emit sendSerial_signal(cmd);
}
