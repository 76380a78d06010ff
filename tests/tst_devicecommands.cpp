/*
 * Tests the device commands on their own: no window is built and no port opened, and the window
 * class serves only through its meta-object. A control name goes through find() to its Command,
 * and prepare() turns that and an Input into the hex text to send or a warning. One group of
 * checks holds the catalogue against a separate list of expected rows, the other follows typed
 * values to their text or warning.
 */
#include "device/devicecommands.h"
#include "expectedcommands.h"
#include "serial/framecodec.h"
#include "window/widget.h"

#include <QSet>
#include <QTest>

using namespace devicecommands;

namespace {
// Largest window bound prepare() accepts: 20500 itself passes, 20501 is refused. The expected
// warning spells the number out, so both must change together.
constexpr int zoomLimit = 20500;
}

// Keeps no state between slots. Qt Test calls a _data function before the slot of the same name
// and runs that slot once for each row.
class TestDeviceCommands : public QObject
{
    Q_OBJECT

private slots:
    void everyRowHasItsSlot();
    void catalogueRows_data();
    void catalogueRows();
    void enteredValues_data();
    void enteredValues();
};

// A misspelt control name would leave its handler silently doing nothing.
void TestDeviceCommands::everyRowHasItsSlot()
{
    // A set drops repeated names, so the count below also shows that no two rows share a control.
    QSet<QString> names;
    for (const Command &command : catalogue()) {
        const QByteArray slot = QByteArray("on_") + command.control + "_clicked()";
        QVERIFY2(Widget::staticMetaObject.indexOfSlot(slot) >= 0, slot.constData());
        names.insert(QLatin1String(command.control));
        // Compares addresses, not contents: find() has to return the catalogue's own row, and
        // catalogue() the same storage at each call.
        QCOMPARE(find(QLatin1String(command.control)), &command);
        QVERIFY2(expectedcommands::find(QLatin1String(command.control)), command.control);
    }
    QCOMPARE(names.size(), 28);
    // Lookup is case-sensitive: the real control is mASetOpenBtn, with a capital S. An unknown
    // name gives null.
    QCOMPARE(find(QStringLiteral("mAsetOpenBtn")), nullptr);
}

void TestDeviceCommands::catalogueRows_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("warnsWhenLinkClosed");

    // The rows come from the expected list, so one the catalogue lacks fails at find() in
    // catalogueRows; everyRowHasItsSlot checks the opposite direction.
    for (const expectedcommands::Row &row : expectedcommands::rows())
        QTest::newRow(row.control)
            << QString::fromLatin1(row.control) << QString::fromLatin1(row.text)
            << QByteArray(row.frame) << row.warnsWhenLinkClosed;
}

// Lower-case computed bytes and upper-case fixed parts become the same bytes on the line.
void TestDeviceCommands::catalogueRows()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QByteArray, frame);
    QFETCH(bool, warnsWhenLinkClosed);

    const Command *command = find(control);
    QVERIFY(command);
    Input input;
    input.baudRateText = QLatin1String(expectedcommands::baudRate);
    input.divider = expectedcommands::divider;
    input.minText = QLatin1String(expectedcommands::windowMin);
    input.maxText = QLatin1String(expectedcommands::windowMax);
    const Prepared prepared = prepare(*command, input, zoomLimit);
    QVERIFY(!prepared.warning);
    QCOMPARE(prepared.text, text);
    // prepare() leaves the check sum out, so it is added here before comparing with the full
    // frame.
    QCOMPARE(framecodec::hexToBytes(framecodec::addCheckSum(prepared.text)),
             QByteArray::fromHex(frame));
    QCOMPARE(command->warnsWhenLinkClosed, warnsWhenLinkClosed);
}

