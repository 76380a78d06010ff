#pragma once

#include <QByteArray>
#include <QTest>
#include <QVector>

// Where two lists of readings part, for a failure message: empty when they are equal, else the
// sizes, the index where they part and the readings around it.
QByteArray readingsDifference(const QVector<int> &actual, const QVector<int> &expected);

#define COMPARE_READINGS(actual, expected)                                                         \
    do {                                                                                           \
        const QByteArray parted = readingsDifference(actual, expected);                            \
        QVERIFY2(parted.isEmpty(), parted.constData());                                            \
    } while (false)
