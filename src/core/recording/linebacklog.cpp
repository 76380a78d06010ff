/*
 * Holds unwritten readings in one batch per file, with a running total that the limit is checked
 * against. Each change to the batches has to change heldLines by the same number, or hold trims
 * too much or too little.
 */
#include "recording/linebacklog.h"

qint64 LineBacklog::lineCount(const QVector<Batch> &batches)
{
    qint64 count = 0;
    for (const Batch &batch : batches)
        count += batch.readings.size();
    return count;
}

int LineBacklog::hold(const QString &path, const ReadingBatch &newReadings)
{
    if (newReadings.isEmpty())
        return 0;
    const int index = indexOf(path);
    if (index < 0)
        waiting.append({path, newReadings});
    else
        waiting[index].readings += newReadings;
    heldLines += newReadings.size();

    int dropped = 0;
    // With a limit of 8 and batches of 3 and 9, the first pass drops the whole first batch, the
    // second drops 1 from the next, and 4 is returned.
    while (heldLines > maxLines) {
        ReadingBatch &oldest = waiting.first().readings;
        const int excess = qMin(heldLines - maxLines, int(oldest.size()));
        oldest.erase(oldest.begin(), oldest.begin() + excess);
        heldLines -= excess;
        dropped += excess;
        // An emptied batch is removed, so isEmpty tells whether lines wait.
        if (oldest.isEmpty())
            waiting.removeFirst();
    }
    return dropped;
}

ReadingBatch LineBacklog::readingsFor(const QString &path) const
{
    const int index = indexOf(path);
    return index < 0 ? ReadingBatch() : waiting.at(index).readings;
}

void LineBacklog::release(const QString &path)
{
    const int index = indexOf(path);
    if (index < 0)
        return;
    heldLines -= waiting.at(index).readings.size();
    waiting.remove(index);
}

void LineBacklog::clear()
{
    waiting.clear();
    heldLines = 0;
}

int LineBacklog::indexOf(const QString &path) const
{
    for (int i = waiting.size() - 1; i >= 0; --i)
        if (waiting.at(i).path == path)
            return i;
    return -1;
}
