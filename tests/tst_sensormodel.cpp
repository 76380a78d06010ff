/*
 * Checks the simulated sensor purely in memory: command frames go in as bytes, and the answer
 * bytes and the resulting device state are compared with fixed expectations. Small helpers build
 * frames from hex payloads, flatten the device state into one line of text and decode data frames
 * back into readings. The command tests compare both the answer and that state text, so a side
 * effect on an unrelated setting fails too. Further tests cover refused or silent commands, input
 * that arrives noisy or in pieces, the pausable data stream, and the distance profiles that supply
 * readings. No state is shared between tests, so their order does not matter.
 */
#include "sim/sensormodel.h"

#include "protocol/protocol.h"
#include "serial/framecodec.h"

#include <QtTest>

namespace {

// Takes only the payload as hex; the codec adds the rest. The tests rely on the code being at
// index 1, the payload length at index 2 and the payload starting at index 3.
QByteArray command(quint8 code, const char *payloadHex)
{
    return framecodec::commandFrame(code, QByteArray::fromHex(payloadHex));
}

// The answer to a command, under the code the protocol table gives it.
QByteArray answerTo(quint8 commandCode, const char *payloadHex)
{
    // The code must be in the protocol table, because the lookup result is dereferenced unchecked.
    // Rows for unknown codes therefore cannot use this helper.
    return command(protocol::byCommand(commandCode)->answer, payloadHex);
}

// The whole device state in one line, so a row can say what a command changed.
QString stateText(const SensorModel &m)
{
    QString text = QStringLiteral("stream=%1 div=%2 baud=%3 laser=%4")
                       .arg(m.isStreaming())
                       .arg(m.divider())
                       .arg(m.baudRate())
                       .arg(m.redLaser());
    // The order is fixed: split at " | ", the text gives the general settings as section 0 and the
    // outputs as sections 1 to 3. commands_data() replaces sections by these numbers.
    for (SensorModel::Output out : {SensorModel::CurrentLoop, SensorModel::Pnp, SensorModel::Npn}) {
        const SensorModel::OutputState &s = m.output(out);
        text += QStringLiteral(" | %1 %2 %3-%4").arg(s.on).arg(s.inverse).arg(s.min).arg(s.max);
    }
    return text;
}

// Walks in steps of five bytes and ignores an incomplete tail. Neither header nor checksum is
// looked at, so frames with a wrong checksum are decoded as well.
QVector<int> readingsOf(const QByteArray &frames)
{
    QVector<int> readings;
    for (int pos = 0; pos + 5 <= frames.size(); pos += 5) {
        // Unsigned bytes keep values above 0x7F from being sign-extended. The lowest byte comes
        // first: D2 04 00 gives 0xD2 + 0x04 * 256 = 1234.
        const auto *b = reinterpret_cast<const quint8 *>(frames.constData() + pos);
        readings.append(b[1] | (b[2] << 8) | (b[3] << 16));
    }
    return readings;
}

// The state expected of a fresh model. Rows derive their own expectation by replacing parts of
// this text, so its wording must match stateText() exactly.
const QString defaultState = QStringLiteral(
    "stream=1 div=999 baud=921600 laser=0 | 0 0 0-20500 | 0 0 0-20500 | 0 0 0-20500");

} // namespace

class TestSensorModel : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void literalFrames();
    void refusingSets();
    void chosenCommandsRefusedOrUnanswered();
    void framesCutFromNoisyInput();
    void unansweredFrames_data();
    void unansweredFrames();
    void dataStream();
    void profiles_data();
    void profiles();
    void noisyProfile();
};

