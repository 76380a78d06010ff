#include "analysis/windowstatistics.h"

// To be written (the analysis helper): these return empty results until then.
namespace analysis {

WindowStatistics computeStatistics(const qint32 *distances, qint64 count,
                                   std::optional<ToleranceBand> band)
{
    Q_UNUSED(distances)
    Q_UNUSED(count)
    Q_UNUSED(band)
    return {};
}

Histogram computeHistogram(const qint32 *distances, qint64 count, int maxBins)
{
    Q_UNUSED(distances)
    Q_UNUSED(count)
    Q_UNUSED(maxBins)
    return {};
}

QVector<AllanPoint> overlappingAllanDeviation(const qint32 *distances, qint64 count,
                                              double readingsPerSecond)
{
    Q_UNUSED(distances)
    Q_UNUSED(count)
    Q_UNUSED(readingsPerSecond)
    return {};
}

} // namespace analysis
