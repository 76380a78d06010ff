/*
 * Sends readings, statistics for each second and a retained status to the broker, and counts what
 * was published, queued and lost. offer puts readings into a bounded queue, takeOffered passes
 * them to the statistics, and pump makes messages of them while few enough are unacknowledged.
 * Acknowledgements post further pumps, so the queue drains at the broker's pace. The lock guards
 * the queue and the counts shared with the network loop's thread; the status, the device's data
 * and the topic root belong to the object's own thread. A changed root means a new connection,
 * because the last will names its topic.
 */
#include "publish/publisher.h"

#include <mosquitto.h>

#include <QDateTime>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPublish)

namespace {
// What the end waits at most for the broker to take what is still queued.
constexpr int finalSendMs = 3000;
} // namespace

Publisher::Publisher(const PublishSettings &settings, QObject *parent)
    : QObject(parent), settings(settings), queue(settings.queueReadings)
{
    // Lets statusChanged carry its value through a queued connection to another thread.
    qRegisterMetaType<PublishStatus>();
    device.program = settings.program;
    device.port = settings.portName;
    statsClock.setInterval(1000);
    statsClock.setTimerType(Qt::PreciseTimer);
    connect(&statsClock, &QTimer::timeout, this, &Publisher::publishStats);
}

Publisher::~Publisher()
{
    // The loop ends before the object goes, so no event of it arrives later.
    connection.reset();
}

void Publisher::offer(const ReadingBatch &readings)
{
    if (readings.isEmpty())
        return;
    std::lock_guard<std::mutex> guard(lock);
    queue.push(readings);
    // One posted call takes all that is offered until it runs: three batches in a row cost one
    // takeOffered.
    if (!takePosted) {
        takePosted = true;
        QMetaObject::invokeMethod(this, &Publisher::takeOffered, Qt::QueuedConnection);
    }
}

void Publisher::start()
{
    // Also true after a failed start, since the failed connection is kept; a second call does not
    // try again.
    if (connection)
        return;
    status.state = PublishStatus::State::Connecting;
    // The root must be chosen before the will's topic is built from it below.
    chooseRoot();
    connection = std::make_unique<MqttConnection>(
        settings.broker,
        MqttConnection::Handlers{[this](MqttConnection::Event event, const QString &reason) {
                                     // Passed on to the object's own thread, where status and
                                     // connected are used without the lock.
                                     QMetaObject::invokeMethod(
                                         this,
                                         [this, event, reason] { connectionEvent(event, reason); },
                                         Qt::QueuedConnection);
                                 },
                                 [this](int messageId) {
                                     // Called directly on the loop's thread: stop blocks the
                                     // object's own thread while it waits for these counts, so a
                                     // posted call would come too late.
                                     acknowledged(messageId);
                                 }});
    QString error;
    // The last will is the offline status, so the broker itself announces a connection that broke.
    if (!connection->start(topic("status"), statusText(false), &error)) {
        qCWarning(lcPublish).noquote() << "publishing not started:" << error;
        status.state = PublishStatus::State::Failed;
        status.reason = error;
        tell();
        return;
    }
    sinceStats.start();
    statsClock.start();
    tell();
}

void Publisher::stop()
{
    if (stopped)
        return;
    stopped = true;
    statsClock.stop();
    if (!connection || status.state == PublishStatus::State::Failed) {
        status.state = PublishStatus::State::Off;
        tell();
        return;
    }
    takeOffered();
    QElapsedTimer waited;
    waited.start();
    // Each round sends what the in-flight limit permits, then sleeps until an acknowledgement or
    // for 20 ms. Without a connection nothing can leave, so the wait is skipped.
    while (connected && waited.elapsed() < finalSendMs) {
        pump();
        std::unique_lock<std::mutex> guard(lock);
        if (queue.size() == 0 && inFlightReadings == 0)
            break;
        acknowledgement.wait_for(guard, std::chrono::milliseconds(20));
    }
    // After an orderly disconnect the broker discards the will, so the offline status has to go
    // out as a message of its own.
    if (connected)
        send(topic("status"), statusText(false), 1, true, 0);
    // The status goes out before the disconnect: the client writes them in order.
    connection->stop();
    connected = false;
    status.state = PublishStatus::State::Off;
    tell();
}