void TestSensorModel::commands_data()
{
    // The setup frame runs first and its answer is dropped; it brings the model into a state where
    // the tested command has something to undo or read back.
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("state");

    const QByteArray none;
    // The answer's code is looked up from the command code inside the frame, so a row names only
    // the answer's payload.
    const auto row = [](const char *name, const QByteArray &setup, const QByteArray &frame,
                        const char *answerHex, const QString &state) {
        QTest::newRow(name) << setup << frame << answerTo(quint8(frame.at(1)), answerHex) << state;
    };
    const QString d = defaultState;
    // Works on a copy and leaves the default text alone. A piece of text that isn't found changes
    // nothing, so it must be spelled as in the default state.
    const auto with = [&d](const char *from, const char *to) {
        return QString(d).replace(QLatin1String(from), QLatin1String(to));
    };
    const QString paused = with("stream=1", "stream=0");

    // Payload numbers are sent low byte first, and the baud rate in hundreds: 60 00 is 96, giving
    // 9600, and 80 04 is 0x0480 = 1152, giving 115200.
    row("baud 9600", none, command(0x06, "6000"), "6000", with("921600", "9600"));
    row("baud 115200", none, command(0x06, "8004"), "8004", with("921600", "115200"));
    row("divider set", none, command(0x0B, "c700"), "c700", with("div=999", "div=199"));
    row("divider read", none, command(0x1B, "1b1b"), "e703", d);
    row("divider read after set", command(0x0B, "50c3"), command(0x1B, "1b1b"), "50c3",
        with("div=999", "div=50000"));
    row("serial number", none, command(0x0D, "0d0d"), "2a00", d);
    row("version", none, command(0x16, "1616"), "0201", d);
    row("pause", none, command(0x0A, "0000"), "0000", paused);
    row("data stream", command(0x0A, "0000"), command(0x0A, "0200"), "0200", d);
    row("red laser on", none, command(0x0C, "0100"), "0100", with("laser=0", "laser=1"));
    row("red laser off", command(0x0C, "0100"), command(0x0C, "0000"), "0000", d);
    row("red laser delay", none, command(0x0C, "1400"), "1400", with("laser=0", "laser=20"));

    struct Block
    {
        const char *name;
        quint8 base;
        int field; // which " | " section of the state text
    };
    // Each built name keeps its own place, so the pointer handed to the row stays valid while
    // later names are made. Three outputs with seven rows each use 21 of the 40 places; added rows
    // must stay within that.
    static QByteArray names[40];
    int n = 0;
    for (const Block &block :
         {Block{"mA", 0x30, 1}, Block{"PNP", 0x40, 2}, Block{"NPN", 0x50, 3}}) {
        // Replaces one output's section as a whole, so the expectation also says that the other
        // two outputs stay as they were.
        const auto section = [&d, &block](const char *text) {
            QStringList parts = d.split(QStringLiteral(" | "));
            parts[block.field] = QLatin1String(text);
            return parts.join(QStringLiteral(" | "));
        };
        const auto name = [&](const char *what) {
            names[n] = QByteArray(block.name) + ' ' + what;
            return names[n++].constData();
        };
        // The three outputs share one layout of codes: base switches on or off, base + 1 sets the
        // sense, base + 2 sets the window and base + 3 reads it.
        const quint8 b = block.base;
        row(name("on"), none, command(b, "0100"), "0100", section("1 0 0-20500"));
        row(name("off"), command(b, "0100"), command(b, "0000"), "0000", section("0 0 0-20500"));
        row(name("inverse"), none, command(b + 1, "0100"), "0100", section("0 1 0-20500"));
        row(name("same sense"), command(b + 1, "0100"), command(b + 1, "0000"), "0000",
            section("0 0 0-20500"));
        // Two 16-bit limits, lower one first: 64 00 is 100 and 10 27 is 0x2710 = 10000.
        row(name("window set"), none, command(b + 2, "64001027"), "64001027",
            section("0 0 100-10000"));
        // A read repeats its own code in every payload byte, here four of them. The default answer
        // 00 00 14 50 is 0 and 0x5014 = 20500.
        const QByteArray filler(4, char(b + 3));
        row(name("window read"), none, framecodec::commandFrame(b + 3, filler), "00001450", d);
        row(name("window read after set"), command(b + 2, "0000ffff"),
            framecodec::commandFrame(b + 3, filler), "0000ffff", section("0 0 0-65535"));
    }
}

void TestSensorModel::commands()
{
    QFETCH(QByteArray, setup);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, answer);
    QFETCH(QString, state);

    SensorModel model;
    // Empty for rows without a setup, which must leave the model at its defaults.
    model.receive(setup);
    QCOMPARE(model.receive(frame).toHex(' '), answer.toHex(' '));
    QCOMPARE(stateText(model), state);
}

void TestSensorModel::literalFrames()
{
    // As it appears on the line, checksum included (tst_protocol has every command and answer).
    SensorModel model;
    // The first reading of a fresh model is 1000 = 0x0003E8, sent as E8 03 00. The bytes add up to
    // 0xEB, and the checksum is the complement, 0x14.
    QCOMPARE(model.nextDataFrame(), QByteArray::fromHex("5CE8030014"));
}

void TestSensorModel::refusingSets()
{
    // Every command that sets something is answered with 0xFF bytes and changes nothing; reads
    // are answered as ever.
    SensorModel model;
    model.setRefusingSets(true);
    for (const protocol::Exchange &exchange : protocol::exchanges) {
        // The payload length comes from the table, so each command is well formed and is not
        // dropped for its size.
        const QByteArray frame = framecodec::commandFrame(
            exchange.command, QByteArray(exchange.commandBytes, char(exchange.command)));
        const QByteArray answer = model.receive(frame);
        QCOMPARE(answer.at(1), char(exchange.answer));
        const QByteArray payload = answer.mid(3, quint8(answer.at(2)));
        // Compares two truths, so it checks both ways: a command that sends a value must get all
        // 0xFF, and any other must not.
        QCOMPARE(payload == QByteArray(exchange.answerMinBytes, '\xFF'),
                 exchange.sends == protocol::Sends::Value);
    }
    QCOMPARE(stateText(model), defaultState);
}

