/*
 * Runs a ReadingFlow through short text scripts and compares the batches it gave out, and its
 * counters after the last step, with the expected ones. QtTest calls script() once for each row of
 * script_data(), and each run builds its own flow, so no state passes between rows. Batches come
 * back as return values from an arrival, a take or a reset, and one lambda gathers them in call
 * order.
 */
#include "serial/readingflow.h"

#include <QtTest>

// The hand-over of reading batches to a taker that may fall behind, as plain logic with small
// limits: two batches in flight, a pending batch of five.
class TestReadingFlow : public QObject
{
    Q_OBJECT

private slots:
    void script_data();
    void script();
};

void TestReadingFlow::script_data()
{
    // The script: "+n" an arrival of n readings (numbered on from 1), "ack" a batch taken,
    // "end" the link ended. What was handed over: each batch's readings, batches split by "|".
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("handedOver");
    // Rows write this value as 0LL because QtTest checks each value's type against its column, and
    // a plain int does not match qint64.
    QTest::addColumn<qint64>("dropped");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("outstanding");

    QTest::newRow("within the limit every arrival goes at once")
        << "+3 +1 ack +2"
        << "1 2 3 | 4 | 5 6" << 0LL << 0 << 2;
    QTest::newRow("an empty arrival is nothing") << "+0 +1"
                                                 << "1" << 0LL << 0 << 1;
    QTest::newRow("behind, arrivals merge into one pending batch") << "+1 +1 +2 +1"
                                                                   << "1 | 2" << 0LL << 3 << 2;
    QTest::newRow("a take releases the merged batch whole") << "+1 +1 +2 +1 ack"
                                                            << "1 | 2 | 3 4 5" << 0LL << 0 << 2;
    QTest::newRow("a take with nothing pending frees a place") << "+1 +1 ack ack +1 +1 +1"
                                                               << "1 | 2 | 3 | 4" << 0LL << 1 << 2;
    // Readings 3 to 6 wait, so the arrival of 7, 8 and 9 finds one place: 7 joins them, 8 and 9
    // are dropped, and the take releases 3 to 7.
    QTest::newRow("beyond the cap the newest are dropped") << "+1 +1 +4 +3 ack"
                                                           << "1 | 2 | 3 4 5 6 7" << 2LL << 0 << 2;
    QTest::newRow("a full pending batch drops whole arrivals") << "+1 +1 +5 +2 +3"
                                                               << "1 | 2" << 5LL << 5 << 2;
    QTest::newRow("behind, an arrival longer than the cap is cut") << "+1 +1 +8"
                                                                   << "1 | 2" << 3LL << 5 << 2;
    // The port's read bounds an arrival; the cap bounds only what waits.
    QTest::newRow("with room, an arrival longer than the cap goes whole")
        << "+9"
        << "1 2 3 4 5 6 7 8 9" << 0LL << 0 << 1;
    // Reading 8 is dropped before the end, yet the final count is 0. Both places are free again,
    // so 9 and 10 go at once and 11 waits.
    QTest::newRow("the end hands over what waits and starts afresh")
        << "+1 +1 +6 end +1 +1 +1"
        << "1 | 2 | 3 4 5 6 7 | 9 | 10" << 0LL << 1 << 2;
    QTest::newRow("the end with nothing waiting") << "+1 end"
                                                  << "1" << 0LL << 0 << 0;
    QTest::newRow("drops after the end count from zero")
        << "+1 +1 +7 end +1 +1 +6"
        << "1 | 2 | 3 4 5 6 7 | 10 | 11" << 1LL << 5 << 2;
    // Were the count to fall to -3, reading 5 would go out at once instead of waiting as the one
    // pending.
    QTest::newRow("late takes after the end never count below zero")
        << "+1 +1 end ack ack ack +1 +1 +1"
        << "1 | 2 | 3 | 4" << 0LL << 1 << 2;
}

void TestReadingFlow::script()
{
    QFETCH(QString, script);
    QFETCH(QString, handedOver);
    QFETCH(qint64, dropped);
    QFETCH(int, pending);
    QFETCH(int, outstanding);

    ReadingFlow flow(2, 5);
    QStringList batches;
    const auto record = [&batches](const ReadingBatch &batch) {
        // An empty batch means nothing was handed over; recording it would put an empty entry
        // between the bars.
        if (batch.isEmpty())
            return;
        QStringList readings;
        for (const Reading &reading : batch)
            readings << QString::number(reading.distance);
        batches << readings.join(QLatin1Char(' '));
    };
    // Numbering runs on through drops and ends, so a dropped reading leaves a gap in the expected
    // text.
    int next = 1;
    for (const QString &step : script.split(QLatin1Char(' '))) {
        if (step == QLatin1String("ack")) {
            record(flow.taken());
        } else if (step == QLatin1String("end")) {
            record(flow.reset());
        } else {
            ReadingBatch arrival;
            for (int i = step.mid(1).toInt(); i > 0; --i)
                arrival.append({0, next++});
            record(flow.arrived(arrival));
        }
    }
    QCOMPARE(batches.join(QLatin1String(" | ")), handedOver);
    QCOMPARE(flow.droppedReadings(), dropped);
    QCOMPARE(flow.pendingReadings(), pending);
    QCOMPARE(flow.outstandingBatches(), outstanding);
}

QTEST_GUILESS_MAIN(TestReadingFlow)
#include "tst_readingflow.moc"
