// Cost of the statistics worker per reading with a full window of 1000, against the plain
// two-pass computation over a window that drops its oldest reading by shifting; and the whole
// slot with its hand-over to the window, per batch of readings.
#include "format/lineformat.h"
#include "results/computerdata.h"
#include "results/statistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

constexpr int rate = 18432;
constexpr int rounds = 200000;

int reading(int i)
{
    return 1500000 + (i * 7919) % 40000;
}

// The straightforward form: shift, sum pass in double, deviation pass.
struct PlainWindow
{
    QVector<int> window;
    statistics::MeanStd add(int distance)
    {
        if (window.size() >= statistics::windowSize)
            window.remove(0);
        window.append(distance);
        const int n = window.size();
        if (n <= 1)
            return {};
        double sum = 0;
        for (int x : window)
            sum += x;
        const float mean = float(sum / n);
        double squares = 0;
        for (int x : window)
            squares += (x - double(mean)) * (x - double(mean));
        return {mean, float(std::sqrt(squares / (n - 1)))};
    }
};

// Receives the worker's signals on another thread, as the main window does.
class Sink : public QObject
{
public:
    qint64 lines = 0;
    double check = 0;
    void line(ReadingBatch batch, qint64) { lines += batch.size(); }
    void stats(int, float mean, float std) { check += double(mean) + double(std); }
};

void report(const char *what, qint64 ns, int count)
{
    const double perReading = double(ns) / count;
    std::printf("%-52s %8.1f ns/reading  %6.2f %% of a core at %d/s\n", what, perReading,
                perReading * rate / 1e7, rate);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QElapsedTimer clock;
    volatile double guard = 0;

    {
        PlainWindow plain;
        for (int i = 0; i < statistics::windowSize; ++i)
            plain.add(reading(i));
        clock.start();
        for (int i = 0; i < rounds; ++i) {
            const statistics::MeanStd r = plain.add(reading(i));
            guard = guard + r.mean + r.std;
        }
        report("baseline: shift + two passes", clock.nsecsElapsed(), rounds);
    }

    {
        QVector<int> window;
        qint64 sum = 0;
        for (int i = 0; i < statistics::windowSize; ++i) {
            window.append(reading(i));
            sum += reading(i);
        }
        clock.start();
        for (int i = 0; i < rounds; ++i) {
            sum -= window.first();
            window.remove(0);
            window.append(reading(i));
            sum += reading(i);
            const statistics::MeanStd r = statistics::meanAndStd(window.constData(), 1000, sum);
            guard = guard + r.mean + r.std;
        }
        report("statistics only (running sum + one pass)", clock.nsecsElapsed(), rounds);
    }

    {
        QString line;
        clock.start();
        for (int i = 0; i < rounds; ++i) {
            line = lineformat::historyLine(QDateTime::currentDateTime(), reading(i));
            guard = guard + line.size();
        }
        report("history line, time formatted per reading", clock.nsecsElapsed(), rounds);
        lineformat::TimeStamper stamper;
        clock.start();
        for (int i = 0; i < rounds; ++i) {
            line = lineformat::historyLine(stamper.prefixAt(QDateTime::currentMSecsSinceEpoch()),
                                           reading(i));
            guard = guard + line.size();
        }
        report("history line, time formatted once a second", clock.nsecsElapsed(), rounds);
    }

    // The whole slot: window, statistics and the two queued signals, for batches of one
    // reading (as one signal per reading did), of 21 and of 100 (what the serial worker reads at
    // a time from the simulator at the line rate and at five times it). The receiver either
    // waits on its own thread (each posted event wakes it) or is busy (the events queue up).
    for (int batchSize : {1, 21, 100}) {
        QVector<ReadingBatch> batches;
        for (int i = 0; i < rounds; i += batchSize) {
            ReadingBatch batch;
            for (int k = i; k < qMin(rounds, i + batchSize); ++k)
                batch.append({0, reading(k)});
            batches << batch;
        }
        for (bool idleReceiver : {true, false}) {
            QThread sinkThread;
            Sink sink;
            if (idleReceiver) {
                sink.moveToThread(&sinkThread);
                sinkThread.start();
            }
            ComputerData worker;
            QObject::connect(&worker, &ComputerData::showResultMsg_signal, &sink, &Sink::line,
                             Qt::QueuedConnection);
            QObject::connect(&worker, &ComputerData::dealedData_signal, &sink, &Sink::stats,
                             Qt::QueuedConnection);
            for (int i = 0; i < statistics::windowSize; ++i)
                worker.getDataSlot({{0, reading(i)}});
            QCoreApplication::processEvents();
            clock.start();
            for (const ReadingBatch &batch : qAsConst(batches))
                worker.getDataSlot(batch);
            const QByteArray what = QStringLiteral("whole getDataSlot, batches of %1, receiver %2")
                                        .arg(batchSize)
                                        .arg(idleReceiver ? "waiting" : "busy")
                                        .toLatin1();
            report(what.constData(), clock.nsecsElapsed(), rounds);
            if (idleReceiver) {
                sinkThread.quit();
                sinkThread.wait();
            } else {
                QCoreApplication::processEvents();
            }
            guard = guard + double(sink.lines);
        }
    }

    // What two queued deliveries cost by themselves, to a receiver waiting on its thread.
    {
        QThread sinkThread;
        Sink sink;
        sink.moveToThread(&sinkThread);
        sinkThread.start();
        const ReadingBatch one = {{0, 1234}};
        clock.start();
        for (int i = 0; i < rounds; ++i) {
            QMetaObject::invokeMethod(
                &sink, [&sink, one, i] { sink.line(one, i); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                &sink, [&sink, i] { sink.stats(i, 1, 2); }, Qt::QueuedConnection);
        }
        report("  two queued calls alone, receiver waiting", clock.nsecsElapsed(), rounds);
        sinkThread.quit();
        sinkThread.wait();
    }
    return guard > 0 ? 0 : 1;
}
