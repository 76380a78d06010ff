// The receiver's headroom with its wake-ups: the simulator streams at the line rate through a
// real pseudo-terminal for a few seconds, and the CPU time of the thread that reads it is
// measured, with how often that thread woke. Side by side, in the same run, in turns:
// - a plain loop: poll() and read() on the pseudo-terminal into a buffer, nothing else;
// - the same loop reading every 10 ms (the floor of a reader that gathers as the worker does);
// - the serial worker's receive path as it was before it paced its reads (kept here as it was:
//   on every arrival readAll, hex text, cut, gather timer, hand-over);
// - SerialMsg as built.
// The batches go to a taker on the main thread, which acknowledges each one as the window does.
// The machine's other work moves the figures from turn to turn; the median of the rounds is
// printed last.
// Usage: bench_wakeups [seconds=3] [rate=18432] [rounds=5]
#include "serial/framecodec.h"
#include "serial/framereceiver.h"
#include "serial/reading.h"
#include "serial/readingflow.h"
#include "serial/serialmsg.h"
#include "sim/simserver.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {

// One thread's CPU clock and its count of wake-ups (the times it went to sleep and was woken),
// read from any thread.
struct ThreadProbe
{
    clockid_t clock{};
    pid_t tid = 0;

    // Call on the thread to be measured.
    static ThreadProbe here()
    {
        ThreadProbe probe;
        pthread_getcpuclockid(pthread_self(), &probe.clock);
        probe.tid = pid_t(::syscall(SYS_gettid));
        return probe;
    }
    qint64 cpuNs() const
    {
        timespec t{};
        clock_gettime(clock, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    qint64 wakeUps() const
    {
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        return 0;
    }
};

struct Figures
{
    qint64 readings = 0;
    double seconds = 0;
    qint64 cpuNs = 0;
    qint64 wakeUps = 0;

    double nsPerReading() const { return readings > 0 ? double(cpuNs) / double(readings) : 0; }
    double coreShare() const { return seconds > 0 ? 100.0 * double(cpuNs) / 1e9 / seconds : 0; }
    double wakeUpsPerSecond() const { return seconds > 0 ? double(wakeUps) / seconds : 0; }
};

// The main thread's loop (the simulator and the taker) for this long.
void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Streams for the warm-up, then measures for the given seconds; readings() counts what the
// reader has received so far (read on the main thread).
Figures measure(const ThreadProbe &probe, const std::function<qint64()> &readings, double seconds)
{
    runFor(0.5);
    const qint64 cpu0 = probe.cpuNs();
    const qint64 wakes0 = probe.wakeUps();
    const qint64 readings0 = readings();
    QElapsedTimer clock;
    clock.start();
    runFor(seconds);
    Figures figures;
    figures.cpuNs = probe.cpuNs() - cpu0;
    figures.wakeUps = probe.wakeUps() - wakes0;
    figures.readings = readings() - readings0;
    figures.seconds = clock.nsecsElapsed() / 1e9;
    return figures;
}

// The plain loop: waits for bytes, reads them into a buffer and counts them; with a pause, sleeps
// that long after each read.
Figures plainLoop(const QString &path, double seconds, int pauseMs)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::atomic<bool> stop{false};
    std::atomic<qint64> bytes{0};
    std::atomic<bool> ready{false};
    ThreadProbe probe;
    std::thread reader([&] {
        pthread_setname_np(pthread_self(), "plain loop");
        probe = ThreadProbe::here();
        ready = true;
        static char buffer[65536];
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            bytes += n;
            if (pauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    });
    while (!ready)
        QThread::yieldCurrentThread();
    const Figures figures = measure(
        probe, [&] { return bytes / framecodec::dataFrameBytes; }, seconds);
    stop = true;
    reader.join();
    ::close(fd);
    return figures;
}

Figures plainLoopEveryArrival(const QString &path, double seconds)
{
    return plainLoop(path, seconds, 0);
}

Figures plainLoopEvery10Ms(const QString &path, double seconds)
{
    return plainLoop(path, seconds, SerialMsg::gatherMs);
}

// The serial worker's receive path before it paced its reads: every readyRead is read at once,
// turned into hex text and cut; the readings wait in a gather timer and go through the flow.
class WorkerAsBefore : public QObject
{
    Q_OBJECT

public:
    // A gathered batch this large went out at once.
    static constexpr int gatherLimit = 4096;

    void open(const QString &path)
    {
        port = new QSerialPort(this);
        connect(port, &QSerialPort::readyRead, this, &WorkerAsBefore::readSerialData,
                Qt::DirectConnection);
        gatherTimer = new QTimer(this);
        gatherTimer->setSingleShot(true);
        gatherTimer->setInterval(SerialMsg::gatherMs);
        connect(gatherTimer, &QTimer::timeout, this, &WorkerAsBefore::handOverGathered);
        port->setPortName(path);
        port->open(QIODevice::ReadWrite);
        port->setBaudRate(921600);
    }
    void close()
    {
        port->close();
        delete port;
        delete gatherTimer;
    }
    void batchTaken() { handOver(flow.taken()); }

signals:
    void getData(ReadingBatch batch);

private:
    struct Sink
    {
        qint64 arrivalMs;
        ReadingBatch batch;
        void reading(int distance) { batch.append({arrivalMs, distance}); }
        void acknowledgement(int, const QString &) {}
        void badChecksum(const char *, int, const framecodec::FrameCheck &, bool) {}
    };

    void readSerialData()
    {
        const QByteArray bytes = port->readAll();
        if (lcSerialData().isDebugEnabled())
            qCDebug(lcSerialData).noquote()
                << QStringLiteral(" temp = ") + QString::fromLatin1(bytes.toHex().toUpper());
        if (bytes.isEmpty())
            return;
        rxBuffer.append(bytes.toHex().toUpper());
        Sink sink{QDateTime::currentMSecsSinceEpoch(), std::exchange(gathered, {})};
        sink.batch.reserve(sink.batch.size() + bytes.size() / framecodec::dataFrameBytes + 1);
        framereceiver::cutFrames(rxBuffer, sink);
        gathered = std::move(sink.batch);
        if (gathered.size() >= gatherLimit)
            handOverGathered();
        else if (!gathered.isEmpty() && !gatherTimer->isActive())
            gatherTimer->start();
    }
    void handOverGathered()
    {
        gatherTimer->stop();
        if (!gathered.isEmpty())
            handOver(flow.arrived(std::exchange(gathered, {})));
    }
    void handOver(const ReadingBatch &batch)
    {
        if (!batch.isEmpty())
            emit getData(batch);
    }

    QSerialPort *port = nullptr;
    QByteArray rxBuffer;
    ReadingBatch gathered;
    QTimer *gatherTimer = nullptr;
    ReadingFlow flow;
};

// Counts the readings handed over and acknowledges each batch.
struct Taker
{
    qint64 readings = 0;
};

ThreadProbe probeOf(QObject *onThread)
{
    ThreadProbe probe;
    QMetaObject::invokeMethod(
        onThread, [&probe] { probe = ThreadProbe::here(); }, Qt::BlockingQueuedConnection);
    return probe;
}

Figures workerAsBefore(const QString &path, double seconds)
{
    QThread thread;
    thread.setObjectName(QStringLiteral("worker before"));
    auto *worker = new WorkerAsBefore;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    Taker taker;
    QObject context;
    QObject::connect(worker, &WorkerAsBefore::getData, &context, [&taker, worker](ReadingBatch b) {
        taker.readings += b.size();
        QMetaObject::invokeMethod(worker, &WorkerAsBefore::batchTaken, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(
        worker, [worker, path] { worker->open(path); }, Qt::BlockingQueuedConnection);
    const Figures figures = measure(
        probeOf(worker), [&taker] { return taker.readings; }, seconds);
    QMetaObject::invokeMethod(
        worker, [worker] { worker->close(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return figures;
}

Figures serialMsg(const QString &path, double seconds)
{
    QThread thread;
    thread.setObjectName(QStringLiteral("SerialMsg"));
    auto *worker = new SerialMsg;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    Taker taker;
    QObject context;
    QObject::connect(
        worker, &SerialMsg::getData_signal, &context, [&taker, worker](ReadingBatch b) {
            taker.readings += b.size();
            QMetaObject::invokeMethod(worker, &SerialMsg::batchTakenSlot, Qt::QueuedConnection);
        });
    QMetaObject::invokeMethod(
        worker, [worker, path] { worker->connectSerialSlot(path, 921600, 8, 0, 1, true); },
        Qt::BlockingQueuedConnection);
    const Figures figures = measure(
        probeOf(worker), [&taker] { return taker.readings; }, seconds);
    QMetaObject::invokeMethod(
        worker, [worker] { worker->connectSerialSlot({}, 0, 0, 0, 0, false); },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    return figures;
}

} // namespace

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

int main(int argc, char *argv[])
{
    benchsupport::quietOffscreenDefaults();
    QCoreApplication app(argc, argv);
    qRegisterMetaType<ReadingBatch>();
    const QStringList args = app.arguments();
    const double seconds = args.size() > 1 ? args.at(1).toDouble() : 3.0;
    const double rate = args.size() > 2 ? args.at(2).toDouble() : double(ReadingFlow::lineRate);
    const int rounds = args.size() > 3 ? args.at(3).toInt() : 5;

    const struct
    {
        const char *name;
        Figures (*run)(const QString &, double);
    } readers[] = {{"plain read loop", plainLoopEveryArrival},
                   {"plain loop, read each 10 ms", plainLoopEvery10Ms},
                   {"worker as before", workerAsBefore},
                   {"SerialMsg", serialMsg}};
    constexpr int readerCount = int(std::size(readers));
    std::printf("the reading thread at %.0f readings/s through a pseudo-terminal, %.1f s a turn, "
                "%d rounds\n",
                rate, seconds, rounds);
    std::printf("%-6s %-28s %10s %9s %11s %8s\n", "round", "reader", "readings", "wakes/s",
                "ns/reading", "% core");
    QVector<double> wakes[readerCount];
    QVector<double> ns[readerCount];
    QVector<double> share[readerCount];
    for (int round = 1; round <= rounds; ++round) {
        for (int r = 0; r < readerCount; ++r) {
            SimOptions options;
            options.rate = rate;
            options.profile = DistanceProfile::Noisy;
            SimServer server(options);
            if (!server.start()) {
                std::fprintf(stderr, "cannot start: %s\n", qPrintable(server.errorString()));
                return 1;
            }
            const Figures figures = readers[r].run(server.portName(), seconds);
            server.stop();
            wakes[r] << figures.wakeUpsPerSecond();
            ns[r] << figures.nsPerReading();
            share[r] << figures.coreShare();
            std::printf("%-6d %-28s %10lld %9.0f %11.0f %8.2f\n", round, readers[r].name,
                        static_cast<long long>(figures.readings), figures.wakeUpsPerSecond(),
                        figures.nsPerReading(), figures.coreShare());
        }
    }
    // Headroom: how many times the line rate one core could take at this cost per reading.
    std::printf("\nmedian of %d rounds\n", rounds);
    std::printf("%-28s %9s %11s %8s %13s %12s\n", "reader", "wakes/s", "ns/reading", "% core",
                "x plain loop", "x line rate");
    const double plainNs = median(ns[0]);
    for (int r = 0; r < readerCount; ++r) {
        const double perReading = median(ns[r]);
        std::printf("%-28s %9.0f %11.0f %8.2f %13.2f %12.0f\n", readers[r].name, median(wakes[r]),
                    perReading, median(share[r]), plainNs > 0 ? perReading / plainNs : 0,
                    perReading > 0 ? 1e9 / perReading / ReadingFlow::lineRate : 0);
    }
    return 0;
}

#include "bench_wakeups.moc"
