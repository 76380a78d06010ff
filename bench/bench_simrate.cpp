// Streams the simulator at the 921600-baud line rate (18432 frames/s) for a few seconds while a
// reader thread drains the slave side, and prints the achieved rate. Baseline, same run: how
// many frames per second the pseudo-terminal carries when written as fast as it takes them.
// Usage: bench_simrate [seconds] [rate]

#include "serial/framecodec.h"
#include "sim/pty.h"
#include "sim/simserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads the slave side on its own thread and checks every data frame.
class Drain
{
public:
    // Starts the reader only when the open succeeds; otherwise fd stays -1 and ok() tells the
    // caller.
    explicit Drain(const QString &path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return;
        // Raw mode passes every byte unchanged and at once. In the default mode the terminal would
        // echo input, translate some bytes and hold data back until a line ends.
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
        worker = std::thread([this] { run(); });
    }
    ~Drain()
    {
        // The thread is told to stop and joined before the descriptor is closed, so it never polls
        // or reads a closed one.
        stopFlag = true;
        if (worker.joinable())
            worker.join();
        if (fd >= 0)
            ::close(fd);
    }
    bool ok() const { return fd >= 0; }
    qint64 goodFrames() const { return good; }
    // Counts bytes passed over while looking for a frame, not whole frames.
    qint64 badFrames() const { return bad; }

private:
    void run()
    {
        QByteArray pending;
        char chunk[65536];
        while (!stopFlag) {
            pollfd p{fd, POLLIN, 0};
            // The 50 ms limit lets the loop look at stopFlag again even when no data comes.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0)
                break;
            pending.append(chunk, int(n));
            int pos = 0;
            // A match moves on by a whole frame, a mismatch by one byte, so the reader finds the
            // frame boundary again after stray bytes. Two stray bytes before a good frame normally
            // give bad 2, good 1.
            while (pending.size() - pos >= framecodec::dataFrameBytes) {
                const char *f = pending.constData() + pos;
                if (f[0] == framecodec::dataHeader &&
                    framecodec::checksum(f + 1, 3) == quint8(f[4])) {
                    ++good;
                    pos += framecodec::dataFrameBytes;
                } else {
                    ++bad;
                    ++pos;
                }
            }
            // A frame cut off by the end of a read stays here until the next chunk completes it.
            pending.remove(0, pos);
        }
    }

    int fd = -1;
    // Started in the constructor's body, when the atomics declared below are already initialised.
    std::thread worker;
    std::atomic<bool> stopFlag{false};
    std::atomic<qint64> good{0};
    std::atomic<qint64> bad{0};
};

// Frames per second through a bare pseudo-terminal, written as fast as it accepts them.
double ptyCapacity(double seconds)
{
    PtyMaster pty;
    if (!pty.open())
        return 0;
    // Declared after pty and so destroyed before it: the reader has been joined when the master
    // side goes.
    Drain drain(pty.slavePath());
    if (!drain.ok())
        return 0;
    QByteArray block;
    for (int i = 0; i < 1024; ++i)
        block += framecodec::dataFrame(quint32(i));
    QElapsedTimer clock;
    clock.start();
    qint64 written = 0;
    while (clock.elapsed() < seconds * 1000) {
        // A write may take only part of the block, so the bytes accepted are added up rather than
        // blocks.
        const qint64 n = pty.write(block.constData(), block.size());
        if (n > 0)
            written += n;
        else {
            // With the terminal full, waits up to 10 ms for room instead of spinning.
            pollfd p{pty.fd(), POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    // Divides by the time really taken, since the last pass can run beyond the wanted length.
    return written / double(framecodec::dataFrameBytes) / (clock.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const double seconds = args.size() > 1 ? args.at(1).toDouble() : 3.0;
    const double target = args.size() > 2 ? args.at(2).toDouble() : 18432.0;

    // Runs to its end before the simulator starts, so the two do not compete. A result of 0 means
    // the terminal could not be opened, and the share of the baseline then prints as 0.0.
    const double capacity = ptyCapacity(1.0);

    SimOptions options;
    options.rate = target;
    options.profile = DistanceProfile::Sine;
    SimServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    Drain drain(server.portName());
    if (!drain.ok()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(server.portName()));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    // The simulator shares this event loop, so it streams while exec runs and until this timer
    // ends it.
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &app, &QCoreApplication::quit);
    app.exec();
    // The measured time, not the requested one, divides the frame count, so a late timer does not
    // raise the rate.
    const double elapsed = clock.nsecsElapsed() / 1e9;
    const qint64 sent = server.framesSent();
    server.stop();

    const double achieved = sent / elapsed;
    std::printf("baseline: bare pseudo-terminal carries %.0f frames/s\n", capacity);
    std::printf("target:   %.0f frames/s for %.1f s\n", target, seconds);
    std::printf("achieved: %.1f frames/s (%lld sent, %lld skipped, ratio %.4f to target, "
                "%.1f%% of baseline)\n",
                achieved, static_cast<long long>(sent),
                static_cast<long long>(server.framesSkipped()), achieved / target,
                capacity > 0 ? 100.0 * achieved / capacity : 0.0);
    std::printf("reader:   %lld good frames, %lld bad bytes\n",
                static_cast<long long>(drain.goodFrames()),
                static_cast<long long>(drain.badFrames()));
    return 0;
}
