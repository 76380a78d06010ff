// lx40k record publishing to a real mosquitto broker while it records the simulated sensor on a
// pseudo-terminal at the line rate: every reading reaches a subscriber once, in order, with its
// time, as the files hold it; a second's statistics and the retained status come as well; the
// broker's restart costs exactly the readings reported dropped; the last will says "offline"
// when the program is killed; a broker that refuses or is not there leaves the record alone; over
// TLS the readings go to a broker whose certificate the CA file vouches for, and to no other.
#include "broker.h"
#include "cliprocess.h"
#include "plainstatistics.h"
#include "readingsdifference.h"
#include "sim/simserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <numeric>

namespace {

constexpr int lineRate = 18432;
const QByteArray root = "lx40k/sensor"; // the default: the port's name
const QByteArray readingsTopic = root + "/readings";
const QByteArray statsTopic = root + "/stats";
const QByteArray statusTopic = root + "/status";
// Readings in one message at most (the publisher's bound).
constexpr int maxReadingsPerMessage = 2048;

struct Timed
{
    qint64 ms = 0;
    qint32 distance = 0;
    bool operator==(const Timed &other) const
    {
        return ms == other.ms && distance == other.distance;
    }
};
using TimedReadings = QVector<Timed>;

// Where two lists of timed readings part, for a failure message; empty when they are equal.
QByteArray timedDifference(const TimedReadings &actual, const TimedReadings &expected)
{
    return listDifference(
        actual, expected,
        [](const Timed &reading) {
            return QStringLiteral("%1@%2").arg(reading.distance).arg(reading.ms);
        },
        "distance@ms");
}

#define COMPARE_TIMED(actual, expected)                                                            \
    do {                                                                                           \
        const QByteArray parted = timedDifference(actual, expected);                               \
        QVERIFY2(parted.isEmpty(), parted.constData());                                            \
    } while (false)

// Waits until what record has put on stderr is exactly told (a pattern, %1 the broker's
// address), as one line.
void waitForTheOnlyLine(QProcess &process, const QString &told, const QString &host, int port)
{
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    const QRegularExpression expected(
        QStringLiteral("^%1$").arg(told.arg(QRegularExpression::escape(where))));
    QByteArray err;
    QTRY_VERIFY2_WITH_TIMEOUT(
        expected.match(QString::fromUtf8(err += process.readAllStandardError())).hasMatch(),
        err.constData(), 15000);
}

// The readings of the CSV series in folder, file by file in the order of their numbers: the local
// time with milliseconds read back as ms since the epoch, and the distance. A line that does not
// read is {-1, -1}.
TimedReadings csvReadings(const QString &folder)
{
    QMap<int, QString> files;
    static const QRegularExpression name(QStringLiteral("^AutoSave(\\d+)\\.csv$"));
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            files.insert(match.captured(1).toInt(), QDir(folder).filePath(file));
    }
    // The seconds are few: each is read as local time once.
    QHash<QByteArray, qint64> secondStarts;
    TimedReadings readings;
    for (const QString &path : qAsConst(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {{-1, -1}};
        QList<QByteArray> lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (lines.isEmpty() || lines.takeFirst() != "time,distance_cm\r")
            return {{-1, -1}};
        for (const QByteArray &line : qAsConst(lines)) {
            // yyyy-MM-ddThh:mm:ss.zzz,distance\r
            const QByteArray second = line.left(19);
            auto start = secondStarts.find(second);
            if (start == secondStarts.end()) {
                const QDateTime time = QDateTime::fromString(
                    QString::fromLatin1(second), QStringLiteral("yyyy-MM-dd'T'hh:mm:ss"));
                start = secondStarts.insert(second, time.isValid() ? time.toMSecsSinceEpoch() : -1);
            }
            bool msOk = false;
            bool distanceOk = false;
            const int ms = line.mid(20, 3).toInt(&msOk);
            const int distance = line.mid(24).chopped(1).toInt(&distanceOk);
            const bool ok = *start >= 0 && msOk && distanceOk && line.at(19) == '.' &&
                            line.at(23) == ',' && line.endsWith('\r');
            readings.append(ok ? Timed{*start + ms, distance} : Timed{-1, -1});
        }
    }
    return readings;
}

QVector<int> distancesOf(const TimedReadings &readings)
{
    QVector<int> distances;
    for (const Timed &reading : readings)
        distances.append(reading.distance);
    return distances;
}

QVector<int> numbers(int from, int count)
{
    QVector<int> values(count);
    std::iota(values.begin(), values.end(), from);
    return values;
}

// The record's summary on stdout: readings, files, dropped, not written; and the publishing
// line: published, dropped, not sent, under the root.
struct Summary
{
    bool read = false;
    qint64 readings = -1;
    qint64 dropped = -1;
    qint64 notWritten = -1;
    QString topicRoot;
    qint64 published = -1;
    qint64 publishDropped = -1;
    qint64 notSent = -1;
};

Summary summaryOf(const QString &out)
{
    static const QRegularExpression summary(
        QStringLiteral("^(\\d+) readings recorded into \\d+ file\\(s\\) in .*; (\\d+) dropped "
                       "on the way from the port; (\\d+) not written\\.\nPublished to the broker "
                       "under (\\S+): (\\d+) readings; (\\d+) dropped, (\\d+) not sent\\.\n$"));
    const QRegularExpressionMatch match = summary.match(out);
    Summary read;
    if (!match.hasMatch())
        return read;
    read.read = true;
    read.readings = match.captured(1).toLongLong();
    read.dropped = match.captured(2).toLongLong();
    read.notWritten = match.captured(3).toLongLong();
    read.topicRoot = match.captured(4);
    read.published = match.captured(5).toLongLong();
    read.publishDropped = match.captured(6).toLongLong();
    read.notSent = match.captured(7).toLongLong();
    return read;
}

QJsonObject jsonOf(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// A readings message read back: {"seq":…,"t0":…,"dt":[…],"d":[…]}; seq -1 when it does not read.
struct ReadingsMessage
{
    qint64 seq = -1;
    QByteArray payload;
    TimedReadings readings;
};

ReadingsMessage readingsMessageOf(const QByteArray &payload)
{
    ReadingsMessage message;
    message.payload = payload;
    const QJsonObject object = jsonOf(payload);
    const QJsonArray offsets = object.value(QStringLiteral("dt")).toArray();
    const QJsonArray distances = object.value(QStringLiteral("d")).toArray();
    if (!object.value(QStringLiteral("seq")).isDouble() ||
        !object.value(QStringLiteral("t0")).isDouble() || offsets.size() != distances.size())
        return message;
    const qint64 t0 = qint64(object.value(QStringLiteral("t0")).toDouble());
    for (int i = 0; i < offsets.size(); ++i)
        message.readings.append(
            {t0 + qint64(offsets.at(i).toDouble()), qint32(distances.at(i).toDouble())});
    message.seq = qint64(object.value(QStringLiteral("seq")).toDouble());
    return message;
}

// The readings messages a subscriber has, read once each as they come.
class ReadingsAtSubscriber
{
public:
    explicit ReadingsAtSubscriber(const BrokerSubscriber &subscriber) : subscriber(subscriber) {}

    void update()
    {
        const QVector<BrokerSubscriber::Message> all = subscriber.messages(readingsTopic);
        for (int i = read.size(); i < all.size(); ++i) {
            read.append(readingsMessageOf(all.at(i).payload));
            readingCount += read.last().readings.size();
        }
    }
    // All readings of all messages, a message sent twice counted twice.
    qint64 count()
    {
        update();
        return readingCount;
    }
    bool holds(qint32 distance)
    {
        update();
        return std::any_of(read.cbegin(), read.cend(), [distance](const ReadingsMessage &m) {
            return !m.readings.isEmpty() && m.readings.last().distance == distance;
        });
    }
    // In the order of arrival.
    const QVector<ReadingsMessage> &messages()
    {
        update();
        return read;
    }

private:
    const BrokerSubscriber &subscriber;
    QVector<ReadingsMessage> read;
    qint64 readingCount = 0;
};

QVector<QJsonObject> jsonMessages(const BrokerSubscriber &subscriber, const QByteArray &topic)
{
    QVector<QJsonObject> objects;
    for (const BrokerSubscriber::Message &message : subscriber.messages(topic))
        objects.append(jsonOf(message.payload));
    return objects;
}

qint64 statsCountSum(const BrokerSubscriber &subscriber)
{
    qint64 sum = 0;
    for (const QJsonObject &stats : jsonMessages(subscriber, statsTopic))
        sum += qint64(stats.value(QStringLiteral("count")).toDouble());
    return sum;
}

QString lastState(const BrokerSubscriber &subscriber)
{
    const QVector<QJsonObject> statuses = jsonMessages(subscriber, statusTopic);
    return statuses.isEmpty() ? QString()
                              : statuses.last().value(QStringLiteral("state")).toString();
}

} // namespace

class TestPublishBroker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyReadingOnceInOrder_data();
    void everyReadingOnceInOrder();
    void brokerRestartMidStream_data();
    void brokerRestartMidStream();
    void killedProgramLeavesOffline();
    void brokerProblemsLeaveTheRecord_data();
    void brokerProblemsLeaveTheRecord();
    void tls_data();
    void tls();

private:
    // This test's broker takes TLS only; the subscriber trusts its CA.
    void useTlsBroker();
    QStringList recordArguments(const QStringList &more) const;
    // Starts lx40k record and waits until its first file is begun and, when it is to publish,
    // the broker holds its status online with the link open.
    bool startRecording(QProcess &process, const QStringList &more, bool publishes = true);
    // Ends the record with SIGTERM, as a script or systemd does, and reads its summary: the
    // record itself is whole (every reading sent recorded, none dropped, none left unwritten)
    // and, when quiet, nothing was said on stderr.
    void endRecording(QProcess &process, qint64 sent, bool quiet, Summary *summary);
    bool statusOnlineAndOpen() const;
    // The status a subscriber that comes now is given: the retained one.
    QJsonObject retainedStatus();

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<SimServer> sim;
    std::unique_ptr<Broker> broker;
    std::unique_ptr<BrokerSubscriber> subscriber;
    QString link;
};

