// Latency of the published readings: subscribes to <root>/readings on a broker and, for every
// reading of every message, takes the time it arrived here less the time it arrived from the
// sensor (t0 + dt, ms since the epoch on the same clock, so the publisher runs on this machine).
// As a baseline in the same run, on the same broker (a connection of its own), it publishes small
// timestamped messages to a side topic about 30 times a second and times their way back: what
// the broker and the client library alone take. Ends after --seconds or on
// SIGINT/SIGTERM and prints count, median, p90, p99 and max of each, side by side.
//
// Usage: bench_publishlatency --port P [--host H] [--root R] [--qos 0|1] [--seconds S]
//        [--warmup W] [--roundtrip-rate N]
#include "program/quitonsignal.h"

#include <mosquitto.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The same clock as the arrival times of the readings (the wall clock), with its fraction of a
// millisecond.
double wallClockMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The round trip never leaves this process: a clock that does not jump.
double steadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Summary
{
    size_t count = 0;
    double median = 0, p90 = 0, p99 = 0, max = 0;
};

Summary summarise(std::vector<float> values)
{
    Summary s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    // Nearest rank: the value at or below which the share lies.
    const auto rank = [&values](double share) {
        const size_t index = size_t(std::max(0.0, share * double(values.size()) - 1e-9));
        return double(values[std::min(index, values.size() - 1)]);
    };
    s.median = rank(0.5);
    s.p90 = rank(0.9);
    s.p99 = rank(0.99);
    s.max = values.back();
    return s;
}

// What the network loop's thread collects; the main thread reads it at the end.
struct Collected
{
    std::mutex lock;
    bool measuring = false;
    std::vector<float> readingLatencyMs; // every reading
    std::vector<float> newestLatencyMs;  // the newest reading of each message
    std::vector<float> roundTripMs;
    qint64 messages = 0;
    qint64 payloadBytes = 0;
    qint64 missingMessages = 0; // gaps in a publisher's sequence numbers
    qint64 unreadable = 0;
    std::map<std::string, qint64> lastSequence; // by topic: one publisher each
};

struct Bench
{
    std::string readingsTopic;
    std::string roundTripTopic;
    int qos = 0;
    Collected collected;
};

// One connection to the broker, subscribed to one topic.
struct Subscriber
{
    Bench *bench = nullptr;
    std::string topic;
    mosquitto *client = nullptr;
};

void readingsArrived(Bench &bench, const mosquitto_message &message, double arrivedMs)
{
    const QJsonObject object =
        QJsonDocument::fromJson(
            QByteArray::fromRawData(static_cast<const char *>(message.payload), message.payloadlen))
            .object();
    const QJsonArray offsets = object.value(QLatin1String("dt")).toArray();
    const QJsonValue t0 = object.value(QLatin1String("t0"));
    std::lock_guard<std::mutex> guard(bench.collected.lock);
    Collected &c = bench.collected;
    if (!t0.isDouble() || offsets.isEmpty()) {
        ++c.unreadable;
        return;
    }
    const qint64 sequence = object.value(QLatin1String("seq")).toVariant().toLongLong();
    const auto last = c.lastSequence.find(message.topic);
    if (last != c.lastSequence.end() && sequence > last->second + 1)
        c.missingMessages += sequence - last->second - 1;
    c.lastSequence[message.topic] = sequence;
    if (!c.measuring)
        return;
    ++c.messages;
    c.payloadBytes += message.payloadlen;
    const double first = t0.toDouble();
    double newest = first;
    for (const QJsonValue offset : offsets) {
        const double arrival = first + offset.toDouble();
        newest = std::max(newest, arrival);
        c.readingLatencyMs.push_back(float(arrivedMs - arrival));
    }
    c.newestLatencyMs.push_back(float(arrivedMs - newest));
}

void roundTripArrived(Bench &bench, const mosquitto_message &message, double arrivedMs)
{
    const std::string text(static_cast<const char *>(message.payload), size_t(message.payloadlen));
    const double sentMs = std::strtod(text.c_str(), nullptr);
    std::lock_guard<std::mutex> guard(bench.collected.lock);
    if (bench.collected.measuring && sentMs > 0)
        bench.collected.roundTripMs.push_back(float(arrivedMs - sentMs));
}

