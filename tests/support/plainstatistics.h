#pragma once

#include "analysis/windowstatistics.h"

#include <QVector>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>

// The statistics of a window the most obvious way: a sum in double (exact below 2^53), the mean,
// then the squares of the deviations from it. Each of up to 600,000 squares is rounded, so it
// agrees with an exact computation to about 1e-11 of the deviation, not to the last bit.
inline analysis::WindowStatistics plainStatistics(const QVector<qint32> &readings,
                                                  std::optional<analysis::ToleranceBand> band)
{
    analysis::WindowStatistics plain;
    const int n = readings.size();
    if (n == 0)
        return plain;
    double sum = 0;
    for (qint32 reading : readings)
        sum += reading;
    plain.count = n;
    plain.mean = sum / n;
    if (n > 1) {
        double squares = 0;
        for (qint32 reading : readings)
            squares += (reading - plain.mean) * (reading - plain.mean);
        plain.standardDeviation = std::sqrt(squares / (n - 1));
    }
    plain.minimum = *std::min_element(readings.begin(), readings.end());
    plain.maximum = *std::max_element(readings.begin(), readings.end());
    plain.peakToPeak = qint64(plain.maximum) - plain.minimum;
    if (band) {
        int inside = 0;
        for (qint32 reading : readings)
            inside += band->lower <= reading && reading <= band->upper;
        plain.shareInside = double(inside) / n;
    }
    return plain;
}

// Agreement to a share of the larger (zero only with zero).
inline bool closeTo(double got, double expected, double share)
{
    return std::abs(got - expected) <= share * std::max(std::abs(got), std::abs(expected));
}

inline QString describe(const analysis::WindowStatistics &s)
{
    return QStringLiteral("count %1 mean %2 sd %3 min %4 max %5 p2p %6 share %7")
        .arg(s.count)
        .arg(s.mean, 0, 'g', 17)
        .arg(s.standardDeviation, 0, 'g', 17)
        .arg(s.minimum)
        .arg(s.maximum)
        .arg(s.peakToPeak)
        .arg(s.shareInside ? QString::number(*s.shareInside, 'g', 17) : QStringLiteral("none"));
}

// Every field as the plain computation has it: the mean to a few units of the last place (the
// plain one is the sum, exact, divided once), the deviation to 1e-9 of it. Far closer than any
// real fault comes near 2^24 (a float mean is off by 1e-11, one pass in double by far more), far
// wider than the plain computation's rounding of its squares.
inline bool sameStatistics(const analysis::WindowStatistics &got,
                           const analysis::WindowStatistics &plain)
{
    return got.count == plain.count && closeTo(got.mean, plain.mean, 1e-15) &&
           closeTo(got.standardDeviation, plain.standardDeviation, 1e-9) &&
           got.minimum == plain.minimum && got.maximum == plain.maximum &&
           got.peakToPeak == plain.peakToPeak &&
           got.shareInside.has_value() == plain.shareInside.has_value() &&
           (!got.shareInside || closeTo(*got.shareInside, *plain.shareInside, 1e-15));
}

#define COMPARE_STATISTICS(got, plain)                                                             \
    QVERIFY2(sameStatistics(got, plain),                                                           \
             qPrintable(                                                                           \
                 QStringLiteral("got      %1\nexpected %2").arg(describe(got), describe(plain))))
