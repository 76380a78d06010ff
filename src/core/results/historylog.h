#pragma once

#include "format/lineformat.h"
#include "serial/reading.h"

#include <QString>

#include <vector>

// The readings of the history, oldest first: a ring of compact records that keeps the newest
// `capacity` of them. The text of a line is made only when it is asked for, so a full history of
// 600,000 readings takes 16 bytes a reading instead of a text document's several hundred.
// Not shared between threads.
class HistoryLog
{
public:
    static constexpr int defaultCapacity = 600000;

    explicit HistoryLog(int capacity = defaultCapacity);

    int capacity() const { return limit; }
    int size() const { return int(ring.size()); }
    bool isFull() const { return size() == limit; }

    // Adds the readings, oldest first; once full, each new reading pushes out the oldest. Returns
    // how many readings went out at the top, counting those of the batch that did not fit: a
    // reading held at i before is at i minus that after.
    int append(const ReadingBatch &batch);
    // Empties the log and gives its memory back.
    void clear();

    // i from 0 (the oldest) to size() - 1.
    const Reading &at(int i) const;
    // The history line of reading i.
    QString line(int i) const;

private:
    int limit;
    // Grows up to the limit; from then on `oldest` goes round it.
    std::vector<Reading> ring;
    int oldest = 0;
    // Lines are mostly asked for in order; the prefix is made again only for another second.
    mutable lineformat::TimeStamper stamper;
};
