/*
 * Runs a mosquitto broker as a child process from files generated in a temporary folder, and
 * collects published messages through a libmosquitto client. Starting goes from a port choice
 * through certificates, password file and configuration to the process itself, then probes the
 * port until it answers. Those files stay for the object's lifetime, so a restart finds the same
 * port, keys and logins. The subscriber is fully set up before its network thread starts; after
 * that the thread's callbacks and the test's thread share its state through atomics and one mutex.
 * A subscriber reads port and CA file when constructed, so the broker must have been started
 * before.
 */
#include "broker.h"

#include <mosquitto.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Upper limits in milliseconds, not delays: each wait ends as soon as its event occurs.
constexpr int brokerStartMs = 10000;
constexpr int brokerStopMs = 10000;
constexpr int opensslMs = 30000;
// The certificates outlive any run of the suites, and no more.
const QString certificateDays = QStringLiteral("2");
// A port taken meanwhile by another suite's broker: tried again on another.
constexpr int portTries = 5;

// Port and address go in network byte order. Port 0 is valid for bind and lets the kernel choose a
// free port.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A completed TCP handshake is enough; no MQTT is spoken. On loopback a port without a listener
// refuses at once, so the blocking connect suits a polling loop.
bool acceptsConnections(int port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const sockaddr_in address = loopback(port);
    const bool accepted =
        ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(probe);
    return accepted;
}

void initialiseLibraryOnce()
{
    // The static local runs the initialisation on the first call only, even with several threads.
    // The library requires it before its other functions are used.
    static const int initialised = mosquitto_lib_init();
    Q_UNUSED(initialised);
}

} // namespace

// Binds to port 0, reads back the number the kernel assigned and releases it without ever
// listening. Returns 0 when a socket call fails. Nothing reserves the port afterwards, so a caller
// must cope with finding it taken.
int closedLoopbackPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

// Runs in the child between fork and exec; the death signal setting survives the exec. Linux ties
// it to the thread that forked, so start() belongs on a thread that outlives the broker's use.
void Broker::ChildProcess::setupChildProcess()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

Broker::Broker(Transport transport) : transport(transport)
{
    process.setProgram(QStringLiteral("mosquitto"));
    // Error output joins standard output, so the single readAll() in startOnce() picks up what
    // mosquitto printed before its log file was in use.
    process.setProcessChannelMode(QProcess::MergedChannels);
}

Broker::~Broker()
{
    // The wait lets the child end before the members go, among them the temporary folder it writes
    // to.
    if (isRunning()) {
        process.kill();
        process.waitForFinished(brokerStopMs);
    }
}

bool Broker::start()
{
    if (isRunning())
        return true;
    if (!folder.isValid()) {
        error = QStringLiteral("no temporary folder: %1").arg(folder.errorString());
        return false;
    }
    // A port is already set after an earlier start. Clients keep using that number, so it is not
    // exchanged for another.
    if (listenPort > 0)
        return startOnce();
    // Each try writes the configuration anew with its port, while certificates and passwords made
    // by an earlier try are reused.
    for (int attempt = 0; attempt < portTries; ++attempt) {
        listenPort = closedLoopbackPort();
        if (startOnce())
            return true;
    }
    return false;
}

QString Broker::caFile() const
{
    return usesTls() ? folder.filePath(QStringLiteral("ca.crt")) : QString();
}

QString Broker::unrelatedCaFile() const
{
    return usesTls() ? folder.filePath(QStringLiteral("unrelated-ca.crt")) : QString();
}

// Runs openssl to its end inside the folder, so the arguments can name files without a path. A
// timeout, a crash or a non-zero exit code puts the command and its output into error.
bool Broker::runOpenssl(const QStringList &arguments)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.setWorkingDirectory(folder.path());
    openssl.start(QStringLiteral("openssl"), arguments);
    if (openssl.waitForFinished(opensslMs) && openssl.exitStatus() == QProcess::NormalExit &&
        openssl.exitCode() == 0)
        return true;
    error = QStringLiteral("openssl %1 failed: %2 %3")
                .arg(arguments.join(QLatin1Char(' ')), openssl.errorString(),
                     QString::fromLocal8Bit(openssl.readAll()));
    return false;
}

