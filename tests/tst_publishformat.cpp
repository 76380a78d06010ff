// The messages published to the broker and the queue that holds the readings while it is away:
// the readings message read back as JSON, a second's statistics against a plain computation, the
// topic roots, and the bounded queue against a plain list.
#include "plainstatistics.h"
#include "publish/publishformat.h"
#include "publish/publishqueue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <deque>
#include <optional>
#include <random>

using SerialNumber = std::optional<int>;
using Batches = QVector<ReadingBatch>;
// The test tables have columns of these two types, and Qt Test looks column types up in the
// meta-type system, so both must be declared to it; the macro has to stand at global scope,
// outside the namespace below.
Q_DECLARE_METATYPE(SerialNumber)
Q_DECLARE_METATYPE(Batches)

namespace {

constexpr qint32 topReading = 16777215; // the largest reading of 24 bits
// Needs more than 32 bits but lies far below 2^53, so it passes through a JSON number, which Qt
// hands back as a double, without losing a millisecond.
constexpr qint64 someMs = 1766039224123;

// count readings from firstMs, stepMs apart, distances by a fixed seed in [lowest, highest].
ReadingBatch readings(int count, qint32 lowest, qint32 highest, qint64 firstMs = someMs,
                      int stepMs = 1, unsigned seed = 1)
{
    // A fixed seed repeats the batch from run to run with one standard library; another library's
    // distribution may map the generator to other values. The tests don't depend on which values
    // come, as they compute what they expect from the batch itself.
    std::mt19937 generator(seed);
    std::uniform_int_distribution<qint32> distance(lowest, highest);
    ReadingBatch batch;
    for (int i = 0; i < count; ++i)
        batch.append({firstMs + qint64(i) * stepMs, distance(generator)});
    return batch;
}

// Pairs the two lists by position: at({5, 6}, {10, 20}) gives the readings {5, 10} and {6, 20}.
// distances needs at least as many entries as arrivals, because its iterator is not compared with
// the end.
ReadingBatch at(std::initializer_list<qint64> arrivals, std::initializer_list<qint32> distances)
{
    ReadingBatch batch;
    auto distance = distances.begin();
    for (const qint64 arrival : arrivals)
        batch.append({arrival, *distance++});
    return batch;
}

// mid() stops at the end of the batch, so the last piece may be shorter: 18432 readings in pieces
// of 184 make 100 full pieces and one of 32. pieceSize must be above 0, or i would not advance.
Batches split(const ReadingBatch &all, int pieceSize)
{
    Batches pieces;
    for (int i = 0; i < all.size(); i += pieceSize)
        pieces.append(all.mid(i, pieceSize));
    return pieces;
}

// Text that is not a JSON object only prints a warning here; object() then gives an empty object,
// and the caller's comparison of keys() fails on it.
QJsonObject parsed(const QByteArray &message)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning("not a JSON object (%s): %s", qPrintable(error.errorString()),
                 message.constData());
    return document.object();
}

QVector<qint32> distancesOf(const Batches &batches)
{
    QVector<qint32> distances;
    for (const ReadingBatch &batch : batches)
        for (const Reading &reading : batch)
            distances.append(reading.distance);
    return distances;
}

// The numbers a reading in the queue carries: its place in the order of pushing, as the distance
// and (a thousand times) as the arrival time.
Reading numbered(int number)
{
    // Both fields come from one number, 3 giving {3000, 3}, so numbersOf can tell when the time of
    // one reading has ended up with the distance of another.
    return {qint64(number) * 1000, number};
}

QVector<int> numbersOf(const ReadingBatch &batch)
{
    QVector<int> numbers;
    for (const Reading &reading : batch) {
        // The pushed numbers start at 0, so a list holding -1 equals no expected list and the
        // comparison in queue() fails.
        if (reading.arrivalMs != qint64(reading.distance) * 1000)
            return {-1}; // a reading torn apart
        numbers.append(reading.distance);
    }
    return numbers;
}

} // namespace

