#pragma once

#include "serial/reading.h"

#include <deque>

// The readings waiting for the broker, oldest first, bounded: beyond the cap the oldest go and
// are counted, so a broker that is away costs bounded memory and a known number of readings.
// Plain code; the publisher keeps it on its own thread.
class PublishQueue
{
public:
    explicit PublishQueue(qint64 capReadings) : cap(capReadings > 0 ? capReadings : 1) {}

    void push(const ReadingBatch &readings);
    // Up to maxReadings from the front, as one message's readings.
    ReadingBatch take(int maxReadings);
    // The readings pushed since the last call and not dropped since, for the second's
    // statistics.
    ReadingBatch takeUnseen();

    qint64 size() const { return qint64(waiting.size()); }
    qint64 capacity() const { return cap; }
    qint64 dropped() const { return droppedReadings; }

private:
    qint64 cap;
    std::deque<Reading> waiting;
    // How many of the newest have not been handed to takeUnseen.
    qint64 unseen = 0;
    qint64 droppedReadings = 0;
};
