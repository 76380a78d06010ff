/*
 * Formats the figures of the result labels and works out the reading rate between two ticks.
 */
#include "displayformat.h"

namespace displayformat {

QString generalNumber(double value)
{
    return QString::number(value, 'g', 6);
}

std::optional<qint64> readingsPerSecond(qint64 previousCount, qint64 count, qint64 dtMs)
{
    if (dtMs <= 0)
        return std::nullopt;
    // A count going from 500 to 30 gives 30 new readings; over 70 ms that is 30000 / 70 = 428.
    const qint64 newReadings = count >= previousCount ? count - previousCount : count;
    return newReadings * 1000 / dtMs;
}

} // namespace displayformat
