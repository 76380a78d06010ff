// Receiver throughput: bursts of one frame, 4 KiB and 1 MiB of data frames or of answers,
// through the same path as an arrival on the port (bytes to hex text, cut, hand out). Then the
// whole way to the next thread: arrivals cut and handed to a consumer on another thread until it
// has every reading, one batch per arrival with its acknowledgement back (as built) against one
// queued signal per reading (as before batches), in the same run.
#include "serial/framecodec.h"
#include "serial/framereceiver.h"
#include "serial/reading.h"
#include "serial/readingflow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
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
    void acknowledgement(int code, const QString &data)
    {
        ++acks;
        checksum += code + data.size();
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

// The serial worker's side of the hand-over, on the benchmark's main thread.
class Producer : public QObject
{
    Q_OBJECT

public:
    ReadingFlow flow;

    void batchTaken() { handOver(flow.taken()); }
    void handOver(const ReadingBatch &batch)
    {
        if (!batch.isEmpty())
            emit batchReady(batch);
    }

signals:
    void batchReady(ReadingBatch batch);
    // Before batches: one queued signal per reading.
    void readingReady(int distance);
};

// The statistics worker's side: counts what it is handed, on its own thread.
class Consumer : public QObject
{
    Q_OBJECT

public:
    std::atomic<qint64> readings{0};
    qint64 checksum = 0;

    void takeReading(int distance)
    {
        checksum += distance;
        ++readings;
    }
    void takeBatch(ReadingBatch batch)
    {
        for (const Reading &reading : qAsConst(batch))
            checksum += reading.distance;
        readings += batch.size();
        emit taken();
    }

signals:
    void taken();
};

struct BatchSink
{
    qint64 arrivalMs;
    ReadingBatch batch;
    void reading(int distance) { batch.append({arrivalMs, distance}); }
    void acknowledgement(int, const QString &) {}
    void badChecksum(const char *, int, const framecodec::FrameCheck &, bool) {}
};

struct PerReadingSink
{
    Producer *producer;
    void reading(int distance) { emit producer->readingReady(distance); }
    void acknowledgement(int, const QString &) {}
    void badChecksum(const char *, int, const framecodec::FrameCheck &, bool) {}
};

struct HandOver
{
    double nsPerReading = 0;
    qint64 dropped = 0;
};

// Cuts totalReadings in arrivals of arrivalBytes and hands them to a consumer on another thread;
// the time until the consumer has them all. Between arrivals the producer takes its events, as
// the serial worker's loop does between two reads.
HandOver handOver(bool batches, int arrivalBytes, int totalReadings)
{
    QByteArray stream;
    for (int i = 0; i < totalReadings; ++i)
        stream += framecodec::dataFrame(quint32(1000 + i % 4000));
    Producer producer;
    Consumer consumer;
    QThread consumerThread;
    consumer.moveToThread(&consumerThread);
    consumerThread.start();
    if (batches) {
        QObject::connect(&producer, &Producer::batchReady, &consumer, &Consumer::takeBatch);
        QObject::connect(&consumer, &Consumer::taken, &producer, &Producer::batchTaken);
    } else {
        QObject::connect(&producer, &Producer::readingReady, &consumer, &Consumer::takeReading);
    }

    QElapsedTimer clock;
    clock.start();
    QByteArray buffer;
    for (int at = 0; at < stream.size(); at += arrivalBytes) {
        buffer.append(stream.mid(at, arrivalBytes).toHex().toUpper());
        if (batches) {
            BatchSink sink{QDateTime::currentMSecsSinceEpoch(), {}};
            framereceiver::cutFrames(buffer, sink);
            if (!sink.batch.isEmpty())
                producer.handOver(producer.flow.arrived(sink.batch));
        } else {
            PerReadingSink sink{&producer};
            framereceiver::cutFrames(buffer, sink);
        }
        QCoreApplication::processEvents();
    }
    const qint64 expected = totalReadings - producer.flow.droppedReadings();
    while (consumer.readings < expected)
        QCoreApplication::processEvents();
    HandOver result{double(clock.nsecsElapsed()) / totalReadings, producer.flow.droppedReadings()};
    consumerThread.quit();
    consumerThread.wait();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<ReadingBatch>();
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

    // 400,000 readings: 22 s of the line; the per-reading baseline queues an event for each.
    constexpr int handedReadings = 400000;
    std::printf("\nhand-over to a consumer on another thread, %d readings, until it has them all\n",
                handedReadings);
    std::printf("%-22s %24s %24s %9s\n", "arrival", "signal per reading", "batch per arrival",
                "speed-up");
    std::printf("%-22s %12s %11s %12s %11s\n", "", "ns/reading", "x line", "ns/reading", "x line");
    const struct
    {
        const char *label;
        int bytes;
    } arrivals[] = {// Reading every arrival, the serial worker took about 21 frames at a time
                    // from the simulator at the line rate, about 100 at five times the line rate;
                    // reading what 10 ms bring, it takes about 184 at the line rate.
                    {"1 frame", framecodec::dataFrameBytes},
                    {"21 frames", 21 * framecodec::dataFrameBytes},
                    {"100 frames", 100 * framecodec::dataFrameBytes},
                    {"184 frames", 184 * framecodec::dataFrameBytes},
                    {"4 KiB", 4096}};
    for (const auto &arrival : arrivals) {
        const HandOver old = handOver(false, arrival.bytes, handedReadings);
        const HandOver now = handOver(true, arrival.bytes, handedReadings);
        std::printf("%-22s %12.1f %11.0f %12.1f %11.0f %8.1fx\n", arrival.label, old.nsPerReading,
                    1e9 / old.nsPerReading / lineRateFramesPerSecond, now.nsPerReading,
                    1e9 / now.nsPerReading / lineRateFramesPerSecond,
                    old.nsPerReading / now.nsPerReading);
        if (now.dropped > 0)
            std::printf("  (%lld readings dropped by the flow control)\n", now.dropped);
    }
    std::fprintf(stderr, "(guard %lld)\n", guard);
    return 0;
}

#include "bench_receiver.moc"
