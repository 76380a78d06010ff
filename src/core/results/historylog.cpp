/*
 * Keeps the newest readings in a vector that first grows to the limit and is then overwritten in
 * place, with `oldest` marking the slot where the sequence starts.
 */
#include "results/historylog.h"
#include "format/lineformat.h"

#include <QtGlobal>

#include <algorithm>

HistoryLog::HistoryLog(int capacity) : limit(qMax(1, capacity)) {}

int HistoryLog::append(const ReadingBatch &batch)
{
    // With limit 5, 4 readings held and a batch of 3, dropped is 2: one reading fills the last
    // slot, the other two overwrite slots 0 and 1, and oldest ends at 2.
    const int dropped = int(qMax<qint64>(0, qint64(size()) + batch.size() - limit));
    // Of a batch larger than the whole log only its newest readings can stay.
    auto from = batch.cbegin() + qMax(0, batch.size() - limit);
    const int growBy = std::min<qint64>(batch.cend() - from, limit - size());
    if (growBy > 0) {
        // Grown by doubling as usual, but never beyond the limit.
        const size_t needed = ring.size() + size_t(growBy);
        if (needed > ring.capacity())
            ring.reserve(std::min<size_t>(limit, std::max(needed, 2 * ring.capacity())));
        ring.insert(ring.end(), from, from + growBy);
        from += growBy;
    }
    for (; from != batch.cend(); ++from) {
        ring[size_t(oldest)] = *from;
        oldest = oldest + 1 == limit ? 0 : oldest + 1;
    }
    return dropped;
}

void HistoryLog::clear()
{
    // A vector's own clear() would keep its capacity; swapping with an empty temporary releases
    // the memory.
    std::vector<Reading>().swap(ring);
    oldest = 0;
}

const Reading &HistoryLog::at(int i) const
{
    Q_ASSERT(i >= 0 && i < size());
    const int slot = oldest + i;
    return ring[size_t(slot >= limit ? slot - limit : slot)];
}

QString HistoryLog::line(int i) const
{
    const Reading &reading = at(i);
    return lineformat::historyLine(stamper.prefixAt(reading.arrivalMs), reading.distance);
}
