#include "analysis/evaluationworker.h"
#include "plainstatistics.h"

#include <QtTest>

#include <numeric>
#include <optional>

using Readings = QVector<qint32>;
using Band = std::optional<analysis::ToleranceBand>;
Q_DECLARE_METATYPE(Band)

namespace {

constexpr int batchSize = 21; // what the serial worker hands over at a time at the line rate
constexpr int millisecondsBetween = 1;

// Readings near 2^24, spread over 50,000 cm: the sum of the squares of 2^15 of them passes 2^63.
Readings readingsFrom(int first, int count)
{
    Readings readings;
    readings.reserve(count);
    for (int i = first; i < first + count; ++i)
        readings << 16700000 + qint32((qint64(i) * 7919) % 50000);
    return readings;
}

Band band(qint32 lower, qint32 upper)
{
    return analysis::ToleranceBand{lower, upper};
}

} // namespace

// An evaluation worker on its own thread, driven through its slots by queued signals as the
// window drives it; its results collected on this thread.
class WorkerRig : public QObject
{
    Q_OBJECT

public:
    explicit WorkerRig(int capacity = EvaluationWorker::defaultCapacity)
    {
        worker = new EvaluationWorker(nullptr, capacity);
        worker->moveToThread(&thread);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        connect(this, &WorkerRig::batch, worker, &EvaluationWorker::addReadings);
        connect(this, &WorkerRig::settings, worker, &EvaluationWorker::setSettings);
        connect(this, &WorkerRig::resetAsked, worker, &EvaluationWorker::reset);
        connect(this, &WorkerRig::clearAsked, worker, &EvaluationWorker::clear);
        connect(worker, &EvaluationWorker::resultReady, this,
                [this](const EvaluationResult &result) { results << result; });
        connect(this, &WorkerRig::rangeAsked, worker, &EvaluationWorker::measureRange);
        connect(worker, &EvaluationWorker::rangeMeasured, this,
                [this](int tag, ReadingRange range) { ranges << qMakePair(tag, range); });
        thread.start();
    }
    ~WorkerRig() override
    {
        thread.quit();
        thread.wait();
    }

    // In batches of 21, one arrival a millisecond.
    void feed(const Readings &distances)
    {
        for (int first = 0; first < distances.size(); first += batchSize) {
            clockMs += millisecondsBetween;
            ReadingBatch readings;
            for (int i = first; i < qMin(first + batchSize, distances.size()); ++i)
                readings.append({clockMs, distances.at(i)});
            emit batch(readings);
        }
    }

    void apply(EvaluationSettings::Span span, int lastCount, Band band, bool active)
    {
        EvaluationSettings chosen;
        chosen.span = span;
        chosen.lastCount = lastCount;
        chosen.band = band;
        chosen.active = active;
        emit settings(chosen);
    }

    // Everything sent so far has been taken, and the results handed over by then are in.
    void settle()
    {
        QMetaObject::invokeMethod(
            worker, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }

    QVector<EvaluationResult> results;
    QVector<QPair<int, ReadingRange>> ranges;
    qint64 clockMs = 1700000000000;

signals:
    void batch(ReadingBatch batch);
    void settings(EvaluationSettings settings);
    void resetAsked();
    void clearAsked();
    void rangeAsked(int tag, EvaluationSettings span);

private:
    QThread thread;
    EvaluationWorker *worker;
};

class TestEvaluationWorker : public QObject
{
    Q_OBJECT

private slots:
    void spanAndBand_data();
    void spanAndBand();
    void resultsOnlyWhenDue_data();
    void resultsOnlyWhenDue();
    void allanLessOftenAndOnSpanChange();
    void resetAndClear();
    void rate_data();
    void rate();
    void rangeOfASpan_data();
    void rangeOfASpan();
};

void TestEvaluationWorker::spanAndBand_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("count");      // readings sent
    QTest::addColumn<int>("resetAfter"); // -1: no reset
    QTest::addColumn<bool>("sinceReset");
    QTest::addColumn<int>("lastCount");
    QTest::addColumn<Band>("band");
    QTest::addColumn<bool>("bandLate");      // set with the activation, after the readings
    QTest::addColumn<int>("statisticsFrom"); // the first reading the statistics cover
    QTest::addColumn<int>("heldFrom");       // the first the histogram and Allan cover

