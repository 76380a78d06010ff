/*
 * Checks how an answer's code and hex payload are looked up and turned into text, with no window
 * involved. Answers go through protocol::codeFromText() and find(), and the entry found tells the
 * effect on the form, the on state and the message. The words and labels tests call the payload
 * helpers directly, where short, malformed and extreme payloads are easier to cover. Each test
 * function reads its rows from the _data function of the same name.
 */
#include "device/acknowledgements.h"
#include "protocol/protocol.h"

#include <QTest>

using namespace acknowledgements;

// Lets Effect travel through a QVariant, which addColumn<Effect>() and QFETCH need. It must stand
// at global scope and ahead of its first use.
Q_DECLARE_METATYPE(acknowledgements::Effect)

class TestAcknowledgements : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void words_data();
    void words();
    void labels_data();
    void labels();
};

void TestAcknowledgements::answers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("known");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("message");

    auto known = [](const char *name, const char *code, const char *data, Effect effect, bool on,
                    const char *message) {
        QTest::newRow(name) << code << data << true << effect << on << QString::fromUtf8(message);
    };
    // The last three cells are only fillers to complete the row: answers() returns before it
    // compares them.
    auto ignored = [](const char *name, const char *code, const char *data) {
        QTest::newRow(name) << code << data << false << Effect::None << false << QString();
    };

    known("serial number", "8D", "2A00", Effect::SerialNumberLabel, false, "序列号读取成功");
    // For codes that carry a value the payload's length does not decide the match; the message is
    // found even with bytes after the first word.
    known("serial number, longer payload", "8D", "2A0012345678", Effect::SerialNumberLabel, false,
          "序列号读取成功");
    known("divider set", "8B", "E703", Effect::None, false, "分频因子设置成功");
    known("divider read", "9B", "E703", Effect::DividerLabel, false, "分频因子读取成功");
    known("baud rate set", "86", "", Effect::None, false, "波特率设置成功");
    known("version", "96", "0201", Effect::VersionLabel, false, "软件版本号读取成功");
    known("4-20mA off", "B0", "0000", Effect::MAControls, false, "4-20mA关闭成功");
    known("4-20mA on", "B0", "0100", Effect::MAControls, true, "4-20mA打开成功");
    known("4-20mA same sense", "B1", "0000", Effect::None, false,
          "4-20mA与区间距离大小同向设置成功");
    // The on flag stays false here although the state is 0100: among these rows it is true only
    // where an output itself is switched on. The red indicator's on states leave it false as well.
    known("4-20mA inverse", "B1", "0100", Effect::None, false, "4-20mA与区间距离大小反向设置成功");
    known("4-20mA window set, signed max", "B2", "0000FFFF", Effect::None, false,
          "4-20mA区间距离设置成功[ 0 ] - [ -1 ]CM");
    known("4-20mA window read", "B3", "64001027", Effect::MAWindowLabels, false,
          "4-20mA区间距离读取成功[ 100 ] - [ 10000 ]CM");
    known("red off", "8C", "0000", Effect::None, false, "红光指示关闭成功");
    known("red on", "8C", "0100", Effect::None, false, "红光指示打开成功");
    known("red on, switching off", "8C", "1400", Effect::None, false, "红光指示打开自动关闭成功");
    known("standby", "8A", "0000", Effect::None, false, "待机模式设置成功");
    known("work mode", "8A", "0200", Effect::None, false, "工作模式设置成功");
    known("PNP off", "C0", "0000", Effect::PNPControls, false, "PNP关闭成功");
    known("PNP on", "C0", "0100", Effect::PNPControls, true, "PNP打开成功");
    known("PNP same sense", "C1", "0000", Effect::None, false, "PNP输出与设置区间同向设置成功");
    known("PNP inverse", "C1", "0100", Effect::None, false, "PNP输出与设置区间反向设置成功");
    // The second word is 1450, low byte first 0x5014, which is 20500.
    known("PNP window set", "C2", "00001450", Effect::None, false,
          "PNP区间距离设置成功[ 0 ] - [ 20500 ]CM");
    known("PNP window read", "C3", "0A001400", Effect::PNPWindowLabels, false,
          "PNP区间距离读取成功[ 10 ] - [ 20 ]CM");
    known("NPN off", "D0", "0000", Effect::NPNControls, false, "NPN关闭成功");
    known("NPN on", "D0", "0100", Effect::NPNControls, true, "NPN打开成功");
    known("NPN same sense", "D1", "0000", Effect::None, false, "NPN输出与设置区间同向设置成功");
    known("NPN inverse", "D1", "0100", Effect::None, false, "NPN输出与设置区间反向设置成功");
    // The missing second word reads as 0; a short payload does not stop the answer from being
    // recognised.
    known("NPN window set, short payload", "D2", "6400", Effect::None, false,
          "NPN区间距离设置成功[ 100 ] - [ 0 ]CM");
    // ZZ00 is not a hex word and reads as 0, while the second word, 1027, still gives 10000.
    known("NPN window read, not hex", "D3", "ZZ001027", Effect::NPNWindowLabels, false,
          "NPN区间距离读取成功[ 0 ] - [ 10000 ]CM");

    ignored("unknown code", "8E", "0000");
    ignored("command byte, not its answer", "30", "0100");
    // Letter case matters in the code, though not in the payload's hex digits, as words_data()
    // shows.
    ignored("lower-case code", "b0", "0100");
    ignored("lower-case code, words", "b3", "64001027");
    ignored("empty code", "", "");
    ignored("4-20mA state 2", "B0", "0200");
    // A state has to match as a whole: 010000 is not taken for 0100 with something after it.
    ignored("4-20mA state with extra byte", "B0", "010000");
    // States belong to their code: 1400 is listed for 8C but not for C1. Likewise 8A takes 0000
    // and 0200, but not 0100.
    ignored("PNP polarity state 20", "C1", "1400");
    ignored("red indicator state 2", "8C", "0200");
    ignored("mode state 1", "8A", "0100");
    ignored("NPN empty state", "D0", "");
}

