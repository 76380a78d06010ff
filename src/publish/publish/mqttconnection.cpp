/*
 * Keeps one MQTT connection to the broker going on a thread of its own and reports its changes and
 * the delivered messages through callbacks. start prepares the libmosquitto client and launches
 * run, where each pass makes one connection, serves it until it ends and, as a rule, pauses before
 * the next. connectEvent and disconnectEvent sort what the library reports into connected,
 * refused, unreachable and lost, and stay silent about an ending that was asked for. renewWill and
 * stop leave their request in flags under the lock, then end the connection or the pause so that
 * the loop sees it.
 */
#include "publish/mqttconnection.h"

#include <mosquitto.h>

#include <QLoggingCategory>

#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcPublish, "lx40k.publish")

namespace {

// An MQTT broker drops a client that has been silent for one and a half times this, here 15 s, and
// then sends its last will.
constexpr int keepAliveSeconds = 10;
constexpr int firstRetryMs = 1000;
constexpr int longestRetryMs = 30000;
// Messages the library sends before their acknowledgements: the publisher holds the rest in its
// own bounded queue.
constexpr int inflightMessages = 20;

void initialiseLibraryOnce()
{
    // A function's static is set once even when two threads arrive together, so each connection
    // can call this.
    static const int initialised = mosquitto_lib_init();
    Q_UNUSED(initialised);
}

} // namespace

MqttConnection::MqttConnection(const BrokerSettings &settings, Handlers handlers)
    : settings(settings), handlers(std::move(handlers))
{
}

MqttConnection::~MqttConnection()
{
    // The loop must be joined before the client is destroyed, since run uses it. After a refused
    // CA file the client exists without a loop, and stop returns at once.
    stop();
    if (client)
        mosquitto_destroy(client);
}

bool MqttConnection::start(const QByteArray &willTopic, const QByteArray &willPayload,
                           QString *error)
{
    initialiseLibraryOnce();
    const QByteArray id = settings.clientId.toUtf8();
    // A null id makes the library generate one, which it permits only with a clean session (true).
    // The last argument comes back as self in the callbacks, so the object must stay at its
    // address.
    client = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
    if (!client) {
        *error = QStringLiteral("the MQTT client could not be made: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The loop runs on our thread, not the library's: publishing elsewhere only queues.
    mosquitto_threaded_set(client, true);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_max_inflight_messages_set(client, inflightMessages);
    mosquitto_connect_callback_set(client, [](mosquitto *, void *self, int code) {
        static_cast<MqttConnection *>(self)->connectEvent(code);
    });
    mosquitto_disconnect_callback_set(client, [](mosquitto *, void *self, int code) {
        // Read first, before another call can overwrite errno.
        const int errorNumber = errno;
        static_cast<MqttConnection *>(self)->disconnectEvent(code, errorNumber);
    });
    mosquitto_publish_callback_set(client, [](mosquitto *, void *self, int messageId) {
        static_cast<MqttConnection *>(self)->handlers.published(messageId);
    });

    if (!settings.user.isEmpty()) {
        const QByteArray user = settings.user.toUtf8();
        const QByteArray password = settings.password.toUtf8();
        mosquitto_username_pw_set(client, user.constData(),
                                  settings.password.isEmpty() ? nullptr : password.constData());
    }
    if (!settings.caFile.isEmpty()) {
        const QByteArray caFile = settings.caFile.toLocal8Bit();
        const int code =
            mosquitto_tls_set(client, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
        if (code != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("the CA file %1 cannot be used: %2")
                         .arg(settings.caFile, QString::fromUtf8(mosquitto_strerror(code)));
            return false;
        }
    }
    // The will travels in the packet that opens a connection, so it is set before the loop starts.
    mosquitto_will_set(client, willTopic.constData(), int(willPayload.size()),
                       willPayload.constData(), 1, true);
    loop = std::thread([this] { run(); });
    return true;
}

// messageId receives the id that the published handler reports later, on the loop's thread; that
// report can overtake the caller's own bookkeeping.
int MqttConnection::publish(const QByteArray &topic, const QByteArray &payload, int qos,
                            bool retain, int *messageId)
{
    return mosquitto_publish(client, messageId, topic.constData(), int(payload.size()),
                             payload.constData(), qos, retain);
}

// Only notes the will and ends the connection; run hands it to the library before the next one, as
// a will cannot change on an open connection. Of two renewals in quick succession the later will
// counts. The lock is released before the library call because disconnectEvent takes it too.
void MqttConnection::renewWill(const QByteArray &willTopic, const QByteArray &willPayload)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        willPending = true;
        pendingWillTopic = willTopic;
        pendingWillPayload = willPayload;
    }
    // Wakes the loop out of its wait; an open connection ends, and the loop makes it again.
    mosquitto_disconnect(client);
    // Cuts a retry pause short when there is no open connection to close.
    wake.notify_all();
}

// stopping is set before the disconnect, so disconnectEvent takes the ending as asked for and
// reports no loss. A second call, or one without a running loop, does nothing. Handlers must not
// call this: the loop's thread would join itself.
void MqttConnection::stop()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping || !loop.joinable())
            return;
        stopping = true;
    }
    mosquitto_disconnect(client);
    wake.notify_all();
    loop.join();
    connected = false;
}

