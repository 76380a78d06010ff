/*
 * Feeds batches of readings to ComputerData and checks its two signals: one hands on the batch
 * with the running count, the other gives the last reading with the mean and deviation of the
 * window. Most tests call the slots directly on the test's own thread, so the spies are filled
 * when the call returns. The last test moves the worker to another thread and uses queued calls.
 * Expected figures are constants where they can be worked out by hand, and otherwise come from
 * statistics::meanAndStd over the newest readings.
 */
#include "results/computerdata.h"
#include "results/statistics.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>
#include <cstring>
#include <numeric>

using Readings = QVector<int>;

namespace {
// Gives all readings of the batch one arrival time, which suits the tests that look only at
// distances and counts.
ReadingBatch batchOf(const Readings &readings, qint64 arrivalMs = 0)
{
    ReadingBatch batch;
    for (int reading : readings)
        batch.append({arrivalMs, reading});
    return batch;
}

// Copies the float's representation, where a cast would convert its value. QCOMPARE on two floats
// accepts a small relative difference; on these integers it shows a difference in the last bit.
quint32 bitsOf(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Spread over the 24 bits, so the sums are large and the rounding shows.
Readings spread(int count, int seed)
{
    Readings readings;
    // The unsigned product wraps at 32 bits and the mask keeps the low 24, so values lie in 0 to
    // 16777215. The same seed gives the same readings: spread(1, 1) is 3635633.
    for (int i = 0; i < count; ++i)
        readings << int((quint32(seed + i) * 2654435761u) & 0xFFFFFF);
    return readings;
}
} // namespace

// The statistics worker: the batch and the count after it, then the batch's last reading with
// mean and sample deviation of the most recent 1000 readings.
class TestComputerData : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void signalsPerBatch();
    void batchIsPassedOnAsItCame();
    void batchStatisticsEqualPerReading_data();
    void batchStatisticsEqualPerReading();
    void windowRollsOver();
    void clearRestarts();
    void clearOnItsThreadWhileReadingsStream();
};

void TestComputerData::readings_data()
{
    QTest::addColumn<Readings>("sequence");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<float>("mean");
    QTest::addColumn<float>("deviation");

    // A window of one reading reports 0 for both figures; the mean follows the readings only from
    // the second one on.
    QTest::newRow("single reading") << Readings{4711} << 1LL << 0.0f << 0.0f;
    // The deviations are -2 and 2, their squares sum to 8, and divided by 2 - 1 that gives the
    // square root of 8, 2.828427.
    QTest::newRow("two readings") << Readings{100, 104} << 2LL << 102.0f << 2.828427f;
    QTest::newRow("all equal") << Readings(37, 250) << 37LL << 250.0f << 0.0f;
    QTest::newRow("zeros") << Readings(5, 0) << 5LL << 0.0f << 0.0f;
    QTest::newRow("both ends of the range")
        << Readings{0, 16777215} << 2LL << 8388607.5f << 11863283.0f;
    // The mean 16777214.67 rounds to the float 16777215; against it the deviations are 0, 1, 0
    // (against the exact mean the result would be 0.57735).
    QTest::newRow("deviations against the float mean")
        << Readings{16777215, 16777214, 16777215} << 3LL << 16777215.0f << 0.70710677f;
    // The sum is 16777215000, more than 32 bits can hold, so a narrower accumulator would fail
    // this row.
    QTest::newRow("all largest") << Readings(1000, 16777215) << 1000LL << 16777215.0f << 0.0f;
}

// Sends each reading as its own batch, so both signals must come once per reading; the figures are
// checked after the last.
void TestComputerData::readings()
{
    QFETCH(Readings, sequence);
    QFETCH(qint64, count);
    QFETCH(float, mean);
    QFETCH(float, deviation);

    ComputerData worker;
    QSignalSpy lines(&worker, &ComputerData::showResultMsg_signal);
    QSignalSpy results(&worker, &ComputerData::dealedData_signal);
    for (int reading : sequence)
        worker.getDataSlot(batchOf({reading}));

    QCOMPARE(lines.size(), sequence.size());
    QCOMPARE(results.size(), sequence.size());
    const QList<QVariant> lastLine = lines.last();
    QCOMPARE(lastLine.at(1).toLongLong(), count);
    const ReadingBatch lastBatch = lastLine.at(0).value<ReadingBatch>();
    QCOMPARE(lastBatch.size(), 1);
    QCOMPARE(lastBatch.first().distance, sequence.last());

    const QList<QVariant> last = results.last();
    QCOMPARE(last.at(0).toInt(), sequence.last());
    const float gotMean = last.at(1).toFloat();
    const float gotDeviation = last.at(2).toFloat();
    // Dividing by the count less one gives 0 / 0 for a single reading, which must not come out as
    // NaN.
    QVERIFY(!qIsNaN(gotMean) && !qIsNaN(gotDeviation));
    // Exact: these are the float results of the stated rounding rules.
    QCOMPARE(gotMean, mean);
    // QCOMPARE's tolerance for floats is relative and so means nothing at zero; a zero is compared
    // directly.
    if (deviation == 0.0f)
        QVERIFY2(gotDeviation == 0.0f, qPrintable(QString::number(double(gotDeviation))));
    else
        QCOMPARE(gotDeviation, deviation);
}