// Qt Test runs a slot once per row of the table filled by the slot of the same name with _data;
// readingsMessageText has no table and runs once. Expected values are written out in the rows or
// computed independently of the code under test.
class TestPublishFormat : public QObject
{
    Q_OBJECT

private slots:
    void readingsMessage_data();
    void readingsMessage();
    void readingsMessageText();
    void secondStatistics_data();
    void secondStatistics();
    void defaultTopicRoot_data();
    void defaultTopicRoot();
    void cleanTopicRoot_data();
    void cleanTopicRoot();
    void queue_data();
    void queue();
};

void TestPublishFormat::readingsMessage_data()
{
    QTest::addColumn<qint64>("sequence");
    QTest::addColumn<ReadingBatch>("batch");

    QTest::newRow("an empty batch") << qint64(0) << ReadingBatch();
    QTest::newRow("one reading") << qint64(7) << at({someMs}, {1650});
    QTest::newRow("distances 0 and 2^24 - 1")
        << qint64(1) << at({someMs, someMs, someMs + 1}, {0, topReading, 0});
    // Offsets count from the first arrival, not from the one before: 0, 0, 10, 10, 999, 1000,
    // 65000.
    QTest::newRow("dt across a batch: same ms, steps, a second and more")
        << qint64(42)
        << at({someMs, someMs, someMs + 10, someMs + 10, someMs + 999, someMs + 1000,
               someMs + 65000},
              {1650, 1651, 1649, 1650, 1652, 1648, 1650});
    // t0 is the first arrival, not the earliest one, so an offset may be negative: here dt is 0,
    // -250, 5.
    QTest::newRow("the clock set back within a batch")
        << qint64(3) << at({someMs, someMs - 250, someMs + 5}, {10, 20, 30});
    // 2^40 does not fit 32 bits but is exact as a double. The offsets run from 0 to 2047.
    QTest::newRow("a message of the most readings, a large seq")
        << (qint64(1) << 40) << readings(2048, 0, topReading, someMs, 1);
    QTest::newRow("time 0 (the epoch)") << qint64(5) << at({0, 1, 2}, {1, 2, 3});
}

// Read back with a JSON parser: seq, t0 the first arrival (0 without readings), dt each arrival
// after t0, d the distances, in order.
void TestPublishFormat::readingsMessage()
{
    QFETCH(qint64, sequence);
    QFETCH(ReadingBatch, batch);
    const QJsonObject message = parsed(publishformat::readingsMessage(sequence, batch));
    // keys() returns the names sorted, so this shows which keys there are, not their order in the
    // text; readingsMessageText checks that.
    QCOMPARE(message.keys(), (QStringList{QStringLiteral("d"), QStringLiteral("dt"),
                                          QStringLiteral("seq"), QStringLiteral("t0")}));
    QCOMPARE(message.value(QStringLiteral("seq")).toDouble(), double(sequence));
    const qint64 t0 = batch.isEmpty() ? 0 : batch.first().arrivalMs;
    QCOMPARE(message.value(QStringLiteral("t0")).toDouble(), double(t0));
    const QJsonArray offsets = message.value(QStringLiteral("dt")).toArray();
    const QJsonArray distances = message.value(QStringLiteral("d")).toArray();
    // Sizes are compared before the loop, which indexes both arrays by the size of the batch.
    QCOMPARE(offsets.size(), batch.size());
    QCOMPARE(distances.size(), batch.size());
    for (int i = 0; i < batch.size(); ++i) {
        QVERIFY2(offsets.at(i).isDouble() && distances.at(i).isDouble(),
                 qPrintable(QString::number(i)));
        QCOMPARE(qint64(offsets.at(i).toDouble()) + t0, batch.at(i).arrivalMs);
        QCOMPARE(qint32(distances.at(i).toDouble()), batch.at(i).distance);
    }
}

// The text itself stays compact: no blanks, the keys in this order.
void TestPublishFormat::readingsMessageText()
{
    QCOMPARE(
        publishformat::readingsMessage(7, at({someMs, someMs, someMs + 10}, {1650, 1651, 1649})),
        QByteArray("{\"seq\":7,\"t0\":1766039224123,\"dt\":[0,0,10],\"d\":[1650,1651,1649]}"));
    QCOMPARE(publishformat::readingsMessage(0, {}),
             QByteArray("{\"seq\":0,\"t0\":0,\"dt\":[],\"d\":[]}"));
}

