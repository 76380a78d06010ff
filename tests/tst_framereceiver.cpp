#include "framecodec.h"
#include "framereceiver.h"

#include <QtTest>

namespace {

// Records what the receiver hands out, in the form the table below speaks.
struct Recorder
{
    QStringList events;
    int badFrames = 0;

    void reading(int distance) { events << QStringLiteral("R:%1").arg(distance); }
    void acknowledgement(const QString &code, const QString &data)
    {
        events << QStringLiteral("A:%1:%2").arg(code, data);
    }
    void badChecksum(const char *, int, const framecodec::FrameCheck &, bool) { ++badFrames; }
};

QByteArray bytes(const QString &spacedHex)
{
    return framecodec::hexToBytes(spacedHex);
}

QByteArray asBufferText(const QByteArray &raw)
{
    return raw.toHex().toUpper();
}

// A frame built inside the hex text at an odd position: the bytes 15 C3 ... hold "5C" across a
// byte boundary. Chosen so that the false frame would pass its checksum.
QByteArray straddlingFalseFrame()
{
    const QByteArray falseFrame = asBufferText(framecodec::dataFrame(0x001234));
    const QByteArray text = "1" + falseFrame + "0";
    return QByteArray::fromHex(text);
}

} // namespace

class TestFrameReceiver : public QObject
{
    Q_OBJECT

private slots:
    void cutsFrames_data();
    void cutsFrames();
    void falseHeaderAcrossByteBoundaryIsNeverAFrame();
    void everyByteSplitLosesNothing_data();
    void everyByteSplitLosesNothing();
    void longestAcknowledgement();
    void largeBurstIsCutInOneCall();
};

void TestFrameReceiver::cutsFrames_data()
{
    QTest::addColumn<QStringList>("arrivals");
    QTest::addColumn<bool>("dataMode");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("leftOver");

    const QString r1234 = "5C D2 04 00 29";
    const QString ack9B = "5A 9B 02 E7 03 78";
    QTest::newRow("one data frame") << QStringList{r1234} << true << QStringList{"R:1234"} << "";
    QTest::newRow("data frame in two pieces")
        << QStringList{"5C D2", "04 00 29"} << true << QStringList{"R:1234"} << "";
    QTest::newRow("three frames in one arrival")
        << QStringList{r1234 + " 5C 01 00 00 FE 5C FF FF FF 02"} << true
        << QStringList{"R:1234", "R:1", "R:16777215"} << "";
    QTest::newRow("bad checksum then good frame, same arrival")
        << QStringList{"5C D2 04 00 28 " + r1234} << true << QStringList{"R:1234"} << "";
    QTest::newRow("noise before and between frames")
        << QStringList{"01 02 03 " + r1234 + " 11 22 " + r1234} << true
        << QStringList{"R:1234", "R:1234"} << "";
    QTest::newRow("reading 0") << QStringList{"5C 00 00 00 FF"} << true << QStringList{"R:0"} << "";
    QTest::newRow("fewer than four bytes wait")
        << QStringList{"5C D2 04"} << true << QStringList{} << "5CD204";
    QTest::newRow("incomplete frame waits after noise")
        << QStringList{"01 02 03 04 5C D2"} << true << QStringList{} << "5CD2";
    QTest::newRow("no header drops everything")
        << QStringList{"01 02 03 04 05 06"} << true << QStringList{} << "";
    QTest::newRow("acknowledgement in data mode is skipped")
        << QStringList{ack9B + " " + r1234} << true << QStringList{"R:1234"} << "";

    QTest::newRow("acknowledgement")
        << QStringList{ack9B} << false << QStringList{"A:9B:E703"} << "";
    QTest::newRow("acknowledgement without payload")
        << QStringList{"5A 8B 00 74"} << false << QStringList{"A:8B:"} << "";
    QTest::newRow("acknowledgement split in three")
        << QStringList{"5A 9B", "02 E7", "03 78"} << false << QStringList{"A:9B:E703"} << "";
    QTest::newRow("data frames before the answer are skipped")
        << QStringList{r1234 + " " + r1234 + " " + ack9B} << false << QStringList{"A:9B:E703"}
        << "";
    QTest::newRow("bad answer then good answer, same arrival")
        << QStringList{"5A 9B 02 E7 03 77 " + ack9B} << false << QStringList{"A:9B:E703"} << "";
    QTest::newRow("data frames after the answer are dropped")
        << QStringList{ack9B + " " + r1234} << false << QStringList{"A:9B:E703"} << "";
}