// One batch out, then one set of statistics; an empty batch is passed on (its taker
// acknowledges every batch) with no statistics.
void TestComputerData::signalsPerBatch()
{
    ComputerData worker;
    // Both signals write to one list, because two spies would show how often each came but not
    // which came first.
    QStringList order;
    connect(&worker, &ComputerData::showResultMsg_signal, this,
            [&](ReadingBatch batch, qint64 count) {
                order << QStringLiteral("batch of %1, count %2").arg(batch.size()).arg(count);
            });
    connect(&worker, &ComputerData::dealedData_signal, this,
            [&](int reading, float, float) { order << "stats " + QString::number(reading); });

    worker.getDataSlot(batchOf({7}));
    worker.getDataSlot(batchOf({9, 4, 5}));
    worker.getDataSlot({});
    worker.getDataSlot(batchOf({8}));
    QCOMPARE(order, QStringList({"batch of 1, count 1", "stats 7", "batch of 3, count 4", "stats 5",
                                 "batch of 0, count 4", "batch of 1, count 5", "stats 8"}));
}

// The history and the files stamp each reading with its arrival: the batch goes on unchanged.
void TestComputerData::batchIsPassedOnAsItCame()
{
    ComputerData worker;
    QSignalSpy lines(&worker, &ComputerData::showResultMsg_signal);
    // Two readings share an arrival time and one has distance 0, so merging equal times or
    // dropping zeros would show.
    const ReadingBatch batch = {{1709647629123, 1234}, {1709647629123, 0}, {1709647630001, 99}};
    worker.getDataSlot(batch);
    const ReadingBatch out = lines.first().at(0).value<ReadingBatch>();
    QCOMPARE(out.size(), batch.size());
    for (int i = 0; i < batch.size(); ++i) {
        QCOMPARE(out.at(i).arrivalMs, batch.at(i).arrivalMs);
        QCOMPARE(out.at(i).distance, batch.at(i).distance);
    }
}

void TestComputerData::batchStatisticsEqualPerReading_data()
{
    QTest::addColumn<int>("before"); // readings taken one by one first
    QTest::addColumn<int>("batchSize");
    QTest::newRow("1") << 995 << 1;
    // The first round reaches 1002 readings: five fill the window and the last two push out the
    // oldest two. The row above stays below 1000 in all three rounds, ending at 998.
    QTest::newRow("7, across the window's end") << 995 << 7;
    QTest::newRow("1000, a whole window") << 995 << 1000;
    QTest::newRow("2500, more than the window") << 995 << 2500;
    QTest::newRow("7 from the start") << 0 << 7;
    QTest::newRow("1000 from the start") << 0 << 1000;
}

// Batches give the statistics the readings give one at a time: after every batch, the count,
// the last reading, and the mean and deviation of the newest 1000 readings, to the last bit.
void TestComputerData::batchStatisticsEqualPerReading()
{
    QFETCH(int, before);
    QFETCH(int, batchSize);
    ComputerData worker;
    QSignalSpy counts(&worker, &ComputerData::showResultMsg_signal);
    QSignalSpy results(&worker, &ComputerData::dealedData_signal);

    Readings all = spread(before, 1);
    for (int reading : qAsConst(all))
        worker.getDataSlot(batchOf({reading}));
    for (int round = 0; round < 3; ++round) {
        // The seeds are further apart than the largest batch, so no round repeats readings of
        // another.
        const Readings batch = spread(batchSize, 100000 * (round + 1));
        worker.getDataSlot(batchOf(batch));
        all += batch;
        QCOMPARE(counts.last().at(1).toLongLong(), qint64(all.size()));
        // Until 1000 readings are in, the window is all of them. After 1002, the expected figures
        // start at index 2.
        const int windowed = qMin(all.size(), statistics::windowSize);
        const statistics::MeanStd expected =
            statistics::meanAndStd(all.constData() + all.size() - windowed, windowed);
        const QList<QVariant> got = results.last();
        QCOMPARE(got.at(0).toInt(), batch.last());
        QCOMPARE(bitsOf(got.at(1).toFloat()), bitsOf(expected.mean));
        QCOMPARE(bitsOf(got.at(2).toFloat()), bitsOf(expected.std));
    }
    // A batch gives one set of statistics whatever its size.
    QCOMPARE(results.size(), before + 3);
}