void TestPublishFormat::secondStatistics_data()
{
    QTest::addColumn<Batches>("earlier"); // a second taken before, whose message is left aside
    QTest::addColumn<Batches>("batches");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("dropped");

    // The distances add up to about 3.1e11, beyond 32 bits, and their squares to about 5.2e18,
    // where neighbouring doubles lie 1024 apart. The sd is only about 2, so a method that
    // subtracts such large sums would lose it.
    const ReadingBatch lineSecond = readings(18432, topReading - 6, topReading);
    QTest::newRow("no readings") << Batches() << Batches() << qint64(1000) << qint64(0);
    QTest::newRow("one reading") << Batches() << Batches{at({someMs}, {4711})} << qint64(1000)
                                 << qint64(0);
    // Mean 102, squared deviations 4 + 4; the sample sd divides by n - 1 = 1, giving the root of
    // 8, about 2.83.
    QTest::newRow("two readings") << Batches() << Batches{at({someMs, someMs + 1}, {100, 104})}
                                  << qint64(1000) << qint64(3);
    QTest::newRow("distances 0 and 2^24 - 1")
        << Batches() << Batches{at({someMs, someMs, someMs}, {0, topReading, topReading})}
        << qint64(1000) << qint64(0);
    QTest::newRow("a second at the line rate near 2^24, in the serial worker's batches")
        << Batches() << split(lineSecond, 184) << qint64(1000) << qint64(0);
    // The rate divides by the time that really passed: 18432 * 1000 / 1013 = 18195.459, so 18195.5
    // in the message. Pieces of 2048 make nine full batches.
    QTest::newRow("a late tick: 18432 readings in 1013 ms")
        << Batches() << split(lineSecond, 2048) << qint64(1013) << qint64(120000);
    QTest::newRow("a short second: 3 readings in 7 ms")
        << Batches() << Batches{readings(3, 0, 100)} << qint64(7) << qint64(0);
    // Five readings in 0 ms have no rate; the message must carry 0 and not the result of a
    // division by zero.
    QTest::newRow("no time passed")
        << Batches() << Batches{readings(5, 0, 100)} << qint64(0) << qint64(0);
    // The two seconds differ in count and range: readings left over from the first would make the
    // count 1500 instead of 500 and could pull min and max out of 1640 to 1660.
    QTest::newRow("after a second taken: only this second's readings")
        << Batches{readings(1000, 0, topReading, someMs, 1, 2)}
        << Batches{readings(500, 1640, 1660, someMs + 1000, 2, 3)} << qint64(1000) << qint64(9);
    QTest::newRow("after a second taken: an empty second")
        << Batches{readings(1000, 0, topReading)} << Batches() << qint64(1000) << qint64(0);
}

