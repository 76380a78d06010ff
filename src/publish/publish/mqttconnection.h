#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct mosquitto;

// Where the broker is and how to log in.
struct BrokerSettings
{
    QString host = QStringLiteral("localhost");
    int port = 1883;
    QString user;     // none: no login
    QString password; // with user only
    QString caFile;   // set: TLS, the broker's certificate checked against this CA
    QString clientId; // none: the library makes one
};

// libmosquitto's client with its network loop on a thread of its own: it connects, keeps the
// connection, and when the broker is away tries again with a growing pause (1 s, doubling to
// 30 s). Publishing from another thread only queues the message and wakes the loop. The events
// come on the loop's thread; the receiver hands them to its own.
class MqttConnection
{
public:
    enum class Event {
        Connected,
        Refused,     // the broker answered and said no (the reason: a bad password, say)
        Unreachable, // no broker answered there (the reason: refused, no such host)
        Lost,        // an open connection ended
    };
    struct Handlers
    {
        std::function<void(Event event, const QString &reason)> stateChanged;
        // The broker has a message (QoS 1: its acknowledgement came; QoS 0: it was written).
        std::function<void(int messageId)> published;
    };

    MqttConnection(const BrokerSettings &settings, Handlers handlers);
    ~MqttConnection();
    MqttConnection(const MqttConnection &) = delete;
    MqttConnection &operator=(const MqttConnection &) = delete;

    // Starts the loop with this last will (retained, QoS 1). False, with the reason, when the
    // library refuses the settings (a CA file it cannot read); nothing runs then.
    bool start(const QByteArray &willTopic, const QByteArray &willPayload, QString *error);
    // The library's result; MOSQ_ERR_NO_CONN while the broker is away (a QoS 1 message is then
    // kept by the library and sent once connected, a QoS 0 message is gone).
    int publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retain,
                int *messageId);
    // A new last will takes a new connection: the open one is closed and made again with it.
    void renewWill(const QByteArray &willTopic, const QByteArray &willPayload);
    // Closes the connection as agreed (the broker does not send the will) and ends the loop.
    void stop();

    bool isConnected() const { return connected; }

private:
    void run();
    void waitBeforeRetry();
    void connectEvent(int code);
    void disconnectEvent(int code, int errorNumber);
    QString reasonOf(int code, int errorNumber) const;

    BrokerSettings settings;
    Handlers handlers;
    mosquitto *client = nullptr;
    std::thread loop;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool willPending = false;
    QByteArray pendingWillTopic;
    QByteArray pendingWillPayload;
    std::atomic<bool> connected{false};
    // Touched on the loop's thread only.
    bool refusedThisTry = false;
    bool renewing = false;
    int retryMs = 1000;
};
