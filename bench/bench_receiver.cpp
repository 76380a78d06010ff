// Receiver throughput: bursts of one frame, 4 KiB and 1 MiB of data frames or of answers,
// through the same path as an arrival on the port (bytes to hex text, cut, hand out).
#include "framecodec.h"
#include "framereceiver.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double lineRateFramesPerSecond = 18432.0; // 921600 baud, 10 bits a byte, 5 bytes

struct CountingSink
{
    qint64 readings = 0;
    qint64 acks = 0;
    qint64 checksum = 0;
    void reading(int distance)
    {
        ++readings;
        checksum += distance;
    }
    void acknowledgement(const QString &code, const QString &data)
    {
        ++acks;
        checksum += code.size() + data.size();
    }
    void badChecksum(const char *, int, const framecodec::FrameCheck &, bool) {}
};

QByteArray burst(bool dataFrames, int bytes, int *frames)
{
    QByteArray line;
    *frames = 0;
    const QByteArray one = dataFrames
                               ? framecodec::dataFrame(1234)
                               : framecodec::commandFrame(0xB3, QByteArray::fromHex("64001027"));
    while (line.size() + one.size() <= qMax(bytes, one.size())) {
        line += one;
        ++*frames;
    }
    return line;
}

// Nanoseconds per frame: the best of several rounds, each long enough to be measured.
double nsPerFrame(const QByteArray &line, int frames, qint64 *guard)
{
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        qint64 handled = 0;
        int repeats = 0;
        do {
            QByteArray buffer;
            buffer.append(line.toHex().toUpper());
            CountingSink sink;
            framereceiver::cutFrames(buffer, sink);
            handled += sink.readings + sink.acks;
            *guard += sink.checksum;
            ++repeats;
        } while (clock.nsecsElapsed() < 200'000'000);
        if (handled != qint64(frames) * repeats)
            std::fprintf(stderr, "lost frames: %lld of %lld\n", handled, qint64(frames) * repeats);
        best = std::min(best, double(clock.nsecsElapsed()) / double(handled));
    }
    return best;
}

} // namespace

int main()
{
    std::printf("receiver: frames per second by burst size (line rate %.0f frames/s)\n",
                lineRateFramesPerSecond);
    std::printf("%-8s %-8s %10s %12s %14s %10s\n", "kind", "burst", "frames", "ns/frame",
                "frames/s", "x line");
    qint64 guard = 0;
    for (bool dataFrames : {true, false}) {
        double at4k = 0;
        double at1m = 0;
        for (int size : {1, 4096, 1 << 20}) {
            int frames = 0;
            const QByteArray line = burst(dataFrames, size, &frames);
            const double ns = nsPerFrame(line, frames, &guard);
            const double perSecond = 1e9 / ns;
            const char *label = size == 1 ? "1 frame" : size == 4096 ? "4 KiB" : "1 MiB";
            std::printf("%-8s %-8s %10d %12.1f %14.0f %10.0f\n", dataFrames ? "data" : "answer",
                        label, frames, ns, perSecond, perSecond / lineRateFramesPerSecond);
            if (size == 4096)
                at4k = ns;
            if (size == 1 << 20)
                at1m = ns;
        }
        std::printf("%-8s per-frame cost 1 MiB / 4 KiB: %.2f\n", dataFrames ? "data" : "answer",
                    at1m / at4k);
    }
    std::fprintf(stderr, "(guard %lld)\n", guard);
    return 0;
}
