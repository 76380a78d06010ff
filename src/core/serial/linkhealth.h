#pragma once

#include <QMetaType>
#include <QtGlobal>

// What the serial worker counts about the line since the link opened: the engineer's answer to
// "is the line clean".
struct LinkHealth
{
    qint64 dataFrames = 0;        // readings cut, good checksum
    qint64 badChecksums = 0;      // frames (data or answer) whose checksum did not match
    qint64 skippedBytes = 0;      // bytes between frames that belonged to none
    qint64 answers = 0;           // answer frames, awaited or not
    qint64 unawaitedAnswers = 0;  // answers no command was waiting for
    qint64 droppedReadings = 0;   // by the flow, as readingsDropped_signal tells
    qint64 longestGapMs = 0;      // the longest time between two arrivals of bytes (to 10 ms)
    double readingsPerSecond = 0; // over the last second
};
Q_DECLARE_METATYPE(LinkHealth)
