#pragma once

#include "serial/reading.h"

#include <QHash>
#include <QString>
#include <QVector>

// Lines whose write failed, each kept with the file it was meant for, for a later write. A line
// waits as its reading (16 bytes, not its text): a long fault holds many of them.
// Bounded: when full, the oldest lines give way to the newest.
class LineBacklog
{
public:
    // The waiting lines of one file, in the order they came.
    struct Batch
    {
        QString path;
        ReadingBatch readings;
    };

    explicit LineBacklog(int limit) : maxLines(limit) {}

    // The lines of these batches, all files together.
    static qint64 lineCount(const QVector<Batch> &batches);

    // Appends the lines to those waiting for the same file (a file not yet waiting comes last);
    // returns how many of the oldest lines had to go for them.
    int hold(const QString &path, const ReadingBatch &newReadings);
    // The lines waiting for path, oldest first.
    ReadingBatch readingsFor(const QString &path) const;
    // The lines waiting for path are gone (written).
    void release(const QString &path);
    // Offers the waiting lines to write(path, readings), file by file, oldest first; the files
    // whose write returns true leave the backlog.
    template <typename Write> void writeOut(Write write);
    // The waiting lines move to the file newPath(path); lines of files that meet keep the order
    // in which their files began to wait.
    template <typename Rename> void rename(Rename newPath);
    void clear();

    // In the order in which their files began to wait.
    const QVector<Batch> &batches() const { return waiting; }
    bool isEmpty() const { return waiting.isEmpty(); }
    int size() const { return heldLines; }
    int limit() const { return maxLines; }

private:
    int indexOf(const QString &path) const;

    int maxLines;
    int heldLines = 0;
    QVector<Batch> waiting;
};

template <typename Write> void LineBacklog::writeOut(Write write)
{
    QVector<Batch> kept;
    for (Batch &batch : waiting) {
        if (write(batch.path, batch.readings))
            heldLines -= batch.readings.size();
        else
            kept.append(std::move(batch));
    }
    waiting = std::move(kept);
}

template <typename Rename> void LineBacklog::rename(Rename newPath)
{
    QVector<Batch> renamed;
    QHash<QString, int> indexByPath;
    for (Batch &batch : waiting) {
        const QString path = newPath(batch.path);
        const auto found = indexByPath.constFind(path);
        if (found == indexByPath.constEnd()) {
            indexByPath.insert(path, renamed.size());
            renamed.append({path, std::move(batch.readings)});
        } else {
            renamed[*found].readings += batch.readings;
        }
    }
    waiting = std::move(renamed);
}