void MqttConnection::run()
{
    bool firstTry = true;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping)
                return;
            if (willPending) {
                willPending = false;
                mosquitto_will_set(client, pendingWillTopic.constData(),
                                   int(pendingWillPayload.size()), pendingWillPayload.constData(),
                                   1, true);
            }
        }
        refusedThisTry = false;
        const QByteArray host = settings.host.toUtf8();
        // The first call gives the library the host, port and keep-alive time; reconnecting uses
        // what it stored then.
        const int code = firstTry ? mosquitto_connect_async(client, host.constData(), settings.port,
                                                            keepAliveSeconds)
                                  : mosquitto_reconnect_async(client);
        firstTry = false;
        if (code != MOSQ_ERR_SUCCESS) {
            handlers.stateChanged(Event::Unreachable, reasonOf(code, errno));
            waitBeforeRetry();
            continue;
        }
        // Runs until the connection ends (a loss, a refusal, a renewal or the stop).
        int ended = MOSQ_ERR_SUCCESS;
        bool reached = false;
        // reached stays true after disconnectEvent has cleared connected, so a TLS error on a
        // connection that was already open is not reported as a failed handshake.
        while ((ended = mosquitto_loop(client, 200, 1)) == MOSQ_ERR_SUCCESS)
            reached = reached || connected;
        // A TLS handshake that fails ends the loop without a disconnect event.
        if (ended == MOSQ_ERR_TLS && !reached && !refusedThisTry) {
            const int errorNumber = errno;
            std::unique_lock<std::mutex> guard(lock);
            const bool asked = stopping || willPending;
            guard.unlock();
            if (!asked)
                handlers.stateChanged(Event::Unreachable, reasonOf(ended, errorNumber));
        }
        if (renewing) {
            // Closed by us for a new will: made again at once.
            renewing = false;
            continue;
        }
        // With a stop or a new will pending this returns at once, and the top of the loop deals
        // with it.
        waitBeforeRetry();
    }
}

void MqttConnection::waitBeforeRetry()
{
    std::unique_lock<std::mutex> guard(lock);
    // The condition is checked before sleeping as well, so a request made just before the wait is
    // not missed.
    wake.wait_for(guard, std::chrono::milliseconds(retryMs),
                  [this] { return stopping || willPending; });
    // The pauses run 1, 2, 4, 8, 16 and then 30 s, as 32 s is over the limit; connectEvent sets
    // them back to 1 s.
    retryMs = std::min(retryMs * 2, longestRetryMs);
}

void MqttConnection::connectEvent(int code)
{
    if (code == 0) {
        retryMs = firstRetryMs;
        connected = true;
        handlers.stateChanged(Event::Connected, {});
        return;
    }
    // Tells disconnectEvent and run that this try has its reason already, so the closing that
    // follows is not reported as Unreachable too.
    refusedThisTry = true;
    handlers.stateChanged(Event::Refused, QString::fromUtf8(mosquitto_connack_string(code)));
}

void MqttConnection::disconnectEvent(int code, int errorNumber)
{
    bool asked = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        asked = stopping || willPending;
        renewing = willPending && !stopping;
    }
    // Cleared even when the ending was asked for, so isConnected is right during a renewal; the
    // old value tells a loss from a try that never connected.
    const bool wasConnected = connected.exchange(false);
    if (asked)
        return;
    if (wasConnected)
        handlers.stateChanged(Event::Lost, reasonOf(code, errorNumber));
    else if (!refusedThisTry)
        // Closed before any answer: what a listener that takes TLS only does with plain MQTT.
        handlers.stateChanged(
            Event::Unreachable,
            code == MOSQ_ERR_CONN_LOST
                ? QStringLiteral("the broker closed the connection without an answer (a listener "
                                 "that takes TLS only does so without a CA file)")
                : reasonOf(code, errorNumber));
}

// errorNumber matters only for MOSQ_ERR_ERRNO, where the cause is in errno; callers pass the value
// they read when the failure was reported.
QString MqttConnection::reasonOf(int code, int errorNumber) const
{
    if (code == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    if (code == MOSQ_ERR_EAI)
        return QStringLiteral("no such host: %1").arg(settings.host);
    // The library's own words ("A TLS error occurred.") name none of the likely causes.
    if (code == MOSQ_ERR_TLS)
        return QStringLiteral("TLS handshake failed: the broker's certificate is not signed by the "
                              "CA file or not made out to %1, or the broker does not speak TLS")
            .arg(settings.host);
    return QString::fromUtf8(mosquitto_strerror(code));
}