// --refuse and --silent-to: only the commands named are refused or left unanswered; a set left
// unanswered still takes effect, a refused one does not.
void TestSensorModel::chosenCommandsRefusedOrUnanswered()
{
    SensorModel model;
    // 0x42 is a set and 0x1B a read. Refusal touches sets only, so the read must still be answered
    // normally.
    model.setRefusedCommands({0x42, 0x1B});
    model.setSilentTo({0x16, 0x52});
    for (const protocol::Exchange &exchange : protocol::exchanges) {
        // The repeated command byte gives each set a recognisable result: the divider becomes
        // 0x0B0B = 2827, the baud rate 0x0606 = 1542 hundreds and the red laser 0x0C0C = 3084. The
        // PNP window stays at its default because 0x42 is refused.
        const QByteArray frame = framecodec::commandFrame(
            exchange.command, QByteArray(exchange.commandBytes, char(exchange.command)));
        const QByteArray answer = model.receive(frame);
        if (exchange.command == 0x16 || exchange.command == 0x52) {
            QCOMPARE(answer, QByteArray());
            continue;
        }
        QCOMPARE(answer.at(1), char(exchange.answer));
        const QByteArray payload = answer.mid(3, quint8(answer.at(2)));
        QCOMPARE(payload == QByteArray(exchange.answerMinBytes, '\xFF'), exchange.command == 0x42);
    }
    // Each set sent its command byte as every payload byte (a window of 0x5252 to 0x5252).
    QCOMPARE(stateText(model), QStringLiteral("stream=1 div=2827 baud=154200 laser=3084 | 1 1 "
                                              "12850-12850 | 1 1 0-20500 | 1 1 21074-21074"));
    // A refusal counts as an answer; only the two silent commands are missing from the count.
    QCOMPARE(model.commandsAnswered(), int(std::size(protocol::exchanges)) - 2);
}

void TestSensorModel::framesCutFromNoisyInput()
{
    const QByteArray version = command(0x16, "1616");
    const QByteArray window = command(0x32, "64001027");
    const QByteArray expected = answerTo(0x16, "0201") + answerTo(0x32, "64001027");

    // Byte by byte, noise before and between.
    SensorModel bytewise;
    // The noise contains 0x5C, the first byte of a data frame, which must not be taken for the
    // start of a command.
    const QByteArray input =
        QByteArray::fromHex("00ff5c13") + version + QByteArray::fromHex("07") + window;
    QByteArray answers;
    for (char byte : input)
        answers += bytewise.receive(QByteArray(1, byte));
    QCOMPARE(answers.toHex(' '), expected.toHex(' '));
    // Noise and finished frames must both be gone from the buffer, or it would grow with the
    // input.
    QCOMPARE(bytewise.bufferedBytes(), 0);

    // A stray header announcing a long payload must not hold back the commands behind it.
    SensorModel stray;
    QCOMPARE(stray.receive(QByteArray::fromHex("5aff01") + version + window).toHex(' '),
             expected.toHex(' '));

    // A frame cut in two is answered when its second half arrives.
    SensorModel halves;
    // The cut falls after the first payload byte, so code and length are already known but the
    // frame must still wait.
    QVERIFY(halves.receive(window.left(4)).isEmpty());
    QCOMPARE(halves.receive(window.mid(4)).toHex(' '), answerTo(0x32, "64001027").toHex(' '));
}

void TestSensorModel::unansweredFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("reported"); // handed on as a received command

    QByteArray bad = command(0x32, "64001027");
    // Flipping one bit of the last byte, the checksum, makes it wrong whatever its value was.
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x01);
    QTest::newRow("wrong checksum") << bad << false;
    // From here on the frames have a valid checksum, so they are reported as received although the
    // model has no answer for them.
    QTest::newRow("unknown command") << command(0x07, "0000") << true;
    QTest::newRow("acknowledgement code") << command(0x8A, "0000") << true;
    QTest::newRow("window set too short") << command(0x32, "6400") << true;
    QTest::newRow("on/off without payload") << command(0x30, "") << true;
}

