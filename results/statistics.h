#pragma once

#include <QDateTime>
#include <QString>

#include <limits>

// The per-reading results: the history line and the statistics of the reading window.
namespace statistics {

constexpr int windowSize = 1000;

struct MeanStd
{
    float mean = 0;
    float std = 0;
};

// "(yyyy-MM-dd hh:mm:ss)", five spaces, the reading in decimal. This is also the line format
// of every saved history file.
QString historyLine(const QDateTime &time, int distance);
// The same line after a precomputed "(yyyy-MM-dd hh:mm:ss)  " prefix.
QString historyLine(const QString &timePrefix, int distance);
QString timePrefix(const QDateTime &time);

// Time prefixes for a stream of readings: the local time is formatted once per second, since
// converting and formatting it for every reading costs more than everything else per reading.
class TimeStamper
{
public:
    const QString &prefixAt(qint64 msecsSinceEpoch);

private:
    qint64 second = std::numeric_limits<qint64>::min();
    QString prefix;
};

// Mean and sample standard deviation of readings[0..count). The sum is taken in double and the
// mean rounded to float; the deviations are taken against that float mean. Fewer than two
// readings give 0 and 0. sum must be the exact sum of the readings (callers keep it running).
MeanStd meanAndStd(const int *readings, int count, qint64 sum);
MeanStd meanAndStd(const int *readings, int count);

} // namespace statistics
