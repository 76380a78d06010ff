/*
 * Finds the first index where two lists differ and describes it with the readings nearby.
 */
#include "readingsdifference.h"

#include <QStringList>

QByteArray readingsDifference(const QVector<int> &actual, const QVector<int> &expected)
{
    int i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    if (i == actual.size() && i == expected.size())
        return QByteArray();
    // Shows up to two readings before the parting and two after it: for i = 5, indexes 3 to 7. A
    // list that ends at i shows just its last two. 255 reads 0000ff.
    auto around = [i](const QVector<int> &list) {
        QStringList hex;
        for (int k = qMax(0, i - 2); k < qMin(list.size(), i + 3); ++k)
            hex << QString::number(list.at(k), 16).rightJustified(6, QLatin1Char('0'));
        return hex.join(QLatin1Char(' '));
    };
    return QStringLiteral("%1 and %2 readings part at %3: [%4] against [%5] (hex, from %6)")
        .arg(actual.size())
        .arg(expected.size())
        .arg(i)
        .arg(around(actual), around(expected))
        .arg(qMax(0, i - 2))
        .toLocal8Bit();
}
