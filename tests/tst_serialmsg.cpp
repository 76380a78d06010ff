#include "serial/framecodec.h"
#include "serial/readingflow.h"
#include "serial/serialmsg.h"
#include "sim/pty.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSerialPort>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <numeric>

namespace {

// Collects what the worker emits, on the test's thread (the connections are queued). Takes the
// batches as the window does: each one acknowledged, unless told to stop.
class Collector : public QObject
{
    Q_OBJECT

public:
    QStringList linkResults;
    QVector<int> readings;
    QVector<ReadingBatch> batches;
    QList<qint64> dropReports;
    QList<LinkHealth> healthReports;
    QStringList acks;
    int linkLosses = 0;
    bool acknowledging = true;

    explicit Collector(SerialMsg *msg)
    {
        connect(msg, &SerialMsg::sendLinkRes_signal, this, [this](QString str, bool flag) {
            linkResults << str + (flag ? ":ok" : ":failed");
        });
        connect(msg, &SerialMsg::getData_signal, this, [this, msg](ReadingBatch batch) {
            batches << batch;
            for (const Reading &reading : qAsConst(batch))
                readings << reading.distance;
            if (acknowledging)
                acknowledge(msg);
        });
        connect(msg, &SerialMsg::readingsDropped_signal, this,
                [this](qint64 total) { dropReports << total; });
        connect(msg, &SerialMsg::linkHealth_signal, this,
                [this](LinkHealth health) { healthReports << health; });
        connect(msg, &SerialMsg::ackMainMsg_signal, this,
                [this](QString code, QString data) { acks << code + ":" + data; });
        connect(msg, &SerialMsg::linkLost_signal, this, [this] { ++linkLosses; });
    }
    static void acknowledge(SerialMsg *msg)
    {
        QMetaObject::invokeMethod(msg, &SerialMsg::batchTakenSlot, Qt::QueuedConnection);
    }
};

// Collects the debug lines of one logging category, whichever thread writes them, while it
// lives; the test environment keeps the category quiet otherwise.
class LogCapture
{
public:
    explicit LogCapture(const char *category)
    {
        name = category;
        lines.clear();
        previousFilter = QLoggingCategory::installFilter(filter);
        previousHandler = qInstallMessageHandler(handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::installFilter(previousFilter);
        previousFilter = nullptr;
    }
    static QStringList captured()
    {
        QMutexLocker lock(&mutex);
        return lines;
    }

private:
    static void filter(QLoggingCategory *category)
    {
        if (previousFilter) // null while the filter is being installed
            previousFilter(category);
        if (qstrcmp(category->categoryName(), name) == 0)
            category->setEnabled(QtDebugMsg, true);
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtDebugMsg && qstrcmp(context.category, name) == 0) {
            QMutexLocker lock(&mutex);
            lines << text;
        }
    }

    static inline const char *name = nullptr;
    static inline QStringList lines;
    static inline QMutex mutex;
    static inline QLoggingCategory::CategoryFilter previousFilter = nullptr;
    static inline QtMessageHandler previousHandler = nullptr;
};

} // namespace

// The worker on its own thread, talking to a real pseudo-terminal through QSerialPort.
class TestSerialMsg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checksumAndBytes_data();
    void checksumAndBytes();
    void sendDebugLine();
    void msgCheck_data();
    void msgCheck();

    void openAndClose();
    void closeTakesInWhatTheSystemHolds();
    void failedOpen();
    void refusedLineSettingFailsTheOpen_data();
    void refusedLineSettingFailsTheOpen();
    void closeOfNeverOpenedPort();
    void writesCommandWithChecksum();
    void commandOnClosedPortIsDropped();
    void readingsArriveInOrder();
    void spacedArrivalsAreOneBatchEach_data();
    void spacedArrivalsAreOneBatchEach();
    void takenBatchReleasesWhatWaited();
    void floodBeyondTheCapIsDroppedAndCounted();
    void reopenKeepsOneReadyReadConnection();
    void bytesBeforeACommandAreKept();
    void readingsAroundTheAnswerAreKept();
    void onlyTheAwaitedAnswerEndsTheWait();
    void twoCommandsGetBothAnswers_data();
    void twoCommandsGetBothAnswers();
    void answerGetsAFullSecondFromTheCommand();
    void answerAfterTheWaitIsIgnored();
    void vanishedDeviceIsReportedOnce();
    void detailLogIsOffByDefault_data();
    void detailLogIsOffByDefault();

