#pragma once

#include <QChar>
#include <QDir>
#include <QMetaType>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QVariant>

// The line parameters of a link request as the serial port library takes them. A close request
// carries them too; the worker does not use them then.
struct LinkSettings
{
    QString portName;
    qint32 baudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity; // -1 for a name the library lacks
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    bool operator==(const LinkSettings &other) const
    {
        return portName == other.portName && baudRate == other.baudRate &&
               dataBits == other.dataBits && parity == other.parity && stopBits == other.stopBits;
    }
    bool operator!=(const LinkSettings &other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(LinkSettings)

// The connection panel's texts turned into what the serial worker is given, and the port list.
namespace linkparameters {

// Parity name as the serial port library's code: "None" 0, "Even" 2, "Odd" 3, "Space" 4,
// "Mark" 5; any other text (case matters) -1.
int parityCode(const QString &text);

// Index of the stored baud rate for a box of itemCount entries; anything unusable
// (not a number, negative, past the end) gives the first entry.
int storedBaudIndex(const QVariant &stored, int itemCount);

// The environment variable that adds serial ports the system does not list (pseudo-terminals,
// socat or ser2net links, the simulator) to every scan.
constexpr char extraPortsVariable[] = "LX40K_EXTRA_PORTS";

// Names listed in the extra-ports variable, in order, empty entries dropped. The separator is
// the one of PATH: ';' on Windows (drive letters), ':' elsewhere.
QStringList extraPortNames(const QString &value, QChar separator = QDir::listSeparator());

// The system's ports as reported (doubles kept), then each extra name not listed yet.
QStringList mergePortNames(const QStringList &systemPorts, const QStringList &extraPorts);

} // namespace linkparameters