void TestPublishBroker::init()
{
    folder = std::make_unique<QTemporaryDir>();
    link = folder->filePath(QStringLiteral("sensor"));
    SimOptions options;
    options.rate = lineRate;
    options.profile = DistanceProfile::Ramp;
    options.distance = 1000;
    // A step of about 2.7 cm a reading: neighbours differ, a reading out of place shows.
    options.amplitude = 100000;
    options.linkPath = link;
    sim = std::make_unique<SimServer>(options);
    sim->setStreaming(false);
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    broker = std::make_unique<Broker>();
    QVERIFY2(broker->start(), qPrintable(broker->errorString()));
    subscriber = std::make_unique<BrokerSubscriber>(*broker, QStringLiteral("lx40k-test-line"));
    QVERIFY2(subscriber->subscribe(root + "/#"), broker->log().constData());
}

void TestPublishBroker::cleanup()
{
    subscriber.reset();
    broker.reset();
    sim.reset();
    folder.reset();
}

QStringList TestPublishBroker::recordArguments(const QStringList &more) const
{
    return QStringList{QStringLiteral("record"),
                       QStringLiteral("--port"),
                       link,
                       QStringLiteral("--out"),
                       folder->path(),
                       QStringLiteral("--format"),
                       QStringLiteral("csv"),
                       QStringLiteral("--mqtt-host"),
                       broker->host(),
                       QStringLiteral("--mqtt-user"),
                       QString::fromLatin1(Broker::user)} +
           more;
}

