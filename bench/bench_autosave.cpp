// Timed-save writer: the cost of one ordinary tick (baseline) against the tick that writes a
// full backlog after a long outage, and the memory the full backlog holds.
#include "benchsupport.h"
#include "historyfile.h"
#include "linebacklog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int backlogLines = 600000; // AutoSaveFile::defaultBacklogLimit
constexpr int linesPerTick = 18432;  // one second at the link's top rate (921600 baud)

QStringList lines(int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("(2024-05-06 07:08:09)     ") + QString::number(1000000 + i);
    return out;
}

double msToAppend(const QString &path, const QStringList &batch)
{
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        QFile::remove(path);
        QElapsedTimer clock;
        clock.start();
        if (!appendHistoryLines(path, batch))
            std::printf("write failed\n");
        best = qMin(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("AutoSave0.txt");

    const double tickMs = msToAppend(path, lines(linesPerTick));
    const long before = long(benchsupport::residentBytes() / 1024);
    LineBacklog backlog(backlogLines);
    backlog.hold(path, lines(backlogLines + 1000));
    const long held = long(benchsupport::residentBytes() / 1024) - before;
    const double fullMs = msToAppend(path, backlog.linesFor(path));

    std::printf("tick of %d lines (baseline): %.2f ms\n", linesPerTick, tickMs);
    std::printf("full backlog of %d lines: %.2f ms (%.1fx the baseline)\n", backlog.size(), fullMs,
                fullMs / tickMs);
    std::printf("memory held by the full backlog: %ld KiB (%.0f bytes a line)\n", held,
                held * 1024.0 / backlog.size());
    return 0;
}