private:
    void open();
    void close();
    void sync(); // returns once the worker has handled everything sent to it so far
    // With the collector no longer taking: arrivals until the worker's limit of batches is out.
    void fillTheBatchesInFlight();
    // Writes bytes from the sensor's side and returns once the worker has read and handled them
    // all, as its line for each arrival shows.
    void deliver(const QByteArray &bytes);
    // Delivers bytes that hand nothing over.
    void arriveHeldBack(const QByteArray &bytes);
    void setDataMode(bool on);
    // Sends a command as the window does and waits until it is on the line.
    void command(const QString &text);
    // Writes bytes from the sensor's side followed by one reading, and waits for that reading:
    // everything before it has then been through the receiver.
    void arrive(const QByteArray &bytes);

    SerialMsg *msg = nullptr;
    QThread *thread = nullptr;
    Collector *collector = nullptr;
    PtyMaster pty;
};

void TestSerialMsg::init()
{
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    msg = new SerialMsg();
    thread = new QThread();
    msg->moveToThread(thread);
    connect(thread, &QThread::finished, msg, &QObject::deleteLater);
    thread->start();
    collector = new Collector(msg);
}

void TestSerialMsg::cleanup()
{
    thread->quit();
    thread->wait();
    delete thread;
    delete collector;
    pty.close();
}

void TestSerialMsg::sync()
{
    QMetaObject::invokeMethod(
        msg, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
}

void TestSerialMsg::open()
{
    QMetaObject::invokeMethod(
        msg, [this] { msg->connectSerialSlot(pty.slavePath(), 115200, 8, 0, 1, true); });
    QTRY_COMPARE(collector->linkResults, QStringList{"open:ok"});
    collector->linkResults.clear();
}

void TestSerialMsg::close()
{
    QMetaObject::invokeMethod(msg, [this] { msg->connectSerialSlot({}, 0, 0, 0, 0, false); });
    QTRY_COMPARE(collector->linkResults, QStringList{"close:ok"});
    collector->linkResults.clear();
}

void TestSerialMsg::fillTheBatchesInFlight()
{
    collector->acknowledging = false;
    for (int i = 0; i < ReadingFlow::defaultMaxOutstanding; ++i) {
        const int before = collector->batches.size();
        QVERIFY(pty.writeAll(framecodec::dataFrame(quint32(i))));
        QTRY_COMPARE(collector->batches.size(), before + 1);
    }
}

void TestSerialMsg::deliver(const QByteArray &bytes)
{
    const QString marker = QStringLiteral(" temp = ");
    const auto readSoFar = [&marker] {
        QString hex;
        const QStringList lines = LogCapture::captured();
        for (const QString &line : lines)
            hex += line.mid(line.indexOf(marker) + marker.size());
        return hex;
    };
    LogCapture arrivals("lx40k.serial.data");
    QVERIFY(pty.writeAll(bytes));
    QTRY_COMPARE(readSoFar(), QString::fromLatin1(bytes.toHex().toUpper()));
    sync();
}

void TestSerialMsg::arriveHeldBack(const QByteArray &bytes)
{
    const int before = collector->batches.size();
    deliver(bytes);
    QCOMPARE(collector->batches.size(), before);
}

void TestSerialMsg::setDataMode(bool on)
{
    QMetaObject::invokeMethod(msg, [this, on] { msg->setDataModeSlot(on); });
    sync();
}

void TestSerialMsg::command(const QString &text)
{
    QMetaObject::invokeMethod(msg, [this, text] {
        msg->setDataModeSlot(false);
        msg->sendSerialSlot(text);
    });
    const QByteArray bytes = framecodec::hexToBytes(framecodec::addCheckSum(text));
    QCOMPARE(pty.readAtLeast(bytes.size(), 3000), bytes);
}

void TestSerialMsg::arrive(const QByteArray &bytes)
{
    const int before = collector->readings.size();
    QVERIFY(pty.writeAll(bytes + framecodec::dataFrame(0xABCDEF)));
    QTRY_VERIFY(collector->readings.size() > before && collector->readings.last() == 0xABCDEF);
    collector->readings.removeLast();
}

void TestSerialMsg::checksumAndBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withChecksum");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("read divider") << "5A 1B 02 1B 1B "
                                  << "5A 1B 02 1B 1B ac"
                                  << "5A1B021B1BAC";
    QTest::newRow("divider 999, lower case") << "5A 0B 02 e7 03"
                                             << "5A 0B 02 e7 0308"
                                             << "5A0B02E70308";
    QTest::newRow("divider 999, trailing space") << "5A 0B 02 e7 03 "
                                                 << "5A 0B 02 e7 03 08"
                                                 << "5A0B02E70308";
    QTest::newRow("upper case") << "5A 0B 02 E7 03"
                                << "5A 0B 02 E7 0308"
                                << "5A0B02E70308";
    QTest::newRow("window 0..20500") << "5A 32 04 00 00 14 50 "
                                     << "5A 32 04 00 00 14 50 65"
                                     << "5A32040000145065";
    QTest::newRow("header only") << "5A"
                                 << "5Aff"
                                 << "5AFF";
    QTest::newRow("odd digit left over") << "5A 1"
                                         << "5A 1fe"
                                         << "5A1F0E";
    QTest::newRow("not hexadecimal counts 0") << "5A zz 01"
                                              << "5A zz 01fe"
                                              << "5A0001FE";
}