bool Broker::makeCertificates()
{
    // The server certificate is the last file made, so its presence means the whole set is
    // complete. Keeping it also lets clients that loaded the CA connect again after a restart.
    if (QFileInfo::exists(folder.filePath(QStringLiteral("server.crt"))))
        return true;
    // Shared by all three key pairs. With -nodes the private keys are stored unencrypted, so
    // neither openssl nor the broker stops to ask for a passphrase.
    const QStringList newKey{
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Makes a self-signed certificate and its key, both named after the first argument: "ca" gives
    // ca.key and ca.crt.
    const auto makeCa = [&](const QString &name, const QString &commonName) {
        return runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
                          QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                      QStringLiteral("-out"), name + QStringLiteral(".crt"),
                                      QStringLiteral("-days"), certificateDays,
                                      QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
                                      QStringLiteral("-addext"),
                                      QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                      QStringLiteral("-addext"),
                                      QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    };
    if (!makeCa(QStringLiteral("ca"), QStringLiteral("lx40k test CA")) ||
        !makeCa(QStringLiteral("unrelated-ca"), QStringLiteral("unrelated test CA")))
        return false;
    // The name a client checks is the address it connects to.
    QFile extensions(folder.filePath(QStringLiteral("server.ext")));
    // The flush brings a failed write to light here, before openssl reads the file.
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName = IP:127.0.0.1\nextendedKeyUsage = serverAuth\n") < 0 ||
        !extensions.flush()) {
        error = extensions.errorString();
        return false;
    }
    extensions.close();
    // First a key and a signing request, then the certificate signed by ca.key. The extensions are
    // passed at the signing step, since that is where the certificate's content is settled.
    return runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + newKey +
                      QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                  QStringLiteral("-out"), QStringLiteral("server.csr"),
                                  QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}) &&
           runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       QStringLiteral("server.csr"), QStringLiteral("-CA"),
                       QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                       QStringLiteral("-set_serial"), QStringLiteral("1"), QStringLiteral("-days"),
                       certificateDays, QStringLiteral("-extfile"), QStringLiteral("server.ext"),
                       QStringLiteral("-out"), QStringLiteral("server.crt")});
}

bool Broker::writeConfiguration()
{
    if (usesTls() && !makeCertificates())
        return false;
    const QString passwords = folder.filePath(QStringLiteral("passwords"));
    // Made once: -c creates the file and -b takes the password from the command line instead of
    // prompting. A negative result means the tool crashed or could not be run.
    if (!QFileInfo::exists(passwords)) {
        const int made =
            QProcess::execute(QStringLiteral("mosquitto_passwd"),
                              {QStringLiteral("-b"), QStringLiteral("-c"), passwords,
                               QString::fromLatin1(user), QString::fromLatin1(password)});
        if (made != 0) {
            error = QStringLiteral("mosquitto_passwd failed (%1)").arg(made);
            return false;
        }
    }
    QFile configuration(folder.filePath(QStringLiteral("mosquitto.conf")));
    if (!configuration.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = configuration.errorString();
        return false;
    }
    QByteArray text;
    text += "listener " + QByteArray::number(listenPort) + " 127.0.0.1\n";
    if (usesTls()) {
        text += "cafile " + QFile::encodeName(caFile()) + '\n';
        text +=
            "certfile " + QFile::encodeName(folder.filePath(QStringLiteral("server.crt"))) + '\n';
        text +=
            "keyfile " + QFile::encodeName(folder.filePath(QStringLiteral("server.key"))) + '\n';
    }
    text += "allow_anonymous false\n";
    text += "password_file " + QFile::encodeName(passwords) + '\n';
    text += "persistence true\n";
    text += "persistence_location " + QFile::encodeName(folder.path()) + "/\n";
    text +=
        "log_dest file " + QFile::encodeName(folder.filePath(QStringLiteral("broker.log"))) + '\n';
    text += "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n";
    // Run as root the broker would change to the user "mosquitto", who cannot read this folder.
    if (const passwd *self = ::getpwuid(::geteuid()))
        text += "user " + QByteArray(self->pw_name) + '\n';
    configuration.write(text);
    // The text may still sit in QFile's buffer; it has to be on disk before the broker is
    // launched.
    return configuration.flush();
}

bool Broker::startOnce()
{
    if (!writeConfiguration())
        return false;
    process.setArguments({QStringLiteral("-c"), folder.filePath(QStringLiteral("mosquitto.conf"))});
    process.start();
    // This only tells that the program was launched, not that it listens yet.
    if (!process.waitForStarted(brokerStartMs)) {
        error = QStringLiteral("mosquitto did not start: %1").arg(process.errorString());
        return false;
    }
    // Up when a connection is taken; a broker that cannot listen there ends at once.
    const bool up = QTest::qWaitFor(
        [this] { return !isRunning() || acceptsConnections(listenPort); }, brokerStartMs);
    // The wait also succeeds when the process has ended, so only a broker still running counts as
    // up.
    if (up && isRunning())
        return true;
    error = QStringLiteral("mosquitto did not listen on port %1: %2")
                .arg(listenPort)
                .arg(QString::fromLocal8Bit(log() + process.readAll()));
    // QProcess cannot start again while its process runs, so a failed try is cleared away before
    // the next one.
    if (isRunning()) {
        process.kill();
        process.waitForFinished(brokerStopMs);
    }
    return false;
}

bool Broker::stop()
{
    if (!isRunning())
        return true;
    ::kill(pid_t(process.processId()), SIGTERM);
    // Waiting through the event loop lets QProcess notice the end, and timers and sockets of this
    // thread go on meanwhile. After the limit the broker is killed and the result is false, as its
    // state may not have been saved.
    if (QTest::qWaitFor([this] { return !isRunning(); }, brokerStopMs))
        return true;
    error = QStringLiteral("mosquitto did not end on SIGTERM");
    process.kill();
    process.waitForFinished(brokerStopMs);
    return false;
}

