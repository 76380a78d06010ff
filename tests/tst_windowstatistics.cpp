#include "analysis/windowstatistics.h"
#include "plainallan.h"
#include "plainstatistics.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <optional>
#include <random>

using Readings = QVector<qint32>;
using Band = std::optional<analysis::ToleranceBand>;
Q_DECLARE_METATYPE(Band)

namespace {

Readings repeated(int count, qint32 value)
{
    return Readings(count, value);
}

// count readings in [lowest, highest], both ends among them, the rest spread by a fixed seed.
Readings spreadBetween(int count, qint32 lowest, qint32 highest, unsigned seed = 1)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<qint32> distance(lowest, highest);
    Readings readings{lowest, highest};
    while (readings.size() < count)
        readings << distance(generator);
    return readings.mid(0, count);
}

Readings drift(int count, qint32 first, qint32 step)
{
    Readings readings;
    for (int i = 0; i < count; ++i)
        readings << first + step * i;
    return readings;
}

// Independent readings of deviation sigma about centre, by a fixed seed.
Readings normalNoise(int count, double centre, double sigma, unsigned seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(centre, sigma);
    Readings readings;
    for (int i = 0; i < count; ++i)
        readings << qint32(std::lround(noise(generator)));
    return readings;
}

// From first, each reading a step of up to maxStep either way from the one before.
Readings randomWalk(int count, qint32 first, int maxStep, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> step(-maxStep, maxStep);
    Readings readings{first};
    while (readings.size() < count)
        readings << readings.last() + step(generator);
    return readings;
}

Band band(qint32 lower, qint32 upper)
{
    return analysis::ToleranceBand{lower, upper};
}

} // namespace

// Statistics, histogram and Allan deviation of a window of readings, against plain computations
// and known answers.
class TestWindowStatistics : public QObject
{
    Q_OBJECT

private slots:
    void statistics_data();
    void statistics();
    void histogram_data();
    void histogram();
    void allanKnownAnswers_data();
    void allanKnownAnswers();
    void allanOfIndependentReadings();
    void allanAveragingLengths_data();
    void allanAveragingLengths();
    void allanAsThePlainLoopHasIt_data();
    void allanAsThePlainLoopHasIt();
};

void TestWindowStatistics::statistics_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<Band>("band");
    QTest::addColumn<double>("share"); // the share inside the band; -1: none

    const qint32 top = 16777215; // the largest reading of 24 bits
    QTest::newRow("an empty window") << Readings() << band(0, 10) << -1.0;
    QTest::newRow("one reading") << Readings{4711} << Band() << -1.0;
    QTest::newRow("two readings") << Readings{100, 104} << Band() << -1.0;
    QTest::newRow("constant readings") << repeated(1000, 250) << Band() << -1.0;
    QTest::newRow("constant at 2^24 - 1, the history's length")
        << repeated(600000, top) << Band() << -1.0;
    QTest::newRow("near 2^24, the history's length")
        << spreadBetween(600000, top - 6, top) << Band() << -1.0;
    // A deviation of 0.0013 under a mean of 1.7e7: a float mean or one pass in double loses it.
    Readings oneOff = repeated(600000, top - 1);
    oneOff[123456] = top;
    QTest::newRow("near 2^24, one reading off by one") << oneOff << Band() << -1.0;
    QTest::newRow("both ends of 24 bits") << Readings{0, top} << Band() << -1.0;
    // The squares about the mean pass 2^64: 600,000 of about 2^46.
    Readings halves = repeated(300000, 0) + repeated(300000, top);
    QTest::newRow("both ends of 24 bits, the history's length") << halves << Band() << -1.0;
    QTest::newRow("both ends of 32 bits")
        << Readings{INT_MIN, INT_MAX, 0, INT_MIN} << Band() << -1.0;
    QTest::newRow("band edges inclusive")
        << Readings{9, 10, 11, 15, 20, 21} << band(10, 20) << 4.0 / 6;
    QTest::newRow("a band of one value") << Readings{10, 10, 11} << band(10, 10) << 2.0 / 3;
    QTest::newRow("a band around none") << Readings{9, 21, 1000} << band(10, 20) << 0.0;
    QTest::newRow("a band around all, near 2^24")
        << spreadBetween(100000, top - 1000, top) << band(top - 1000, top) << 1.0;
}