void TestPublishBroker::endRecording(QProcess &process, qint64 sent, bool quiet, Summary *summary)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    const CliRun run = finishCli(process);
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    if (quiet)
        QCOMPARE(run.err, QString());
    *summary = summaryOf(run.out);
    QVERIFY2(summary->read, qPrintable(run.out));
    QCOMPARE(summary->readings, sent);
    QCOMPARE(summary->dropped, 0);
    QCOMPARE(summary->notWritten, 0);
}

bool TestPublishBroker::statusOnlineAndOpen() const
{
    for (const QJsonObject &status : jsonMessages(*subscriber, statusTopic))
        if (status.value(QStringLiteral("state")) == QStringLiteral("online") &&
            status.value(QStringLiteral("link")) == QStringLiteral("open") &&
            status.value(QStringLiteral("port")) == link &&
            status.value(QStringLiteral("program")) == QStringLiteral("lx40k"))
            return true;
    return false;
}

bool TestPublishBroker::startRecording(QProcess &process, const QStringList &more, bool publishes)
{
    startCli(process, recordArguments(more));
    const QString firstFile = folder->filePath(QStringLiteral("AutoSave0.csv"));
    (void)QTest::qWaitFor(
        [&] {
            return (QFileInfo::exists(firstFile) && (!publishes || statusOnlineAndOpen())) ||
                   process.state() == QProcess::NotRunning;
        },
        30000);
    return process.state() != QProcess::NotRunning && QFileInfo::exists(firstFile) &&
           (!publishes || statusOnlineAndOpen());
}

