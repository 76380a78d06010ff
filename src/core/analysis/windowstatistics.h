#pragma once

#include <QMetaType>
#include <QVector>
#include <QtGlobal>

#include <optional>

// Numbers an engineer asks of a window of readings (distances in cm, oldest first). Plain
// deterministic code; the evaluation worker runs it off the window's thread.
namespace analysis {

// Inclusive limits in cm.
struct ToleranceBand
{
    qint32 lower = 0;
    qint32 upper = 0;
};

struct WindowStatistics
{
    qint64 count = 0;
    double mean = 0;
    double standardDeviation = 0; // sample (n - 1); 0 below two readings
    qint32 minimum = 0;
    qint32 maximum = 0;
    qint64 peakToPeak = 0;
    // The share (0 to 1) of readings within the band, when a band is given and count > 0.
    std::optional<double> shareInside;
};

// Exact for readings up to 2^24 and windows up to the history's 600,000: the sums are kept in
// integers and the deviation takes a second pass.
WindowStatistics computeStatistics(const qint32 *distances, qint64 count,
                                   std::optional<ToleranceBand> band);

// Bins chosen from the spread: whole centimetres while the spread is small (at most maxBins
// wide), else a "nice" width (1, 2, 5 × 10^k cm) giving at most maxBins bins.
struct Histogram
{
    qint64 firstBinStart = 0; // cm, the lower edge of bin 0 (inclusive)
    qint64 binWidth = 1;      // cm
    QVector<qint64> counts;
};
constexpr int maxHistogramBins = 100;
Histogram computeHistogram(const qint32 *distances, qint64 count, int maxBins = maxHistogramBins);

// The overlapping Allan deviation for averaging lengths m = 1, 2, 4, ... readings while
// m <= count / 4; tau in seconds is m / readingsPerSecond (0 when the rate is unknown).
struct AllanPoint
{
    qint64 m = 0;
    double tauSeconds = 0;
    double deviation = 0;
};
QVector<AllanPoint> overlappingAllanDeviation(const qint32 *distances, qint64 count,
                                              double readingsPerSecond);

} // namespace analysis
