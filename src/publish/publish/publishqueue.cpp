/*
 * Keeps the waiting readings in one deque with two uses: take() removes from the front for
 * sending, takeUnseen() copies from the back for statistics and removes nothing. The count unseen
 * marks that back part and must never exceed the size.
 */
#include "publish/publishqueue.h"

#include <algorithm>

void PublishQueue::push(const ReadingBatch &readings)
{
    waiting.insert(waiting.end(), readings.cbegin(), readings.cend());
    unseen += readings.size();
    // Cap 100 with 90 waiting and 30 pushed: the 20 oldest go.
    const qint64 over = size() - cap;
    if (over > 0) {
        waiting.erase(waiting.begin(), waiting.begin() + over);
        droppedReadings += over;
        unseen = std::min(unseen, size());
    }
}

ReadingBatch PublishQueue::take(int maxReadings)
{
    const qint64 count = std::min<qint64>(maxReadings, size());
    ReadingBatch readings(static_cast<int>(count));
    std::copy(waiting.begin(), waiting.begin() + count, readings.begin());
    waiting.erase(waiting.begin(), waiting.begin() + count);
    unseen = std::min(unseen, size());
    return readings;
}

ReadingBatch PublishQueue::takeUnseen()
{
    ReadingBatch readings(static_cast<int>(unseen));
    std::copy(waiting.end() - unseen, waiting.end(), readings.begin());
    unseen = 0;
    return readings;
}