QJsonObject TestPublishBroker::retainedStatus()
{
    BrokerSubscriber fresh(*broker, QStringLiteral("lx40k-test-newcomer"),
                           BrokerSubscriber::Session::Clean);
    if (!fresh.subscribe(statusTopic))
        return {};
    if (!QTest::qWaitFor([&] { return fresh.messageCount(statusTopic) > 0; }, 5000))
        return {};
    const BrokerSubscriber::Message message = fresh.messages(statusTopic).first();
    return message.retained ? jsonOf(message.payload) : QJsonObject();
}

void TestPublishBroker::everyReadingOnceInOrder_data()
{
    QTest::addColumn<int>("qos");
    QTest::addColumn<int>("seconds");
    QTest::newRow("QoS 1, 10 s") << 1 << 10;
    QTest::newRow("QoS 0, 3 s") << 0 << 3;
}

// The line rate for some seconds: the subscriber has every reading once, in order, with the
// arrival time the CSV files have to the millisecond; each second's statistics are those of its
// readings; the status went online with the link open and stays offline, retained, at the end.
void TestPublishBroker::everyReadingOnceInOrder()
{
    QFETCH(int, qos);
    QFETCH(int, seconds);
    QProcess process;
    QVERIFY(startRecording(process, {QStringLiteral("--mqtt-port"), QString::number(broker->port()),
                                     QStringLiteral("--mqtt-password"),
                                     QString::fromLatin1(Broker::password),
                                     QStringLiteral("--mqtt-qos"), QString::number(qos),
                                     QStringLiteral("--seconds-per-file"), QStringLiteral("4")}));
    const int sent = seconds * lineRate;
    QSignalSpy finished(sim.get(), &SimServer::streamFinished);
    sim->setFrameLimit(sent);
    sim->setStreaming(true);
    QVERIFY(finished.wait(120000));
    ReadingsAtSubscriber readings(*subscriber);
    QTRY_COMPARE_WITH_TIMEOUT(readings.count(), qint64(sent), 30000);
    // Every reading is in one second's statistics: the second after the last one tells.
    QTRY_COMPARE_WITH_TIMEOUT(statsCountSum(*subscriber), qint64(sent), 10000);
    Summary summary;
    endRecording(process, sent, true, &summary);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(summary.topicRoot, QString::fromLatin1(root));
    QCOMPARE(summary.published, qint64(sent));
    QCOMPARE(summary.publishDropped, 0);
    QCOMPARE(summary.notSent, 0);

    // Once and in order: the messages numbered 0, 1, 2, … as they arrived, each within the bound.
    const TimedReadings recorded = csvReadings(folder->path());
    QCOMPARE(recorded.size(), sent);
    TimedReadings published;
    const QVector<ReadingsMessage> &messages = readings.messages();
    for (int i = 0; i < messages.size(); ++i) {
        QCOMPARE(messages.at(i).seq, qint64(i));
        QVERIFY(!messages.at(i).readings.isEmpty());
        QVERIFY(messages.at(i).readings.size() <= maxReadingsPerMessage);
        published += messages.at(i).readings;
    }
    COMPARE_TIMED(published, recorded);

    // Once a second, the statistics of the readings taken in that second: they follow one
    // another in the files' order and arrived before the second's end.
    const QVector<QJsonObject> stats = jsonMessages(*subscriber, statsTopic);
    QVERIFY2(stats.size() >= seconds, qPrintable(QString::number(stats.size())));
    int offset = 0;
    QVector<qint64> intervals;
    for (int i = 0; i < stats.size(); ++i) {
        const QJsonObject &second = stats.at(i);
        const QString shown = QString::fromUtf8(QJsonDocument(second).toJson());
        const qint64 time = qint64(second.value(QStringLiteral("time")).toDouble());
        const int count = int(second.value(QStringLiteral("count")).toDouble());
        QCOMPARE(second.value(QStringLiteral("dropped")).toDouble(-1), 0.0);
        QVERIFY2(count >= 0 && offset + count <= recorded.size(), qPrintable(shown));
        QVector<qint32> distances;
        for (int k = offset; k < offset + count; ++k)
            distances.append(recorded.at(k).distance);
        const analysis::WindowStatistics plain = plainStatistics(distances, std::nullopt);
        if (count > 0) {
            QVERIFY2(recorded.at(offset + count - 1).ms <= time, qPrintable(shown));
            QVERIFY2(closeTo(second.value(QStringLiteral("mean")).toDouble(), plain.mean, 1e-15),
                     qPrintable(shown));
            QCOMPARE(second.value(QStringLiteral("min")).toDouble(), double(plain.minimum));
            QCOMPARE(second.value(QStringLiteral("max")).toDouble(), double(plain.maximum));
        } else {
            QVERIFY2(second.value(QStringLiteral("mean")).isNull(), qPrintable(shown));
        }
        if (count > 1)
            QVERIFY2(closeTo(second.value(QStringLiteral("sd")).toDouble(), plain.standardDeviation,
                             1e-9),
                     qPrintable(shown));
        if (i > 0) {
            // The rate over the second's own length (the times of two seconds' ends, each taken
            // beside the second's clock: a busy machine parts them by a few ms).
            const qint64 interval =
                time - qint64(stats.at(i - 1).value(QStringLiteral("time")).toDouble());
            const double rate = second.value(QStringLiteral("rate")).toDouble();
            QVERIFY2(interval > 0 && std::abs(rate * interval / 1000 - count) <= count * 0.02 + 2,
                     qPrintable(QStringLiteral("%1 after %2 ms").arg(shown).arg(interval)));
            intervals.append(interval);
        }
        offset += count;
    }
    std::sort(intervals.begin(), intervals.end());
    QVERIFY(!intervals.isEmpty());
    const qint64 median = intervals.at(intervals.size() / 2);
    QVERIFY2(900 <= median && median <= 1100, qPrintable(QString::number(median)));

    // Online with the link open while it ran; offline at the end, and so it stays.
    QTRY_COMPARE_WITH_TIMEOUT(lastState(*subscriber), QStringLiteral("offline"), 5000);
    QVERIFY(statusOnlineAndOpen());
    QCOMPARE(retainedStatus().value(QStringLiteral("state")).toString(), QStringLiteral("offline"));
}

