#pragma once

#include "serial/reading.h"
#include "serial/readingflow.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QVector>

class QTimer;

// Link, command and error lines.
Q_DECLARE_LOGGING_CATEGORY(lcSerial)
// One line per arrival and per damaged data frame: off unless asked for, as it runs at the
// line rate.
Q_DECLARE_LOGGING_CATEGORY(lcSerialData)

// Owns the serial port on its own thread: opens and closes it, writes commands with their
// checksum and cuts the incoming bytes into readings and acknowledgements. Readings are passed
// on at all times, gathered for some milliseconds into one batch (the window shows them at its
// own tick anyway, and each hand-over costs every thread on the way); an acknowledgement goes on
// at once, only while a command written here awaits its code. The taker of the batches acknowledges
// each one with batchTakenSlot(); while it is behind, arrivals wait and beyond a cap are dropped
// and counted (ReadingFlow).
class SerialMsg : public QObject
{
    Q_OBJECT

public:
    // Readings wait at most this long for others to go out with: half the window's 70 ms tick,
    // so that every tick has new readings to show. Each hand-over wakes the statistics worker,
    // the window and, with its acknowledgement, this worker again.
    static constexpr int gatherMs = 35;
    // A gathered batch this large goes out at once: the wait bounds the delay, this the memory
    // should the timer lag behind a flood.
    static constexpr int gatherLimit = 4096;

    explicit SerialMsg(QObject *parent = nullptr);
    ~SerialMsg() override;

    QString addCheckSum(QString text);
    QByteArray hexToBytes(QString text);
    bool msgCheck(QString frame);
    // Why the last open request failed, as the system or the port library says; empty after one
    // that succeeded. Read on the worker's thread, or after the open's answer arrived.
    QString openError() const { return lastOpenError; }

signals:
    void sendLinkRes_signal(QString str, bool flag);
    void ackMainMsg_signal(QString cmdStr, QString data);
    // The data frames of the arrivals of a few milliseconds, or more while the taker is behind;
    // each reading keeps the time of its own arrival.
    void getData_signal(ReadingBatch batch);
    // Readings dropped since the link opened, because the taker fell too far behind; at most
    // once a second while drops go on, and once more when the link ends.
    void readingsDropped_signal(qint64 total);
    // The open port failed under us (device unplugged, peer gone); the port is closed now.
    void linkLost_signal();

public slots:
    void readSerialDataSlot();
    void connectSerialSlot(QString serialPort, int baud, int DataBits, int Parity, int StopBits,
                           bool flag);
    void sendSerialSlot(QString sendCmdStr);
    // Inert: readings and awaited answers are taken at all times, whatever the window says.
    void setDataModeSlot(bool isDataOn);
    void waitForTimerSlot();
    // The taker has taken one batch handed over with getData_signal.
    void batchTakenSlot();

private:
    friend struct ReceiverSink;
    void portErrorSlot(QSerialPort::SerialPortError error);
    void dropLink();
    // Takes in the bytes the system holds for the open port, before a close discards them.
    void drainInput();
    // Applies the line parameters to the open port; the name of the first one it refuses, or
    // an empty string.
    QString refusedLineSetting(int baud, int dataBits, int parity, int stopBits);
    void answerArrived(int code, const QString &data);
    void endWait();
    void handOver(const ReadingBatch &batch);
    // The gathered readings go through the flow to the taker.
    void handOverGathered();
    // Emits the drop count if it grew since it was last told.
    bool tellDrops();
    // Tells the drops now, or when the report interval is over.
    void reportDrops();
    // The link ended: what waits goes out, the drops still unreported are told, and the flow
    // starts afresh.
    void endFlow();

    QSerialPort *serialDevice;
    QString lastOpenError;
    QByteArray rxBuffer;
    // Answer codes of the commands written and not answered yet, oldest first.
    QVector<int> awaitedAnswers;
    // A loss was seen and its close is queued; an open or close request in between supersedes it.
    bool linkLossPending;
    // Single shot, restarted with every command: an answer gets a full second.
    QTimer *waitTimer;
    // Readings cut since the last hand-over, and the single shot that ends their wait.
    ReadingBatch gathered;
    QTimer *gatherTimer;
    ReadingFlow flow;
    qint64 reportedDrops = 0;
    // Spaces the drop reports while drops go on.
    QTimer *dropReportTimer;
};
