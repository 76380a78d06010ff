#include "serial/linkhealth.h"
#include "serial/serialmsg.h"
#include "sim/simserver.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// What the worker tells, on the test's thread; batches are acknowledged as the window does.
// The reports and the link's events in the order they came: an end's report comes right before
// the answer to the close or open, or the loss.
class Collector : public QObject
{
    Q_OBJECT

public:
    QList<LinkHealth> reports;
    QStringList events; // "health", "open:ok", "close:ok", "lost"
    QStringList acks;
    qint64 readings = 0;

    explicit Collector(SerialMsg *msg)
    {
        connect(msg, &SerialMsg::linkHealth_signal, this, [this](LinkHealth health) {
            reports << health;
            events << "health";
        });
        connect(msg, &SerialMsg::sendLinkRes_signal, this,
                [this](QString str, bool flag) { events << str + (flag ? ":ok" : ":failed"); });
        connect(msg, &SerialMsg::getData_signal, this, [this, msg](ReadingBatch batch) {
            readings += batch.size();
            QMetaObject::invokeMethod(msg, &SerialMsg::batchTakenSlot, Qt::QueuedConnection);
        });
        connect(msg, &SerialMsg::ackMainMsg_signal, this,
                [this](QString code, QString data) { acks << code + ":" + data; });
        connect(msg, &SerialMsg::linkLost_signal, this, [this] { events << "lost"; });
    }
};

// The distance 1000 cm has no byte that reads as a header, nor has the checksum inverted by a
// fault, the noise or the stray answer: every fault then moves its counter by an exact amount.
SimOptions quietSensor(qint64 frames)
{
    SimOptions options;
    options.rate = 2000;
    options.distance = 1000;
    options.frameLimit = frames;
    return options;
}

} // namespace

// The serial worker's counts of the line, against the simulated sensor on a pseudo-terminal.
class TestLinkHealth : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachFaultMovesItsCounter_data();
    void eachFaultMovesItsCounter();
    void aNewLinkCountsAfresh();
    void reportedEverySecondAndAtTheLoss();

private:
    // Open or close the link and return once it is answered.
    void open(const QString &port);
    void close();
    // The events that ended the collector's list.
    QStringList lastEvents(int count) const
    {
        return collector->events.mid(collector->events.size() - count);
    }
    // Streams the sensor's finite stream from now on, and returns once it is all on the line.
    void streamToTheEnd(SimServer &sim);

    SerialMsg *msg = nullptr;
    QThread *thread = nullptr;
    Collector *collector = nullptr;
};

void TestLinkHealth::init()
{
    msg = new SerialMsg();
    thread = new QThread();
    msg->moveToThread(thread);
    connect(thread, &QThread::finished, msg, &QObject::deleteLater);
    thread->start();
    collector = new Collector(msg);
}

void TestLinkHealth::cleanup()
{
    thread->quit();
    thread->wait();
    delete thread;
    delete collector;
}

void TestLinkHealth::open(const QString &port)
{
    const int before = collector->events.size();
    QMetaObject::invokeMethod(msg, [=] { msg->connectSerialSlot(port, 921600, 8, 0, 1, true); });
    QTRY_VERIFY(collector->events.size() > before && collector->events.last() == "open:ok");
}

void TestLinkHealth::close()
{
    const int before = collector->events.size();
    QMetaObject::invokeMethod(msg, [this] { msg->connectSerialSlot({}, 0, 0, 0, 0, false); });
    QTRY_VERIFY(collector->events.size() > before && collector->events.last() == "close:ok");
}

void TestLinkHealth::streamToTheEnd(SimServer &sim)
{
    QSignalSpy finished(&sim, &SimServer::streamFinished);
    sim.setStreaming(true);
    QVERIFY(finished.wait(20000));
}

void TestLinkHealth::eachFaultMovesItsCounter_data()
{
    QTest::addColumn<int>("badEvery");
    QTest::addColumn<int>("noiseEvery");
    QTest::addColumn<int>("strayEvery");
    QTest::addColumn<int>("gapEvery");
    QTest::addColumn<bool>("command"); // one command sent and answered before the stream
    QTest::addColumn<qint64>("dataFrames");
    QTest::addColumn<qint64>("badChecksums");
    QTest::addColumn<qint64>("skippedBytes");
    QTest::addColumn<qint64>("answers");
    QTest::addColumn<qint64>("unawaitedAnswers");
    QTest::addColumn<bool>("gap"); // a pause of the stream the longest gap shows

    // 600 frames each. Noise: 3 bytes after every 10th frame. A frame with a bad checksum is
    // stepped over, its 5 bytes skipped.
    QTest::newRow("clean line, a command answered")
        << 0 << 0 << 0 << 0 << true << 600ll << 0ll << 0ll << 1ll << 0ll << false;
    QTest::newRow("noise") << 0 << 10 << 0 << 0 << false << 600ll << 0ll << 180ll << 0ll << 0ll
                           << false;
    QTest::newRow("bad checksums")
        << 8 << 0 << 0 << 0 << false << 525ll << 75ll << 375ll << 0ll << 0ll << false;
    QTest::newRow("stray answers")
        << 0 << 0 << 50 << 0 << false << 600ll << 0ll << 0ll << 12ll << 12ll << false;
    QTest::newRow("a pause") << 0 << 0 << 0 << 300 << false << 600ll << 0ll << 0ll << 0ll << 0ll
                             << true;
}

