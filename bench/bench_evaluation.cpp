// The evaluation's costs. The Allan deviation of 600,000 readings from cumulative sums, against
// the textbook loop that averages every stretch afresh (timed on fewer readings and scaled by its
// count of additions); the statistics and histogram of 600,000 against the plain two-pass
// computation in double; and the evaluation worker's CPU at the line rate with the history full,
// beside today's statistics worker fed the same batches, each arrival handed over as it comes or
// a tick's readings at once.
//
// bench_evaluation [seconds a worker run, 10 by default]
#include "analysis/evaluationworker.h"
#include "analysis/windowstatistics.h"
#include "plainallan.h"
#include "results/computerdata.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int history = 600000;
constexpr int lineRate = 18432;
constexpr int batchSize = 21; // what the serial worker hands over at a time at the line rate

// Noisy readings about 165 cm: the dearest case for the chart, a plain one for the numbers.
std::vector<qint32> noisyReadings(int count, unsigned seed = 7)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0, 40);
    std::vector<qint32> readings(static_cast<size_t>(count));
    for (qint32 &reading : readings)
        reading = qint32(std::lround(16500 + noise(generator)));
    return readings;
}

// The median of a few runs, in milliseconds.
double medianMs(const std::function<void()> &run, int runs = 5)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The additions the textbook loop makes for count readings.
double textbookAdditions(qint64 count)
{
    double additions = 0;
    for (qint64 m = 1; m <= count / 4; m *= 2)
        additions += double(count - 2 * m + 1) * double(2 * m);
    return additions;
}

double plainDeviation(const qint32 *readings, qint64 count)
{
    double sum = 0;
    for (qint64 i = 0; i < count; ++i)
        sum += readings[i];
    const double mean = sum / double(count);
    double squares = 0;
    for (qint64 i = 0; i < count; ++i)
        squares += (readings[i] - mean) * (readings[i] - mean);
    return std::sqrt(squares / double(count - 1));
}

// CPU seconds the thread of `object` has used, read on that thread.
double threadCpuSeconds(QObject *object)
{
    double seconds = 0;
    QMetaObject::invokeMethod(
        object,
        [&seconds] {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            seconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
        },
        Qt::BlockingQueuedConnection);
    return seconds;
}

ReadingBatch batchAt(const std::vector<qint32> &readings, qint64 first, int size, qint64 arrivalMs)
{
    ReadingBatch batch;
    batch.reserve(size);
    for (qint64 i = first; i < first + size; ++i)
        batch.append({arrivalMs, readings[size_t(i % qint64(readings.size()))]});
    return batch;
}

struct WorkerRun
{
    double cpuPercent = 0;
    double resultsPerSecond = 0;
};