void TestSerialMsg::checksumAndBytes()
{
    QFETCH(QString, text);
    QFETCH(QString, withChecksum);
    QFETCH(QString, bytes);
    SerialMsg local;
    QCOMPARE(local.addCheckSum(text), withChecksum);
    QCOMPARE(QString::fromLatin1(local.hexToBytes(withChecksum).toHex().toUpper()), bytes);
}

void TestSerialMsg::sendDebugLine()
{
    // The test environment silences the worker's log; let this one line through.
    static QLoggingCategory::CategoryFilter previous = nullptr;
    previous = QLoggingCategory::installFilter([](QLoggingCategory *category) {
        if (previous) // null while the filter is being installed
            previous(category);
        if (qstrcmp(category->categoryName(), "lx40k.serial") == 0)
            category->setEnabled(QtDebugMsg, true);
    });
    SerialMsg local;
    QTest::ignoreMessage(QtDebugMsg, "发送的原始数据为：5A 0B 02 E7 03 08    len=6");
    local.hexToBytes(local.addCheckSum("5a 0b 02 e7 03"));
    QLoggingCategory::installFilter(previous);
}

void TestSerialMsg::msgCheck_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("ok");
    QTest::newRow("data 1234") << "5CD2040029" << true;
    QTest::newRow("data 1234 wrong") << "5CD2040028" << false;
    QTest::newRow("ack 9B") << "5A9B02E70378" << true;
    QTest::newRow("ack no payload") << "5A8B0074" << true;
}

void TestSerialMsg::msgCheck()
{
    QFETCH(QString, frame);
    QFETCH(bool, ok);
    SerialMsg local;
    QCOMPARE(local.msgCheck(frame), ok);
}

void TestSerialMsg::openAndClose()
{
    open();
    QMetaObject::invokeMethod(msg, [this] { msg->connectSerialSlot({}, 0, 0, 0, 0, false); });
    QTRY_COMPARE(collector->linkResults, QStringList{"close:ok"});
    // The port is really closed: a command is not written.
    QMetaObject::invokeMethod(msg, [this] { msg->sendSerialSlot("5A 1B 02 1B 1B "); });
    sync();
    QCOMPARE(pty.readAtLeast(1, 200), QByteArray());
}

// Readings the system has received for the port when the close comes, before the worker was
// told of them, reach the taker: the close does not discard them.
void TestSerialMsg::closeTakesInWhatTheSystemHolds()
{
    open();
    QSemaphore closeNow;
    QMetaObject::invokeMethod(msg, [this, &closeNow] {
        closeNow.acquire();
        msg->connectSerialSlot({}, 0, 0, 0, 0, false);
    });
    QByteArray frames;
    for (quint32 i = 0; i < 50; ++i)
        frames += framecodec::dataFrame(i);
    QVERIFY(pty.writeAll(frames));
    QTRY_COMPARE(pty.bytesForTheReader(), frames.size());
    closeNow.release();
    QTRY_COMPARE(collector->linkResults, QStringList{"close:ok"});
    sync();
    QVector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    QCOMPARE(collector->readings, expected);
}