void TestWindowStatistics::statistics()
{
    QFETCH(Readings, readings);
    QFETCH(Band, band);
    QFETCH(double, share);

    const analysis::WindowStatistics got =
        analysis::computeStatistics(readings.constData(), readings.size(), band);
    COMPARE_STATISTICS(got, plainStatistics(readings, band));
    QCOMPARE(got.shareInside.has_value(), share >= 0);
    if (share >= 0)
        QCOMPARE(*got.shareInside, share);
    if (readings.size() > 1 && std::all_of(readings.begin(), readings.end(),
                                           [&](qint32 r) { return r == readings.first(); }))
        QVERIFY2(got.standardDeviation == 0.0, qPrintable(describe(got)));
}

void TestWindowStatistics::histogram_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<int>("maxBins");
    QTest::addColumn<qint64>("binWidth");
    QTest::addColumn<qint64>("firstBinStart");
    QTest::addColumn<int>("bins");

    QTest::newRow("empty") << Readings() << 100 << 1LL << 0LL << 0;
    QTest::newRow("one reading") << Readings{1234} << 100 << 1LL << 1234LL << 1;
    QTest::newRow("constant") << repeated(1000, 16777215) << 100 << 1LL << 16777215LL << 1;
    QTest::newRow("a small spread: whole centimetres")
        << spreadBetween(5000, 1000, 1030) << 100 << 1LL << 1000LL << 31;
    QTest::newRow("a spread of exactly the bins")
        << spreadBetween(5000, 1000, 1099) << 100 << 1LL << 1000LL << 100;
    QTest::newRow("one centimetre more: 2 cm")
        << spreadBetween(5000, 1000, 1100) << 100 << 2LL << 1000LL << 51;
    QTest::newRow("edges on multiples of the width")
        << spreadBetween(5000, 95, 1004) << 100 << 10LL << 90LL << 92;
    QTest::newRow("near 2^24: 5 cm")
        << spreadBetween(5000, 16777000, 16777215) << 100 << 5LL << 16777000LL << 44;
    QTest::newRow("the whole 24 bits: 200,000 cm")
        << spreadBetween(600000, 0, 16777215) << 100 << 200000LL << 0LL << 84;
    QTest::newRow("below and above zero")
        << spreadBetween(5000, -7, 250) << 100 << 5LL << -10LL << 53;
    QTest::newRow("ten bins at most: 100 cm")
        << spreadBetween(5000, 0, 999) << 10 << 100LL << 0LL << 10;
    QTest::newRow("both ends of 32 bits")
        << Readings{INT_MIN, INT_MAX, -1, 0} << 100 << 50000000LL << -2150000000LL << 86;
}

// The bins the spread calls for, every reading in the bin a plain division puts it in.
void TestWindowStatistics::histogram()
{
    QFETCH(Readings, readings);
    QFETCH(int, maxBins);
    QFETCH(qint64, binWidth);
    QFETCH(qint64, firstBinStart);
    QFETCH(int, bins);

    const analysis::Histogram got =
        analysis::computeHistogram(readings.constData(), readings.size(), maxBins);
    QCOMPARE(got.binWidth, binWidth);
    QCOMPARE(got.firstBinStart, firstBinStart);
    QCOMPARE(got.counts.size(), bins);
    QVERIFY(got.counts.size() <= maxBins);

    QVector<qint64> expected(bins, 0);
    for (qint32 reading : qAsConst(readings)) {
        const qint64 offset = reading - firstBinStart;
        QVERIFY(offset >= 0 && offset < bins * binWidth);
        ++expected[int(offset / binWidth)];
    }
    QCOMPARE(got.counts, expected);
    if (bins > 0) {
        QVERIFY(got.counts.first() > 0);
        QVERIFY(got.counts.last() > 0);
    }
}

