// Timed-save writer: the cost of one tick at the link's top rate with the lines made on the
// writer's thread from the readings, against the lines made before the hand-over (how it was
// done before, the baseline); the tick that writes a full backlog after a long outage; and the
// memory a full backlog holds as readings against as text.
#include "benchsupport.h"
#include "format/lineformat.h"
#include "recording/autosavefile.h"
#include "recording/historyfile.h"
#include "recording/linebacklog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int backlogLines = AutoSaveFile::defaultBacklogLimit;
constexpr int linesPerTick = 18432; // one second at the link's top rate (921600 baud)
constexpr int rounds = 9;

// A second of readings as the serial worker cuts them: an arrival every 4 ms or so.
ReadingBatch tickOfReadings(qint64 startMs, int count)
{
    ReadingBatch readings;
    readings.reserve(count);
    for (int i = 0; i < count; ++i)
        readings.append({startMs + qint64(i) * 1000 / count, 10000 + (i * 7919) % 30000});
    return readings;
}

// The lines as the statistics worker used to make them, one by one, before the hand-over.
QStringList linesOf(const ReadingBatch &readings)
{
    lineformat::TimeStamper stamper;
    QStringList lines;
    lines.reserve(readings.size());
    for (const Reading &reading : readings)
        lines << lineformat::historyLine(stamper.prefixAt(reading.arrivalMs), reading.distance);
    return lines;
}

template <typename Run> double medianMs(const QString &path, Run run)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(path);
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + rounds / 2, times.end());
    return times[rounds / 2];
}

void check(bool written)
{
    if (!written)
        std::printf("write failed\n");
}

double residentKiB()
{
    return benchsupport::residentBytes() / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("AutoSave0.txt");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const ReadingBatch tick = tickOfReadings(now, linesPerTick);

    // The writer's thread alone.
    const QStringList madeBefore = linesOf(tick);
    const double writeLinesMs =
        medianMs(path, [&] { check(appendHistoryLines(path, madeBefore)); });
    const double writeReadingsMs = medianMs(path, [&] {
        lineformat::TimeStamper stamper;
        check(appendHistoryLines(path, tick, stamper));
    });

    // The whole tick: the lines made, the hand-over to the writer's thread, the write.
    QThread writerThread;
    writerThread.start();
    QSemaphore written;
    QObject textWriter; // the writer as it was, taking lines
    textWriter.moveToThread(&writerThread);
    auto *writer = new AutoSaveFile;
    writer->moveToThread(&writerThread);
    QObject::connect(
        writer, &AutoSaveFile::saveDone_signal, writer, [&written] { written.release(); },
        Qt::DirectConnection);
    const double wholeLinesMs = medianMs(path, [&] {
        const QStringList lines = linesOf(tick);
        QMetaObject::invokeMethod(
            &textWriter,
            [&path, &written, lines] {
                check(appendHistoryLines(path, lines));
                written.release();
            },
            Qt::QueuedConnection);
        written.acquire();
    });
    const double wholeReadingsMs = medianMs(path, [&] {
        QMetaObject::invokeMethod(writer, "sendSaveFileSlot", Qt::QueuedConnection,
                                  Q_ARG(QString, path), Q_ARG(ReadingBatch, tick));
        written.acquire();
    });
    QMetaObject::invokeMethod(
        writer, [writer] { delete writer; }, Qt::BlockingQueuedConnection);
    writerThread.quit();
    writerThread.wait();

    // A long outage at the top rate: the backlog fills tick by tick and drops its oldest lines.
    const double beforeRecords = residentKiB();
    LineBacklog backlog(backlogLines);
    for (qint64 second = 0; backlog.size() < backlogLines || second < 40; ++second)
        backlog.hold(path, tickOfReadings(now + second * 1000, linesPerTick));
    const double recordsKiB = residentKiB() - beforeRecords;
    const ReadingBatch waiting = backlog.readingsFor(path);
    const double beforeText = residentKiB();
    QStringList waitingText = linesOf(waiting);
    const double textKiB = residentKiB() - beforeText;
    const double fullRecordsMs = medianMs(path, [&] {
        lineformat::TimeStamper stamper;
        check(appendHistoryLines(path, waiting, stamper));
    });
    const double fullTextMs = medianMs(path, [&] { check(appendHistoryLines(path, waitingText)); });

    std::printf("tick of %d readings, median of %d\n", linesPerTick, rounds);
    std::printf("  writer's thread: lines made there %.2f ms, against %.2f ms writing lines made "
                "before the hand-over (%.2fx)\n",
                writeReadingsMs, writeLinesMs, writeReadingsMs / writeLinesMs);
    std::printf("  whole tick (lines made, handed to the writer's thread, written): %.2f ms, "
                "against %.2f ms (%.2fx)\n",
                wholeReadingsMs, wholeLinesMs, wholeReadingsMs / wholeLinesMs);
    std::printf("full backlog of %d lines written at once: %.2f ms from readings, %.2f ms from "
                "text (%.1fx a tick)\n",
                backlog.size(), fullRecordsMs, fullTextMs, fullRecordsMs / writeReadingsMs);
    std::printf("memory held by the full backlog: %.0f KiB as readings (%.0f bytes a line), "
                "against %.0f KiB as text (%.0f bytes a line)\n",
                recordsKiB, recordsKiB * 1024 / backlog.size(), textKiB,
                textKiB * 1024 / waitingText.size());
    return 0;
}