void TestSerialMsg::failedOpen()
{
    QMetaObject::invokeMethod(
        msg, [this] { msg->connectSerialSlot("/dev/lx40k-no-such-port", 9600, 8, 0, 1, true); });
    QTRY_COMPARE(collector->linkResults, QStringList{"open:failed"});
    QMetaObject::invokeMethod(msg, [this] { msg->connectSerialSlot({}, 9600, 8, 0, 1, true); });
    QTRY_COMPARE(collector->linkResults, (QStringList{"open:failed", "open:failed"}));
}

void TestSerialMsg::refusedLineSettingFailsTheOpen_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<QString>("refused");
#ifdef Q_OS_UNIX
    QTest::newRow("1.5 stop bits") << 115200 << 8 << 0 << 3 << "stop bits 3";
#endif
    QTest::newRow("baud rate 0") << 0 << 8 << 0 << 1 << "baud rate 0";
    QTest::newRow("9 data bits") << 115200 << 9 << 0 << 1 << "data bits 9";
    QTest::newRow("parity 1") << 115200 << 8 << 1 << 1 << "parity 1";
    QTest::newRow("stop bits 7") << 115200 << 8 << 0 << 7 << "stop bits 7";
}

void TestSerialMsg::refusedLineSettingFailsTheOpen()
{
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(int, parity);
    QFETCH(int, stopBits);
    QFETCH(QString, refused);
    const QString line = "<SerialMsg::connect_serial_slot> line setting refused: " + refused;
    QStringList log;
    {
        LogCapture capture("lx40k.serial");
        QMetaObject::invokeMethod(msg, [=] {
            msg->connectSerialSlot(pty.slavePath(), baud, dataBits, parity, stopBits, true);
        });
        QTRY_COMPARE(collector->linkResults, QStringList{"open:failed"});
        log = LogCapture::captured();
    }
    QVERIFY2(std::any_of(log.cbegin(), log.cend(),
                         [&line](const QString &text) { return text.startsWith(line); }),
             qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(log.contains("<SerialMsg::connect_serial_slot> serial open error"));

    // The port is closed: nothing is written, and another program can take it.
    QMetaObject::invokeMethod(msg, [this] { msg->sendSerialSlot("5A 1B 02 1B 1B "); });
    sync();
    QCOMPARE(pty.readAtLeast(1, 200), QByteArray());
    {
        QSerialPort other;
        other.setPortName(pty.slavePath());
        QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
    }
    // A good line opens on the same worker.
    collector->linkResults.clear();
    open();
}

void TestSerialMsg::closeOfNeverOpenedPort()
{
    QMetaObject::invokeMethod(msg, [this] { msg->connectSerialSlot({}, 0, 0, 0, 0, false); });
    QTRY_COMPARE(collector->linkResults, QStringList{"close:ok"});
}

void TestSerialMsg::writesCommandWithChecksum()
{
    open();
    QMetaObject::invokeMethod(msg, [this] { msg->sendSerialSlot("5A 0B 02 e7 03"); });
    QCOMPARE(pty.readAtLeast(6, 3000).toHex(' ').toUpper(), QByteArray("5A 0B 02 E7 03 08"));
}

void TestSerialMsg::commandOnClosedPortIsDropped()
{
    QMetaObject::invokeMethod(msg, [this] {
        msg->setDataModeSlot(false);
        msg->sendSerialSlot("5A 1B 02 1B 1B ");
    });
    sync();
    open();
    QCOMPARE(pty.readAtLeast(1, 200), QByteArray());
    // Nor does it wait for an answer.
    arrive(QByteArray::fromHex("5A9B02E70378"));
    QCOMPARE(collector->acks, QStringList{});
    command("5A 0D 02 0D 0D ");
    arrive(QByteArray::fromHex("5A8D022A0046"));
    QCOMPARE(collector->acks, QStringList{"8D:2A00"});
}

void TestSerialMsg::readingsArriveInOrder()
{
    open();
    QByteArray line;
    QVector<int> expected;
    for (int i = 0; i < 2000; ++i) {
        line += framecodec::dataFrame(quint32(i * 37));
        expected << i * 37;
    }
    QVERIFY(pty.writeAll(line));
    QTRY_COMPARE(collector->readings.size(), expected.size());
    QCOMPARE(collector->readings, expected);
}

void TestSerialMsg::spacedArrivalsAreOneBatchEach_data()
{
    QTest::addColumn<QByteArrayList>("arrivals");
    QTest::addColumn<QStringList>("batches"); // per arrival its readings; empty: no batch
    const QByteArray a = framecodec::dataFrame(11);
    const QByteArray b = framecodec::dataFrame(22);
    const QByteArray c = framecodec::dataFrame(33);
    const QByteArray answer = QByteArray::fromHex("5A9B02E70378");
    QTest::newRow("one frame, then three")
        << QByteArrayList{a, b + c + a} << QStringList{"11", "22 33 11"};
    QTest::newRow("a frame split between arrivals")
        << QByteArrayList{a + b.left(2), b.mid(2) + c} << QStringList{"11", "22 33"};
    QTest::newRow("no whole data frame, no batch")
        << QByteArrayList{answer, b.left(3), b.mid(3)} << QStringList{"", "", "22"};
    QTest::newRow("readings around an answer")
        << QByteArrayList{a + answer + b} << QStringList{"11 22"};
}

// Readings wait only briefly for others: an arrival alone goes out as one batch, its data frames
// in order, stamped with its time of arrival (after the bytes were written, before the batch came
// out), and what waits goes out without a further arrival to push it.
void TestSerialMsg::spacedArrivalsAreOneBatchEach()
{
    QFETCH(QByteArrayList, arrivals);
    QFETCH(QStringList, batches);
    open();
    for (int i = 0; i < arrivals.size(); ++i) {
        if (batches.at(i).isEmpty()) {
            arriveHeldBack(arrivals.at(i));
            continue;
        }
        const int before = collector->batches.size();
        const qint64 writtenAt = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(pty.writeAll(arrivals.at(i)));
        QTRY_COMPARE(collector->batches.size(), before + 1);
        const qint64 seenAt = QDateTime::currentMSecsSinceEpoch();
        const ReadingBatch batch = collector->batches.last();
        QStringList distances;
        for (const Reading &reading : batch) {
            distances << QString::number(reading.distance);
            QCOMPARE(reading.arrivalMs, batch.first().arrivalMs);
        }
        QCOMPARE(distances.join(' '), batches.at(i));
        QVERIFY(batch.first().arrivalMs >= writtenAt && batch.first().arrivalMs <= seenAt);
    }
    // No batch is left to come: readings wait for others a gathering time at most, and this is
    // five of them (nothing comes to be waited for).
    QTest::qWait(5 * SerialMsg::handOverMs);
    sync();
    QCOMPARE(collector->batches.size(), batches.size() - batches.count(QString()));
}

// While the taker is behind, arrivals wait and merge; a batch taken lets them out as one.
void TestSerialMsg::takenBatchReleasesWhatWaited()
{
    open();
    fillTheBatchesInFlight();
    const int inFlight = collector->batches.size();
    arriveHeldBack(framecodec::dataFrame(101) + framecodec::dataFrame(102));
    arriveHeldBack(framecodec::dataFrame(103));

    Collector::acknowledge(msg);
    QTRY_COMPARE(collector->batches.size(), inFlight + 1);
    QCOMPARE(collector->readings.mid(inFlight), (QVector<int>{101, 102, 103}));
    // The taker keeps up again: each arrival goes out at once.
    collector->acknowledging = true;
    for (int i = 0; i < inFlight; ++i)
        Collector::acknowledge(msg);
    QVERIFY(pty.writeAll(framecodec::dataFrame(104)));
    QTRY_COMPARE(collector->batches.size(), inFlight + 2);
    QCOMPARE(collector->readings.last(), 104);
    QCOMPARE(collector->dropReports, QList<qint64>{});
}

// A taker that stops taking under a flood: the worker hands over nothing more, holds no more
// than its cap (the oldest readings, in order), and counts and reports every reading it drops.
// The end of the link hands over what waits, tells the last drops, and the next link starts
// afresh.
void TestSerialMsg::floodBeyondTheCapIsDroppedAndCounted()
{
    constexpr int cap = ReadingFlow::defaultPendingCap;
    constexpr int over = 5000;
    constexpr int more = 10;
    open();
    fillTheBatchesInFlight();
    const int inFlight = collector->batches.size();
    QByteArray flood;
    flood.reserve((cap + over) * framecodec::dataFrameBytes);
    for (int i = 0; i < cap + over; ++i)
        flood += framecodec::dataFrame(quint32(1000 + i));
    QVERIFY(pty.writeAll(flood, 30000));
    const auto lastReport = [this] {
        return collector->dropReports.isEmpty() ? qint64(-1) : collector->dropReports.last();
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastReport(), qint64(over), 10000);
    QCOMPARE(collector->batches.size(), inFlight);
    arriveHeldBack(flood.left(more * framecodec::dataFrameBytes));
    QVERIFY(std::is_sorted(collector->dropReports.cbegin(), collector->dropReports.cend()));

    close();
    QCOMPARE(lastReport(), qint64(over + more));
    // The link's health tells the same drops, among every reading cut.
    QCOMPARE(collector->healthReports.last().droppedReadings, qint64(over + more));
    QCOMPARE(collector->healthReports.last().dataFrames, qint64(inFlight + cap + over + more));
    QCOMPARE(collector->batches.size(), inFlight + 1);
    const ReadingBatch held = collector->batches.last();
    QCOMPARE(held.size(), cap);
    for (int i = 0; i < cap; ++i) {
        if (held.at(i).distance != 1000 + i)
            QFAIL(qPrintable(
                QString("reading %1 of the held batch is %2").arg(i).arg(held.at(i).distance)));
    }

    // Still not taking: the new link hands over at once, and reports no drops of its own.
    const int reports = collector->dropReports.size();
    open();
    QVERIFY(pty.writeAll(framecodec::dataFrame(7)));
    QTRY_COMPARE(collector->batches.size(), inFlight + 2);
    QCOMPARE(collector->readings.last(), 7);
    QCOMPARE(collector->dropReports.size(), reports);
}

void TestSerialMsg::reopenKeepsOneReadyReadConnection()
{
    open();
    open();
    QVERIFY(pty.writeAll(framecodec::dataFrame(1234)));
    QTRY_COMPARE(collector->readings, QVector<int>{1234});
    QVERIFY(pty.writeAll(framecodec::dataFrame(99)));
    QTRY_COMPARE(collector->readings, (QVector<int>{1234, 99}));
}

void TestSerialMsg::bytesBeforeACommandAreKept()
{
    open();
    deliver(QByteArray::fromHex("5CD2"));
    command("5A 1B 02 1B 1B ");
    QVERIFY(pty.writeAll(QByteArray::fromHex("040029") + framecodec::dataFrame(5)));
    QTRY_COMPARE(collector->readings, (QVector<int>{1234, 5}));
}

void TestSerialMsg::readingsAroundTheAnswerAreKept()
{
    open();
    command("5A 1B 02 1B 1B ");
    QByteArray before;
    QByteArray after;
    QVector<int> expected;
    for (int i = 0; i < 40; ++i) {
        before += framecodec::dataFrame(quint32(i));
        after += framecodec::dataFrame(quint32(100 + i));
    }
    for (int i = 0; i < 40; ++i)
        expected << i;
    for (int i = 0; i < 40; ++i)
        expected << 100 + i;
    QVERIFY(pty.writeAll(before + QByteArray::fromHex("5A9B02E70378") + after));
    QTRY_COMPARE(collector->readings.size(), expected.size());
    QCOMPARE(collector->readings, expected);
    QCOMPARE(collector->acks, QStringList{"9B:E703"});
}

void TestSerialMsg::onlyTheAwaitedAnswerEndsTheWait()
{
    open();
    command("5A 0A 02 00 00 "); // standby, answered by 8A
    // Well-formed answers to other commands, as a stream's bytes can hold by chance.
    arrive(QByteArray::fromHex("5A9B02E70378") + QByteArray::fromHex("5A8B02E70388"));
    QCOMPARE(collector->acks, QStringList{});
    arrive(QByteArray::fromHex("5A8A02000073"));
    QCOMPARE(collector->acks, QStringList{"8A:0000"});
    // The wait is over: a second one is not an answer.
    setDataMode(true);
    arrive(QByteArray::fromHex("5A8A02000073"));
    QCOMPARE(collector->acks, QStringList{"8A:0000"});
}

void TestSerialMsg::twoCommandsGetBothAnswers_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("in order") << QStringList{"5A9B02E70378", "5A8D022A0046"}
                              << QStringList{"9B:E703", "8D:2A00"};
    QTest::newRow("second first") << QStringList{"5A8D022A0046", "5A9B02E70378"}
                                  << QStringList{"8D:2A00", "9B:E703"};
}