void TestPublishBroker::brokerRestartMidStream_data()
{
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<bool>("drops");
    QTest::newRow("the default queue holds the outage") << QStringList() << false;
    QTest::newRow("a queue of 20000 readings overflows")
        << QStringList{QStringLiteral("--mqtt-queue"), QStringLiteral("20000")} << true;
}

// The broker stopped for 3 s and started again while the readings stream: lx40k tells the loss
// and the return and reconnects by itself, the readings after the restart reach the subscriber,
// and those missing there are exactly the ones the summary reports dropped. A reading is lost
// only whole: the subscriber's readings (a message sent again counted once) are the files' with
// the dropped ones taken out, in order.
void TestPublishBroker::brokerRestartMidStream()
{
    QFETCH(QStringList, queue);
    QFETCH(bool, drops);
    QProcess process;
    QVERIFY(startRecording(process, QStringList{QStringLiteral("--mqtt-port"),
                                                QString::number(broker->port()),
                                                QStringLiteral("--mqtt-password"),
                                                QString::fromLatin1(Broker::password),
                                                QStringLiteral("--mqtt-qos"), QStringLiteral("1")} +
                                        queue));
    const int sent = 7 * lineRate;
    QSignalSpy finished(sim.get(), &SimServer::streamFinished);
    sim->setReadingSequence(numbers(0, sent));
    sim->setStreaming(true);
    ReadingsAtSubscriber readings(*subscriber);
    QTRY_VERIFY_WITH_TIMEOUT(readings.count() >= lineRate, 30000);

    QVERIFY2(broker->stop(), qPrintable(broker->errorString()));
    const int messagesBefore = subscriber->messageCount(readingsTopic);
    // The outage is what is tested: its length is the point.
    QTest::qWait(3000);
    QVERIFY2(broker->start(), qPrintable(broker->errorString()));

    QByteArray err;
    const QByteArray where = broker->host().toLatin1() + ':' + QByteArray::number(broker->port());
    static const QRegularExpression told(
        QStringLiteral("went away \\([^)]+\\); trying again, readings wait\\.\n(.*\n)*lx40k: the "
                       "broker \\S+ (is back|took the connection); publishing under lx40k/"
                       "sensor\\.\n"));
    QTRY_VERIFY2_WITH_TIMEOUT(
        told.match(QString::fromUtf8(err += process.readAllStandardError())).hasMatch(),
        err.constData(), 30000);
    QVERIFY2(err.startsWith("lx40k: the broker " + where + " went away ("), err.constData());
    // The stream may have ended meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
    // The newest reading is never the one dropped.
    QTRY_VERIFY_WITH_TIMEOUT(readings.holds(sent - 1), 30000);
    QVERIFY(subscriber->connections() >= 2);
    QVERIFY(subscriber->messageCount(readingsTopic) > messagesBefore);
    Summary summary;
    endRecording(process, sent, false, &summary);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(summary.notSent, 0);
    QCOMPARE(summary.published + summary.publishDropped, qint64(sent));
    if (drops)
        QVERIFY(summary.publishDropped > 0);
    else
        QCOMPARE(summary.publishDropped, 0);

    const TimedReadings recorded = csvReadings(folder->path());
    COMPARE_READINGS(distancesOf(recorded), numbers(0, sent));

    // Each message once (a resend is the same message), numbered without a gap.
    QMap<qint64, ReadingsMessage> unique;
    for (const ReadingsMessage &message : readings.messages()) {
        QVERIFY2(message.seq >= 0, message.payload.left(200).constData());
        const auto seen = unique.constFind(message.seq);
        if (seen == unique.cend())
            unique.insert(message.seq, message);
        else
            QVERIFY2(seen->payload == message.payload, qPrintable(QString::number(message.seq)));
    }
    QCOMPARE(unique.firstKey(), 0);
    QCOMPARE(unique.lastKey(), qint64(unique.size() - 1));
    TimedReadings published;
    for (const ReadingsMessage &message : qAsConst(unique))
        published += message.readings;
    QCOMPARE(qint64(recorded.size() - published.size()), summary.publishDropped);
    // In the files' order, the dropped ones left out.
    int k = 0;
    for (const Timed &reading : qAsConst(published)) {
        while (k < recorded.size() && !(recorded.at(k) == reading))
            ++k;
        QVERIFY2(
            k < recorded.size(),
            qPrintable(QStringLiteral("%1@%2 out of order").arg(reading.distance).arg(reading.ms)));
        ++k;
    }
    // The statistics after the return tell the drops as well.
    const QVector<QJsonObject> stats = jsonMessages(*subscriber, statsTopic);
    QVERIFY(!stats.isEmpty());
    QCOMPARE(qint64(stats.last().value(QStringLiteral("dropped")).toDouble()),
             summary.publishDropped);
    QTRY_COMPARE_WITH_TIMEOUT(lastState(*subscriber), QStringLiteral("offline"), 5000);
}

