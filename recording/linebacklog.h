#pragma once

#include <QStringList>

// Lines whose write failed, oldest first, kept for the next write. Bounded: when full, the
// oldest lines give way to the newest.
class LineBacklog
{
public:
    explicit LineBacklog(int limit) : maxLines(limit) {}

    // Appends the lines; returns how many of the oldest lines had to go for them.
    int hold(const QStringList &newLines);
    void clear() { held.clear(); }

    const QStringList &lines() const { return held; }
    bool isEmpty() const { return held.isEmpty(); }
    int size() const { return held.size(); }
    int limit() const { return maxLines; }

private:
    int maxLines;
    QStringList held;
};