// count, mean, sample sd, min and max as a plain two-pass computation has them; the rate to a
// tenth of a reading a second; null for what a second without readings (or with one, the sd)
// does not have; time and the drops as given.
void TestPublishFormat::secondStatistics()
{
    QFETCH(Batches, earlier);
    QFETCH(Batches, batches);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, dropped);
    publishformat::SecondStatistics second;
    for (const ReadingBatch &batch : earlier)
        second.add(batch);
    // Taking the message must also start a new second in the same object. Rows without an earlier
    // second skip this call and so test a fresh object.
    if (!earlier.isEmpty())
        (void)second.takeMessage(someMs - 1000, 1000, 0);
    for (const ReadingBatch &batch : batches)
        second.add(batch);
    const qint64 timeMs = someMs + 1000;
    const QJsonObject message = parsed(second.takeMessage(timeMs, elapsedMs, dropped));

    // The plain computation gets the readings as one flat list, so how they were cut into batches
    // must not change the result.
    const analysis::WindowStatistics plain = plainStatistics(distancesOf(batches), std::nullopt);
    // The eight keys must be present even where their value is null.
    QCOMPARE(message.keys(),
             (QStringList{QStringLiteral("count"), QStringLiteral("dropped"), QStringLiteral("max"),
                          QStringLiteral("mean"), QStringLiteral("min"), QStringLiteral("rate"),
                          QStringLiteral("sd"), QStringLiteral("time")}));
    QCOMPARE(message.value(QStringLiteral("time")).toDouble(), double(timeMs));
    QCOMPARE(message.value(QStringLiteral("dropped")).toDouble(), double(dropped));
    QCOMPARE(message.value(QStringLiteral("count")).toDouble(), double(plain.count));
    // A missing or non-numeric rate becomes -1, which no row expects; the usual default of 0 would
    // pass where 0 is the right rate.
    const double rate = message.value(QStringLiteral("rate")).toDouble(-1);
    const double plainRate = elapsedMs > 0 ? plain.count * 1000.0 / elapsedMs : 0.0;
    // Rounding to a tenth moves the rate by at most 0.05, and 1e-9 allows for floating point. The
    // second condition demands that it was rounded: ten times the rate must be a whole number to
    // within 1e-6.
    QVERIFY2(std::abs(rate - plainRate) <= 0.05 + 1e-9 &&
                 std::abs(rate * 10 - std::round(rate * 10)) < 1e-6,
             qPrintable(QStringLiteral("rate %1, %2 readings in %3 ms")
                            .arg(rate, 0, 'g', 17)
                            .arg(plain.count)
                            .arg(elapsedMs)));
    const QJsonValue mean = message.value(QStringLiteral("mean"));
    const QJsonValue sd = message.value(QStringLiteral("sd"));
    const QJsonValue minimum = message.value(QStringLiteral("min"));
    const QJsonValue maximum = message.value(QStringLiteral("max"));
    // Null and not 0, since 0 is a distance that a reading can have.
    if (plain.count == 0) {
        QVERIFY(mean.isNull() && minimum.isNull() && maximum.isNull());
    } else {
        QVERIFY2(closeTo(mean.toDouble(), plain.mean, 1e-15),
                 qPrintable(QString::number(mean.toDouble(), 'g', 17)));
        QCOMPARE(minimum.toDouble(), double(plain.minimum));
        QCOMPARE(maximum.toDouble(), double(plain.maximum));
    }
    // One reading has a mean, but its sample sd would divide by n - 1 = 0, so sd stays null below
    // two readings.
    if (plain.count < 2)
        QVERIFY(sd.isNull());
    else
        QVERIFY2(sd.isDouble() && closeTo(sd.toDouble(), plain.standardDeviation, 1e-9),
                 qPrintable(QStringLiteral("sd %1, plain %2")
                                .arg(sd.toDouble(), 0, 'g', 17)
                                .arg(plain.standardDeviation, 0, 'g', 17)));
}

// A known serial number wins over the port and is written as S with five digits; otherwise the
// part of the port after its last '/' names the root.
void TestPublishFormat::defaultTopicRoot_data()
{
    QTest::addColumn<SerialNumber>("serialNumber");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("root");

    QTest::newRow("serial number known") << SerialNumber(42) << "/dev/ttyUSB0"
                                         << "lx40k/S00042";
    // 0 is a known serial number, unlike an empty SerialNumber(), so the port COM3 is not used.
    QTest::newRow("serial number 0") << SerialNumber(0) << "COM3"
                                     << "lx40k/S00000";
    QTest::newRow("the largest serial number") << SerialNumber(65535) << ""
                                               << "lx40k/S65535";
    QTest::newRow("a device path") << SerialNumber() << "/dev/ttyUSB0"
                                   << "lx40k/ttyUSB0";
    QTest::newRow("a Windows port") << SerialNumber() << "COM3"
                                    << "lx40k/COM3";
    QTest::newRow("a link in a folder") << SerialNumber() << "/tmp/line 7/sensor"
                                        << "lx40k/sensor";
    // + and # are MQTT wildcards and not allowed in a topic that is published to, so '_' takes
    // their place.
    QTest::newRow("wildcards in the name") << SerialNumber() << "/tmp/a+b#c"
                                           << "lx40k/a_b_c";
    // The name is joined from parts because a plain C string would end at the NUL.
    QTest::newRow("NUL in the name") << SerialNumber() << QStringLiteral("tty") + QChar(0) + "x"
                                     << "lx40k/tty_x";
    QTest::newRow("no port") << SerialNumber() << ""
                             << "lx40k/unknown";
    QTest::newRow("a path ending in '/'") << SerialNumber() << "/dev/"
                                          << "lx40k/unknown";
}