// Killed, lx40k closes nothing: the broker sends its last will, and the retained status a newcomer
// is given says offline.
void TestPublishBroker::killedProgramLeavesOffline()
{
    QProcess process;
    QVERIFY(startRecording(process, {QStringLiteral("--mqtt-port"), QString::number(broker->port()),
                                     QStringLiteral("--mqtt-password"),
                                     QString::fromLatin1(Broker::password)}));
    sim->setStreaming(true);
    QTRY_VERIFY_WITH_TIMEOUT(subscriber->messageCount(readingsTopic) > 0, 30000);
    QCOMPARE(lastState(*subscriber), QStringLiteral("online"));
    ::kill(pid_t(process.processId()), SIGKILL);
    const CliRun run = finishCli(process);
    QVERIFY(run.crashed);
    QTRY_COMPARE_WITH_TIMEOUT(lastState(*subscriber), QStringLiteral("offline"), 15000);
    const QJsonObject retained = retainedStatus();
    QCOMPARE(retained.value(QStringLiteral("state")).toString(), QStringLiteral("offline"));
    QCOMPARE(retained.value(QStringLiteral("program")).toString(), QStringLiteral("lx40k"));
}

void TestPublishBroker::brokerProblemsLeaveTheRecord_data()
{
    QTest::addColumn<bool>("brokerThere");
    QTest::addColumn<QString>("told"); // the whole of stderr; %1: host:port
    QTest::newRow("a wrong password")
        << true
        << "lx40k: the broker %1 refused the connection: [^\n]*not authori[sz]ed[^\n]*; trying "
           "again\\.\n";
    QTest::newRow("no broker on the port")
        << false << "lx40k: the broker %1 cannot be reached: Connection refused; trying again\\.\n";
}