void TestWindowStatistics::allanKnownAnswers_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<double>("drift"); // cm a reading: the deviation is |drift| m / sqrt(2)
    QTest::addColumn<double>("rate");

    QTest::newRow("constant") << repeated(10000, 1234) << 0.0 << 18432.0;
    QTest::newRow("constant at 2^24 - 1, the history's length")
        << repeated(600000, 16777215) << 0.0 << 18432.0;
    QTest::newRow("a drift of 1 cm a reading") << drift(100000, 1000, 1) << 1.0 << 1000.0;
    QTest::newRow("a drift of -3 cm a reading, the history's length")
        << drift(600000, 16000000, -3) << -3.0 << 18432.0;
    QTest::newRow("a drift of 25 cm a reading, the history's length")
        << drift(600000, 1000, 25) << 25.0 << 0.0;
}

// A constant gives 0 at every m; a drift of d a reading makes the means of neighbouring
// stretches of m differ by d m, so the deviation is d m / sqrt(2) at every m.
void TestWindowStatistics::allanKnownAnswers()
{
    QFETCH(Readings, readings);
    QFETCH(double, drift);
    QFETCH(double, rate);

    const QVector<analysis::AllanPoint> points =
        analysis::overlappingAllanDeviation(readings.constData(), readings.size(), rate);
    QVERIFY(!points.isEmpty());
    qint64 m = 1;
    for (const analysis::AllanPoint &point : points) {
        QCOMPARE(point.m, m);
        QCOMPARE(point.tauSeconds, rate > 0 ? m / rate : 0.0);
        if (drift == 0)
            QVERIFY2(point.deviation == 0.0, qPrintable(QString::number(point.deviation)));
        else
            QCOMPARE(point.deviation, std::abs(drift) * m / std::sqrt(2.0));
        m *= 2;
    }
    QVERIFY(points.last().m * 4 <= readings.size());
    QVERIFY(points.last().m * 8 > readings.size());
}

// Independent readings of deviation sigma: the means of m of them deviate by sigma / sqrt(m),
// and so does the Allan deviation, within the spread of its estimate.
void TestWindowStatistics::allanOfIndependentReadings()
{
    const int count = 600000;
    const double sigma = 40;
    std::mt19937_64 generator(20);
    std::normal_distribution<double> noise(0, sigma);
    Readings readings;
    readings.reserve(count);
    for (int i = 0; i < count; ++i)
        readings << qint32(std::lround(5000000 + noise(generator)));
    // Rounding to whole centimetres adds its own 1/12 cm^2 of variance.
    const double effectiveSigma = std::sqrt(sigma * sigma + 1.0 / 12);

    const QVector<analysis::AllanPoint> points =
        analysis::overlappingAllanDeviation(readings.constData(), count, 18432);
    QCOMPARE(points.size(), 18); // m = 1 ... 131072 <= 600000 / 4
    for (const analysis::AllanPoint &point : points) {
        const double expected = effectiveSigma / std::sqrt(double(point.m));
        // The variance's estimate averages squared differences of means, about count / m of
        // them independent, each a chi-square of one degree: its relative spread is about
        // sqrt(2 / (count / m)) (less for the overlapping estimate), the deviation's half that.
        // Four times the variance's spread: a wrong factor shows at the short lengths.
        const double tolerance = 4 * expected * std::sqrt(2.0 / (double(count) / point.m));
        QVERIFY2(std::abs(point.deviation - expected) <= tolerance,
                 qPrintable(QStringLiteral("m %1: %2, expected %3 within %4")
                                .arg(point.m)
                                .arg(point.deviation)
                                .arg(expected)
                                .arg(tolerance)));
    }
}