void TestPublishFormat::defaultTopicRoot()
{
    QFETCH(SerialNumber, serialNumber);
    QFETCH(QString, port);
    QFETCH(QString, root);
    QCOMPARE(publishformat::defaultTopicRoot(serialNumber, port), root);
}

// The typed root is either tidied at its ends or refused whole. A wildcard is not replaced by '_'
// here as it is in defaultTopicRoot.
void TestPublishFormat::cleanTopicRoot_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("root"); // empty: refused, the default is used

    QTest::newRow("as typed") << "plant/line7"
                              << "plant/line7";
    QTest::newRow("one level") << "lx40k"
                               << "lx40k";
    QTest::newRow("blanks around") << "  plant/line7 \t"
                                   << "plant/line7";
    // Names such as /status are appended to the root, so a '/' kept at the end would put an empty
    // level between them: plant/line7//status.
    QTest::newRow("a trailing '/'") << "plant/line7/"
                                    << "plant/line7";
    QTest::newRow("several trailing '/'") << "plant/line7///"
                                          << "plant/line7";
    QTest::newRow("a leading '/' is a level") << "/plant"
                                              << "/plant";
    QTest::newRow("blanks inside stay") << "plant/line 7"
                                        << "plant/line 7";
    QTest::newRow("'+' refused") << "plant/+/sensor"
                                 << "";
    QTest::newRow("'#' refused") << "plant/#"
                                 << "";
    // Removing the last '/' must not hide the '#' before it.
    QTest::newRow("a wildcard before a trailing '/'") << "plant/#/"
                                                      << "";
    QTest::newRow("NUL refused") << QStringLiteral("plant") + QChar(0) << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
    // Unlike "/plant", nothing is left once the trailing '/' is removed.
    QTest::newRow("'/' only") << "/"
                              << "";
}

void TestPublishFormat::cleanTopicRoot()
{
    QFETCH(QString, typed);
    QFETCH(QString, root);
    QCOMPARE(publishformat::cleanTopicRoot(typed), root);
}

