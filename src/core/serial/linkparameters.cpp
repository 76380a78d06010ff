/*
 * Turns connection settings held as text into usable values, with a fixed fallback for unknown
 * input, and builds the port list.
 */
#include "serial/linkparameters.h"

namespace linkparameters {

int parityCode(const QString &text)
{
    static const struct
    {
        const char *name;
        int code;
    } parities[] = {{"None", 0}, {"Even", 2}, {"Odd", 3}, {"Space", 4}, {"Mark", 5}};
    for (const auto &parity : parities) {
        if (text == QLatin1String(parity.name))
            return parity.code;
    }
    return -1;
}

int storedBaudIndex(const QVariant &stored, int itemCount)
{
    bool ok = false;
    // Going through text lets an index stored as a number or as a string read alike; a missing
    // setting becomes empty text and fails the conversion.
    const int index = stored.toString().toInt(&ok, 10);
    if (!ok || index < 0 || index >= itemCount)
        return 0;
    return index;
}

QStringList extraPortNames(const QString &value, QChar separator)
{
    return value.split(separator, Qt::SkipEmptyParts);
}

QStringList mergePortNames(const QStringList &systemPorts, const QStringList &extraPorts)
{
    QStringList names = systemPorts;
    for (const QString &name : extraPorts) {
        // The check runs against the growing list, so an extra name given twice is added once.
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace linkparameters
