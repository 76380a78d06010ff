/*
 * Writes a reading and its time as one line of text, for the history or for a CSV record. The
 * plain functions format the time on each call; the two stampers keep the text of the last second
 * they met and format again when the second changes. Their initial second is the lowest qint64,
 * which no division by 1000 can yield, so the first call formats.
 */
#include "format/lineformat.h"

namespace lineformat {

namespace {
// Floor division: times before 1970 belong to the second that starts before them.
qint64 secondOf(qint64 msecsSinceEpoch)
{
    // Plain division rounds toward zero and would put -1 ms into second 0. Here -1 gives -((1 +
    // 999) / 1000) = -1, and -1000 gives -1 too.
    return msecsSinceEpoch >= 0 ? msecsSinceEpoch / 1000 : -((-msecsSinceEpoch + 999) / 1000);
}
} // namespace

QString timePrefix(const QDateTime &time)
{
    return time.toString(QStringLiteral("(yyyy-MM-dd hh:mm:ss)  "));
}

const QString &TimeStamper::prefixAt(qint64 msecsSinceEpoch)
{
    const qint64 at = secondOf(msecsSinceEpoch);
    if (at != second) {
        second = at;
        prefix = timePrefix(QDateTime::fromMSecsSinceEpoch(at * 1000));
    }
    return prefix;
}

QString historyLine(const QString &timePrefix, int distance)
{
    QString line;
    // Three blanks and up to 11 characters for an int, as in "-2147483648", so the appends need no
    // second allocation.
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

QString csvTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss.zzz"));
}

QString csvLine(const QString &time, int distance)
{
    QString line;
    line.reserve(time.size() + 1 + 11);
    line += time;
    line += QLatin1Char(',');
    line += QString::number(distance);
    return line;
}

QString csvLine(const QDateTime &time, int distance)
{
    return csvLine(csvTime(time), distance);
}

const QString &CsvTimeStamper::timeAt(qint64 msecsSinceEpoch)
{
    const qint64 at = secondOf(msecsSinceEpoch);
    if (at != second) {
        second = at;
        time = csvTime(QDateTime::fromMSecsSinceEpoch(at * 1000));
    }
    // Local time moves by whole seconds against the epoch, so the milliseconds are the epoch's.
    const int milliseconds = int(msecsSinceEpoch - at * 1000);
    // The cached text ends in three digits, which are overwritten in place: 7 ms becomes "007".
    // The non-const data() detaches first, so a copy the caller kept is unchanged.
    QChar *digits = time.data() + time.size() - 3;
    digits[0] = QLatin1Char(char('0' + milliseconds / 100));
    digits[1] = QLatin1Char(char('0' + milliseconds / 10 % 10));
    digits[2] = QLatin1Char(char('0' + milliseconds % 10));
    return time;
}

} // namespace lineformat