void TestSerialMsg::twoCommandsGetBothAnswers()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expected);
    open();
    command("5A 1B 02 1B 1B ");
    command("5A 0D 02 0D 0D ");
    arrive(QByteArray::fromHex(answers.at(0).toLatin1()));
    // As the window does on each answer it handles; inert, the second answer is still awaited.
    setDataMode(true);
    arrive(QByteArray::fromHex(answers.at(1).toLatin1()));
    QCOMPARE(collector->acks, expected);
}

void TestSerialMsg::answerGetsAFullSecondFromTheCommand()
{
    // The command comes late in what would be a free-running timer's second; the answer,
    // 600 ms after the command, must still be taken. The times are the point: the wait is a
    // timer.
    open();
    QTest::qWait(800);
    command("5A 1B 02 1B 1B ");
    QTest::qWait(600);
    QVERIFY(pty.writeAll(QByteArray::fromHex("5A9B02E70378")));
    QTRY_COMPARE(collector->acks, QStringList{"9B:E703"});
}

void TestSerialMsg::answerAfterTheWaitIsIgnored()
{
    open();
    command("5A 1B 02 1B 1B ");
    // Past the wait's timer, which is the point.
    QTest::qWait(1200);
    arrive(QByteArray::fromHex("5A9B02E70378"));
    QCOMPARE(collector->acks, QStringList{});
    // The next command waits afresh.
    command("5A 1B 02 1B 1B ");
    arrive(QByteArray::fromHex("5A9B02E70378"));
    QCOMPARE(collector->acks, QStringList{"9B:E703"});
}