void TestPublishFormat::queue_data()
{
    QTest::addColumn<qint64>("capacity");
    // "push N" (the next N numbers), "take N" (the front's up to N), "unseen" (takeUnseen).
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("below the bound") << qint64(100) << QStringList{"push 30", "push 40", "take 50"};
    QTest::newRow("exactly the bound")
        << qint64(100) << QStringList{"push 60", "push 40", "take 200"};
    // 101 readings against 100: number 0 is dropped and the take returns 1 to 100.
    QTest::newRow("one over: the oldest goes")
        << qint64(100) << QStringList{"push 60", "push 41", "take 200"};
    // The bound holds within a single push too: 0 to 29 are dropped, 30 to 49 stay.
    QTest::newRow("one batch above the bound keeps its newest")
        << qint64(20) << QStringList{"push 50", "take 100"};
    // The pushes leave 200 to 1199, with 200 dropped. The first take asks for more than there is
    // and empties the queue; then 1200 to 1204 come out as three and two.
    QTest::newRow("many small batches over, taken in messages")
        << qint64(1000) << QStringList{"push 300",  "push 300", "push 300", "push 300",
                                       "take 2048", "push 5",   "take 3",   "take 3"};
    QTest::newRow("a bound of 0 holds one") << qint64(0) << QStringList{"push 3", "take 10"};
    // Seeing does not remove: the calls return 0 to 5, nothing, then 6 to 9, and the take still
    // gets all ten.
    QTest::newRow("takeUnseen: what came since, then nothing")
        << qint64(100) << QStringList{"push 6", "unseen", "unseen", "push 4", "unseen", "take 100"};
    // The second push drops 0 to 3, which were seen. The unseen ones are 6 to 13, while the take
    // also returns 4 and 5.
    QTest::newRow("takeUnseen after drops of seen readings")
        << qint64(10) << QStringList{"push 6", "unseen", "push 8", "unseen", "take 10"};
    // The drops run past the seen readings: 0 to 10 go, of which 6 to 10 were unseen, so
    // takeUnseen returns 11 to 20.
    QTest::newRow("takeUnseen after drops of unseen readings")
        << qint64(10) << QStringList{"push 6", "unseen", "push 15", "unseen", "take 10"};
    // The third push drops two readings and the fourth drops four, so the first takeUnseen returns
    // 6 to 15 and the second nothing.
    QTest::newRow("takeUnseen after drops over several pushes")
        << qint64(10) << QStringList{"push 4", "push 4", "push 4", "push 4", "unseen", "unseen"};
    // The take removes 0 to 3 before they were seen; takeUnseen must not return them later, but 4
    // to 9 and then 10 and 11.
    QTest::newRow("takeUnseen after a take of unseen readings")
        << qint64(100) << QStringList{"push 10", "take 4", "unseen", "push 2", "unseen"};
    QTest::newRow("take from an empty queue") << qint64(10) << QStringList{"take 5", "unseen"};
}

// The queue against a plain list of numbered readings, each marked seen or not: after every step
// the same readings come out, the same are left, the same number dropped.
void TestPublishFormat::queue()
{
    QFETCH(qint64, capacity);
    QFETCH(QStringList, steps);
    PublishQueue queue(capacity);
    const qint64 bound = qMax<qint64>(capacity, 1);
    QCOMPARE(queue.capacity(), bound);

    // One reading of the plain list; seen is set once takeUnseen has returned it, and it stays in
    // the list until it is taken or dropped.
    struct Held
    {
        int number;
        bool seen;
    };
    std::deque<Held> plain;
    qint64 plainDropped = 0;
    int next = 0;
    for (const QString &step : qAsConst(steps)) {
        const QStringList words = step.split(QLatin1Char(' '));
        // "unseen" has no second word; value(1) then gives an empty string and the count is 0,
        // where at(1) would reach past the end.
        const int count = words.value(1).toInt();
        QVector<int> got;
        QVector<int> expected;
        if (words.first() == QLatin1String("push")) {
            ReadingBatch batch;
            for (int i = 0; i < count; ++i) {
                batch.append(numbered(next));
                plain.push_back({next++, false});
            }
            queue.push(batch);
            while (qint64(plain.size()) > bound) {
                plain.pop_front();
                ++plainDropped;
            }
        } else if (words.first() == QLatin1String("take")) {
            got = numbersOf(queue.take(count));
            while (!plain.empty() && expected.size() < count) {
                expected.append(plain.front().number);
                plain.pop_front();
            }
        } else {
            // A misspelt step fails here instead of running as takeUnseen.
            QCOMPARE(words.first(), QStringLiteral("unseen"));
            got = numbersOf(queue.takeUnseen());
            for (Held &held : plain) {
                if (!held.seen)
                    expected.append(held.number);
                held.seen = true;
            }
        }
        // After a push both lists are empty, so the size and the drop count below are what judge
        // it.
        QVERIFY2(got == expected, qPrintable(step));
        QCOMPARE(queue.size(), qint64(plain.size()));
        QCOMPARE(queue.dropped(), plainDropped);
    }
    QVector<int> left;
    for (const Held &held : plain)
        left.append(held.number);
    // The queue holds at most bound readings, so this take empties it and shows those that no step
    // took out.
    QCOMPARE(numbersOf(queue.take(int(bound))), left);
}

// No widget is used, so a main without a GUI will do. The moc file is included because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestPublishFormat)
#include "tst_publishformat.moc"
