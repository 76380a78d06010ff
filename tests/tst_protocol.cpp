#include "protocol/protocol.h"
#include "sim/sensormodel.h"

#include <QtTest>

namespace {

// Every command as the sensor takes it, checksum included, and the answer the sensor sends to it
// from its state at power-on; reads may add spare bytes up to the longest payload.
struct Line
{
    const char *name;
    const char *command;
    const char *answer;
    int longestAnswerBytes;
};

constexpr Line lines[] = {
    {"baud rate 9600", "5A0602600097", "5A8602600017", 2},
    {"standby", "5A0A020000F3", "5A8A02000073", 2},
    {"divider 999", "5A0B02E70308", "5A8B02E70388", 2},
    {"red laser on", "5A0C020100F0", "5A8C02010070", 2},
    {"serial number", "5A0D020D0DD6", "5A8D022A0046", 8},
    {"software version", "5A16021616BB", "5A9602020164", 8},
    {"divider read", "5A1B021B1BAC", "5A9B02E70378", 8},
    {"4-20mA on", "5A30020100CC", "5AB00201004C", 2},
    {"4-20mA inverse", "5A31020100CB", "5AB10201004B", 2},
    {"4-20mA window 100-10000", "5A3204640010272E", "5AB20464001027AE", 4},
    {"4-20mA window read", "5A330433333333FC", "5AB30400001450E4", 4},
    {"PNP on", "5A40020100BC", "5AC00201003C", 2},
    {"PNP inverse", "5A41020100BB", "5AC10201003B", 2},
    {"PNP window 100-10000", "5A4204640010271E", "5AC204640010279E", 4},
    {"PNP window read", "5A430443434343AC", "5AC30400001450D4", 4},
    {"NPN on", "5A50020100AC", "5AD00201002C", 2},
    {"NPN inverse", "5A51020100AB", "5AD10201002B", 2},
    {"NPN window 100-10000", "5A5204640010270E", "5AD204640010278E", 4},
    {"NPN window read", "5A5304535353535C", "5AD30400001450C4", 4},
};

} // namespace

class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void tableRowsAreTheLine_data();
    void tableRowsAreTheLine();
    void everyRowIsOnTheLine();
};

void TestProtocol::tableRowsAreTheLine_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("longestAnswerBytes");
    for (const Line &line : lines)
        QTest::newRow(line.name) << QByteArray::fromHex(line.command)
                                 << QByteArray::fromHex(line.answer) << line.longestAnswerBytes;
}

// The row of the command byte says how long its payload is, which answer comes back and how
// long that can be; the simulated sensor answers as the real one does.
void TestProtocol::tableRowsAreTheLine()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    QFETCH(int, longestAnswerBytes);

    const protocol::Exchange *exchange = protocol::byCommand(quint8(command.at(1)));
    QVERIFY(exchange);
    QCOMPARE(int(exchange->commandBytes), int(quint8(command.at(2))));
    QCOMPARE(command.size(), exchange->commandBytes + 4);
    QCOMPARE(int(exchange->answer), int(quint8(answer.at(1))));
    QCOMPARE(protocol::byAnswer(exchange->answer), exchange);
    QCOMPARE(int(exchange->answerMinBytes), int(quint8(answer.at(2))));
    QCOMPARE(int(exchange->answerMaxBytes), longestAnswerBytes);

    SensorModel sensor;
    QCOMPARE(sensor.receive(command).toHex(' '), answer.toHex(' '));
}

void TestProtocol::everyRowIsOnTheLine()
{
    for (const protocol::Exchange &exchange : protocol::exchanges) {
        const QByteArray code = QByteArray::number(exchange.command, 16).rightJustified(2, '0');
        bool pinned = false;
        for (const Line &line : lines)
            pinned = pinned || QByteArray::fromHex(line.command).at(1) == char(exchange.command);
        QVERIFY2(pinned, code.constData());
    }
}

QTEST_APPLESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