void TestDeviceCommands::enteredValues_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("baudRate");
    QTest::addColumn<int>("divider");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("text");         // empty: nothing is sent
    QTest::addColumn<QString>("warningTitle"); // empty: no warning
    QTest::addColumn<QString>("warningText");

    const QString dividerTitle = QStringLiteral("警告");
    const QString dividerWarning = QStringLiteral("分频因子超过阈值,可设置范围:[ 199 - 49999 ]");
    const QString inputError = QStringLiteral("输入错误");
    const QString beyond = QStringLiteral("输入值超过阈值 [ 20500 ]");
    const QString maOrder = QStringLiteral("最小值大于当前最大值");
    const QString switchOrder = QStringLiteral("最大值小于当前最小值");

    auto baud = [](const char *name, const char *rate, const char *text) {
        QTest::newRow(name) << "setBaudRateBtn" << rate << 0 << ""
                            << "" << text << ""
                            << "";
    };
    // The rate divided by 100, low byte first: 9600 gives 96 = 0x60, sent as 60 00; 115200 gives
    // 1152 = 0x0480, sent as 80 04.
    baud("baud 9600", "9600", "5A 06 02 60 00 ");
    baud("baud 19200", "19200", "5A 06 02 C0 00 ");
    baud("baud 38400", "38400", "5A 06 02 80 01 ");
    baud("baud 115200", "115200", "5A 06 02 80 04 ");
    baud("baud 230400", "230400", "5A 06 02 00 09 ");
    baud("baud 256000", "256000", "5A 06 02 00 0A ");
    baud("baud 460800", "460800", "5A 06 02 00 12 ");
    baud("baud 921600", "921600", "5A 06 02 00 24 ");
    // An unknown or empty rate gives neither text nor warning.
    baud("baud not offered", "57600", "");
    baud("baud empty", "", "");

    auto divider = [&](const char *name, int value, const char *text) {
        const bool rejected = !*text;
        QTest::newRow(name) << "frequenceSetBtn"
                            << "" << value << ""
                            << "" << text << (rejected ? dividerTitle : QString())
                            << (rejected ? dividerWarning : QString());
    };
    divider("divider 0", 0, "");
    divider("divider 198", 198, "");
    // Both ends of the range are accepted, low byte first: 199 = 0x00C7 gives c7 00, 49999 =
    // 0xC34F gives 4f c3.
    divider("divider 199", 199, "5A 0B 02 c7 00");
    divider("divider 999", 999, "5A 0B 02 e7 03");
    divider("divider 49999", 49999, "5A 0B 02 4f c3");
    divider("divider 50000", 50000, "");
    // Cut to 16 bits, 100000 would be 34464, which lies inside the range; the check has to see the
    // full number.
    divider("divider 100000", 100000, "");

    auto window = [&](const char *name, const char *control, const char *min, const char *max,
                      const char *text, const QString &warning = QString()) {
        QTest::newRow(name) << control << "" << 0 << min << max << text
                            << (warning.isEmpty() ? QString() : inputError) << warning;
    };
    // Minimum, then maximum, low byte first: 100 = 0x0064 gives 64 00, 10000 = 0x2710 gives 10 27.
    window("mA 100-10000", "mAZoomSetBtn", "100", "10000", "5A 32 04 64 00 10 27");
    window("mA 0-20500", "mAZoomSetBtn", "0", "20500", "5A 32 04 00 00 14 50");
    window("PNP 0-20500", "PNPZoomSetBtn", "0", "20500", "5A 42 04 00 00 14 50");
    window("NPN 20499-20500", "NPNZoomSetBtn", "20499", "20500", "5A 52 04 13 50 14 50");
    window("mA max 20501", "mAZoomSetBtn", "0", "20501", "", beyond);
    window("PNP min 20501", "PNPZoomSetBtn", "20501", "30000", "", beyond);
    // The threshold is checked before the order.
    window("NPN min 20501 above max", "NPNZoomSetBtn", "20501", "100", "", beyond);
    window("mA max 100000", "mAZoomSetBtn", "0", "100000", "", beyond);
    // Equal bounds are refused like reversed ones. The mA output words this warning differently
    // from PNP and NPN.
    window("mA min equals max", "mAZoomSetBtn", "500", "500", "", maOrder);
    window("mA min above max", "mAZoomSetBtn", "600", "500", "", maOrder);
    window("PNP min equals max", "PNPZoomSetBtn", "500", "500", "", switchOrder);
    window("NPN min above max", "NPNZoomSetBtn", "600", "500", "", switchOrder);
    window("mA both 0", "mAZoomSetBtn", "0", "0", "", maOrder);
    // Text that is not a number counts as 0.
    window("PNP min not a number", "PNPZoomSetBtn", "abc", "100", "5A 42 04 00 00 64 00");
    window("PNP min empty", "PNPZoomSetBtn", "", "100", "5A 42 04 00 00 64 00");
    // "1x" counts as 0 as a whole, its leading 1 is not used, and 0 to 0 then breaks the order
    // rule.
    window("NPN max not a number", "NPNZoomSetBtn", "0", "1x", "", switchOrder);
    window("mA max empty", "mAZoomSetBtn", "10", "", "", maOrder);
}

void TestDeviceCommands::enteredValues()
{
    QFETCH(QString, control);
    QFETCH(QString, baudRate);
    QFETCH(int, divider);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, text);
    QFETCH(QString, warningTitle);
    QFETCH(QString, warningText);

    const Command *command = find(control);
    QVERIFY(command);
    Input input;
    input.baudRateText = baudRate;
    input.divider = divider;
    input.minText = min;
    input.maxText = max;
    const Prepared prepared = prepare(*command, input, zoomLimit);
    QCOMPARE(prepared.text, text);
    QCOMPARE(bool(prepared.warning), !warningTitle.isEmpty());
    if (prepared.warning) {
        QCOMPARE(prepared.warning->title, warningTitle);
        QCOMPARE(prepared.warning->text, warningText);
    }
}

QTEST_MAIN(TestDeviceCommands)
#include "tst_devicecommands.moc"
