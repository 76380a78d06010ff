#pragma once

#include <QtGlobal>

#include <cmath>
#include <vector>

// The overlapping Allan deviation as textbooks write it, for m = 1, 2, 4, ... while m <= count / 4:
// every mean of m readings summed afresh (exact in double, below 2^53), half the mean square of
// the differences between each mean and the one m readings later. Slow (count^2 additions in
// all), for the tests to check against and the benchmark to time against.
inline std::vector<double> plainOverlappingAllan(const qint32 *readings, qint64 count)
{
    std::vector<double> deviations;
    for (qint64 m = 1; m <= count / 4; m *= 2) {
        double total = 0;
        const qint64 terms = count - 2 * m + 1;
        for (qint64 j = 0; j < terms; ++j) {
            double first = 0, second = 0;
            for (qint64 i = 0; i < m; ++i) {
                first += readings[j + i];
                second += readings[j + m + i];
            }
            const double difference = (second - first) / double(m);
            total += difference * difference;
        }
        deviations.push_back(std::sqrt(total / (2.0 * double(terms))));
    }
    return deviations;
}