    const Band none;
    const Band middle = band(16710000, 16730000);
    QTest::newRow("the last 100 of 1,000")
        << 5000 << 1000 << -1 << false << 100 << none << false << 900 << 900;
    QTest::newRow("the last 1,000 when 250 came")
        << 5000 << 250 << -1 << false << 1000 << none << false << 0 << 0;
    QTest::newRow("the last 10,000 when 5,000 are held")
        << 5000 << 12000 << -1 << false << 10000 << none << false << 7000 << 7000;
    QTest::newRow("all the history holds, more than it holds came")
        << 5000 << 12000 << -1 << false << 0 << none << false << 7000 << 7000;
    QTest::newRow("since reset, all held")
        << 5000 << 1000 << 300 << true << 0 << none << false << 300 << 300;
    QTest::newRow("since reset beyond what is held: running sums")
        << 2000 << 100000 << 1000 << true << 0 << none << false << 1000 << 98000;
    QTest::newRow("since reset, nothing since")
        << 5000 << 1000 << 1000 << true << 0 << none << false << 1000 << 1000;
    QTest::newRow("a band over the last 1,000")
        << 5000 << 3000 << -1 << false << 1000 << middle << false << 2000 << 2000;
    QTest::newRow("a band since reset beyond what is held")
        << 2000 << 100000 << 1000 << true << 0 << middle << false << 1000 << 98000;
    QTest::newRow("a band set after the readings, since reset")
        << 5000 << 3000 << 1000 << true << 0 << middle << true << 1000 << 1000;
    QTest::newRow("a reset does not shorten the last readings")
        << 5000 << 3000 << 2500 << false << 1000 << middle << false << 2000 << 2000;
}

// The statistics over the span asked for, against the plain computation over those readings;
// the histogram and Allan deviation over what is held of it.
void TestEvaluationWorker::spanAndBand()
{
    QFETCH(int, capacity);
    QFETCH(int, count);
    QFETCH(int, resetAfter);
    QFETCH(bool, sinceReset);
    QFETCH(int, lastCount);
    QFETCH(Band, band);
    QFETCH(bool, bandLate);
    QFETCH(int, statisticsFrom);
    QFETCH(int, heldFrom);

    WorkerRig rig(capacity);
    const auto span =
        sinceReset ? EvaluationSettings::Span::SinceReset : EvaluationSettings::Span::LastReadings;
    rig.apply(span, lastCount, bandLate ? Band() : band, false);
    const Readings sent = readingsFrom(0, count);
    if (resetAfter >= 0) {
        rig.feed(sent.mid(0, resetAfter));
        emit rig.resetAsked();
        rig.feed(sent.mid(resetAfter));
    } else {
        rig.feed(sent);
    }
    rig.apply(span, lastCount, band, true);
    QTRY_COMPARE(rig.results.size(), 1);

    const EvaluationResult result = rig.results.first();
    COMPARE_STATISTICS(result.statistics, plainStatistics(sent.mid(statisticsFrom), band));
    const Readings held = sent.mid(heldFrom);
    QCOMPARE(result.readingsHeld, qint64(held.size()));
    const analysis::Histogram histogram = analysis::computeHistogram(held.constData(), held.size());
    QCOMPARE(result.histogram.firstBinStart, histogram.firstBinStart);
    QCOMPARE(result.histogram.binWidth, histogram.binWidth);
    QCOMPARE(result.histogram.counts, histogram.counts);
    const QVector<analysis::AllanPoint> allan = analysis::overlappingAllanDeviation(
        held.constData(), held.size(), result.readingsPerSecond);
    QCOMPARE(result.allan.size(), allan.size());
    for (int i = 0; i < allan.size(); ++i) {
        QCOMPARE(result.allan.at(i).m, allan.at(i).m);
        QCOMPARE(result.allan.at(i).tauSeconds, allan.at(i).tauSeconds);
        QCOMPARE(result.allan.at(i).deviation, allan.at(i).deviation);
    }
}

void TestEvaluationWorker::resultsOnlyWhenDue_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("closed"); // made inactive again at once (the window closed)
    QTest::addColumn<bool>("readingsComing");
    QTest::addColumn<int>("results"); // -1: they keep coming

    QTest::newRow("inactive, readings coming: none") << false << false << true << 0;
    QTest::newRow("active, then inactive: the first only") << true << true << true << 1;
    QTest::newRow("active, nothing coming: the first only") << true << false << false << 1;
    QTest::newRow("active, readings coming: a few a second") << true << false << true << -1;
}

