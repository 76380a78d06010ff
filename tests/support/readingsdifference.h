#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTest>
#include <QVector>

// Where two lists of readings part, for a failure message: empty when they are equal, else the
// sizes, the index where they part and the readings around it, each shown by show (its way of
// showing named by shownAs).
template <typename List, typename Show>
QByteArray listDifference(const List &actual, const List &expected, Show show, const char *shownAs)
{
    int i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    if (i == actual.size() && i == expected.size())
        return QByteArray();
    auto around = [i, &show](const List &list) {
        QStringList shown;
        for (int k = qMax(0, i - 2); k < qMin(int(list.size()), i + 3); ++k)
            shown << show(list.at(k));
        return shown.join(QLatin1Char(' '));
    };
    return QStringLiteral("%1 and %2 readings part at %3: [%4] against [%5] (%6, from %7)")
        .arg(actual.size())
        .arg(expected.size())
        .arg(i)
        .arg(around(actual), around(expected), QLatin1String(shownAs))
        .arg(qMax(0, i - 2))
        .toLocal8Bit();
}

// The same for distances, shown in hex.
QByteArray readingsDifference(const QVector<int> &actual, const QVector<int> &expected);

#define COMPARE_READINGS(actual, expected)                                                         \
    do {                                                                                           \
        const QByteArray parted = readingsDifference(actual, expected);                            \
        QVERIFY2(parted.isEmpty(), parted.constData());                                            \
    } while (false)