void TestLinkHealth::eachFaultMovesItsCounter()
{
    QFETCH(int, badEvery);
    QFETCH(int, noiseEvery);
    QFETCH(int, strayEvery);
    QFETCH(int, gapEvery);
    QFETCH(bool, command);
    QFETCH(qint64, dataFrames);
    QFETCH(qint64, badChecksums);
    QFETCH(qint64, skippedBytes);
    QFETCH(qint64, answers);
    QFETCH(qint64, unawaitedAnswers);
    QFETCH(bool, gap);
    // Long against the gaps of a clean stream at 2000 frames a second on a busy machine.
    constexpr int pauseMs = 1500;

    SimOptions options = quietSensor(600);
    options.badChecksumEvery = badEvery;
    options.noiseEvery = noiseEvery;
    options.noiseBytes = 3;
    options.strayAnswerEvery = strayEvery;
    options.gapEvery = gapEvery;
    options.gapMs = pauseMs;
    SimServer sim(options);
    // Nothing goes out before the port is open: the open discards what waits on the line.
    sim.setStreaming(false);
    QVERIFY(sim.start());
    open(sim.portName());
    QCOMPARE(collector->events, QStringList{"open:ok"}); // no link ended
    if (command) {
        QMetaObject::invokeMethod(msg, [this] { msg->sendSerialSlot("5A 0D 02 0D 0D "); });
        QTRY_COMPARE(collector->acks, QStringList{"8D:2A00"});
    }
    streamToTheEnd(sim);
    close();

    QCOMPARE(lastEvents(2), (QStringList{"health", "close:ok"}));
    const LinkHealth health = collector->reports.last();
    QCOMPARE(collector->readings, dataFrames);
    QCOMPARE(health.dataFrames, dataFrames);
    QCOMPARE(health.badChecksums, badChecksums);
    QCOMPARE(health.skippedBytes, skippedBytes);
    QCOMPARE(health.answers, answers);
    QCOMPARE(health.unawaitedAnswers, unawaitedAnswers);
    QCOMPARE(health.droppedReadings, qint64(0));
    QVERIFY2(gap == (health.longestGapMs >= pauseMs / 2),
             qPrintable(QString::number(health.longestGapMs)));
}

// The counts are those of one link: a link opened anew ends the one before (which tells its
// counts) and counts from zero.
void TestLinkHealth::aNewLinkCountsAfresh()
{
    SimOptions options = quietSensor(200);
    options.badChecksumEvery = 4;
    SimServer sim(options);
    sim.setStreaming(false);
    QVERIFY(sim.start());
    open(sim.portName());
    streamToTheEnd(sim);

    open(sim.portName());
    QCOMPARE(lastEvents(2), (QStringList{"health", "open:ok"}));
    QCOMPARE(collector->reports.last().dataFrames, qint64(150));
    QCOMPARE(collector->reports.last().badChecksums, qint64(50));

    sim.setBadChecksumEvery(0);
    sim.setFrameLimit(100);
    streamToTheEnd(sim);
    close();
    const LinkHealth second = collector->reports.last();
    QCOMPARE(second.dataFrames, qint64(100));
    QCOMPARE(second.badChecksums, qint64(0));
    QCOMPARE(second.skippedBytes, qint64(0));
    QCOMPARE(collector->readings, qint64(250));
}

// While the link is open a report comes every second, with the rate of that second; the loss of
// the link brings the last one, which holds every reading handed over, and then there are none.
void TestLinkHealth::reportedEverySecondAndAtTheLoss()
{
    SimOptions options = quietSensor(0);
    options.rate = 1000;
    SimServer sim(options);
    sim.setStreaming(false);
    QVERIFY(sim.start());
    open(sim.portName());
    sim.setStreaming(true);
    QTRY_VERIFY_WITH_TIMEOUT(collector->reports.size() >= 3, 10000);
    const LinkHealth &third = collector->reports.at(2);
    QVERIFY2(third.readingsPerSecond > 500 && third.readingsPerSecond < 1500,
             qPrintable(QString::number(third.readingsPerSecond)));
    QVERIFY(third.dataFrames > collector->reports.at(1).dataFrames);

    sim.vanish();
    QTRY_VERIFY(collector->events.contains("lost"));
    QCOMPARE(lastEvents(2), (QStringList{"health", "lost"}));
    const int reports = collector->reports.size();
    QCOMPARE(collector->reports.last().dataFrames, collector->readings);
    // The point is the silence after the end: a report interval and a half.
    QTest::qWait(SerialMsg::healthReportMs * 3 / 2);
    QCOMPARE(collector->reports.size(), reports);
}

QTEST_GUILESS_MAIN(TestLinkHealth)
#include "tst_linkhealth.moc"
