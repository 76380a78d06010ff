/*
 * Takes in the device's answers to commands and shows them in the window. ackMainMsgSlot() asks
 * for data mode again, looks the answer up with acknowledgements::find(), and lets the entry's
 * effect decide which labels are filled or which group of zoom controls is switched. A message box
 * then shows the text made from the entry and its data. The decode functions hand their work to
 * the acknowledgements module, and the three enable functions share setAllEnabled().
 */
#include "widget.h"

#include "ui_widget.h"

#include "acknowledgements.h"

#include <QMessageBox>

using acknowledgements::Effect;

void Widget::ackMainMsgSlot(QString cmdStr, QString data)
{
    // Sent before the lookup, so that an answer find() does not know still ends the command mode
    // which sendCommand() began.
    emit setDataMode_signal(true);

    const acknowledgements::Acknowledgement *ack = acknowledgements::find(cmdStr, data);
    if (!ack)
        return;

    switch (ack->effect) {
    // Nothing in the window changes here, but the message below is still shown.
    case Effect::None:
        break;
    case Effect::SerialNumberLabel:
        ui->serialNumber->setText(acknowledgements::serialNumberText(decodeFirstWord(data)));
        break;
    case Effect::DividerLabel:
        ui->frequenceLabel->setText(QString::number(decodeFirstWord(data)));
        break;
    case Effect::VersionLabel:
        ui->softwareVersion->setText(acknowledgements::versionText(data));
        break;
    // The first word is the lower limit and the second the upper; PNP and NPN use the same order.
    case Effect::MAWindowLabels:
        ui->mAMinSetLabel->setText(QString::number(decodeFirstWord(data)));
        ui->mAMaxSetLabel->setText(QString::number(decodeSecondWord(data)));
        break;
    case Effect::PNPWindowLabels:
        ui->PNPMinSetLabel->setText(QString::number(decodeFirstWord(data)));
        ui->PNPMaxSetLabel->setText(QString::number(decodeSecondWord(data)));
        break;
    case Effect::NPNWindowLabels:
        ui->NPNMinSetLabel->setText(QString::number(decodeFirstWord(data)));
        ui->NPNMaxSetLabel->setText(QString::number(decodeSecondWord(data)));
        break;
    case Effect::MAControls:
        // The entry carries the new state, so one effect serves both enabling and disabling.
        enableMAZoomControls(ack->on);
        break;
    case Effect::PNPControls:
        enablePNPZoomControls(ack->on);
        break;
    case Effect::NPNControls:
        enableNPNZoomControls(ack->on);
        break;
    }

    // An answer that comes in while the window shuts down confirms nothing to anyone.
    if (!isShutDown)
        QMessageBox::information(nullptr, QStringLiteral("提示"),
                                 acknowledgements::message(*ack, data));
}

int Widget::decodeFirstWord(QString data)
{
    return acknowledgements::firstWord(data);
}

int Widget::decodeSecondWord(QString data)
{
    return acknowledgements::secondWord(data);
}

namespace {
void setAllEnabled(const QList<QWidget *> &controls, bool on)
{
    for (QWidget *control : controls)
        control->setEnabled(on);
}
} // namespace

void Widget::enableMAZoomControls(bool on)
{
    setAllEnabled({ui->mAZoomInverBtn, ui->mAZoomPostiveBtn, ui->mAZoomSetBtn, ui->mAZoomReadBtn,
                   ui->mAMinSetBox, ui->mAMaxSetBox},
                  on);
}

void Widget::enablePNPZoomControls(bool on)
{
    setAllEnabled({ui->PNPZoomInverBtn, ui->PNPZoomPostiveBtn, ui->PNPZoomSetBtn,
                   ui->PNPZoomReadBtn, ui->PNPMinSetBox, ui->PNPMaxSetBox},
                  on);
}

void Widget::enableNPNZoomControls(bool on)
{
    setAllEnabled({ui->NPNZoomInverBtn, ui->NPNZoomPostiveBtn, ui->NPNZoomSetBtn,
                   ui->NPNZoomReadBtn, ui->NPNMinSetBox, ui->NPNMaxSetBox},
                  on);
}
