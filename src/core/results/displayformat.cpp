/*
 * Formats label figures and derives a reading rate from a short queue of tick samples, rebuilt
 * whenever the clock or the count steps back.
 */
#include "results/displayformat.h"

namespace {
constexpr qint64 rateWindowMs = 1000;
}

namespace displayformat {

QString generalNumber(double value)
{
    return QString::number(value, 'g', 6);
}

std::optional<qint64> readingsPerSecond(qint64 previousCount, qint64 count, qint64 dtMs)
{
    if (dtMs <= 0)
        return std::nullopt;
    const qint64 newReadings = count >= previousCount ? count - previousCount : count;
    return newReadings * 1000 / dtMs;
}

qint64 ReadingRate::tick(qint64 nowMs, qint64 count)
{
    if (!samples.empty() && nowMs < samples.back().ms)
        samples.clear();
    // With samples at 200 ms spacing and a count falling from 500 to 30, the queue restarts as
    // {previous tick, 0}, so the figure is 30 * 1000 / 200 = 150.
    if (!samples.empty() && count < samples.back().count) {
        const qint64 previousMs = samples.back().ms;
        samples.clear();
        samples.push_back({previousMs, 0});
    }
    samples.push_back({nowMs, count});
    while (samples.front().ms < nowMs - rateWindowMs)
        samples.pop_front();
    const Sample &oldest = samples.front();
    return readingsPerSecond(oldest.count, count, nowMs - oldest.ms).value_or(0);
}

} // namespace displayformat
