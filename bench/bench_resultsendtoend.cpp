// The running window (offscreen) fed by the simulated sensor at the top rate over a
// pseudo-terminal: readings counted against frames sent, the largest gap between two show
// ticks, and the CPU the window's process takes (the simulator's own thread left out).
//   bench_resultsendtoend [seconds=60] [rate=18432]
#include "benchsupport.h"
#include "results/historyview.h"
#include "sim/simserver.h"
#include "window/widget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Streams a set number of simulated frames through a pseudo-terminal into the real window and
// compares the window's count with the number sent. The simulator lives on its own thread, and
// main reaches it only through blocking calls, while the window runs on the main thread. The port
// is opened first, then the measuring hooks are connected, and last the frame limit and rate are
// set. CPU use is the difference of two readings, less the simulator thread's part. The exit
// status is 0 when the counts match, 2 when they differ and 1 when the setup fails.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Covers the calling thread alone, so it has to run on the simulator's thread to measure the
// simulator.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// CPU seconds of every thread of this process, by thread id.
QMap<int, double> threadCpuTimes()
{
    QMap<int, double> times;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    for (const QString &tid :
         QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/self/task/" + tid + "/stat");
        // A thread can end between the listing and this open; it is then left out of the map.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The name may itself hold spaces or parentheses, so the split starts after the last
        // closing one.
        const QByteArray line = stat.readAll();
        // Fields after the parenthesised name: state is field 3, utime 14, stime 15.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // State, field 3, is index 0 after the split, so fields 14 and 15 are indexes 11 and 12.
        // At 100 ticks a second, 250 ticks give 2.5 s.
        times[tid.toInt()] =
            double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / ticksPerSecond;
    }
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    benchsupport::quietOffscreenDefaults();
    QApplication app(argc, argv);
    const int seconds = app.arguments().value(1, "60").toInt();
    const double rate = app.arguments().value(2, "18432").toDouble();
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    // The simulator gets a thread of its own, as a separate device would be.
    QThread simThread;
    QObject simContext;
    simContext.moveToThread(&simThread);
    simThread.start();
    SimServer *sim = nullptr;
    auto onSim = [&](auto work) {
        // Blocks until the work has run on simThread, which keeps the locals captured by reference
        // alive and their results ready on return. Calling it from simThread itself would
        // deadlock.
        QMetaObject::invokeMethod(&simContext, work, Qt::BlockingQueuedConnection);
    };
    QString portName;
    int simTid = 0;
    onSim([&] {
        simTid = int(gettid());
        SimOptions options;
        // The wanted rate is given later through setRate, once the window has the port open.
        options.rate = 0;
        options.profile = DistanceProfile::Noisy;
        sim = new SimServer(options);
        if (sim->start())
            portName = sim->portName();
    });
    if (portName.isEmpty()) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    // Set before the window is built, since the port is looked up by this name in the window's
    // list.
    qputenv("LX40K_EXTRA_PORTS", portName.toLocal8Bit());

    auto *window = new Widget;
    window->resize(1280, 900);
    window->show();
    auto *ports = window->findChild<QComboBox *>("serialPortInfoListBox");
    ports->setCurrentIndex(ports->findText(portName));
    auto *baud = window->findChild<QComboBox *>("baudRateBox");
    baud->setCurrentIndex(baud->findText("921600"));
    window->findChild<QPushButton *>("openPortBtn")->click();
    auto *closeButton = window->findChild<QPushButton *>("closePortBtn");
    if (!benchsupport::waitFor([&] { return closeButton->isEnabled(); }, 5000)) {
        std::fprintf(stderr, "the window did not open %s\n", qPrintable(portName));
        return 1;
    }
    QLabel *countLabel = window->findChild<QLabel *>("HistoryData");
    const QAbstractItemModel *box = window->findChild<HistoryView *>("resultHistory")->model();

    // Each show tick with new lines changes the box once: rows added while it fills, rows
    // changed once it is full.
    bool streaming = false;
    QElapsedTimer sinceTick;
    qint64 largestGapNs = 0;
    qint64 ticks = 0;
    // The first change only starts the timer, so n ticks give n - 1 gaps. Changes outside the
    // measured stretch are ignored.
    const auto boxChanged = [&] {
        if (!streaming)
            return;
        if (sinceTick.isValid())
            largestGapNs = qMax(largestGapNs, sinceTick.nsecsElapsed());
        sinceTick.start();
        ++ticks;
    };
    QObject::connect(box, &QAbstractItemModel::rowsInserted, box, boxChanged);
    QObject::connect(box, &QAbstractItemModel::dataChanged, box, boxChanged);

    // With the defaults, 18432 * 60 = 1,105,920 frames.
    const qint64 frames = qint64(rate * seconds);
    std::atomic<bool> finished = false;
    double simCpuStart = 0;
    double simCpuEnd = 0;
    onSim([&] {
        // With sim as context the handler runs on the simulator's thread, as threadCpuSeconds
        // needs. The end time is stored before the atomic flag, so main sees it once it has read
        // the flag as true.
        QObject::connect(sim, &SimServer::streamFinished, sim, [&] {
            simCpuEnd = threadCpuSeconds();
            finished = true;
        });
        simCpuStart = threadCpuSeconds();
        // The limit goes in before the rate, so the stream is bounded from its first frame.
        sim->setFrameLimit(frames);
        sim->setRate(rate);
    });
    const double cpuStart = processCpuSeconds();
    const QMap<int, double> threadsStart = threadCpuTimes();
    QElapsedTimer wall;
    wall.start();
    streaming = true;
    // Waits at most 30 s beyond the planned length: 90,000 ms for a 60 s run.
    benchsupport::waitFor([&] { return finished.load(); }, (seconds + 30) * 1000);
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    // Still includes the simulator, which is a thread of this process; its own part is subtracted
    // when printing.
    const double cpuSeconds = processCpuSeconds() - cpuStart;
    const double simCpuSeconds = simCpuEnd - simCpuStart;
    const QMap<int, double> threadsEnd = threadCpuTimes();

    qint64 sent = 0;
    qint64 skipped = 0;
    double achieved = 0;
    onSim([&] {
        sent = sim->framesSent();
        skipped = sim->framesSkipped();
        achieved = sim->achievedRate();
    });
    // The last readings are shown at the next ticks.
    benchsupport::waitFor([&] { return countLabel->text().toLongLong() >= sent; }, 5000);
    streaming = false;
    const qint64 counted = countLabel->text().toLongLong();

    std::printf("end to end, %d s at %.0f frames/s (simulator achieved %.0f/s), offscreen\n",
                seconds, rate, achieved);
    std::printf("  frames sent %lld, skipped by a full line %lld, readings counted %lld, "
                "lost %lld\n",
                sent, skipped, counted, sent - counted);
    std::printf("  show ticks with new lines %lld, largest gap between two %.1f ms\n", ticks,
                largestGapNs / 1e6);
    std::printf("  CPU of the window's process without the simulator thread: %.1f %% of one "
                "core (%.1f s over %.1f s); simulator thread %.1f %%\n",
                100 * (cpuSeconds - simCpuSeconds) / wallSeconds, cpuSeconds - simCpuSeconds,
                wallSeconds, 100 * simCpuSeconds / wallSeconds);

    // The window's worker threads were created in this order: serial, statistics, auto-save.
    std::printf("  per thread (%% of one core):");
    const char *workerNames[] = {"serial", "statistics", "auto-save"};
    int worker = 0;
    // The map iterates by ascending thread id, which follows creation order as long as the ids
    // have not wrapped around. The worker names depend on that.
    for (auto it = threadsEnd.cbegin(); it != threadsEnd.cend(); ++it) {
        // A thread absent from the first reading counts from 0. For example, 1.5 s more CPU over
        // 60 s is 2.5 %.
        const double share = 100 * (it.value() - threadsStart.value(it.key())) / wallSeconds;
        QByteArray name = QByteArray::number(it.key());
        // On Linux the main thread's id equals the process id.
        if (it.key() == int(getpid()))
            name = "GUI";
        else if (it.key() == simTid)
            name = "simulator";
        else if (it.key() > simTid && worker < 3)
            name = workerNames[worker++];
        std::printf(" %s %.1f", name.constData(), share);
    }
    std::printf("\n");

    closeButton->click();
    benchsupport::waitFor([&] { return !closeButton->isEnabled(); }, 5000);
    delete window;
    // Deleted on the thread it lives on, while that thread's event loop still runs; quit comes
    // after.
    onSim([&] { delete sim; });
    simThread.quit();
    simThread.wait();
    return sent == counted ? 0 : 2;
}
