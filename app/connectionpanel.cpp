/*
 * Turns the connection controls into requests for the serial worker and follows its answers. Open
 * and close clicks reach the worker through connectSerial_signal, queued to its thread, so they
 * return before the port has changed. The outcome comes back in sendLinkResSlot, which on success
 * switches the controls, the display timers, the timed save and isSerialOpen together. A lost link
 * ends in the same closed state without a request.
 */
#include "widget.h"

#include "ui_widget.h"

#include "appsettings.h"
#include "devicepanel.h"
#include "linkparameters.h"
#include "timedsavesession.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QSerialPortInfo>
#include <QSettings>

namespace {
Q_LOGGING_CATEGORY(lcPanel, "lx40k.panel")

// Serial ports the system does not list (pseudo-terminals, socat or ser2net links, the
// simulator), appended to every scan.
constexpr char extraPortsVariable[] = "LX40K_EXTRA_PORTS";
} // namespace

void Widget::applySettings()
{
    QSettings settings(QString::fromLatin1(appsettings::fileName), QSettings::IniFormat);
    const QStringList keys = settings.allKeys();

    const QString baudRateKey = QString::fromLatin1(appsettings::baudRateKey);
    // The setting is a position in the box, not a rate: a stored "9" with five entries selects
    // entry 0. A missing key leaves the form's selection alone.
    if (keys.contains(baudRateKey))
        ui->baudRateBox->setCurrentIndex(
            linkparameters::storedBaudIndex(settings.value(baudRateKey), ui->baudRateBox->count()));
    else
        settings.setValue(baudRateKey, QStringLiteral("0"));

    const QString manualKey = QString::fromLatin1(appsettings::manualFileSavePathKey);
    if (keys.contains(manualKey))
        ui->manualFilePath->setText(settings.value(manualKey).toString());
    else
        settings.setValue(manualKey, QString());

    const QString autoSaveDirKey = QString::fromLatin1(appsettings::autoSaveDirKey);
    if (keys.contains(autoSaveDirKey))
        ui->saveHistPath->setText(settings.value(autoSaveDirKey).toString());
    else
        settings.setValue(autoSaveDirKey, QString());
}

void Widget::on_portScanBtn_clicked()
{
    QStringList systemPorts;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports) {
        systemPorts.append(port.portName());
        qCDebug(lcPanel) << "<Widget/on_portScanBtn_clicked> serialPortName:" << port.portName();
    }
    const QStringList extraPorts =
        linkparameters::extraPortNames(qEnvironmentVariable(extraPortsVariable));
    for (const QString &name : extraPorts)
        qCDebug(lcPanel) << "<Widget/on_portScanBtn_clicked> serialPortName:" << name;

    // The list is rebuilt, so an earlier choice is not kept. With ttyUSB0 found by the system and
    // "ttyUSB0:/tmp/sim" in the variable outside Windows, it holds ttyUSB0 and /tmp/sim, once
    // each.
    ui->serialPortInfoListBox->clear();
    ui->serialPortInfoListBox->addItems(linkparameters::mergePortNames(systemPorts, extraPorts));
}

void Widget::on_openPortBtn_clicked()
{
    requestLink(true);
    // Stored on every click, whether the open succeeds or not.
    QSettings settings(QString::fromLatin1(appsettings::fileName), QSettings::IniFormat);
    // The index as text, the form applySettings reads back: the third entry is stored as "2".
    settings.setValue(QString::fromLatin1(appsettings::baudRateKey),
                      QString::number(ui->baudRateBox->currentIndex()));
}

void Widget::on_closePortBtn_clicked()
{
    requestLink(false);
}

void Widget::requestLink(bool open)
{
    // Texts that cannot be converted are not stopped here: an unknown parity goes out as -1, a
    // non-numeric field as 0. The four numbers are all int, so the compiler would not notice two
    // swapped in the emit below.
    const int parity = linkparameters::parityCode(ui->parityBox->currentText());
    const int stopBits = linkparameters::decimalValue(ui->stopBitsBox->currentText());
    const int dataBits = linkparameters::decimalValue(ui->dataBitsBox->currentText());
    const int baud = linkparameters::decimalValue(ui->baudRateBox->currentText());
    const QString port = ui->serialPortInfoListBox->currentText();
    emit connectSerial_signal(port, baud, dataBits, parity, stopBits, open);
}

void Widget::sendLinkResSlot(QString str, bool flag)
{
    // Any text but "open" counts as the answer to a close, so after a success this value is also
    // the new link state.
    const bool isOpenAnswer = str == QLatin1String("open");
    if (flag) {
        setLinkControlsOpen(isOpenAnswer);
        if (isOpenAnswer) {
            showTimer.start(displayInterval);
            updateTimer.start(displayInterval);
            timedSave->linkOpened();
        } else {
            stopDisplayTimers();
        }
        isSerialOpen = isOpenAnswer;
        devicePanel->setLinkOpen(isSerialOpen);
        return;
    }
    // Answers that come in while the window shuts down open no box: nobody would close it.
    if (isShutDown) {
        isSerialOpen = false;
        return;
    }
    // A failure leaves the connection controls as they were, so the same button can be tried
    // again. The box runs its own event loop: timers and queued slots go on, and the lines after
    // it wait until it is dismissed.
    if (isOpenAnswer)
        QMessageBox::critical(this, QStringLiteral("告警"), QStringLiteral("通信端口打开失败！"),
                              QMessageBox::Ok, QMessageBox::NoButton);
    else
        QMessageBox::critical(this, QStringLiteral("警告"), QStringLiteral("通信端口关闭失败！"),
                              QMessageBox::Ok, QMessageBox::NoButton);
    isSerialOpen = false;
    devicePanel->setLinkOpen(false);
}

void Widget::linkLostSlot()
{
    // The worker has closed the port already: the same arrangement as after a close.
    setLinkControlsOpen(false);
    stopDisplayTimers();
    // Set before the box below, so slots served while it is open already find the link closed.
    isSerialOpen = false;
    devicePanel->setLinkOpen(false);
    if (isShutDown)
        return;
    QMessageBox::warning(this, QStringLiteral("警告"),
                         QStringLiteral("串口连接已断开，请检查设备后重新连接"), QMessageBox::Ok,
                         QMessageBox::NoButton);
}

void Widget::setLinkControlsOpen(bool open)
{
    // The close button is handled apart because it is enabled exactly when these are disabled.
    const QList<QWidget *> linkControls = {ui->serialPortInfoListBox, ui->baudRateBox,
                                           ui->openPortBtn,           ui->dataBitsBox,
                                           ui->stopBitsBox,           ui->parityBox};
    for (QWidget *control : linkControls)
        control->setEnabled(!open);
    ui->closePortBtn->setEnabled(open);
}

void Widget::stopDisplayTimers()
{
    // Timed saving pauses with the link: what was collected is written now, and the series
    // goes on when the link opens again with the box still ticked.
    showTimer.stop();
    updateTimer.stop();
    showResultsLinkClosed();
    timedSave->linkClosed();
}
