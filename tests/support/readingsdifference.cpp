/*
 * Compares distance lists through the shared template, supplying hex formatting.
 */
#include "readingsdifference.h"

QByteArray readingsDifference(const QVector<int> &actual, const QVector<int> &expected)
{
    return listDifference(
        actual, expected,
        [](int reading) {
            // Pads, never truncates: 255 gives 0000ff.
            return QString::number(reading, 16).rightJustified(6, QLatin1Char('0'));
        },
        "hex");
}
