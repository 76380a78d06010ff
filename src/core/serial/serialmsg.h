#pragma once

#include "serial/linkhealth.h"
#include "serial/reading.h"
#include "serial/readingflow.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QVector>

class QTimer;

// Link, command and error lines.
Q_DECLARE_LOGGING_CATEGORY(lcSerial)
// One line per read of the arrived bytes and per damaged data frame: off unless asked for, as it
// runs at the line rate.
Q_DECLARE_LOGGING_CATEGORY(lcSerialData)

// Owns the serial port on its own thread: opens and closes it, writes commands with their
// checksum and cuts the incoming bytes into readings and acknowledgements. The bytes are read a
// few milliseconds after the first of them arrives, all at once, and the readings of a few reads
// go on as one batch (the window shows them at its own tick anyway, and each wake-up of a thread
// costs more than cutting what it brings); an acknowledgement goes on at once, only while a
// command written here awaits its code. The taker of the batches acknowledges each one with
// batchTakenSlot(); while it is behind, arrivals wait and beyond a cap are dropped and counted
// (ReadingFlow). What the line brought is counted as the link's health (LinkHealth).
class SerialMsg : public QObject
{
    Q_OBJECT

public:
    // Arrived bytes wait at most this long for others to be read with; each reading carries the
    // time of its read, so this is also how late an arrival time can be.
    static constexpr int gatherMs = 10;
    // Readings of several reads go on together, at most this long after the first of them: half
    // the window's 70 ms tick, so that every tick has new readings to show, while the statistics
    // worker and the window wake a third as often as the reads.
    static constexpr int handOverMs = 35;
    // Readings gathered this many go on at once: the wait bounds the delay, this the memory
    // should a device send faster than the line rate.
    static constexpr int handOverLimit = 4096;
    // The link's health is reported this often while the link is open.
    static constexpr int healthReportMs = 1000;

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
    // The wait for an awaited answer ended without it (the code as ackMainMsg_signal gives it),
    // once per code still awaited.
    void answerMissing_signal(QString cmdStr);
    // The data frames of one read (what a few milliseconds brought), or more while the taker is
    // behind; each reading keeps the time of the read that took it in.
    void getData_signal(ReadingBatch batch);
    // Readings dropped since the link opened, because the taker fell too far behind; at most
    // once a second while drops go on, and once more when the link ends.
    void readingsDropped_signal(qint64 total);
    // The open port failed under us (device unplugged, peer gone); the port is closed now.
    void linkLost_signal();
    // What the line brought since the link opened: once a second while the link is open, and
    // once more when it ends (closed, lost, or opened anew). A new link counts afresh.
    void linkHealth_signal(LinkHealth health);

public slots:
    // Reads every byte that has arrived, cuts it and hands the readings over.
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
    // The port has bytes again: they are read once the gathering time is over.
    void arrivalNoticed();
    // Every byte the port and, where the system tells it, the system hold now.
    QByteArray takeArrivedBytes();
    void dropLink();
    // Takes in the bytes the system holds for the open port, before a close discards them.
    void drainInput();
    // Applies the line parameters to the open port; the name of the first one it refuses, or
    // an empty string.
    QString refusedLineSetting(int baud, int dataBits, int parity, int stopBits);
    void answerArrived(int code, const QString &data);
    void endWait();
    void handOver(const ReadingBatch &batch);
    void startHealth();
    void reportHealth();
    // Tells the health of the link that ends; nothing when none was open.
    void endHealth();
    // Emits the drop count if it grew since it was last told.
    bool tellDrops();
    // Readings read: gathered, or handed over with those gathered before them.
    void gather(const ReadingBatch &readings);
    void handOverGathered();
    // Tells the drops now, or when the report interval is over.
    void reportDrops();
    // The link ended: what waits goes out, the drops still unreported and the link's health are
    // told, and the flow starts afresh.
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
    // Single shot from the first arrival after a read until the next read.
    QTimer *gatherTimer;
    // Readings read and not yet handed over, and the single shot that hands them over.
    ReadingBatch gathered;
    QTimer *handOverTimer;
    // The next arrival is read at once: the last read was large, the sender outruns the gathering.
    bool readAtOnce = false;
    // Inside takeArrivedBytes(), where the port reports what it reads on request.
    bool takingIn = false;
    ReadingFlow flow;
    qint64 reportedDrops = 0;
    // Spaces the drop reports while drops go on.
    QTimer *dropReportTimer;
    // The open link's counts; linkClock runs from its open, and times the reports and the gaps.
    LinkHealth health;
    QElapsedTimer linkClock;
    qint64 lastTakeMs = -1; // the last read that brought bytes
    qint64 lastReportMs = 0;
    qint64 framesAtLastReport = 0;
    QTimer *healthTimer;
};
