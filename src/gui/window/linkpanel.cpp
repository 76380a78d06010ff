#include "window/linkpanel.h"

#include "program/appsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTime>

namespace {
Q_LOGGING_CATEGORY(lcPanel, "lx40k.panel")
} // namespace

LinkPanel::LinkPanel(const Controls &controls, QObject *parent)
    : QObject(parent), controls(controls)
{
    arrangeControls(false);
    reconnect.setEnabled(controls.autoReconnectBox->isChecked());
    connect(controls.autoReconnectBox, &QCheckBox::toggled, this, &LinkPanel::setAutoReconnect);
    connect(&reconnect, &ReconnectPolicy::retryDue, this,
            [this](const LinkSettings &line) { emit linkRequested(line, true); });
}

void LinkPanel::applySettings()
{
    controls.baudRateBox->setCurrentIndex(linkparameters::storedBaudIndex(
        AppSettings::baudRateIndex(), controls.baudRateBox->count()));
    controls.autoReconnectBox->setChecked(AppSettings::autoReconnect());
}

void LinkPanel::scanPorts()
{
    QStringList systemPorts;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports) {
        systemPorts.append(port.portName());
        qCDebug(lcPanel) << "<Widget/on_portScanBtn_clicked> serialPortName:" << port.portName();
    }
    const QStringList extraPorts =
        linkparameters::extraPortNames(qEnvironmentVariable(linkparameters::extraPortsVariable)) +
        namedPorts;
    for (const QString &name : extraPorts)
        qCDebug(lcPanel) << "<Widget/on_portScanBtn_clicked> serialPortName:" << name;

    controls.serialPortInfoListBox->clear();
    controls.serialPortInfoListBox->addItems(
        linkparameters::mergePortNames(systemPorts, extraPorts));
}

void LinkPanel::selectPort(const QString &name)
{
    QComboBox *ports = controls.serialPortInfoListBox;
    if (ports->findText(name) < 0) {
        namedPorts.append(name);
        ports->addItem(name);
    }
    ports->setCurrentIndex(ports->findText(name));
}

bool LinkPanel::selectBaudRate(int rate)
{
    const int index = controls.baudRateBox->findText(QString::number(rate));
    if (index < 0)
        return false;
    controls.baudRateBox->setCurrentIndex(index);
    return true;
}

void LinkPanel::requestOpen()
{
    reconnect.cancel();
    controls.reconnectStatus->clear();
    requestedLine = currentSettings();
    emit linkRequested(requestedLine, true);
    // Stored on every click, whether the open succeeds or not.
    AppSettings::setBaudRateIndex(controls.baudRateBox->currentIndex());
}

void LinkPanel::requestClose()
{
    // The marker of a reconnection stays with what was recorded; that of retries goes with them.
    if (reconnect.isRetrying())
        controls.reconnectStatus->clear();
    reconnect.cancel();
    emit linkRequested(currentSettings(), false);
}

LinkSettings LinkPanel::currentSettings() const
{
    // The boxes hold the library's codes as decimal text (stop bits "3": one and a half); a
    // text that is not a number gives 0.
    LinkSettings line;
    line.portName = controls.serialPortInfoListBox->currentText();
    line.baudRate = controls.baudRateBox->currentText().toInt();
    line.dataBits = QSerialPort::DataBits(controls.dataBitsBox->currentText().toInt());
    line.parity =
        QSerialPort::Parity(linkparameters::parityCode(controls.parityBox->currentText()));
    line.stopBits = QSerialPort::StopBits(controls.stopBitsBox->currentText().toInt());
    return line;
}

void LinkPanel::handleLinkResult(const QString &str, bool succeeded)
{
    const bool isOpenAnswer = str == QLatin1String("open");
    if (isOpenAnswer) {
        switch (reconnect.takeOpenAnswer(succeeded)) {
        case ReconnectPolicy::Answer::NotARetry:
            if (succeeded)
                linkLine = requestedLine;
            break;
        case ReconnectPolicy::Answer::Ignored:
            return;
        case ReconnectPolicy::Answer::Failed:
            qCDebug(lcPanel).noquote()
                << "<LinkPanel/reconnect> retry failed:" << linkLine.portName;
            return;
        case ReconnectPolicy::Answer::Reconnected:
            // Marked here and not in the history: a history line would break the
            // one-reading-a-line format of the saved files.
            qCDebug(lcPanel).noquote() << "<LinkPanel/reconnect> reconnected:" << linkLine.portName
                                       << "after" << reconnect.gapSeconds() << "s";
            controls.reconnectStatus->setText(
                tr("已重连 %1（中断 %n 秒）", nullptr, int(reconnect.gapSeconds()))
                    .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
            break;
        }
    }
    if (succeeded) {
        arrangeControls(isOpenAnswer);
        if (isOpenAnswer)
            emit opened();
        else
            emit closed();
        setOpen(isOpenAnswer);
        return;
    }
    // The controls stay as they are: after a failed close the operator can close again.
    if (isOpenAnswer)
        emit criticalDue(tr("告警"), tr("通信端口打开失败！"));
    else
        emit criticalDue(tr("警告"), tr("通信端口关闭失败！"));
    setOpen(false);
}

void LinkPanel::handleLinkLost()
{
    // The worker has closed the port already: the same arrangement as after a close, unless
    // retries begin. They begin before the box, which runs its own event loop.
    reconnect.linkLost(linkLine);
    const bool retrying = reconnect.isRetrying();
    arrangeControls(retrying);
    // An earlier reconnection's marker goes: the link is down again.
    controls.reconnectStatus->setText(retrying ? tr("正在重连…") : QString());
    emit lost();
    setOpen(false);
    emit warningDue(tr("警告"), tr("串口连接已断开，请检查设备后重新连接"));
}

void LinkPanel::arrangeControls(bool open)
{
    const QList<QWidget *> lineControls = {controls.serialPortInfoListBox, controls.baudRateBox,
                                           controls.openPortBtn,           controls.dataBitsBox,
                                           controls.stopBitsBox,           controls.parityBox};
    for (QWidget *control : lineControls)
        control->setEnabled(!open);
    controls.closePortBtn->setEnabled(open);
}

void LinkPanel::setAutoReconnect(bool on)
{
    AppSettings::setAutoReconnect(on);
    const bool wasRetrying = reconnect.isRetrying();
    reconnect.setEnabled(on);
    if (wasRetrying && !on) {
        arrangeControls(false);
        controls.reconnectStatus->clear();
    }
}

void LinkPanel::setOpen(bool open)
{
    if (open == linkOpen)
        return;
    linkOpen = open;
    emit openChanged(open);
}