// A worker on its own thread is handed the history's 600,000 readings (then `prepare` runs on
// its thread), then batches of `handOver` readings at the line rate for `seconds`, each by a
// queued call as the window hands them over; the CPU its thread used meanwhile, in % of one core.
template <typename Worker>
WorkerRun runAtLineRate(Worker *worker, void (Worker::*slot)(ReadingBatch),
                        const std::function<void()> &prepare, const std::vector<qint32> &readings,
                        int seconds, int handOver, const int *results)
{
    QThread thread;
    worker->moveToThread(&thread);
    thread.start();
    const auto hand = [worker, slot](const ReadingBatch &batch) {
        QMetaObject::invokeMethod(
            worker, [worker, slot, batch] { (worker->*slot)(batch); }, Qt::QueuedConnection);
    };
    qint64 sent = 0;
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    for (; sent < history; sent += batchSize)
        hand(batchAt(readings, sent, batchSize, startMs - (history - sent) * 1000 / lineRate));
    QMetaObject::invokeMethod(worker, prepare, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();

    const int resultsBefore = results ? *results : 0;
    const double cpuBefore = threadCpuSeconds(worker);
    QElapsedTimer clock;
    clock.start();
    const qint64 firstSent = sent;
    while (clock.elapsed() < seconds * 1000LL) {
        const qint64 due = firstSent + clock.nsecsElapsed() * lineRate / 1000000000LL;
        while (sent + handOver <= due) {
            hand(batchAt(readings, sent, handOver, QDateTime::currentMSecsSinceEpoch()));
            sent += handOver;
        }
        QCoreApplication::processEvents();
        QThread::usleep(500);
    }
    const double cpu = threadCpuSeconds(worker) - cpuBefore;
    const double elapsed = clock.nsecsElapsed() / 1e9;
    QCoreApplication::processEvents();
    WorkerRun run;
    run.cpuPercent = 100 * cpu / elapsed;
    run.resultsPerSecond = results ? (*results - resultsBefore) / elapsed : 0;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->moveToThread(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::vector<qint32> readings = noisyReadings(history);
    volatile double guard = 0;

    std::printf("600,000 noisy readings (165 cm, sigma 40 cm)\n");
    {
        const double ours = medianMs([&] {
            guard = guard + analysis::overlappingAllanDeviation(readings.data(), history, lineRate)
                                .last()
                                .deviation;
        });
        const int fewer = 20000;
        const double textbook = medianMs(
            [&] { guard = guard + plainOverlappingAllan(readings.data(), fewer).back(); }, 3);
        const double scaled = textbook * textbookAdditions(history) / textbookAdditions(fewer);
        std::printf("%-54s %10.1f ms\n", "Allan deviation, cumulative sums, 600,000", ours);
        std::printf("%-54s %10.1f ms\n", "  textbook loop, 20,000", textbook);
        std::printf("%-54s %10.0f ms (%.0fx)\n", "  textbook loop, scaled to 600,000", scaled,
                    scaled / ours);
    }
    {
        const double statistics = medianMs([&] {
            guard = guard + analysis::computeStatistics(readings.data(), history, {}).mean;
        });
        const double banded = medianMs([&] {
            guard = guard + *analysis::computeStatistics(readings.data(), history,
                                                         analysis::ToleranceBand{16450, 16550})
                                 .shareInside;
        });
        const double plain =
            medianMs([&] { guard = guard + plainDeviation(readings.data(), history); });
        const double histogram = medianMs([&] {
            guard = guard + analysis::computeHistogram(readings.data(), history).counts.size();
        });
        std::printf("%-54s %10.2f ms\n", "statistics, exact integer sums, 600,000", statistics);
        std::printf("%-54s %10.2f ms\n", "  the same with a tolerance band", banded);
        std::printf("%-54s %10.2f ms\n", "  plain two passes in double (baseline)", plain);
        std::printf("%-54s %10.2f ms\n", "histogram, 600,000", histogram);
    }

    // Each arrival handed over as it comes (21 readings, 878 a second), or what the window's
    // 70 ms tick gathers (1,290 readings, 14 a second).
    const int tickBatch = lineRate * 70 / 1000;
    std::printf("\nworkers at %d readings/s, history full, %d s each\n", lineRate, seconds);
    std::printf("%-50s %22s %22s\n", "", "batches of 21", "batches of 1,290");
    const auto report = [](const char *what, const WorkerRun &arrivals, const WorkerRun &ticks) {
        std::printf("%-50s %6.2f %% (%4.1f res/s) %6.2f %% (%4.1f res/s)\n", what,
                    arrivals.cpuPercent, arrivals.resultsPerSecond, ticks.cpuPercent,
                    ticks.resultsPerSecond);
    };
    {
        WorkerRun runs[2];
        for (int i = 0; i < 2; ++i) {
            ComputerData today;
            runs[i] = runAtLineRate(
                &today, &ComputerData::getDataSlot, [] {}, readings, seconds,
                i == 0 ? batchSize : tickBatch, nullptr);
        }
        report("today's statistics worker (its last 1,000)", runs[0], runs[1]);
    }
    struct Setting
    {
        const char *what;
        bool active;
        EvaluationSettings::Span span;
        int lastCount;
    };
    const Setting settings[] = {
        {"evaluation worker, closed (keeps the readings)", false,
         EvaluationSettings::Span::LastReadings, 1000},
        {"evaluation worker, the last 1,000", true, EvaluationSettings::Span::LastReadings, 1000},
        {"evaluation worker, the last 100,000", true, EvaluationSettings::Span::LastReadings,
         100000},
        {"evaluation worker, all 600,000", true, EvaluationSettings::Span::LastReadings, 0},
        {"evaluation worker, since reset (600,000 held)", true,
         EvaluationSettings::Span::SinceReset, 0},
    };
    for (const Setting &setting : settings) {
        WorkerRun runs[2];
        for (int i = 0; i < 2; ++i) {
            EvaluationWorker worker;
            int results = 0;
            QObject::connect(&worker, &EvaluationWorker::resultReady, &app,
                             [&results](const EvaluationResult &) { ++results; });
            EvaluationSettings chosen;
            chosen.active = setting.active;
            chosen.span = setting.span;
            chosen.lastCount = setting.lastCount;
            chosen.band = analysis::ToleranceBand{16450, 16550};
            runs[i] = runAtLineRate(
                &worker, &EvaluationWorker::addReadings,
                [&worker, chosen] { worker.setSettings(chosen); }, readings, seconds,
                i == 0 ? batchSize : tickBatch, &results);
        }
        report(setting.what, runs[0], runs[1]);
    }
    return guard > 0 ? 0 : 1;
}
