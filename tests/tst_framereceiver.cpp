/*
 * Feeds byte sequences to framereceiver::cutFrames as uppercase hex text and checks which readings
 * and answers come out, what stays buffered and how many bytes are skipped. The tests turn raw
 * bytes into that text, put it in a buffer and pass the buffer along with a Recorder, whose event
 * strings are compared with the expected ones. When a frame arrives in pieces the same buffer must
 * be kept between calls, because the unfinished tail waits in it. The table holds hand-written
 * cases; the other tests build their input with framecodec or take it from SensorModel.
 */
#include "device/devicecommands.h"
#include "protocol/protocol.h"
#include "serial/framecodec.h"
#include "serial/framereceiver.h"
#include "sim/sensormodel.h"

#include <QtTest>

namespace {

// Records what the receiver hands out, in the form the table below speaks.
struct Recorder
{
    QStringList events;
    // Kept apart from events, so a rejected frame does not disturb the order being compared. Only
    // the byte-by-byte test checks this count.
    int badFrames = 0;

    // Recorder has no base class: the receiver reaches these members by name and signature, so
    // they must change together with cutFrames.
    void reading(int distance) { events << QStringLiteral("R:%1").arg(distance); }
    void acknowledgement(int code, const QString &data)
    {
        // The answer 5A 9B 02 E7 03 78 becomes "A:9B:E703": code and payload, without length or
        // checksum.
        events << QStringLiteral("A:%1:%2").arg(protocol::codeText(code), data);
    }
    void badChecksum(const char *, int, const framecodec::FrameCheck &, bool) { ++badFrames; }
};

QByteArray bytes(const QString &spacedHex)
{
    return framecodec::hexToBytes(spacedHex);
}

// Byte k sits at text offset 2k, so a header found at an odd offset is made of halves of two
// bytes. toHex gives lowercase digits, while the tests search for and compare uppercase ones.
QByteArray asBufferText(const QByteArray &raw)
{
    return raw.toHex().toUpper();
}

// A frame built inside the hex text at an odd position: the bytes 15 C3 ... hold "5C" across a
// byte boundary. Chosen so that the false frame would pass its checksum.
QByteArray straddlingFalseFrame()
{
    const QByteArray falseFrame = asBufferText(framecodec::dataFrame(0x001234));
    // The false frame is 5C341200B9. One digit on each side shifts it by half a byte and keeps the
    // digit count even, giving the bytes 15 C3 41 20 0B 90.
    const QByteArray text = "1" + falseFrame + "0";
    return QByteArray::fromHex(text);
}

} // namespace

// Qt Test calls cutsFrames_data first and then runs cutsFrames once for each row it added.
class TestFrameReceiver : public QObject
{
    Q_OBJECT

private slots:
    void cutsFrames_data();
    void cutsFrames();
    void falseHeaderAcrossByteBoundaryIsNeverAFrame();
    void everyByteSplitLosesNothing();
    void sensorAnswersToEveryCommandAreCut();
    void largeBurstIsCutInOneCall();
};