void printRow(const char *name, const Summary &s)
{
    std::printf("%-40s %9zu %8.2f %8.2f %8.2f %8.2f\n", name, s.count, s.median, s.p90, s.p99,
                s.max);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Latency of published readings against the broker's own round trip."));
    parser.addHelpOption();
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Broker host."),
                                        QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Broker port."),
                                        QStringLiteral("port"), QStringLiteral("1883"));
    const QCommandLineOption rootOption(QStringLiteral("root"),
                                        QStringLiteral("Topic root of the publisher (+ allowed)."),
                                        QStringLiteral("topic"), QStringLiteral("lx40k/+"));
    const QCommandLineOption qosOption(QStringLiteral("qos"),
                                       QStringLiteral("QoS of the subscriptions and round trips."),
                                       QStringLiteral("0|1"), QStringLiteral("0"));
    const QCommandLineOption secondsOption(
        QStringLiteral("seconds"), QStringLiteral("End after this long (0: at SIGINT/SIGTERM)."),
        QStringLiteral("s"), QStringLiteral("0"));
    const QCommandLineOption warmupOption(
        QStringLiteral("warmup"), QStringLiteral("Leave out what arrives in the first seconds."),
        QStringLiteral("s"), QStringLiteral("0"));
    const QCommandLineOption rateOption(QStringLiteral("roundtrip-rate"),
                                        QStringLiteral("Own timed messages a second."),
                                        QStringLiteral("n"), QStringLiteral("30"));
    parser.addOptions(
        {hostOption, portOption, rootOption, qosOption, secondsOption, warmupOption, rateOption});
    parser.process(app);

    Bench bench;
    const std::string root = parser.value(rootOption).toStdString();
    bench.readingsTopic = root + "/readings";
    bench.roundTripTopic =
        "lx40kbench/roundtrip/" + std::to_string(QCoreApplication::applicationPid());
    bench.qos = parser.value(qosOption).toInt() > 0 ? 1 : 0;
    const std::string host = parser.value(hostOption).toStdString();
    const int port = parser.value(portOption).toInt();
    const double seconds = parser.value(secondsOption).toDouble();
    const double warmup = parser.value(warmupOption).toDouble();
    const int rate = std::max(1, parser.value(rateOption).toInt());

    mosquitto_lib_init();
    // Two connections: the readings' one only listens, as a dashboard does. On one connection
    // the round trips took a whole timer period (33 ms at 30/s) and the readings a part of it:
    // Nagle's algorithm on the broker's side holds a small packet back while one before it waits
    // for its acknowledgement, and the client's acknowledgements went with its next publish.
    Subscriber readingsSubscriber{&bench, bench.readingsTopic};
    Subscriber roundTripSubscriber{&bench, bench.roundTripTopic};
    for (Subscriber *subscriber : {&readingsSubscriber, &roundTripSubscriber}) {
        mosquitto *client = mosquitto_new(nullptr, true, subscriber);
        subscriber->client = client;
        mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_connect_callback_set(client, [](mosquitto *client, void *self, int code) {
            const auto &s = *static_cast<Subscriber *>(self);
            if (code != 0) {
                std::fprintf(stderr, "the broker refused: %s\n", mosquitto_connack_string(code));
                return;
            }
            mosquitto_subscribe(client, nullptr, s.topic.c_str(), s.bench->qos);
        });
        mosquitto_message_callback_set(
            client, [](mosquitto *, void *self, const mosquitto_message *message) {
                // Taken first: what follows is this program's own work.
                const double wall = wallClockMs();
                const double steady = steadyMs();
                auto &s = *static_cast<Subscriber *>(self);
                if (s.bench->roundTripTopic == message->topic)
                    roundTripArrived(*s.bench, *message, steady);
                else
                    readingsArrived(*s.bench, *message, wall);
            });
        if (const int code = mosquitto_connect(client, host.c_str(), port, 10);
            code != MOSQ_ERR_SUCCESS) {
            std::fprintf(stderr, "cannot reach the broker %s:%d: %s\n", host.c_str(), port,
                         code == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(code));
            return 1;
        }
        mosquitto_loop_start(client);
    }

    QTimer roundTrips;
    roundTrips.setTimerType(Qt::PreciseTimer);
    roundTrips.setInterval(1000 / rate);
    QObject::connect(&roundTrips, &QTimer::timeout, [&bench, &roundTripSubscriber] {
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%.4f", steadyMs());
        mosquitto_publish(roundTripSubscriber.client, nullptr, bench.roundTripTopic.c_str(), length,
                          text, bench.qos, false);
    });
    roundTrips.start();
    QTimer::singleShot(int(warmup * 1000), [&bench] {
        std::lock_guard<std::mutex> guard(bench.collected.lock);
        bench.collected.measuring = true;
    });
    if (seconds > 0)
        QTimer::singleShot(int((warmup + seconds) * 1000), &app, &QCoreApplication::quit);
    quitOnTerminationSignals(app);
    const double startedMs = steadyMs();
    app.exec();
    const double measuredS = std::max(0.0, (steadyMs() - startedMs) / 1000 - warmup);

    roundTrips.stop();
    for (Subscriber *subscriber : {&readingsSubscriber, &roundTripSubscriber}) {
        mosquitto_disconnect(subscriber->client);
        mosquitto_loop_stop(subscriber->client, false);
    }
    Collected &c = bench.collected;
    std::lock_guard<std::mutex> guard(c.lock);
    const Summary readings = summarise(c.readingLatencyMs);
    const Summary newest = summarise(c.newestLatencyMs);
    const Summary roundTrip = summarise(c.roundTripMs);

    std::printf("subscribed to %s on %s:%d with QoS %d for %.1f s (after %.1f s left out)\n",
                bench.readingsTopic.c_str(), host.c_str(), port, bench.qos, measuredS, warmup);
    std::printf("%lld readings messages (%.1f a second, %.0f readings and %.0f bytes each on "
                "average), %lld missing in the sequence, %lld unreadable\n",
                c.messages, measuredS > 0 ? c.messages / measuredS : 0.0,
                c.messages ? double(readings.count) / c.messages : 0.0,
                c.messages ? double(c.payloadBytes) / c.messages : 0.0, c.missingMessages,
                c.unreadable);
    std::printf("%-40s %9s %8s %8s %8s %8s\n", "latency, ms", "count", "median", "p90", "p99",
                "max");
    printRow("reading's arrival -> here (every one)", readings);
    printRow("newest reading of each message -> here", newest);
    printRow("broker round trip (own, ~30/s, small)", roundTrip);
    std::printf(
        "A reading's arrival is the time of the serial worker's read, in whole ms (so up to 1 ms\n"
        "high): the worker gathers a read for up to ~10 ms and hands the readings on about every\n"
        "35 ms, so the latency includes the program's own gathering; the oldest reading of a\n"
        "message has waited for the whole batch, the newest least.\n");
    // One line for scripts.
    std::printf("figures: messages=%lld readings=%zu median=%.2f p90=%.2f p99=%.2f max=%.2f "
                "newest_median=%.2f newest_p99=%.2f roundtrip=%zu roundtrip_median=%.2f "
                "roundtrip_p90=%.2f roundtrip_p99=%.2f roundtrip_max=%.2f missing=%lld\n",
                c.messages, readings.count, readings.median, readings.p90, readings.p99,
                readings.max, newest.median, newest.p99, roundTrip.count, roundTrip.median,
                roundTrip.p90, roundTrip.p99, roundTrip.max, c.missingMessages);
    for (Subscriber *subscriber : {&readingsSubscriber, &roundTripSubscriber})
        mosquitto_destroy(subscriber->client);
    mosquitto_lib_cleanup();
    return readings.count > 0 ? 0 : 1;
}
