#include "serial/serialmsg.h"

#include "protocol/protocol.h"
#include "serial/framecodec.h"
#include "serial/framereceiver.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

Q_LOGGING_CATEGORY(lcSerial, "lx40k.serial")
Q_LOGGING_CATEGORY(lcSerialData, "lx40k.serial.data", QtWarningMsg)

namespace {
constexpr int answerWaitMs = 1000;
constexpr int dropReportIntervalMs = 1000;
// A read takes what the system holds for the port in at most this many reads of the port.
constexpr int maxDrainRounds = 16;
// A read this large means the sender outruns the gathering (the line rate brings about 920 bytes
// in a gathering time, a USB adapter that ignores the baud rate several times that): the next
// arrival is read at once, and a large read costs little per reading anyway.
constexpr int heavyReadBytes = 4096;

#ifdef Q_OS_UNIX
// The port keeps one byte of an arrival, its notice; the rest waits in the system, which wakes
// nobody more, until the worker reads it all at once.
constexpr qint64 noticeBytes = 1;
#endif

// Line parameters the port can really take. QSerialPort accepts any value and quietly uses a
// default for one the system cannot set (termios has no 1.5 stop bits), so the worker checks.
constexpr int dataBitsChoices[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                   QSerialPort::Data8};
constexpr int parityChoices[] = {QSerialPort::NoParity, QSerialPort::EvenParity,
                                 QSerialPort::OddParity, QSerialPort::SpaceParity,
                                 QSerialPort::MarkParity};
#ifdef Q_OS_UNIX
constexpr int stopBitsChoices[] = {QSerialPort::OneStop, QSerialPort::TwoStop};
#else
constexpr int stopBitsChoices[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                   QSerialPort::TwoStop};
#endif

template <typename Choices> bool isChoice(const Choices &choices, int value)
{
    return std::find(std::begin(choices), std::end(choices), value) != std::end(choices);
}

void logSent(const QByteArray &bytes)
{
    qCDebug(lcSerial).noquote() << QStringLiteral("发送的原始数据为：") +
                                       framecodec::spacedHex(bytes) + QStringLiteral("   len=") +
                                       QString::number(bytes.size());
}

QString codeList(const QVector<int> &codes)
{
    QStringList texts;
    for (int code : codes)
        texts << protocol::codeText(code);
    return texts.join(QLatin1Char(' '));
}

#ifdef Q_OS_UNIX
// The system holds bytes for the port (or the line is hung up, which a read then reports).
bool systemHoldsInput(QSerialPort *port)
{
    pollfd p{int(port->handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}
#endif

// A read error is a loss only when the line is hung up; on POSIX the descriptor says so.
bool lineHungUp(QSerialPort *port)
{
#ifdef Q_OS_UNIX
    pollfd p{int(port->handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    Q_UNUSED(port)
    return false;
#endif
}
} // namespace

// Counts what it is handed into the link's health: readings by the batch's size, answers where
// they are matched, skipped bytes from the cut's result.
struct ReceiverSink
{
    SerialMsg *msg;
    qint64 arrivalMs;
    ReadingBatch batch;

    void reading(int distance) { batch.append({arrivalMs, distance}); }
    void acknowledgement(int code, const QString &data) { msg->answerArrived(code, data); }
    void badChecksum(const char *frameText, int length, const framecodec::FrameCheck &check,
                     bool dataFrame)
    {
        ++msg->health.badChecksums;
        const QLoggingCategory &category = dataFrame ? lcSerialData() : lcSerial();
        qCDebug(category).noquote() << "<SerialMsg/msgCheck> Add sum: " << check.expected
                                    << " Check sum: " << check.received;
        if (dataFrame)
            qCDebug(lcSerialData).noquote()
                << "和校验失败,singleData =" << QString::fromLatin1(frameText, length);
    }
};

SerialMsg::SerialMsg(QObject *parent)
    : QObject(parent), serialDevice(nullptr), linkLossPending(false), waitTimer(new QTimer(this)),
      gatherTimer(new QTimer(this)), handOverTimer(new QTimer(this)),
      dropReportTimer(new QTimer(this)), healthTimer(new QTimer(this))
{
    qRegisterMetaType<ReadingBatch>();
    qRegisterMetaType<LinkHealth>();
    waitTimer->setSingleShot(true);
    waitTimer->setInterval(answerWaitMs);
    connect(waitTimer, &QTimer::timeout, this, &SerialMsg::waitForTimerSlot);
    gatherTimer->setSingleShot(true);
    gatherTimer->setInterval(gatherMs);
    connect(gatherTimer, &QTimer::timeout, this, &SerialMsg::readSerialDataSlot);
    handOverTimer->setSingleShot(true);
    handOverTimer->setInterval(handOverMs);
    connect(handOverTimer, &QTimer::timeout, this, &SerialMsg::handOverGathered);
    dropReportTimer->setSingleShot(true);
    dropReportTimer->setInterval(dropReportIntervalMs);
    connect(dropReportTimer, &QTimer::timeout, this, &SerialMsg::reportDrops);
    healthTimer->setInterval(healthReportMs);
    connect(healthTimer, &QTimer::timeout, this, &SerialMsg::reportHealth);
}

SerialMsg::~SerialMsg()
{
    // Readings received before the end still reach the taker.
    drainInput();
    endFlow();
    if (serialDevice) {
        serialDevice->close();
        delete serialDevice;
    }
}

QString SerialMsg::addCheckSum(QString text)
{
    return framecodec::addCheckSum(text);
}

QByteArray SerialMsg::hexToBytes(QString text)
{
    const QByteArray bytes = framecodec::hexToBytes(text);
    logSent(bytes);
    return bytes;
}

bool SerialMsg::msgCheck(QString frame)
{
    const QByteArray text = frame.toLatin1();
    if (text.size() < 4)
        return false;
    const framecodec::FrameCheck check = framecodec::checkFrameText(text.constData(), text.size());
    if (!check.ok)
        qCDebug(lcSerial).noquote() << "<SerialMsg/msgCheck> Add sum: " << check.expected
                                    << " Check sum: " << check.received;
    return check.ok;
}

void SerialMsg::arrivalNoticed()
{
    if (takingIn || gatherTimer->isActive())
        return;
    if (lastTakeMs >= 0)
        health.longestGapMs = qMax(health.longestGapMs, linkClock.elapsed() - lastTakeMs);
    gatherTimer->start(readAtOnce ? 0 : gatherMs);
}

QByteArray SerialMsg::takeArrivedBytes()
{
    takingIn = true;
#ifdef Q_OS_UNIX
    // Each wait takes in what is there now without waiting for more; bounded, should the device
    // send as fast as it is read.
    serialDevice->setReadBufferSize(0);
    for (int round = 0; round < maxDrainRounds && systemHoldsInput(serialDevice) &&
                        serialDevice->waitForReadyRead(0);
         ++round) {
    }
    QByteArray bytes = serialDevice->readAll();
    serialDevice->setReadBufferSize(noticeBytes);
#else
    QByteArray bytes = serialDevice->readAll();
#endif
    takingIn = false;
    return bytes;
}

void SerialMsg::readSerialDataSlot()
{
    gatherTimer->stop();
    if (!serialDevice || !serialDevice->isOpen() || linkLossPending)
        return;
    const QByteArray bytes = takeArrivedBytes();
    if (lcSerialData().isDebugEnabled())
        qCDebug(lcSerialData).noquote()
            << QStringLiteral(" temp = ") + QString::fromLatin1(bytes.toHex().toUpper());
    readAtOnce = bytes.size() >= heavyReadBytes;
    if (bytes.isEmpty())
        return;
    lastTakeMs = linkClock.elapsed();
    rxBuffer.append(bytes.toHex().toUpper());
    ReceiverSink sink{this, QDateTime::currentMSecsSinceEpoch(), {}};
    sink.batch.reserve(bytes.size() / framecodec::dataFrameBytes + 1);
    health.skippedBytes += framereceiver::cutFrames(rxBuffer, sink);
    health.dataFrames += sink.batch.size();
    if (!sink.batch.isEmpty())
        gather(sink.batch);
}

void SerialMsg::gather(const ReadingBatch &readings)
{
    gathered += readings;
    if (gathered.size() >= handOverLimit)
        handOverGathered();
    else if (!handOverTimer->isActive())
        handOverTimer->start();
}

void SerialMsg::handOverGathered()
{
    handOverTimer->stop();
    if (gathered.isEmpty())
        return;
    handOver(flow.arrived(gathered));
    gathered.clear();
    reportDrops();
}

void SerialMsg::drainInput()
{
    if (!serialDevice || !serialDevice->isOpen() || linkLossPending)
        return;
#ifndef Q_OS_UNIX
    // What the system has received for the port is read before a close discards it: each
    // wait takes in what is there now without waiting for more.
    for (int round = 0; round < maxDrainRounds && serialDevice->waitForReadyRead(0); ++round) {
    }
#endif
    readSerialDataSlot();
}

void SerialMsg::batchTakenSlot()
{
    handOver(flow.taken());
}

void SerialMsg::handOver(const ReadingBatch &batch)
{
    if (!batch.isEmpty())
        emit getData_signal(batch);
}

bool SerialMsg::tellDrops()
{
    if (flow.droppedReadings() == reportedDrops)
        return false;
    reportedDrops = flow.droppedReadings();
    emit readingsDropped_signal(reportedDrops);
    return true;
}

void SerialMsg::reportDrops()
{
    if (!dropReportTimer->isActive() && tellDrops())
        dropReportTimer->start();
}

void SerialMsg::endFlow()
{
    gatherTimer->stop();
    readAtOnce = false;
    handOverGathered();
    dropReportTimer->stop();
    tellDrops();
    endHealth();
    handOver(flow.reset());
    reportedDrops = 0;
}

void SerialMsg::startHealth()
{
    health = LinkHealth();
    linkClock.start();
    lastTakeMs = -1;
    lastReportMs = 0;
    framesAtLastReport = 0;
    healthTimer->start();
}

void SerialMsg::reportHealth()
{
    const qint64 now = linkClock.elapsed();
    health.readingsPerSecond = double(health.dataFrames - framesAtLastReport) * 1000.0 /
                               double(qMax<qint64>(1, now - lastReportMs));
    framesAtLastReport = health.dataFrames;
    lastReportMs = now;
    health.droppedReadings = flow.droppedReadings();
    emit linkHealth_signal(health);
}

void SerialMsg::endHealth()
{
    if (!healthTimer->isActive())
        return;
    healthTimer->stop();
    // The rate of the last second stays; a link shorter than that has its own.
    if (lastReportMs == 0)
        health.readingsPerSecond =
            double(health.dataFrames) * 1000.0 / double(qMax<qint64>(1, linkClock.elapsed()));
    health.droppedReadings = flow.droppedReadings();
    emit linkHealth_signal(health);
}

void SerialMsg::connectSerialSlot(QString serialPort, int baud, int DataBits, int Parity,
                                  int StopBits, bool flag)
{
    if (!serialDevice) {
        serialDevice = new QSerialPort();
#ifdef Q_OS_UNIX
        serialDevice->setReadBufferSize(noticeBytes);
#endif
        connect(serialDevice, &QSerialPort::readyRead, this, &SerialMsg::arrivalNoticed,
                Qt::DirectConnection);
        connect(serialDevice, &QSerialPort::errorOccurred, this, &SerialMsg::portErrorSlot,
                Qt::DirectConnection);
    }
    drainInput();
    serialDevice->close();
    endFlow();
    linkLossPending = false;
    if (!flag) {
        emit sendLinkRes_signal(QStringLiteral("close"), true);
        rxBuffer.clear();
        endWait();
        return;
    }
    serialDevice->setPortName(serialPort);
    qCDebug(lcSerial).noquote() << QStringLiteral("<SerialMsg::connect_serial_slot> port name: ") +
                                       serialPort + QStringLiteral(" baudRate: ") +
                                       QString::number(baud);
    // Settings on a closed port are only stored and always succeed; on the open port each one
    // reaches the device and says whether it took.
    bool opened = serialDevice->open(QIODevice::ReadWrite);
    lastOpenError = opened ? QString() : serialDevice->errorString();
    if (opened) {
        const QString refused = refusedLineSetting(baud, DataBits, Parity, StopBits);
        lastOpenError = refused.isEmpty() ? QString() : QStringLiteral("refused ") + refused;
        if (!refused.isEmpty()) {
            qCDebug(lcSerial).noquote()
                << QStringLiteral("<SerialMsg::connect_serial_slot> line setting refused: ") +
                       refused;
            serialDevice->close();
            serialDevice->clearError();
            opened = false;
        }
    }
    if (opened) {
        qCDebug(lcSerial) << "<SerialMsg::connect_serial_slot> serial open success!";
        startHealth();
        emit sendLinkRes_signal(QStringLiteral("open"), true);
    } else {
        qCDebug(lcSerial) << "<SerialMsg::connect_serial_slot> serial open error";
        emit sendLinkRes_signal(QStringLiteral("open"), false);
    }
}

QString SerialMsg::refusedLineSetting(int baud, int dataBits, int parity, int stopBits)
{
    QSerialPort *port = serialDevice;
    const struct
    {
        const char *name;
        int value;
        bool choice; // a value this platform can set; only those are handed to the port
        std::function<bool()> apply;
    } settings[] = {
        {"baud rate", baud, true,
         [=] {
             return port->setBaudRate(baud, QSerialPort::AllDirections);
         }},
        {"data bits", dataBits, isChoice(dataBitsChoices, dataBits),
         [=] {
             return port->setDataBits(QSerialPort::DataBits(dataBits));
         }},
        {"parity", parity, isChoice(parityChoices, parity),
         [=] {
             return port->setParity(QSerialPort::Parity(parity));
         }},
        {"stop bits", stopBits, isChoice(stopBitsChoices, stopBits),
         [=] {
             return port->setStopBits(QSerialPort::StopBits(stopBits));
         }},
        {"flow control", QSerialPort::NoFlowControl, true,
         [=] {
             return port->setFlowControl(QSerialPort::NoFlowControl);
         }},
    };
    for (const auto &setting : settings) {
        if (!setting.choice || !setting.apply()) {
            QString refused =
                QStringLiteral("%1 %2").arg(QLatin1String(setting.name)).arg(setting.value);
            if (port->error() != QSerialPort::NoError)
                refused += QStringLiteral(" (%1)").arg(port->errorString());
            return refused;
        }
    }
    return {};
}

void SerialMsg::sendSerialSlot(QString sendCmdStr)
{
    // The text is read once; the checksum is that of its bytes.
    const QByteArray frame = framecodec::withCheckSum(framecodec::hexToBytes(sendCmdStr));
    logSent(frame);
    if (serialDevice && serialDevice->isWritable()) {
        serialDevice->write(frame);
        serialDevice->flush();
        // A command byte the table does not know has no answer the receiver would take.
        if (const protocol::Exchange *exchange =
                frame.size() > 1 ? protocol::byCommand(quint8(frame.at(1))) : nullptr)
            awaitedAnswers << exchange->answer;
        waitTimer->start();
    } else {
        qCDebug(lcSerial) << "<SerialMsg/sendSerialSlot> can not write right now. ";
    }
}

void SerialMsg::setDataModeSlot(bool isDataOn)
{
    Q_UNUSED(isDataOn)
}

void SerialMsg::waitForTimerSlot()
{
    const QVector<int> missing = awaitedAnswers;
    if (!missing.isEmpty())
        qCDebug(lcSerial).noquote()
            << QStringLiteral("<SerialMsg/waitForTimerSlot> no answer: ") + codeList(missing);
    endWait();
    for (int code : missing)
        emit answerMissing_signal(protocol::codeText(code));
}

void SerialMsg::answerArrived(int code, const QString &data)
{
    ++health.answers;
    const int index = awaitedAnswers.indexOf(code);
    if (index < 0) {
        ++health.unawaitedAnswers;
        qCDebug(lcSerial).noquote()
            << QStringLiteral("<SerialMsg/readSerialDataSlot> answer not awaited, ignored: ") +
                   protocol::codeText(code) + QLatin1Char(' ') + data;
        return;
    }
    awaitedAnswers.removeAt(index);
    emit ackMainMsg_signal(protocol::codeText(code), data);
    if (awaitedAnswers.isEmpty())
        endWait();
}

void SerialMsg::endWait()
{
    awaitedAnswers.clear();
    waitTimer->stop();
}

void SerialMsg::portErrorSlot(QSerialPort::SerialPortError error)
{
    // A vanished device shows as a resource error (the handle goes invalid, reads end with
    // EIO) or as reads that end on a hung-up line (a pseudo-terminal whose master has gone
    // reads EOF, reported as a read error and repeated for as long as the port stays open).
    // Other errors are left to their callers.
    if (!serialDevice->isOpen() || linkLossPending)
        return;
    const bool lost = error == QSerialPort::ResourceError ||
                      (error == QSerialPort::ReadError && lineHungUp(serialDevice));
    if (!lost)
        return;
    linkLossPending = true;
    qCDebug(lcSerial).noquote() << QStringLiteral("<SerialMsg/portErrorSlot> link lost: ") +
                                       serialDevice->errorString();
    // Closing from inside the port's own error signal is not safe; finish it on return.
    QMetaObject::invokeMethod(this, &SerialMsg::dropLink, Qt::QueuedConnection);
}

void SerialMsg::dropLink()
{
    if (!linkLossPending || !serialDevice->isOpen())
        return;
    linkLossPending = false;
    serialDevice->close();
    serialDevice->clearError();
    rxBuffer.clear();
    endWait();
    endFlow();
    emit linkLost_signal();
}