void TestFrameReceiver::cutsFrames()
{
    QFETCH(QStringList, arrivals);
    QFETCH(bool, dataMode);
    QFETCH(QStringList, expected);
    QFETCH(QString, leftOver);

    QByteArray buffer;
    Recorder recorder;
    for (const QString &arrival : arrivals) {
        buffer.append(asBufferText(bytes(arrival)));
        framereceiver::cutFrames(buffer, dataMode, recorder);
    }
    QCOMPARE(recorder.events, expected);
    QCOMPARE(QString::fromLatin1(buffer), leftOver);
}

void TestFrameReceiver::falseHeaderAcrossByteBoundaryIsNeverAFrame()
{
    const QByteArray line = straddlingFalseFrame();
    QVERIFY(!line.contains('\x5C')); // no real header anywhere
    QVERIFY(asBufferText(line).indexOf("5C") % 2 == 1);

    QByteArray buffer = asBufferText(line);
    Recorder recorder;
    framereceiver::cutFrames(buffer, true, recorder);
    QCOMPARE(recorder.events, QStringList{});

    // A real frame right behind it is still found.
    buffer = asBufferText(line + framecodec::dataFrame(77));
    framereceiver::cutFrames(buffer, true, recorder);
    QCOMPARE(recorder.events, QStringList{"R:77"});
}

void TestFrameReceiver::everyByteSplitLosesNothing_data()
{
    QTest::addColumn<bool>("dataMode");
    QTest::newRow("data") << true;
    QTest::newRow("command") << false;
}

void TestFrameReceiver::everyByteSplitLosesNothing()
{
    QFETCH(bool, dataMode);
    QByteArray line;
    QStringList expected;
    for (int i = 0; i < 50; ++i) {
        if (dataMode) {
            const int reading = i * 331 + 7;
            line += framecodec::dataFrame(quint32(reading));
            expected << QStringLiteral("R:%1").arg(reading);
        } else {
            const QByteArray payload(i % 7, char(0x40 + i));
            line += framecodec::commandFrame(quint8(0x80 + i), payload);
            expected << QStringLiteral("A:%1:%2").arg(
                QString::number(0x80 + i, 16).toUpper(),
                QString::fromLatin1(payload.toHex().toUpper()));
        }
    }
    QByteArray buffer;
    Recorder recorder;
    for (char byte : line) {
        buffer.append(asBufferText(QByteArray(1, byte)));
        framereceiver::cutFrames(buffer, dataMode, recorder);
    }
    QCOMPARE(recorder.events, expected);
    QCOMPARE(recorder.badFrames, 0);
}

void TestFrameReceiver::longestAcknowledgement()
{
    const QByteArray payload(255, '\x11');
    QByteArray buffer = asBufferText(framecodec::commandFrame(0xB3, payload));
    QCOMPARE(buffer.size(), 518);
    Recorder recorder;
    framereceiver::cutFrames(buffer, false, recorder);
    QCOMPARE(recorder.events.size(), 1);
    QCOMPARE(recorder.events.first(), "A:B3:" + QString(510, QLatin1Char('1')));
}

void TestFrameReceiver::largeBurstIsCutInOneCall()
{
    // Good frames, broken checksums and noise mixed: every good frame comes out, in order.
    QByteArray line;
    QStringList expected;
    for (int i = 0; i < 20000; ++i) {
        QByteArray frame = framecodec::dataFrame(quint32(i));
        if (i % 10 == 3) {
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
    framereceiver::cutFrames(buffer, true, recorder);
    QCOMPARE(recorder.events, expected);
    QVERIFY(buffer.isEmpty());
}

QTEST_GUILESS_MAIN(TestFrameReceiver)
#include "tst_framereceiver.moc"