void Publisher::linkOpened(const QString &portName)
{
    if (portName != device.port) {
        // Another port may hold another sensor.
        device.serialNumber.reset();
        device.softwareVersion.reset();
    }
    device.port = portName;
    device.linkOpen = true;
    chooseRoot();
    publishStatus();
}

void Publisher::linkClosed()
{
    device.linkOpen = false;
    // Readings already offered are taken before the status says that the link is closed.
    takeOffered();
    publishStatus();
}

void Publisher::deviceKnown(std::optional<int> serialNumber, std::optional<QString> softwareVersion)
{
    // An empty argument leaves the value known so far; linkOpened clears both when the port
    // changes.
    if (serialNumber)
        device.serialNumber = serialNumber;
    if (softwareVersion)
        device.softwareVersion = softwareVersion;
    if (!serialNumber && !softwareVersion)
        return;
    // The default root depends on the serial number. If the root changes, connected is false
    // afterwards and publishStatus sends nothing; the status then follows with the Connected
    // event.
    chooseRoot();
    publishStatus();
}

void Publisher::connectionEvent(MqttConnection::Event event, const QString &reason)
{
    if (stopped)
        return;
    using Event = MqttConnection::Event;
    using State = PublishStatus::State;
    const bool readingsAtMostOnce = settings.readingsQos == 0;
    // Connected counts here too: a renewed will ends the connection without a Lost event, so
    // readings still in flight from it are settled when the next one opens.
    if (event == Event::Connected || event == Event::Lost) {
        // QoS 0 readings written to a connection that broke are gone; QoS 1 messages are kept by
        // the client and sent again.
        std::lock_guard<std::mutex> guard(lock);
        if (readingsAtMostOnce) {
            for (auto it = inFlight.begin(); it != inFlight.end();) {
                // Entries with 0 readings are status and statistics messages; they go out with QoS
                // 1 and stay in the list.
                if (it.value() > 0) {
                    lostInFlight += it.value();
                    inFlightReadings -= it.value();
                    it = inFlight.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    switch (event) {
    case Event::Connected:
        connected = true;
        status.state = State::Connected;
        status.reason.clear();
        publishStatus();
        // Statistics kept while the broker was away go out oldest first; exchange empties the list
        // before they are sent.
        for (const QByteArray &stats : std::exchange(statsWaiting, {}))
            send(topic("stats"), stats, 1, false, 0);
        pump();
        break;
    case Event::Lost:
        connected = false;
        // The client tries again by itself, so a loss leads back to Connecting.
        status.state = State::Connecting;
        status.reason = reason;
        qCDebug(lcPublish).noquote() << "broker connection lost:" << reason;
        break;
    case Event::Refused:
        status.state = State::Refused;
        status.reason = reason;
        break;
    case Event::Unreachable:
        status.state = State::Unreachable;
        status.reason = reason;
        break;
    }
    tell();
}

void Publisher::acknowledged(int messageId)
{
    // On the network loop's thread.
    std::lock_guard<std::mutex> guard(lock);
    const auto found = inFlight.find(messageId);
    if (found == inFlight.end()) {
        // The acknowledgement came before send could note the id; send finds it here and counts
        // the readings as published.
        acknowledgedEarly.insert(messageId);
    } else {
        publishedReadings += found.value();
        inFlightReadings -= found.value();
        inFlight.erase(found);
    }
    acknowledgement.notify_all();
    if (!pumpPosted) {
        pumpPosted = true;
        QMetaObject::invokeMethod(this, &Publisher::postPump, Qt::QueuedConnection);
    }
}

void Publisher::postPump()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // Cleared before pump runs, so an acknowledgement that arrives meanwhile posts another
        // round.
        pumpPosted = false;
    }
    pump();
}

void Publisher::takeOffered()
{
    ReadingBatch fresh;
    {
        std::lock_guard<std::mutex> guard(lock);
        takePosted = false;
        fresh = queue.takeUnseen();
    }
    second.add(fresh);
    pump();
}

void Publisher::pump()
{
    if (!connected)
        return;
    const QByteArray readingsTopic = topic("readings");
    for (;;) {
        ReadingBatch readings;
        {
            std::lock_guard<std::mutex> guard(lock);
            int readingMessages = 0;
            // Counts messages, not readings: status and statistics messages carry 0 and use up
            // none of the limit.
            for (const int count : qAsConst(inFlight))
                readingMessages += count > 0;
            // The rest stays in the queue until an acknowledgement or the next batch calls pump
            // again.
            if (readingMessages >= maxMessagesInFlight)
                return;
            // The second's statistics see every reading before it leaves the queue.
            second.add(queue.takeUnseen());
            readings = queue.take(maxReadingsPerMessage);
        }
        if (readings.isEmpty())
            return;
        send(readingsTopic, publishformat::readingsMessage(sequence++, readings),
             settings.readingsQos, false, readings.size());
    }
}

int Publisher::send(const QByteArray &topic, const QByteArray &payload, int qos, bool retain,
                    int readings)
{
    int messageId = 0;
    // Called without the lock, which acknowledged needs on the loop's thread.
    const int code = connection->publish(topic, payload, qos, retain, &messageId);
    std::lock_guard<std::mutex> guard(lock);
    // A QoS 1 message made while the connection broke is kept by the client and sent later.
    const bool kept = code == MOSQ_ERR_SUCCESS || (code == MOSQ_ERR_NO_CONN && qos > 0);
    if (!kept) {
        lostInFlight += readings;
        return code;
    }
    // Whichever of send and acknowledged takes the lock second settles the count. With 50 readings
    // and an early acknowledgement, 50 go straight to published and are never counted as in
    // flight.
    if (acknowledgedEarly.remove(messageId)) {
        publishedReadings += readings;
    } else {
        inFlight.insert(messageId, readings);
        inFlightReadings += readings;
    }
    return code;
}

void Publisher::publishStats()
{
    // Readings offered but not yet taken still count in the second that ends here.
    takeOffered();
    qint64 dropped = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        dropped = queue.dropped() + lostInFlight;
    }
    // restart returns the time that really passed since the last statistics and begins the next
    // span, so a late tick is not taken for exactly 1000 ms.
    const QByteArray stats =
        second.takeMessage(QDateTime::currentMSecsSinceEpoch(), sinceStats.restart(), dropped);
    if (connected) {
        send(topic("stats"), stats, 1, false, 0);
    } else {
        // While the broker is away the newest maxStatsWaiting messages are kept and the oldest
        // gives way.
        statsWaiting.append(stats);
        if (statsWaiting.size() > maxStatsWaiting)
            statsWaiting.removeFirst();
    }
    tell();
}

void Publisher::publishStatus()
{
    if (connected && !stopped)
        send(topic("status"), statusText(true), 1, true, 0);
}

// A root from the settings wins if anything is left of it after cleaning; otherwise it is made
// from the serial number and port. An unchanged root returns early, which spares the connection a
// renewal.
void Publisher::chooseRoot()
{
    QString chosen = publishformat::cleanTopicRoot(settings.topicRoot);
    if (chosen.isEmpty())
        chosen = publishformat::defaultTopicRoot(device.serialNumber, device.port);
    if (chosen == root)
        return;
    if (connected)
        // The old root's status is cleared: nothing stays retained there.
        send(topic("status"), {}, 1, true, 0);
    root = chosen;
    status.topicRoot = root;
    if (connection) {
        // Set here because a renewal brings no Lost event; pump and publishStatus then hold back
        // until the new connection reports Connected.
        connected = false;
        connection->renewWill(topic("status"), statusText(false));
    }
    tell();
}

void Publisher::tell()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        status.published = publishedReadings;
        // Readings sent but not acknowledged still count as queued, so 100 in the queue and 40 in
        // flight show as 140.
        status.queued = queue.size() + inFlightReadings;
        status.dropped = queue.dropped() + lostInFlight;
    }
    emit statusChanged(status);
}

QByteArray Publisher::topic(const char *leaf) const
{
    return root.toUtf8() + '/' + leaf;
}

QByteArray Publisher::statusText(bool online) const
{
    publishformat::Status now = device;
    now.online = online;
    // The offline text is also the last will, written when a connection is prepared and perhaps
    // sent much later, so it carries 0 and not the time of writing.
    now.timeMs = online ? QDateTime::currentMSecsSinceEpoch() : 0;
    return publishformat::statusMessage(now);
}