void TestComputerData::windowRollsOver()
{
    ComputerData worker;
    QSignalSpy results(&worker, &ComputerData::dealedData_signal);
    for (int reading = 1; reading <= 1000; ++reading)
        worker.getDataSlot(batchOf({reading}));
    QCOMPARE(results.last().at(1).toFloat(), 500.5f);

    worker.getDataSlot(batchOf({1001}));
    // The window now holds 2 ... 1001.
    QCOMPARE(results.last().at(1).toFloat(), 501.5f);
    Readings window(1000);
    std::iota(window.begin(), window.end(), 2);
    QCOMPARE(results.last().at(2).toFloat(), statistics::meanAndStd(window.constData(), 1000).std);
    // The line above shows agreement with the shared function; this constant checks the figure
    // itself, the square root of 1000 * 1001 / 12.
    QCOMPARE(results.last().at(2).toFloat(), 288.81943f);

    // A much later reading still sees only the most recent 1000.
    for (int i = 0; i < 2500; ++i)
        worker.getDataSlot(batchOf({i % 2 ? 10 : 20}));
    // The last 1000 readings are 500 tens and 500 twenties: the mean is 15 and every reading is 5
    // away from it, hence 25 * 1000 / 999 under the root.
    QCOMPARE(results.last().at(1).toFloat(), 15.0f);
    QCOMPARE(results.last().at(2).toFloat(), float(std::sqrt(25.0 * 1000 / 999)));
}

// The second clear meets an already empty worker and must change nothing. After it, 900 is again a
// lone reading with mean 0, and 904 makes the mean 902; leftovers of 500, 600 and 700 would pull
// it down.
void TestComputerData::clearRestarts()
{
    ComputerData worker;
    QSignalSpy lines(&worker, &ComputerData::showResultMsg_signal);
    QSignalSpy results(&worker, &ComputerData::dealedData_signal);
    worker.getDataSlot(batchOf({500, 600, 700}));
    worker.clearDataSlot();
    worker.clearDataSlot();
    worker.getDataSlot(batchOf({900}));
    QCOMPARE(lines.last().at(1).toLongLong(), 1LL);
    QCOMPARE(results.last().at(1).toFloat(), 0.0f);
    worker.getDataSlot(batchOf({904}));
    QCOMPARE(lines.last().at(1).toLongLong(), 2LL);
    QCOMPARE(results.last().at(1).toFloat(), 902.0f);
    QCOMPARE(results.last().at(2).toFloat(), 2.828427f);
}

// The clear is a queued call between readings that arrive queued from another thread.
void TestComputerData::clearOnItsThreadWhileReadingsStream()
{
    QThread thread;
    auto *worker = new ComputerData;
    worker->moveToThread(&thread);
    // The worker has no parent, which moveToThread requires, so its deletion is tied to the end of
    // its thread.
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();

    QList<qint64> counts;
    QList<float> means;
    // With this as context the lambdas run on the test's thread, delivered through its event loop,
    // so the two lists need no lock.
    connect(worker, &ComputerData::showResultMsg_signal, this,
            [&](ReadingBatch, qint64 count) { counts << count; });
    connect(worker, &ComputerData::dealedData_signal, this,
            [&](int, float mean, float) { means << mean; });

    for (int i = 0; i < 200; ++i)
        QMetaObject::invokeMethod(worker, "getDataSlot", Qt::QueuedConnection,
                                  Q_ARG(ReadingBatch, batchOf({10 + i})));
    // Calls queued from one thread to one object run in the order they were posted: the clear
    // comes after the 200th reading and before the next.
    QMetaObject::invokeMethod(worker, &ComputerData::clearDataSlot, Qt::QueuedConnection);
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(worker, "getDataSlot", Qt::QueuedConnection,
                                  Q_ARG(ReadingBatch, batchOf({5})));

    // Waiting runs the event loop that delivers the queued signals. Both lists are awaited, since
    // the mean of the last reading arrives after its count.
    QTRY_COMPARE(counts.size(), 203);
    QTRY_COMPARE(means.size(), 203);
    QCOMPARE(counts.at(199), 200LL);
    QCOMPARE(counts.mid(200), QList<qint64>({1, 2, 3}));
    // Index 200 is the first reading after the clear, alone in the window; by index 202 there are
    // three fives.
    QCOMPARE(means.at(200), 0.0f);
    QCOMPARE(means.at(202), 5.0f);

    // The thread must have ended before its QThread object goes out of scope, since destroying a
    // running one aborts the program.
    thread.quit();
    thread.wait();
}

QTEST_MAIN(TestComputerData)
#include "tst_computerdata.moc"
