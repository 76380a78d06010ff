#include "format/lineformat.h"

namespace lineformat {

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

} // namespace lineformat
