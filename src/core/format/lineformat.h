#pragma once

#include <QDateTime>
#include <QString>

#include <limits>

// The line of a reading, as the history shows it and every saved history file holds it.
namespace lineformat {

// "(yyyy-MM-dd hh:mm:ss)", five spaces, the reading in decimal.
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

} // namespace lineformat