void TestSensorModel::unansweredFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, reported);

    SensorModel model;
    // feed() pairs each command with its answer, which shows the difference between a frame that
    // was discarded and one received but left unanswered; receive() would give empty bytes for
    // both.
    const QVector<SensorModel::Exchange> exchanges = model.feed(frame);
    QCOMPARE(exchanges.size(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(exchanges.first().command, frame);
        QVERIFY(exchanges.first().answer.isEmpty());
    }
    QCOMPARE(stateText(model), defaultState);
    // Whatever was left of it does not swallow the next command.
    QCOMPARE(model.receive(command(0x1B, "1b1b")), answerTo(0x1B, "e703"));
}

void TestSensorModel::dataStream()
{
    SensorModel model;
    // Includes both ends of the 24-bit range, 0 and 0xFFFFFF.
    model.setReadingSequence({1234, 0xFFFFFF, 0, 92, 7, 8});
    model.setBadChecksumEvery(3);

    QCOMPARE(model.nextDataFrame(), QByteArray::fromHex("5CD2040029"));
    QCOMPARE(model.nextDataFrame(), QByteArray::fromHex("5CFFFFFF02"));
    const QByteArray third = model.nextDataFrame(); // wrong checksum
    QCOMPARE(third.left(4), QByteArray::fromHex("5C000000"));
    // The reading's bytes are intact; the checksum alone is spoiled.
    QVERIFY(quint8(third[4]) != framecodec::checksum(third.constData() + 1, 3));

    // Pause holds the stream without losing its place.
    model.receive(command(0x0A, "0000"));
    QVERIFY(!model.hasDataFrame());
    QVERIFY(model.nextDataFrame().isEmpty());
    model.receive(command(0x0A, "0200"));
    QByteArray rest;
    // A reading sequence is not repeated: after its last value there is no further frame, which
    // ends this loop.
    while (model.hasDataFrame())
        rest += model.nextDataFrame();
    QCOMPARE(readingsOf(rest), QVector<int>({92, 7, 8}));
    // Three frames before the pause and three after it; the empty result while paused is not
    // counted.
    QCOMPARE(model.framesBuilt(), qint64(6));

    // Back to the profile, limited to two frames.
    model.setReadingSequence({});
    // Six frames have been built already and two more still come, so the limit does not count from
    // the model's first frame.
    model.setFrameLimit(2);
    QCOMPARE(model.nextDataFrame().size(), 5);
    QCOMPARE(model.nextDataFrame().size(), 5);
    QVERIFY(model.nextDataFrame().isEmpty());
}

void TestSensorModel::profiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<int>("reading");

    // The kind travels through the table as a plain int and is cast back in profiles().
    const int c = DistanceProfile::Constant, r = DistanceProfile::Ramp, s = DistanceProfile::Sine;
    // distance 1000, amplitude 100, period 100 frames
    QTest::newRow("constant") << c << qint64(12345) << 1000;
    QTest::newRow("ramp start") << r << qint64(0) << 1000;
    // Halfway through the period the ramp has risen by half the amplitude: 1000 + 100 * 50 / 100 =
    // 1050. Index 150 is 50 frames into the second period and gives the same.
    QTest::newRow("ramp middle") << r << qint64(50) << 1050;
    QTest::newRow("ramp wraps") << r << qint64(150) << 1050;
    // A quarter period is the crest, 1000 + 100, and three quarters the trough, 1000 - 100.
    QTest::newRow("sine quarter") << s << qint64(25) << 1100;
    QTest::newRow("sine three quarters") << s << qint64(75) << 900;
}

void TestSensorModel::profiles()
{
    QFETCH(int, kind);
    QFETCH(qint64, index);
    QFETCH(int, reading);

    DistanceProfile profile;
    profile.kind = DistanceProfile::Kind(kind);
    profile.distance = 1000;
    profile.amplitude = 100;
    profile.periodFrames = 100;
    QCOMPARE(profile.readingAt(index), reading);
}

void TestSensorModel::noisyProfile()
{
    DistanceProfile profile;
    profile.kind = DistanceProfile::Noisy;
    profile.distance = 1000;
    profile.amplitude = 5;
    // Copied before the first reading: equal settings must give equal noise at the same index, so
    // a run can be repeated.
    DistanceProfile same = profile;
    QSet<int> seen;
    for (qint64 i = 0; i < 1000; ++i) {
        const int reading = profile.readingAt(i);
        QVERIFY2(reading >= 995 && reading <= 1005, qPrintable(QString::number(reading)));
        QCOMPARE(same.readingAt(i), reading);
        seen.insert(reading);
    }
    // 995 to 1005 are 11 whole numbers, and each must turn up within the 1000 readings, both
    // limits included.
    QCOMPARE(seen.size(), 11);
}

// Runs without an application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestSensorModel)
#include "tst_sensormodel.moc"