QByteArray Broker::log() const
{
    QFile file(QDir(folder.path()).filePath(QStringLiteral("broker.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Prepares the client without any network traffic being handled: that begins with the loop in
// subscribe(). The object's address is handed to the callbacks, so it must stay in place. If the
// client cannot be created or set up for TLS, client stays null and subscribe() returns false.
BrokerSubscriber::BrokerSubscriber(const Broker &broker, const QString &clientId, Session session)
{
    initialiseLibraryOnce();
    const QByteArray id = clientId.toUtf8();
    client = mosquitto_new(id.constData(), session == Session::Clean, this);
    if (!client)
        return;
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_username_pw_set(client, Broker::user, Broker::password);
    if (broker.usesTls()) {
        const QByteArray caFile = QFile::encodeName(broker.caFile());
        // Only a CA file is given: the broker proves itself by certificate, the client by user
        // name and password.
        if (mosquitto_tls_set(client, caFile.constData(), nullptr, nullptr, nullptr, nullptr) !=
            MOSQ_ERR_SUCCESS) {
            mosquitto_destroy(client);
            client = nullptr;
            return;
        }
    }
    // Back every second while the broker restarts.
    mosquitto_reconnect_delay_set(client, 1, 1, false);
    mosquitto_connect_callback_set(client, &BrokerSubscriber::connectEvent);
    mosquitto_disconnect_callback_set(client, &BrokerSubscriber::disconnectEvent);
    mosquitto_subscribe_callback_set(client, &BrokerSubscriber::subscribeEvent);
    mosquitto_message_callback_set(client, &BrokerSubscriber::messageEvent);
    const QByteArray host = broker.host().toUtf8();
    // The last argument is the keep-alive interval in seconds.
    mosquitto_connect_async(client, host.constData(), broker.port(), 10);
}

BrokerSubscriber::~BrokerSubscriber()
{
    if (!client)
        return;
    // The order matters: a requested disconnect lets the loop thread finish by itself, stopping
    // waits for that thread, and only then can the client be freed, because callbacks use both it
    // and this object.
    mosquitto_disconnect(client);
    // Without a connection the loop may be waiting to connect again: it is cancelled then.
    mosquitto_loop_stop(client, !connected);
    mosquitto_destroy(client);
}

bool BrokerSubscriber::subscribe(const QByteArray &topicFilter, int timeoutMs)
{
    // A non-empty filter marks the object as used, so a second call returns false, even after a
    // first one that timed out.
    if (!client || !filter.isEmpty())
        return false;
    // Set before the thread starts, because connectEvent() reads it there without the lock.
    filter = topicFilter;
    if (mosquitto_loop_start(client) != MOSQ_ERR_SUCCESS)
        return false;
    return QTest::qWaitFor([this] { return bool(subscribed); }, timeoutMs);
}

QVector<BrokerSubscriber::Message> BrokerSubscriber::messages(const QByteArray &topic) const
{
    // Returns a copy taken under the lock, so the caller can read it while messages keep arriving.
    // The topic is matched exactly, without wildcards; an unknown one gives an empty list.
    std::lock_guard<std::mutex> guard(lock);
    return received.value(topic);
}

int BrokerSubscriber::messageCount(const QByteArray &topic) const
{
    std::lock_guard<std::mutex> guard(lock);
    const auto found = received.constFind(topic);
    return found == received.cend() ? 0 : found->size();
}

// Called on the library's thread. A non-zero code means the broker refused the connection, which
// is not counted. The counter yields its old value: 0 on the first connection, which subscribes, 1
// on the second, which does not.
void BrokerSubscriber::connectEvent(mosquitto *client, void *self, int code)
{
    auto *subscriber = static_cast<BrokerSubscriber *>(self);
    if (code != 0)
        return;
    subscriber->connected = true;
    // The session keeps the subscription through reconnections (and a broker's restart).
    if (subscriber->connectionCount++ == 0)
        mosquitto_subscribe(client, nullptr, subscriber->filter.constData(), 1);
}

void BrokerSubscriber::disconnectEvent(mosquitto *, void *self, int)
{
    static_cast<BrokerSubscriber *>(self)->connected = false;
}

// Exactly QoS 1 must be granted for the one filter. A grant of 0 or a refusal leaves subscribed
// false, and subscribe() runs into its timeout.
void BrokerSubscriber::subscribeEvent(mosquitto *, void *self, int, int qosCount,
                                      const int *grantedQos)
{
    // 0x80: the broker refused the filter.
    if (qosCount == 1 && grantedQos[0] == 1)
        static_cast<BrokerSubscriber *>(self)->subscribed = true;
}

void BrokerSubscriber::messageEvent(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *subscriber = static_cast<BrokerSubscriber *>(self);
    Message kept;
    // The library frees the message after the callback, so the bytes are copied. The explicit
    // length keeps zero bytes inside a payload.
    kept.payload = QByteArray(static_cast<const char *>(message->payload), message->payloadlen);
    kept.retained = message->retain;
    // Taken only once the copy is ready, so readers wait no longer than the append takes.
    std::lock_guard<std::mutex> guard(subscriber->lock);
    subscriber->received[QByteArray(message->topic)].append(kept);
}