void TestWindowStatistics::allanAveragingLengths_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("lengths");

    QTest::newRow("none") << 0 << QVector<int>();
    QTest::newRow("three: none") << 3 << QVector<int>();
    QTest::newRow("four: 1") << 4 << QVector<int>{1};
    QTest::newRow("seven: 1") << 7 << QVector<int>{1};
    QTest::newRow("eight: 1 and 2") << 8 << QVector<int>{1, 2};
    QTest::newRow("1,000") << 1000 << QVector<int>{1, 2, 4, 8, 16, 32, 64, 128};
    QTest::newRow("1,024: 256 as well") << 1024 << QVector<int>{1, 2, 4, 8, 16, 32, 64, 128, 256};
}

// Averaging lengths 1, 2, 4, ... up to a quarter of the window.
void TestWindowStatistics::allanAveragingLengths()
{
    QFETCH(int, count);
    QFETCH(QVector<int>, lengths);
    const Readings readings = spreadBetween(count, 100, 200);
    QVector<int> got;
    for (const analysis::AllanPoint &point :
         analysis::overlappingAllanDeviation(readings.constData(), count, 0))
        got << int(point.m);
    QCOMPARE(got, lengths);
}

void TestWindowStatistics::allanAsThePlainLoopHasIt_data()
{
    QTest::addColumn<Readings>("readings");

    QTest::newRow("noise of 40 cm about 1000 cm") << normalNoise(10000, 1000, 40, 3);
    QTest::newRow("noise of 3 cm just under 2^24") << normalNoise(6000, 16777200, 3, 4);
    QTest::newRow("a ramp of 7 cm a reading under noise") << [] {
        Readings readings = normalNoise(5000, 0, 20, 5);
        for (int i = 0; i < readings.size(); ++i)
            readings[i] += 300000 + 7 * i;
        return readings;
    }();
    QTest::newRow("a random walk") << randomWalk(8192, 500000, 5, 6);
    QTest::newRow("jumps across all 24 bits") << spreadBetween(4100, 0, 16777215, 7);
    QTest::newRow("four readings") << Readings{1000, 1003, 998, 1001};
    QTest::newRow("five readings") << Readings{16777215, 16777210, 16777214, 16777201, 16777215};
    QTest::newRow("seven readings") << spreadBetween(7, 40, 60, 8);
    QTest::newRow("eight readings") << spreadBetween(8, 40, 60, 9);
    QTest::newRow("nine readings") << randomWalk(9, 2000, 30, 10);
}

// Every averaging length's deviation as the plain loop has it, which sums each mean afresh: both
// round little more than their sums of squares, and agree to a few 1e-14; 1e-12 is allowed. A
// non-overlapping estimate is off by 18 % on the noise, one difference too few or a divisor off by
// one by 1e-4 on 10,000 readings and by a few % on nine.
void TestWindowStatistics::allanAsThePlainLoopHasIt()
{
    QFETCH(Readings, readings);
    constexpr double rate = 18432;

    const std::vector<double> plain = plainOverlappingAllan(readings.constData(), readings.size());
    const QVector<analysis::AllanPoint> points =
        analysis::overlappingAllanDeviation(readings.constData(), readings.size(), rate);
    QCOMPARE(size_t(points.size()), plain.size());
    QVERIFY(!points.isEmpty());
    for (int i = 0; i < points.size(); ++i) {
        const analysis::AllanPoint &point = points.at(i);
        QCOMPARE(point.m, qint64(1) << i);
        QCOMPARE(point.tauSeconds, double(point.m) / rate);
        QVERIFY2(plain[size_t(i)] > 0, "the plain loop gives a deviation");
        QVERIFY2(closeTo(point.deviation, plain[size_t(i)], 1e-12),
                 qPrintable(QStringLiteral("m %1: %2, the plain loop %3")
                                .arg(point.m)
                                .arg(point.deviation, 0, 'g', 17)
                                .arg(plain[size_t(i)], 0, 'g', 17)));
    }
}

QTEST_MAIN(TestWindowStatistics)
#include "tst_windowstatistics.moc"
