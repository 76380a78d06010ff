#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

class QTimer;

// Link, command and error lines.
Q_DECLARE_LOGGING_CATEGORY(lcSerial)
// One line per arrival and per damaged data frame: off unless asked for, as it runs at the
// line rate.
Q_DECLARE_LOGGING_CATEGORY(lcSerialData)

// Owns the serial port on its own thread: opens and closes it, writes commands with their
// checksum and cuts the incoming bytes into readings and acknowledgements. Readings are passed
// on at all times; an acknowledgement only while a command written here awaits its code.
class SerialMsg : public QObject
{
    Q_OBJECT

public:
    explicit SerialMsg(QObject *parent = nullptr);
    ~SerialMsg() override;

    QString addCheckSum(QString text);
    QByteArray hexToBytes(QString text);
    bool msgCheck(QString frame);

signals:
    void sendLinkRes_signal(QString str, bool flag);
    void ackMainMsg_signal(QString cmdStr, QString data);
    void getData_signal(int distance);
    // The open port failed under us (device unplugged, peer gone); the port is closed now.
    void linkLost_signal();

public slots:
    void readSerialDataSlot();
    void connectSerialSlot(QString serialPort, int baud, int DataBits, int Parity, int StopBits,
                           bool flag);
    void sendSerialSlot(QString sendCmdStr);
    void setDataModeSlot(bool isDataOn);
    void waitForTimerSlot();

private:
    friend struct ReceiverSink;
    void portErrorSlot(QSerialPort::SerialPortError error);
    void dropLink();
    // Applies the line parameters to the open port; the name of the first one it refuses, or
    // an empty string.
    QString refusedLineSetting(int baud, int dataBits, int parity, int stopBits);
    void answerArrived(const QString &code, const QString &data);
    void endWait();

    QSerialPort *serialDevice;
    int rxLength;
    QByteArray rxBuffer;
    // True while no answer is awaited.
    bool dataMode;
    // Answer codes of the commands written and not answered yet, oldest first.
    QStringList awaitedAnswers;
    // A loss was seen and its close is queued; an open or close request in between supersedes it.
    bool linkLossPending;
    // Single shot, restarted with every command: an answer gets a full second.
    QTimer *waitTimer;
};