// The broker says no, or no broker listens: one clear line on stderr, and the record goes on as
// without publishing (every reading in the files, status 0); what waited for the broker is told
// as not sent.
void TestPublishBroker::brokerProblemsLeaveTheRecord()
{
    QFETCH(bool, brokerThere);
    QFETCH(QString, told);
    const int port = brokerThere ? broker->port() : closedLoopbackPort();
    QVERIFY(port > 0);
    QProcess process;
    QVERIFY(startRecording(process,
                           {QStringLiteral("--mqtt-port"), QString::number(port),
                            QStringLiteral("--mqtt-password"), QStringLiteral("not-the-password")},
                           false));
    waitForTheOnlyLine(process, told, broker->host(), port);
    if (QTest::currentTestFailed())
        return;
    const int sent = 2 * lineRate;
    QSignalSpy finished(sim.get(), &SimServer::streamFinished);
    sim->setReadingSequence(numbers(0, sent));
    sim->setStreaming(true);
    QVERIFY(finished.wait(60000));
    // Told once, not at every try: nothing more on stderr.
    Summary summary;
    endRecording(process, sent, true, &summary);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(summary.published, 0);
    QCOMPARE(summary.notSent, qint64(sent));
    COMPARE_READINGS(distancesOf(csvReadings(folder->path())), numbers(0, sent));
    QCOMPARE(subscriber->messageCount(readingsTopic), 0);
}