// Results while active and only when something changed, told against a witness on the same
// feed: active, readings coming, its results show the timer's turns.
void TestEvaluationWorker::resultsOnlyWhenDue()
{
    QFETCH(bool, active);
    QFETCH(bool, closed);
    QFETCH(bool, readingsComing);
    QFETCH(int, results);

    WorkerRig witness;
    WorkerRig tested;
    witness.apply(EvaluationSettings::Span::LastReadings, 0, {}, true);
    tested.apply(EvaluationSettings::Span::LastReadings, 0, {}, active);
    if (closed)
        tested.apply(EvaluationSettings::Span::LastReadings, 0, {}, false);
    int next = 0;
    QTimer feeder;
    connect(&feeder, &QTimer::timeout, this, [&] {
        const Readings readings = readingsFrom(next, 5 * batchSize);
        next += readings.size();
        witness.feed(readings);
        if (readingsComing)
            tested.feed(readings);
    });
    feeder.start(5);

    if (results < 0) {
        QTRY_VERIFY_WITH_TIMEOUT(tested.results.size() >= 5, 20000);
    } else {
        // The witness's first result and four turns of its timer.
        QTRY_VERIFY_WITH_TIMEOUT(witness.results.size() >= 5, 20000);
        tested.settle();
        QCOMPARE(tested.results.size(), results);
    }
    // Each result counts what had come by then.
    for (int i = 1; i < tested.results.size(); ++i)
        QVERIFY(tested.results.at(i).statistics.count > tested.results.at(i - 1).statistics.count);
}

// Statistics with every result; the Allan deviation, the dearest, about once a second, and at
// once for a new span.
void TestEvaluationWorker::allanLessOftenAndOnSpanChange()
{
    WorkerRig rig;
    int next = 0;
    const auto feedMore = [&] {
        const Readings readings = readingsFrom(next, 5 * batchSize);
        next += readings.size();
        rig.feed(readings);
    };
    feedMore();
    rig.apply(EvaluationSettings::Span::LastReadings, 0, {}, true);
    QTimer feeder;
    connect(&feeder, &QTimer::timeout, this, feedMore);
    feeder.start(5);

    // Four results a second: about one in four brings a new Allan deviation. Half is a margin
    // for a loaded machine (late turns of the timer), far from one in every result.
    const int timedResults = 12;
    QTRY_VERIFY_WITH_TIMEOUT(rig.results.size() >= 1 + timedResults, 30000);
    int newAllan = 0;
    for (int i = 1; i <= timedResults; ++i) {
        const EvaluationResult &before = rig.results.at(i - 1);
        const EvaluationResult &after = rig.results.at(i);
        QVERIFY(after.statistics.count > before.statistics.count);
        QVERIFY(!before.allan.isEmpty() && !after.allan.isEmpty());
        if (after.allan.first().deviation != before.allan.first().deviation ||
            after.allan.first().tauSeconds != before.allan.first().tauSeconds)
            ++newAllan;
    }
    QVERIFY2(newAllan >= 1 && newAllan <= timedResults / 2, qPrintable(QString::number(newAllan)));

    // A new span brings its Allan deviation with its first result.
    feeder.stop();
    rig.apply(EvaluationSettings::Span::LastReadings, 100, {}, true);
    rig.settle();
    const EvaluationResult &latest = rig.results.last();
    QCOMPARE(latest.readingsHeld, 100LL);
    QCOMPARE(latest.allan.size(), 5); // m = 1, 2, 4, 8, 16 <= 100 / 4
    QCOMPARE(latest.allan.last().m, 16LL);
}

// 重置 starts "since reset" anew and keeps what is held; 清空 empties everything.
void TestEvaluationWorker::resetAndClear()
{
    WorkerRig rig(1000);
    rig.apply(EvaluationSettings::Span::LastReadings, 0, {}, false);
    rig.feed(readingsFrom(0, 3000));
    emit rig.resetAsked();
    rig.feed(readingsFrom(3000, 500));
    rig.apply(EvaluationSettings::Span::LastReadings, 0, {}, true);
    QTRY_COMPARE(rig.results.size(), 1);
    COMPARE_STATISTICS(rig.results.last().statistics,
                       plainStatistics(readingsFrom(2500, 1000), {}));
    rig.apply(EvaluationSettings::Span::SinceReset, 0, {}, true);
    QTRY_COMPARE(rig.results.size(), 2);
    COMPARE_STATISTICS(rig.results.last().statistics, plainStatistics(readingsFrom(3000, 500), {}));

    emit rig.clearAsked();
    QTRY_COMPARE(rig.results.size(), 3);
    EvaluationResult cleared = rig.results.last();
    QCOMPARE(cleared.statistics.count, 0LL);
    QCOMPARE(cleared.readingsHeld, 0LL);
    QVERIFY(cleared.histogram.counts.isEmpty());
    QVERIFY(cleared.allan.isEmpty());
    QCOMPARE(cleared.readingsPerSecond, 0.0);

    rig.feed(readingsFrom(7, 10));
    QTRY_COMPARE(rig.results.size(), 4);
    COMPARE_STATISTICS(rig.results.last().statistics, plainStatistics(readingsFrom(7, 10), {}));
    rig.apply(EvaluationSettings::Span::LastReadings, 0, {}, true);
    QTRY_COMPARE(rig.results.size(), 5);
    COMPARE_STATISTICS(rig.results.last().statistics, plainStatistics(readingsFrom(7, 10), {}));
    QCOMPARE(rig.results.last().readingsHeld, 10LL);
}

