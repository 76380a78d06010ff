#pragma once

#include "publish/mqttconnection.h"
#include "publish/publishformat.h"
#include "publish/publishqueue.h"
#include "serial/reading.h"
#include "serial/readingflow.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

// What the operator is told of the publishing.
struct PublishStatus
{
    enum class State {
        Off,
        Connecting, // the first try, or again after a loss
        Connected,
        Refused,     // the broker said no; tried again
        Unreachable, // no broker there; tried again
        Failed,      // the settings cannot be used (a CA file); not tried
    };
    State state = State::Off;
    QString reason; // the library's words for Refused, Unreachable, Failed and a loss
    QString topicRoot;
    qint64 published = 0; // readings the broker has
    qint64 queued = 0;    // readings waiting, and those sent without an acknowledgement yet
    qint64 dropped = 0;   // readings that will never reach the broker
};
Q_DECLARE_METATYPE(PublishStatus)

struct PublishSettings
{
    BrokerSettings broker;
    QString topicRoot;   // none: lx40k/<serial number, or the port's name until it is known>
    int readingsQos = 0; // 0 or 1; status and stats always 1
    // About ten seconds of the line rate wait while the broker is away.
    qint64 queueReadings = 10 * ReadingFlow::lineRate;
    QString program;  // in the status: "lx40k-d", "lx40k"
    QString portName; // the port chosen, until a link opens
};

// Publishes the readings, a second's statistics and the link's status to an MQTT broker. Lives
// on a thread of its own; the client's network loop has another (MqttConnection). Readings are
// offered from any thread into a bounded queue, so the serial worker and the window never wait
// for the network: while the broker is away they wait there, the oldest dropped beyond the
// queue's bound and counted.
//
// Topics under the root: readings (the queue's readings, at most a message per batch offered
// and maxReadingsPerMessage in one), stats once a second, status retained, with "offline" as the
// last will and at the end.
class Publisher : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxReadingsPerMessage = 2048;
    // Readings messages sent before their acknowledgement; the rest wait in the queue.
    static constexpr int maxMessagesInFlight = 8;
    // The seconds' statistics kept while the broker is away.
    static constexpr int maxStatsWaiting = 10;

    explicit Publisher(const PublishSettings &settings, QObject *parent = nullptr);
    ~Publisher() override;

    // Any thread: readings as the serial worker hands them over.
    void offer(const ReadingBatch &readings);

public slots:
    // Starts the client; call on the publisher's thread.
    void start();
    // Sends what waits while the broker takes it (a few seconds at most), the status "offline",
    // and closes the connection. The status then says what was left unsent.
    void stop();
    void linkOpened(const QString &portName);
    void linkClosed();
    // What the sensor told of itself in this link; a serial number becomes the default root.
    void deviceKnown(std::optional<int> serialNumber, std::optional<QString> softwareVersion);

signals:
    void statusChanged(const PublishStatus &status);

private:
    void connectionEvent(MqttConnection::Event event, const QString &reason);
    void acknowledged(int messageId);
    void takeOffered();
    void pump();
    void publishStats();
    void publishStatus();
    void chooseRoot();
    void tell();
    QByteArray topic(const char *leaf) const;
    QByteArray statusText(bool online) const;
    // Hands a message to the client and keeps its id until the broker has it; readings: how
    // many it carries.
    int send(const QByteArray &topic, const QByteArray &payload, int qos, bool retain,
             int readings);
    void postPump();

    PublishSettings settings;
    std::unique_ptr<MqttConnection> connection;
    PublishStatus status;
    publishformat::Status device;
    QString root;

    // Shared with the threads that offer readings and the network loop.
    std::mutex lock;
    std::condition_variable acknowledgement;
    PublishQueue queue;
    bool takePosted = false;
    bool pumpPosted = false;
    QHash<int, int> inFlight;    // message id → readings
    QSet<int> acknowledgedEarly; // acknowledged before send() had noted the id
    qint64 inFlightReadings = 0;
    qint64 publishedReadings = 0;
    qint64 lostInFlight = 0; // QoS 0 messages written to a connection that then broke

    bool connected = false;
    bool stopped = false;
    qint64 sequence = 0;
    publishformat::SecondStatistics second;
    QElapsedTimer sinceStats;
    QTimer statsClock{this};
    QVector<QByteArray> statsWaiting;
};