void TestSerialMsg::vanishedDeviceIsReportedOnce()
{
    open();
    QVERIFY(pty.writeAll(framecodec::dataFrame(3)));
    QTRY_COMPARE(collector->readings, QVector<int>{3});
    pty.close();
    QTRY_COMPARE(collector->linkLosses, 1);
    // Twice: the worker finishes a loss with a call it queues to itself. A second report would
    // be in by then.
    sync();
    sync();
    QCOMPARE(collector->linkLosses, 1);
    // The operator can open again once the device is back.
    QVERIFY(pty.open());
    open();
    QVERIFY(pty.writeAll(framecodec::dataFrame(4)));
    QTRY_COMPARE(collector->readings, (QVector<int>{3, 4}));
}

void TestSerialMsg::detailLogIsOffByDefault_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("detail");
    QTest::newRow("no rules") << "" << false;
    QTest::newRow("detail asked for") << "lx40k.serial.data.debug=true" << true;
}

// Link and command lines are logged as they come; a line per arrival or damaged reading only
// when asked for. Run apart, as the environment of the tests silences the log.
void TestSerialMsg::detailLogIsOffByDefault()
{
    QFETCH(QString, rules);
    QFETCH(bool, detail);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_LOGGING_RULES");
    if (!rules.isEmpty())
        environment.insert("QT_LOGGING_RULES", rules);
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.start(QCoreApplication::applicationDirPath() + "/lx40k-serialloghelper", QStringList());
    QVERIFY2(helper.waitForFinished(20000), qPrintable(helper.errorString()));
    const QString log = QString::fromUtf8(helper.readAllStandardError());
    QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
             qPrintable(log));
    QVERIFY2(log.contains("<SerialMsg::connect_serial_slot> serial open success!"),
             qPrintable(log));
    QVERIFY2(log.contains("发送的原始数据为：5A 1B 02 1B 1B AC    len=6"), qPrintable(log));
    QCOMPARE(log.contains(" temp = "), detail);
    QCOMPARE(log.contains("和校验失败,singleData ="), detail);
}

QTEST_GUILESS_MAIN(TestSerialMsg)
#include "tst_serialmsg.moc"
