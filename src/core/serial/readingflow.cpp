/*
 * Limits the batches in flight by counting handovers against acknowledgements, and merges what
 * arrives in between. Each batch that arrived() or taken() returns needs one later taken() call,
 * or the count stays up.
 */
#include "serial/readingflow.h"

#include <utility>

ReadingFlow::ReadingFlow(int maxOutstanding, int pendingCap)
    : maxOutstanding(maxOutstanding), pendingCap(pendingCap)
{
}

ReadingBatch ReadingFlow::arrived(const ReadingBatch &readings)
{
    if (readings.isEmpty())
        return {};
    if (outstanding < maxOutstanding && pending.isEmpty())
        return handOver(readings);
    const int room = qMax(0, pendingCap - pending.size());
    // With a cap of 10, 8 pending and 5 arriving, the first 2 are kept and 3 counted as dropped.
    const int kept = qMin(room, readings.size());
    pending.append(readings.mid(0, kept));
    dropped += readings.size() - kept;
    if (outstanding < maxOutstanding)
        return handOver(std::exchange(pending, {}));
    return {};
}

ReadingBatch ReadingFlow::taken()
{
    // Acknowledgements from before a reset() can arrive at zero; the count must not go negative.
    if (outstanding > 0)
        --outstanding;
    if (pending.isEmpty() || outstanding >= maxOutstanding)
        return {};
    return handOver(std::exchange(pending, {}));
}

ReadingBatch ReadingFlow::reset()
{
    outstanding = 0;
    dropped = 0;
    return std::exchange(pending, {});
}

ReadingBatch ReadingFlow::handOver(ReadingBatch batch)
{
    ++outstanding;
    return batch;
}