void TestAcknowledgements::answers()
{
    QFETCH(QString, code);
    QFETCH(QString, data);
    QFETCH(bool, known);
    QFETCH(Effect, effect);
    QFETCH(bool, on);
    QFETCH(QString, message);

    // A null result means that the answer is to be ignored; both an unlisted code and an unlisted
    // state of a listed code lead there.
    const Acknowledgement *ack = find(protocol::codeFromText(code), data);
    QCOMPARE(ack != nullptr, known);
    if (!ack)
        return;
    QCOMPARE(ack->effect, effect);
    QCOMPARE(ack->on, on);
    // The qualified name is needed because the fetched column message hides the function of that
    // name in this scope.
    QCOMPARE(acknowledgements::message(*ack, data), message);
}

// Each word is four hex digits, low byte first; the first is read as unsigned, the second as
// signed 16 bits. A word that is incomplete or has a character that is no hex digit gives 0
// without affecting the other.
void TestAcknowledgements::words_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    QTest::newRow("window") << "64001027" << 100 << 10000;
    QTest::newRow("unsigned first, signed second") << "FFFFFFFF" << 65535 << -1;
    // 0080 is 0x8000, the lowest signed value; in the next row FF7F is 0x7FFF, the highest.
    QTest::newRow("most negative") << "00000080" << 0 << -32768;
    QTest::newRow("largest positive") << "0000FF7F" << 0 << 32767;
    QTest::newRow("lower-case hex") << "e703ffff" << 999 << -1;
    QTest::newRow("empty") << "" << 0 << 0;
    // Not 42: half a word is not padded but counts as missing.
    QTest::newRow("one byte") << "2A" << 0 << 0;
    QTest::newRow("three bytes") << "2A0010" << 42 << 0;
    QTest::newRow("odd length") << "2A00102" << 42 << 0;
    QTest::newRow("not hex") << "G1001027" << 0 << 10000;
    // QString's own number conversions accept a leading plus, so relying on them alone would read
    // +100 as a number.
    QTest::newRow("sign is not a digit") << "+1001027" << 0 << 10000;
    QTest::newRow("spaces are not digits") << "64 0" << 0 << 0;
    QTest::newRow("extra bytes ignored") << "2A00010099" << 42 << 1;
}

void TestAcknowledgements::words()
{
    QFETCH(QString, data);
    QFETCH(int, first);
    QFETCH(int, second);
    QCOMPARE(firstWord(data), first);
    QCOMPARE(secondWord(data), second);
}

// The same payload feeds both texts. For 0201 the serial number is the word 0x0102, 258, while the
// version takes the bytes separately, second one first, as 1.2.
void TestAcknowledgements::labels_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<QString>("version");

    auto row = [](const char *name, const char *data, const char *serial, const char *version) {
        QTest::newRow(name) << data << serial << version;
    };
    row("serial 42", "2A00", "S00042", "0.0");
    row("version 1.2", "0201", "S00258", "1.2");
    row("version byte not decimal", "0A01", "S00266", "1.0");
    // Version bytes are read by their decimal digits, not their value: 0x99 shows as 99, not 153.
    // The serial number takes the same bytes as 0x9912, 39186.
    row("two-digit parts", "1299", "S39186", "99.12");
    row("leading zeros dropped", "0907", "S01801", "7.9");
    row("largest", "FFFF", "S65535", "0.0");
    // One byte is no full word, so the serial number is 0, but it is enough for the part after the
    // dot.
    row("short", "02", "S00000", "0.2");
    row("empty", "", "S00000", "0.0");
}

void TestAcknowledgements::labels()
{
    QFETCH(QString, data);
    QFETCH(QString, serialNumber);
    QFETCH(QString, version);
    // serialNumberText() takes the number already decoded, versionText() the raw payload.
    QCOMPARE(serialNumberText(firstWord(data)), serialNumber);
    QCOMPARE(versionText(data), version);
}

QTEST_MAIN(TestAcknowledgements)
#include "tst_acknowledgements.moc"
