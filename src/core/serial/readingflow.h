#pragma once

#include "serial/reading.h"

// How the serial worker hands reading batches to a taker that may fall behind (the window, at
// the end of the statistics worker). Batches handed over and not yet taken are counted; at the
// limit an arrival's readings wait in one pending batch, which grows with each arrival and goes
// out as a whole when a batch is taken. The pending batch has a cap: readings beyond it are
// dropped, newest first, and counted, so a device that sends faster than the window can take
// costs bounded memory and a known number of readings.
class ReadingFlow
{
public:
    // 921600 baud, 10 bits a byte, 5 bytes a frame.
    static constexpr int lineRate = 18432;
    // A batch at the line rate is what the serial worker gathers in 35 ms (about 650 readings),
    // and one makes the trip serial → statistics → window → serial in well under a millisecond
    // while the window keeps up. Four in flight is then plenty; a slower window merges batches
    // instead, and fewer, larger batches cost it less.
    static constexpr int defaultMaxOutstanding = 4;
    // Two seconds of a device sending at five times the line rate (USB adapters ignore the baud
    // rate): a window stalled that long loses nothing. At 16 bytes a reading that is 2.9 MB, and
    // with every batch in flight full as well at most (4 + 1) × 2.9 MB ≈ 15 MB.
    static constexpr int defaultPendingCap = 2 * 5 * lineRate;

    explicit ReadingFlow(int maxOutstanding = defaultMaxOutstanding,
                         int pendingCap = defaultPendingCap);

    // An arrival's readings. Returns the batch to hand over now; empty while the taker is behind.
    ReadingBatch arrived(const ReadingBatch &readings);
    // The taker took a batch. Returns the pending batch when it is now due, else an empty one.
    ReadingBatch taken();
    // The link ended. Returns the pending batch, which goes out whatever the count (a close
    // loses nothing); the count and the drops start afresh. Batches still in flight are then
    // acknowledged into the next link, which admits that many more: bounded, and a lost
    // acknowledgement cannot hold a new link back.
    ReadingBatch reset();

    qint64 droppedReadings() const { return dropped; }
    int outstandingBatches() const { return outstanding; }
    int pendingReadings() const { return pending.size(); }

private:
    ReadingBatch handOver(ReadingBatch batch);

    int maxOutstanding;
    int pendingCap;
    int outstanding = 0;
    ReadingBatch pending;
    qint64 dropped = 0;
};