void TestFrameReceiver::cutsFrames_data()
{
    QTest::addColumn<QStringList>("arrivals");
    QTest::addColumn<QStringList>("expected");
    // Hex text as it stands in the buffer, two digits per byte, whereas skipped counts whole
    // bytes.
    QTest::addColumn<QString>("leftOver");
    QTest::addColumn<int>("skipped"); // bytes stepped over that belonged to no frame cut

    // Low byte first: D2 04 00 is 0x0004D2 = 1234. The checksum inverts the low byte of the sum
    // after the header: D2 + 04 + 00 = D6, inverted 29.
    const QString r1234 = "5C D2 04 00 29";
    const QString ack9B = "5A 9B 02 E7 03 78";
    // 165 cm: the checksum is 0x5A, the answer header.
    const QString r165 = "5C A5 00 00 5A";
    const QString standby = "5A 8A 02 00 00 73";
    QTest::newRow("one data frame") << QStringList{r1234} << QStringList{"R:1234"} << "" << 0;
    QTest::newRow("data frame in two pieces")
        << QStringList{"5C D2", "04 00 29"} << QStringList{"R:1234"} << "" << 0;
    QTest::newRow("three frames in one arrival")
        << QStringList{r1234 + " 5C 01 00 00 FE 5C FF FF FF 02"}
        << QStringList{"R:1234", "R:1", "R:16777215"} << "" << 0;
    // The checksum should be 29, so the five bytes of the broken frame count as skipped.
    QTest::newRow("bad checksum then good frame, same arrival")
        << QStringList{"5C D2 04 00 28 " + r1234} << QStringList{"R:1234"} << "" << 5;
    QTest::newRow("noise before and between frames")
        << QStringList{"01 02 03 " + r1234 + " 11 22 " + r1234} << QStringList{"R:1234", "R:1234"}
        << "" << 5;
    QTest::newRow("reading 0") << QStringList{"5C 00 00 00 FF"} << QStringList{"R:0"} << "" << 0;
    QTest::newRow("fewer than four bytes wait")
        << QStringList{"5C D2 04"} << QStringList{} << "5CD204" << 0;
    QTest::newRow("incomplete frame waits after noise")
        << QStringList{"01 02 03 04 5C D2"} << QStringList{} << "5CD2" << 4;
    QTest::newRow("no header drops everything")
        << QStringList{"01 02 03 04 05 06"} << QStringList{} << "" << 6;

    QTest::newRow("answer") << QStringList{ack9B} << QStringList{"A:9B:E703"} << "" << 0;
    QTest::newRow("answer split in three")
        << QStringList{"5A 9B", "02 E7", "03 78"} << QStringList{"A:9B:E703"} << "" << 0;
    QTest::newRow("answer head waits for its length")
        << QStringList{"5A 9B"} << QStringList{} << "5A9B" << 0;
    QTest::newRow("bad answer then good answer, same arrival")
        << QStringList{"5A 9B 02 E7 03 77 " + ack9B} << QStringList{"A:9B:E703"} << "" << 6;
    QTest::newRow("read answer with spare bytes")
        << QStringList{"5A 8D 04 2A 00 01 02 41"} << QStringList{"A:8D:2A000102"} << "" << 0;

    // Readings and answers in one pass, in the order of the line.
    QTest::newRow("readings before and after the answer")
        << QStringList{r1234 + " " + r1234 + " " + ack9B + " " + r1234}
        << QStringList{"R:1234", "R:1234", "A:9B:E703", "R:1234"} << "" << 0;
    QStringList around;
    for (int i = 0; i < 40; ++i)
        around << "R:1234";
    QTest::newRow("40 frames, answer, 40 frames in one arrival")
        << QStringList{QString(r1234 + " ").repeated(40) + ack9B + " " +
                       QString(r1234 + " ").repeated(40)}
        << around + QStringList{"A:9B:E703"} + around << "" << 0;

    // Lookalike headers lose one byte and the pass goes on.
    QTest::newRow("165 cm, then the answer")
        << QStringList{r165 + " " + standby} << QStringList{"R:165", "A:8A:0000"} << "" << 0;
    QTest::newRow("165 cm stream around the answer, in pieces")
        << QStringList{r165 + " " + r165, standby + " " + r165 + " 5C", "A5 00 00 5A"}
        << QStringList{"R:165", "R:165", "A:8A:0000", "R:165", "R:165"} << "" << 0;
    // Both answers have a correct checksum (8A + 00 gives 75), so only the length check can reject
    // them. They take 4 + 6 = 10 bytes.
    QTest::newRow("answer length its code cannot have")
        << QStringList{"5A 8A 00 75 " + r1234 + " 5A B3 02 E7 03 60 " + r1234}
        << QStringList{"R:1234", "R:1234"} << "" << 10;
    QTest::newRow("read answer longer than the sensor sends")
        << QStringList{"5A 8D 09 01 02 03 04 05 06 07 08 09 3C " + r1234} << QStringList{"R:1234"}
        << "" << 13;
    // Waiting for 255 payload bytes would hold up the good frame behind this head; instead its
    // three bytes are skipped at once.
    QTest::newRow("claimed length 255 holds nothing back")
        << QStringList{"5A B3 FF " + r1234} << QStringList{"R:1234"} << "" << 3;
    QTest::newRow("unknown answer code")
        << QStringList{"5A 0B 02 E7 03 08 " + r1234} << QStringList{"R:1234"} << "" << 6;
    // 5A 8A 02 19 5C FE is a well-formed answer, spread over two good data frames.
    QTest::newRow("answer hidden across data frames")
        << QStringList{"5C 5A 8A 02 19 5C FE 00 00 01"} << QStringList{"R:166490", "R:254"} << ""
        << 0;
}

void TestFrameReceiver::cutsFrames()
{
    QFETCH(QStringList, arrivals);
    QFETCH(QStringList, expected);
    QFETCH(QString, leftOver);
    QFETCH(int, skipped);

    // Buffer and recorder outlive the loop, so a frame begun in one arrival can be finished by the
    // next.
    QByteArray buffer;
    Recorder recorder;
    int skippedSoFar = 0;
    for (const QString &arrival : arrivals) {
        buffer.append(asBufferText(bytes(arrival)));
        skippedSoFar += framereceiver::cutFrames(buffer, recorder);
    }
    QCOMPARE(recorder.events, expected);
    QCOMPARE(QString::fromLatin1(buffer), leftOver);
    QCOMPARE(skippedSoFar, skipped);
}

