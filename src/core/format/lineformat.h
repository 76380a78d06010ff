#pragma once

#include <QDateTime>
#include <QString>

#include <limits>

// The line of a reading, as the history shows it and every saved history file holds it; and
// the line of a reading in a CSV record.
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

// The first line of a CSV record, naming its two columns.
constexpr char csvHeader[] = "time,distance_cm";

// "yyyy-MM-ddThh:mm:ss.zzz": ISO 8601 local time with milliseconds, no zone.
QString csvTime(const QDateTime &time);
// A record line without its line end: the time, a comma, the reading in decimal. No field ever
// needs quotes.
QString csvLine(const QString &time, int distance);
QString csvLine(const QDateTime &time, int distance);

// CSV times for a stream of readings: the local date and time are formatted once per second, as
// for TimeStamper, and only the three digits of the milliseconds per reading.
class CsvTimeStamper
{
public:
    // Valid until the next call.
    const QString &timeAt(qint64 msecsSinceEpoch);

private:
    qint64 second = std::numeric_limits<qint64>::min();
    QString time;
};

} // namespace lineformat
