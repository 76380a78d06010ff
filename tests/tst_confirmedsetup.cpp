// What the sensor's answers confirm about its setup: reads, echoed sets, refusals, answers to
// other commands.
#include "commissioning/confirmedsetup.h"

#include <QtTest>

namespace {

// The known values of a setup in words, in a fixed order; "" for an empty setup.
QString describe(const ConfirmedSetup &setup)
{
    // An unset value adds no words, so comparing the whole text also shows that no other value was
    // noted by mistake.
    QStringList words;
    if (setup.baudRate)
        words << QStringLiteral("baud %1").arg(*setup.baudRate);
    if (setup.divider)
        words << QStringLiteral("divider %1").arg(*setup.divider);
    if (setup.serialNumber)
        words << QStringLiteral("serial %1").arg(*setup.serialNumber);
    if (setup.version)
        words << QStringLiteral("version ") + *setup.version;
    // Outputs follow in index order, each as on or off, inverse or same, min, max; the expected
    // texts depend on that order.
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output) {
        const OutputSetup &out = setup.outputs[output];
        const QString name = ConfirmedSetup::outputName(output);
        if (out.on)
            words << name + (*out.on ? QStringLiteral(" on") : QStringLiteral(" off"));
        if (out.inverse)
            words << name + (*out.inverse ? QStringLiteral(" inverse") : QStringLiteral(" same"));
        if (out.min)
            words << name + QStringLiteral(" min %1").arg(*out.min);
        if (out.max)
            words << name + QStringLiteral(" max %1").arg(*out.max);
    }
    return words.join(QStringLiteral(", "));
}

} // namespace

class TestConfirmedSetup : public QObject
{
    Q_OBJECT

private slots:
    void noteAnswer_data();
    void noteAnswer();
    void laterAnswersReplaceAndRefusalsKeep();
};

void TestConfirmedSetup::noteAnswer_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("noted");
    // Takes plain literals; an empty noted text stands for an answer that must leave the setup
    // empty.
    const auto row = [](const char *name, const char *sent, int code, const char *data,
                        const char *noted) {
        QTest::newRow(name) << QString::fromLatin1(sent) << code << QString::fromLatin1(data)
                            << QString::fromLatin1(noted);
    };
    // Values arrive low byte first: E7 03 is 0x03E7, which is 999.
    row("divider read", "5A 1B 02 1B 1B ", 0x9B, "E703", "divider 999");
    // The first two bytes carry the divider; further ones are ignored.
    row("divider read, spare bytes", "5A 1B 02 1B 1B ", 0x9B, "E7030000", "divider 999");
    // The sent frame is in lower case and the answer in upper case, so the echo has to match by
    // value, not by letter.
    row("divider set", "5A 0B 02 e7 03", 0x8B, "E703", "divider 999");
    row("divider set refused", "5A 0B 02 e7 03", 0x8B, "FFFF", "");
    // E8 03 is 1000, not the 999 that was sent, so this echo confirms nothing.
    row("divider set, other value", "5A 0B 02 e7 03", 0x8B, "E803", "");
    row("serial number", "5A 0D 02 0D 0D ", 0x8D, "2A00", "serial 42");
    row("version", "5A 16 02 16 16 ", 0x96, "0201", "version 1.2");
    // The second byte comes before the dot and both print as hex digits: 12 10 gives 10.12, not
    // 16.18.
    row("version, two digits", "5A 16 02 16 16 ", 0x96, "1210", "version 10.12");
    // The rate travels in hundreds: 00 24 is 0x2400, or 9216, and times 100 that is 921600.
    row("baud set", "5A 06 02 00 24 ", 0x86, "0024", "baud 921600");
    row("baud set 9600", "5A 06 02 60 00 ", 0x86, "6000", "baud 9600");
    row("baud refused", "5A 06 02 00 24 ", 0x86, "FFFF", "");
    row("4-20mA on", "5A 30 02 01 00 ", 0xB0, "0100", "4-20mA on");
    row("PNP off", "5A 40 02 00 00 ", 0xC0, "0000", "PNP off");
    row("NPN on refused", "5A 50 02 01 00 ", 0xD0, "FFFF", "");
    row("4-20mA same", "5A 31 02 00 00 ", 0xB1, "0000", "4-20mA same");
    row("NPN inverse", "5A 51 02 01 00 ", 0xD1, "0100", "NPN inverse");
    row("PNP inverse refused", "5A 41 02 01 00 ", 0xC1, "FFFF", "");
    row("PNP window set", "5A 42 04 64 00 d0 07", 0xC2, "6400D007", "PNP min 100, PNP max 2000");
    row("4-20mA window set refused", "5A 32 04 64 00 d0 07", 0xB2, "FFFFFFFF", "");
    // Two bytes cannot hold both bounds, so neither is noted.
    row("NPN window read", "5A 53 04 53 53 53 53 ", 0xD3, "0000", "");
    // 00 00 is 0 and 14 50 is 0x5014, or 20500.
    row("NPN window read whole", "5A 53 04 53 53 53 53 ", 0xD3, "00001450",
        "NPN min 0, NPN max 20500");
    row("4-20mA window read", "5A 33 04 33 33 33 33 ", 0xB3, "6400D007",
        "4-20mA min 100, 4-20mA max 2000");
    // The answer code is the command plus 0x80: 1B expects 9B, while 8D belongs to 0D.
    row("answer to another command", "5A 1B 02 1B 1B ", 0x8D, "2A00", "");
    // Echoed properly, but the work mode and the red light are not among the values a setup keeps.
    row("work mode", "5A 0A 02 02 00 ", 0x8A, "0200", "");
    row("red light", "5A 0C 02 01 00 ", 0x8C, "0100", "");
    row("no command", "", 0x9B, "E703", "");
}

