#pragma once

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>

struct mosquitto;
struct mosquitto_message;

// The broker the suites that publish talk to: Debian's mosquitto on a free loopback port, with a
// configuration of its own in a temporary folder. Logins from a password file (one user), no
// anonymous clients, and persistence, so that a stop and a start keep the persistent sessions
// and the messages queued for them, as a plant's broker does across a restart.
// With TLS its listener takes TLS only, with a certificate for 127.0.0.1 from a test CA that
// openssl makes in the folder, beside a second CA that signed nothing of the broker's.
class Broker
{
public:
    static constexpr char user[] = "lx40k-test";
    static constexpr char password[] = "line-7-secret";
    enum class Transport { Plain, Tls };

    explicit Broker(Transport transport = Transport::Plain);
    // Killed if still running.
    ~Broker();
    Broker(const Broker &) = delete;
    Broker &operator=(const Broker &) = delete;

    // Starts the broker and waits until it takes connections. The first start picks a free port,
    // a later one listens on the same port again. False, with errorString(), when it does not
    // come up.
    bool start();
    // SIGTERM, and waits for its end (it writes its persistence file then).
    bool stop();
    bool isRunning() const { return process.state() != QProcess::NotRunning; }

    int port() const { return listenPort; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    bool usesTls() const { return transport == Transport::Tls; }
    // With TLS, once started: the CA that signed the broker's certificate, and the unrelated one.
    QString caFile() const;
    QString unrelatedCaFile() const;
    QString errorString() const { return error; }
    // What the broker logged so far, for a failure message.
    QByteArray log() const;

private:
    bool makeCertificates();
    bool runOpenssl(const QStringList &arguments);
    bool writeConfiguration();
    bool startOnce();

    // The broker goes with this process, also when a test crashes or is killed.
    class ChildProcess : public QProcess
    {
    protected:
        void setupChildProcess() override;
    };

    Transport transport;
    QTemporaryDir folder;
    ChildProcess process;
    int listenPort = 0;
    QString error;
};

// A port on the loopback interface where nothing listens (free a moment ago).
int closedLoopbackPort();

// A libmosquitto client that subscribes (QoS 1) and keeps what arrives, topic by topic, in order;
// over TLS, trusting the broker's CA, when the broker takes TLS.
// Its network loop runs on libmosquitto's thread (mosquitto_loop_start) and reconnects by itself
// every second when the broker goes away. A persistent session (a fixed client id, no clean
// session) keeps its subscription and what was published meanwhile at a broker with persistence
// through the broker's restart.
class BrokerSubscriber
{
public:
    struct Message
    {
        QByteArray payload;
        bool retained = false;
    };
    enum class Session { Persistent, Clean };

    BrokerSubscriber(const Broker &broker, const QString &clientId,
                     Session session = Session::Persistent);
    ~BrokerSubscriber();
    BrokerSubscriber(const BrokerSubscriber &) = delete;
    BrokerSubscriber &operator=(const BrokerSubscriber &) = delete;

    // Connects, subscribes to filter with QoS 1 and waits (the event loop running) until the
    // broker acknowledged the subscription. Once: the session keeps it.
    bool subscribe(const QByteArray &filter, int timeoutMs = 10000);

    QVector<Message> messages(const QByteArray &topic) const;
    int messageCount(const QByteArray &topic) const;
    bool isConnected() const { return connected; }
    // Connections the broker accepted so far: 1, and one more after each return.
    int connections() const { return connectionCount; }

private:
    static void connectEvent(mosquitto *client, void *self, int code);
    static void disconnectEvent(mosquitto *client, void *self, int code);
    static void subscribeEvent(mosquitto *client, void *self, int messageId, int qosCount,
                               const int *grantedQos);
    static void messageEvent(mosquitto *client, void *self, const mosquitto_message *message);

    mosquitto *client = nullptr;
    QByteArray filter;
    std::atomic<bool> connected{false};
    std::atomic<bool> subscribed{false};
    std::atomic<int> connectionCount{0};
    mutable std::mutex lock;
    QHash<QByteArray, QVector<Message>> received;
};