void TestPublishBroker::useTlsBroker()
{
    subscriber.reset();
    broker = std::make_unique<Broker>(Broker::Transport::Tls);
    QVERIFY2(broker->start(), qPrintable(broker->errorString()));
    subscriber = std::make_unique<BrokerSubscriber>(*broker, QStringLiteral("lx40k-test-line"));
    QVERIFY2(subscriber->subscribe(root + "/#"), broker->log().constData());
}

void TestPublishBroker::tls_data()
{
    QTest::addColumn<QString>("ca");   // the broker's, an unrelated one, or none
    QTest::addColumn<QString>("told"); // the whole of stderr; %1: host:port; empty: nothing
    QTest::newRow("the CA of the broker's certificate") << "broker's"
                                                        << "";
    QTest::newRow("an unrelated CA")
        << "unrelated"
        << "lx40k: the broker %1 cannot be reached: TLS handshake failed: the broker's certificate "
           "is not signed by the CA file or not made out to 127\\.0\\.0\\.1, or the broker "
           "does not speak TLS; trying again\\.\n";
    QTest::newRow("no CA file")
        << "none"
        << "lx40k: the broker %1 cannot be reached: the broker closed the connection without an "
           "answer \\(a listener that takes TLS only does so without a CA file\\); trying "
           "again\\.\n";
}

// A listener that takes TLS only: with the CA of its certificate the readings reach the subscriber
// as the files hold them, none dropped; with another CA or none the broker cannot be reached, told
// in one line that names the cause, and the record goes on as without publishing.
void TestPublishBroker::tls()
{
    QFETCH(QString, ca);
    QFETCH(QString, told);
    useTlsBroker();
    if (QTest::currentTestFailed())
        return;
    QStringList more{QStringLiteral("--mqtt-port"),     QString::number(broker->port()),
                     QStringLiteral("--mqtt-password"), QString::fromLatin1(Broker::password),
                     QStringLiteral("--mqtt-qos"),      QStringLiteral("1")};
    if (ca != QLatin1String("none"))
        more << QStringLiteral("--mqtt-ca")
             << (ca == QLatin1String("unrelated") ? broker->unrelatedCaFile() : broker->caFile());
    const bool publishes = told.isEmpty();
    QProcess process;
    QVERIFY(startRecording(process, more, publishes));
    if (!publishes) {
        waitForTheOnlyLine(process, told, broker->host(), broker->port());
        if (QTest::currentTestFailed())
            return;
    }
    const int sent = 3 * lineRate;
    QSignalSpy finished(sim.get(), &SimServer::streamFinished);
    sim->setReadingSequence(numbers(0, sent));
    sim->setStreaming(true);
    QVERIFY(finished.wait(60000));
    ReadingsAtSubscriber readings(*subscriber);
    if (publishes)
        QTRY_COMPARE_WITH_TIMEOUT(readings.count(), qint64(sent), 30000);
    // Told once, not at every try: nothing more on stderr.
    Summary summary;
    endRecording(process, sent, true, &summary);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(summary.published, publishes ? qint64(sent) : 0);
    QCOMPARE(summary.publishDropped, 0);
    QCOMPARE(summary.notSent, publishes ? 0 : qint64(sent));
    const TimedReadings recorded = csvReadings(folder->path());
    COMPARE_READINGS(distancesOf(recorded), numbers(0, sent));
    if (!publishes) {
        QCOMPARE(subscriber->messageCount(readingsTopic), 0);
        return;
    }
    TimedReadings published;
    for (const ReadingsMessage &message : readings.messages())
        published += message.readings;
    COMPARE_TIMED(published, recorded);
    QTRY_COMPARE_WITH_TIMEOUT(lastState(*subscriber), QStringLiteral("offline"), 5000);
}

QTEST_GUILESS_MAIN(TestPublishBroker)
#include "tst_publishbroker.moc"