void TestEvaluationWorker::rate_data()
{
    // Arrivals as "B/D*K": K arrivals of B readings, each D ms after the one before.
    QTest::addColumn<QString>("arrivals");
    QTest::addColumn<double>("readingsPerSecond");

    QTest::newRow("one arrival: not known yet") << "100/1*1" << 0.0;
    QTest::newRow("21 readings a millisecond") << "21/1*1000" << 21000.0;
    QTest::newRow("the last five seconds count") << "10/1*10000 5/1*5000" << 5000.0;
    QTest::newRow("the clock set back: measured afresh")
        << "21/1*1000 21/-60000*1 21/1*100" << 21000.0;
}

// Readings per second from the arrival times the readings carry.
void TestEvaluationWorker::rate()
{
    QFETCH(QString, arrivals);
    QFETCH(double, readingsPerSecond);

    WorkerRig rig;
    for (const QString &step : arrivals.split(QLatin1Char(' '))) {
        const QStringList fields = step.split(QRegularExpression(QStringLiteral("[/*]")));
        QCOMPARE(fields.size(), 3);
        for (int k = 0; k < fields.at(2).toInt(); ++k) {
            rig.clockMs += fields.at(1).toInt();
            ReadingBatch readings;
            for (int i = 0; i < fields.at(0).toInt(); ++i)
                readings.append({rig.clockMs, 1000 + i});
            emit rig.batch(readings);
        }
    }
    rig.apply(EvaluationSettings::Span::LastReadings, 1000, {}, true);
    QTRY_COMPARE(rig.results.size(), 1);
    QCOMPARE(rig.results.first().readingsPerSecond, readingsPerSecond);
    for (const analysis::AllanPoint &point : qAsConst(rig.results.first().allan))
        QCOMPARE(point.tauSeconds, readingsPerSecond > 0 ? point.m / readingsPerSecond : 0.0);
}

void TestEvaluationWorker::rangeOfASpan_data()
{
    QTest::addColumn<int>("count");      // readings sent: 5000, 5001, ...; 1,000 are held
    QTest::addColumn<int>("resetAfter"); // -1: no reset
    QTest::addColumn<bool>("sinceReset");
    QTest::addColumn<int>("lastCount");
    QTest::addColumn<qint64>("rangeCount");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");

    QTest::newRow("the last 100") << 1500 << -1 << false << 100 << qint64(100) << 6400 << 6499;
    QTest::newRow("more than are held: those held")
        << 1500 << -1 << false << 100000 << qint64(1000) << 5500 << 6499;
    QTest::newRow("all held") << 1500 << -1 << false << 0 << qint64(1000) << 5500 << 6499;
    QTest::newRow("since reset, beyond those held")
        << 1500 << 200 << true << 0 << qint64(1300) << 5200 << 6499;
    QTest::newRow("none") << 0 << -1 << false << 100 << qint64(0) << 0 << 0;
    QTest::newRow("none since reset") << 50 << 50 << true << 0 << qint64(0) << 0 << 0;
}

// 由数据设定 asks for the lowest and highest reading of a span, whether or not 评估 computes:
// the answer carries its tag.
void TestEvaluationWorker::rangeOfASpan()
{
    QFETCH(int, count);
    QFETCH(int, resetAfter);
    QFETCH(bool, sinceReset);
    QFETCH(int, lastCount);
    QFETCH(qint64, rangeCount);
    QFETCH(int, lowest);
    QFETCH(int, highest);

    WorkerRig rig(1000);
    Readings readings(count);
    std::iota(readings.begin(), readings.end(), 5000);
    if (resetAfter >= 0) {
        rig.feed(readings.mid(0, resetAfter));
        emit rig.resetAsked();
        rig.feed(readings.mid(resetAfter));
    } else {
        rig.feed(readings);
    }
    EvaluationSettings span;
    span.span =
        sinceReset ? EvaluationSettings::Span::SinceReset : EvaluationSettings::Span::LastReadings;
    span.lastCount = lastCount;
    emit rig.rangeAsked(2, span);
    rig.settle();
    QCOMPARE(rig.ranges.size(), 1);
    QCOMPARE(rig.ranges.first().first, 2);
    const ReadingRange range = rig.ranges.first().second;
    QCOMPARE(range.count, rangeCount);
    if (rangeCount > 0) {
        QCOMPARE(range.lowest, lowest);
        QCOMPARE(range.highest, highest);
    }
    QVERIFY(rig.results.isEmpty()); // nothing computed for 评估, which is not on screen
}

QTEST_MAIN(TestEvaluationWorker)
#include "tst_evaluationworker.moc"
