#pragma once

#include <QMetaType>
#include <QVector>

// One reading as it travels between the threads and is kept in the history: the distance of one
// data frame and the local clock's time of the read that took it in (the serial worker reads what
// about 10 ms brought at once), in milliseconds since the epoch. Text is made only where a reading
// is shown or written.
struct Reading
{
    qint64 arrivalMs = 0;
    qint32 distance = 0;
};

// The readings of one read of the arrived bytes (or several, when the receivers fall behind),
// oldest first.
using ReadingBatch = QVector<Reading>;

Q_DECLARE_METATYPE(Reading)
Q_DECLARE_METATYPE(ReadingBatch)
