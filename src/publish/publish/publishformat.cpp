/*
 * Builds the topic root and the JSON text of the three kinds of message. The free functions keep
 * no state; SecondStatistics does, summing what add() brings until takeMessage() writes the
 * figures and clears them. Readings and statistics are appended piece by piece, which works
 * without escaping because they hold only numbers, nulls and fixed keys. The status carries free
 * strings such as the port, so it goes through QJsonDocument, which escapes them.
 */
#include "publish/publishformat.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace publishformat {

namespace {

QString serialNumberText(int number)
{
    // Five digits is the least width, not a limit: 42 gives "S00042", 123456 gives "S123456".
    return QStringLiteral("S%1").arg(number, 5, 10, QLatin1Char('0'));
}

QByteArray number(double value)
{
    // JSON has no NaN or infinity; either one written as text would make the whole message
    // unparsable.
    if (!std::isfinite(value))
        return QByteArrayLiteral("null");
    // Shortest text that reads back as the same double.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString defaultTopicRoot(std::optional<int> serialNumber, const QString &portName)
{
    QString level;
    if (serialNumber) {
        level = serialNumberText(*serialNumber);
    } else {
        // The part after the last '/': "/dev/ttyUSB0" gives "ttyUSB0", and a name without a '/'
        // stays whole. A name that ends in '/' gives nothing and falls to "unknown" below.
        level = portName.section(QLatin1Char('/'), -1);
        for (QChar &c : level)
            if (c == QLatin1Char('+') || c == QLatin1Char('#') || c == QChar(0))
                c = QLatin1Char('_');
        if (level.isEmpty())
            level = QStringLiteral("unknown");
    }
    return QStringLiteral("lx40k/") + level;
}

QString cleanTopicRoot(const QString &root)
{
    QString cleaned = root.trimmed();
    // Takes off every trailing '/', so "plant/a//" becomes "plant/a" and "/" becomes empty.
    while (cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    if (cleaned.contains(QLatin1Char('+')) || cleaned.contains(QLatin1Char('#')) ||
        cleaned.contains(QChar(0)))
        return {};
    return cleaned;
}

QByteArray readingsMessage(qint64 sequence, const ReadingBatch &readings)
{
    // An empty batch is still a valid message: t0 is 0 and both arrays are empty.
    const qint64 t0 = readings.isEmpty() ? 0 : readings.first().arrivalMs;
    QByteArray text;
    // About 14 characters a reading.
    text.reserve(48 + readings.size() * 14);
    text += "{\"seq\":";
    text += QByteArray::number(sequence);
    text += ",\"t0\":";
    text += QByteArray::number(t0);
    text += ",\"dt\":[";
    for (int i = 0; i < readings.size(); ++i) {
        if (i > 0)
            text += ',';
        // Relative to the first reading, to keep the numbers short: arrivals 5000, 5000 and 5010
        // give 0,0,10. The two arrays must run in the same order, as a receiver pairs them by
        // index.
        text += QByteArray::number(readings[i].arrivalMs - t0);
    }
    text += "],\"d\":[";
    for (int i = 0; i < readings.size(); ++i) {
        if (i > 0)
            text += ',';
        text += QByteArray::number(readings[i].distance);
    }
    text += "]}";
    return text;
}

void SecondStatistics::add(const ReadingBatch &readings)
{
    for (const Reading &reading : readings)
        sums.add(reading.distance);
}

QByteArray SecondStatistics::takeMessage(qint64 timeMs, qint64 elapsedMs, qint64 droppedTotal)
{
    // The figures are taken out before sums is cleared at the end. The rate scales by 10000.0,
    // milliseconds to seconds times ten, then rounds and divides by ten: 18432 readings in 1003 ms
    // give 183769 and so 18376.9.
    const analysis::WindowStatistics s = sums.statistics();
    const bool any = s.count > 0;
    // To a tenth of a reading a second: the clock's own jitter is larger.
    const double rate = elapsedMs > 0 ? std::round(s.count * 10000.0 / elapsedMs) / 10 : 0.0;
    QByteArray text = "{\"time\":" + QByteArray::number(timeMs);
    text += ",\"count\":" + QByteArray::number(s.count);
    text += ",\"rate\":" + number(rate);
    text += ",\"mean\":" + (any ? number(s.mean) : QByteArrayLiteral("null"));
    text += ",\"sd\":" + (s.count > 1 ? number(s.standardDeviation) : QByteArrayLiteral("null"));
    text += ",\"min\":" + (any ? QByteArray::number(s.minimum) : QByteArrayLiteral("null"));
    text += ",\"max\":" + (any ? QByteArray::number(s.maximum) : QByteArrayLiteral("null"));
    text += ",\"dropped\":" + QByteArray::number(droppedTotal) + '}';
    sums = {};
    return text;
}

QByteArray statusMessage(const Status &status)
{
    QJsonObject object{{QStringLiteral("state"),
                        status.online ? QStringLiteral("online") : QStringLiteral("offline")}};
    // An offline message says nothing of link, port or sensor, even when the fields are filled.
    if (status.online) {
        object.insert(QStringLiteral("link"),
                      status.linkOpen ? QStringLiteral("open") : QStringLiteral("closed"));
        object.insert(QStringLiteral("port"), status.port);
        if (status.serialNumber)
            object.insert(QStringLiteral("serialNumber"), serialNumberText(*status.serialNumber));
        if (status.softwareVersion)
            object.insert(QStringLiteral("softwareVersion"), *status.softwareVersion);
    }
    if (!status.program.isEmpty())
        object.insert(QStringLiteral("program"), status.program);
    // As a double, which holds whole milliseconds exactly up to 2^53. A time of zero or less is
    // left out.
    if (status.timeMs > 0)
        object.insert(QStringLiteral("time"), double(status.timeMs));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace publishformat