void TestConfirmedSetup::noteAnswer()
{
    QFETCH(QString, sent);
    QFETCH(int, code);
    QFETCH(QString, data);
    QFETCH(QString, noted);
    ConfirmedSetup setup;
    // The return value tells whether anything was noted, so it must agree with the text and with
    // isEmpty.
    QCOMPARE(setup.noteAnswer(sent, code, data), !noted.isEmpty());
    QCOMPARE(describe(setup), noted);
    QCOMPARE(setup.isEmpty(), noted.isEmpty());
}

// The last confirmed value counts; a refusal leaves the one before it.
void TestConfirmedSetup::laterAnswersReplaceAndRefusalsKeep()
{
    ConfirmedSetup setup;
    QVERIFY(setup.noteAnswer(QStringLiteral("5A 0B 02 f4 01"), 0x8B, QStringLiteral("F401")));
    QVERIFY(
        setup.noteAnswer(QStringLiteral("5A 42 04 64 00 d0 07"), 0xC2, QStringLiteral("6400D007")));
    // 58 02 would be 600; refused, it leaves the 500 from F4 01.
    QVERIFY(!setup.noteAnswer(QStringLiteral("5A 0B 02 58 02"), 0x8B, QStringLiteral("FFFF")));
    QCOMPARE(describe(setup), QStringLiteral("divider 500, PNP min 100, PNP max 2000"));
    // A read replaces both bounds: C8 00 is 200 and 2C 01 is 300.
    QVERIFY(setup.noteAnswer(QStringLiteral("5A 43 04 43 43 43 43 "), 0xC3,
                             QStringLiteral("C8002C01")));
    QVERIFY(setup.noteAnswer(QStringLiteral("5A 1B 02 1B 1B "), 0x9B, QStringLiteral("E703")));
    QCOMPARE(describe(setup), QStringLiteral("divider 999, PNP min 200, PNP max 300"));
}

QTEST_GUILESS_MAIN(TestConfirmedSetup)
#include "tst_confirmedsetup.moc"
