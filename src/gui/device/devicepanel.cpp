/*
 * Turns a press of a configuration button into command text, and an answer of the sensor into
 * changes on the form. On the way out, run looks the command up by the button's name, checks the
 * link, collects the entries the command needs and has them checked before it emits the text. On
 * the way back, handleAnswer looks the answer up by code and data, and applyEffect changes the
 * labels or enables an output's window controls. The window controls start disabled and change
 * with the answers, not with the link.
 */
#include "device/devicepanel.h"

#include "device/acknowledgements.h"
#include "device/devicecommands.h"
#include "protocol/protocol.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using acknowledgements::Effect;
using devicecommands::Output;
using devicecommands::Payload;

QList<QWidget *> OutputControls::windowControls() const
{
    return {zoomInverBtn, zoomPostiveBtn, zoomSetBtn, zoomReadBtn, minSetBox, maxSetBox};
}

DevicePanel::DevicePanel(const Controls &controls, QObject *parent)
    : QObject(parent), controls(controls)
{
    // The window controls of all three outputs must exist by now: enableWindowControls
    // dereferences them.
    for (const OutputControls *group : {&controls.mA, &controls.PNP, &controls.NPN})
        enableWindowControls(*group, false);
}

void DevicePanel::setLinkOpen(bool open)
{
    linkOpen = open;
}

void DevicePanel::run(const QString &control)
{
    const devicecommands::Command *command = devicecommands::find(control);
    if (!command)
        return;
    // The link is checked before the entries, so with the link closed a bad entry brings no
    // warning of its own.
    if (!linkOpen) {
        if (command->warnsWhenLinkClosed)
            emit warningDue(tr("警告"), tr("设备未连接"));
        return;
    }

    // Every check comes before the command is handed on: a rejected input sends nothing and
    // leaves the serial worker waiting for no answer.
    const devicecommands::Prepared prepared =
        devicecommands::prepare(*command, entriesFor(*command), zoomLimit);
    if (prepared.warning) {
        emit warningDue(prepared.warning->title, prepared.warning->text);
        return;
    }
    if (!prepared.text.isEmpty())
        emit commandReady(prepared.text);
}

// Fills in the entries that the command's payload uses; the others keep their defaults. Nothing is
// checked here, that is left to prepare.
devicecommands::Input DevicePanel::entriesFor(const devicecommands::Command &command) const
{
    devicecommands::Input entries;
    switch (command.payload) {
    case Payload::BaudRate:
        entries.baudRateText = controls.setBaudRateBox->currentText();
        break;
    case Payload::Divider:
        entries.divider = controls.frequenceBox->value();
        break;
    case Payload::Window:
        // The displayed text, as typed: it may not be a number yet.
        entries.minText = output(command.output).minSetBox->text();
        entries.maxText = output(command.output).maxSetBox->text();
        break;
    case Payload::Word:
    case Payload::Filler:
        break;
    }
    return entries;
}

const OutputControls &DevicePanel::output(Output output) const
{
    // Whatever is neither MA nor PNP gives the NPN controls, so a further output needs its own
    // case here.
    return output == Output::MA ? controls.mA : output == Output::PNP ? controls.PNP : controls.NPN;
}

void DevicePanel::handleAnswer(const QString &code, const QString &data)
{
    const acknowledgements::Acknowledgement *ack =
        acknowledgements::find(protocol::codeFromText(code), data);
    if (!ack)
        return;
    // The form shows the answer before the operator is told about it.
    applyEffect(*ack, data);
    emit noticeDue(acknowledgements::message(*ack, data), code);
}

void DevicePanel::applyEffect(const acknowledgements::Acknowledgement &ack, const QString &data)
{
    // There is no default label, so that a compiler can warn when an Effect is added without a
    // case.
    switch (ack.effect) {
    case Effect::None:
        break;
    case Effect::SerialNumberLabel:
        controls.serialNumber->setText(
            acknowledgements::serialNumberText(acknowledgements::firstWord(data)));
        break;
    case Effect::DividerLabel:
        controls.frequenceLabel->setText(QString::number(acknowledgements::firstWord(data)));
        break;
    case Effect::VersionLabel:
        controls.softwareVersion->setText(acknowledgements::versionText(data));
        break;
    case Effect::MAWindowLabels:
        showWindow(controls.mA, data);
        break;
    case Effect::PNPWindowLabels:
        showWindow(controls.PNP, data);
        break;
    case Effect::NPNWindowLabels:
        showWindow(controls.NPN, data);
        break;
    case Effect::MAControls:
        enableWindowControls(controls.mA, ack.on);
        break;
    case Effect::PNPControls:
        enableWindowControls(controls.PNP, ack.on);
        break;
    case Effect::NPNControls:
        enableWindowControls(controls.NPN, ack.on);
        break;
    }
}

void DevicePanel::showWindow(const OutputControls &output, const QString &data)
{
    // The answer carries the minimum in its first word and the maximum in its second.
    output.minSetLabel->setText(QString::number(acknowledgements::firstWord(data)));
    output.maxSetLabel->setText(QString::number(acknowledgements::secondWord(data)));
}

void DevicePanel::enableWindowControls(const OutputControls &output, bool on)
{
    const QList<QWidget *> group = output.windowControls();
    for (QWidget *control : group)
        control->setEnabled(on);
}