void TestFrameReceiver::falseHeaderAcrossByteBoundaryIsNeverAFrame()
{
    const QByteArray line = straddlingFalseFrame();
    QVERIFY(!line.contains('\x5C')); // no real header anywhere
    // Makes sure the text really holds the trap; without an odd "5C" the test would pass without
    // proving anything.
    QVERIFY(asBufferText(line).indexOf("5C") % 2 == 1);

    QByteArray buffer = asBufferText(line);
    Recorder recorder;
    framereceiver::cutFrames(buffer, recorder);
    QCOMPARE(recorder.events, QStringList{});

    // A real frame right behind it is still found.
    buffer = asBufferText(line + framecodec::dataFrame(77));
    framereceiver::cutFrames(buffer, recorder);
    QCOMPARE(recorder.events, QStringList{"R:77"});
}

void TestFrameReceiver::everyByteSplitLosesNothing()
{
    // Readings and every answer code at its shortest and longest length, payload bytes and
    // readings taking the header values too.
    QByteArray line;
    QStringList expected;
    const int codes = int(std::size(protocol::exchanges));
    for (int i = 0; i < 4 * codes; ++i) {
        // At i = 0 the reading is 0x5A5C, sent as 5C 5A 00: both header values sit inside the
        // frame as data.
        const int reading = i * 331 + 0x5A5C;
        line += framecodec::dataFrame(quint32(reading));
        expected << QStringLiteral("R:%1").arg(reading);
        const protocol::Exchange &answer = protocol::exchanges[i % codes];
        // The first two rounds through the table use the shortest payloads, the last two the
        // longest. The fill byte is 0x5A when i % 16 is 10 and 0x5C when it is 12.
        const QByteArray payload(i < 2 * codes ? answer.answerMinBytes : answer.answerMaxBytes,
                                 char(0x50 + i % 16));
        line += framecodec::commandFrame(answer.answer, payload);
        expected << QStringLiteral("A:%1:%2").arg(protocol::codeText(answer.answer),
                                                  QString::fromLatin1(payload.toHex().toUpper()));
    }
    QByteArray buffer;
    Recorder recorder;
    for (char byte : line) {
        buffer.append(asBufferText(QByteArray(1, byte)));
        framereceiver::cutFrames(buffer, recorder);
    }
    QCOMPARE(recorder.events, expected);
    // A frame still arriving must wait, not be judged on the bytes present so far.
    QCOMPARE(recorder.badFrames, 0);
}

void TestFrameReceiver::sensorAnswersToEveryCommandAreCut()
{
    // What the simulated sensor answers to each command of the catalogue is taken as the
    // answer the table says that command waits for.
    const devicecommands::Input input{"115200", 999, "100", "10000"};
    for (const devicecommands::Command &command : devicecommands::catalogue()) {
        const QString text = devicecommands::prepare(command, input, 20500).text;
        // A new sensor for each command, so no state set by one command can affect the answer to
        // the next.
        SensorModel sensor;
        const QByteArray answer =
            sensor.answer(framecodec::hexToBytes(framecodec::addCheckSum(text)));
        QByteArray buffer = asBufferText(answer);
        Recorder recorder;
        framereceiver::cutFrames(buffer, recorder);
        // QCOMPARE leaves the test on a mismatch, so first() below is not reached with an empty
        // list.
        QCOMPARE(recorder.events.size(), 1);
        const QString code = protocol::codeText(protocol::byCommand(command.code)->answer);
        QVERIFY2(recorder.events.first().startsWith("A:" + code + ":"), command.control);
    }
}

void TestFrameReceiver::largeBurstIsCutInOneCall()
{
    // Good frames, broken checksums and noise mixed: every good frame comes out, in order.
    QByteArray line;
    QStringList expected;
    for (int i = 0; i < 20000; ++i) {
        QByteArray frame = framecodec::dataFrame(quint32(i));
        if (i % 10 == 3) {
            // Flipping one bit of the checksum byte spoils frames 3, 13, 23 and so on: 2000 of the
            // 20000, leaving 18000 readings expected.
            frame[4] = char(frame[4] ^ 0x01);
        } else {
            expected << QStringLiteral("R:%1").arg(i);
        }
        line += frame;
        if (i % 17 == 0)
            line += QByteArray::fromHex("0102A5");
    }
    QByteArray buffer = asBufferText(line);
    Recorder recorder;
    framereceiver::cutFrames(buffer, recorder);
    QCOMPARE(recorder.events, expected);
    // The last frame, 19999, is good and has no noise after it (19999 % 17 is 7), so nothing is
    // left waiting.
    QVERIFY(buffer.isEmpty());
}

// Creates a QCoreApplication without a GUI, so tests added here cannot use widgets. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestFrameReceiver)
#include "tst_framereceiver.moc"
