#include "statistics.h"

#include <cmath>

namespace statistics {

QString timePrefix(const QDateTime &time)
{
    return time.toString(QStringLiteral("(yyyy-MM-dd hh:mm:ss)  "));
}

const QString &TimeStamper::prefixAt(qint64 msecsSinceEpoch)
{
    // Floor division: times before 1970 belong to the second that starts before them.
    const qint64 at =
        msecsSinceEpoch >= 0 ? msecsSinceEpoch / 1000 : -((-msecsSinceEpoch + 999) / 1000);
    if (at != second) {
        second = at;
        prefix = timePrefix(QDateTime::fromMSecsSinceEpoch(at * 1000));
    }
    return prefix;
}

QString historyLine(const QString &timePrefix, int distance)
{
    QString line;
    line.reserve(timePrefix.size() + 3 + 11);
    line += timePrefix;
    line += QLatin1String("   ");
    line += QString::number(distance);
    return line;
}

QString historyLine(const QDateTime &time, int distance)
{
    return historyLine(timePrefix(time), distance);
}

MeanStd meanAndStd(const int *readings, int count, qint64 sum)
{
    if (count <= 1)
        return {};
    // Every partial sum of up to 1000 32-bit readings is an integer below 2^53, exact in double,
    // so the running integer sum gives the same quotient as summing in double.
    const float mean = float(double(sum) / count);
    const double m = mean;
    double squares = 0;
    for (int i = 0; i < count; ++i) {
        const double d = readings[i] - m;
        squares += d * d;
    }
    return {mean, float(std::sqrt(squares / (count - 1)))};
}

MeanStd meanAndStd(const int *readings, int count)
{
    qint64 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += readings[i];
    return meanAndStd(readings, count, sum);
}

} // namespace statistics
