/*
 * Drives a DevicePanel on plain widgets and checks its three signals: the command handed on, the
 * warning raised and the notice given after an answer. init() builds a new form, panel and spies
 * for each row, so typed text and enabled outputs do not carry over. The tests act through run(),
 * handleAnswer() and setLinkOpen(), then compare the spies, and where the form matters its
 * displayed state, with expected values. Window boxes take keys only once their outputs are
 * confirmed on, so switchOutputsOn() has to come before enter().
 */
#include "device/devicepanel.h"
#include "deviceform.h"
#include "expectedcommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// The tests compare these texts character for character with the arguments of warningDue, the
// title first and the message second. This title goes with a closed link or a divider out of
// range; inputError goes with a refused window.
const QString warningTitle = QStringLiteral("警告");
const QString notConnected = QStringLiteral("设备未连接");
const QString inputError = QStringLiteral("输入错误");
// Both ends belong to the range: entries_data() expects 199 and 49999 to be sent, 198 and 50000 to
// be refused.
const QString dividerWarning = QStringLiteral("分频因子超过阈值,可设置范围:[ 199 - 49999 ]");
const QString beyond = QStringLiteral("输入值超过阈值 [ 20500 ]");
// The order check of mA answers with this text, that of PNP and NPN with switchOrder. Equal limits
// are refused for all three.
const QString maOrder = QStringLiteral("最小值大于当前最大值");
const QString switchOrder = QStringLiteral("最大值小于当前最小值");

} // namespace

// The device panel on real widgets shaped like the form's: what a button sends or warns, and
// what an answer changes and says.
class TestDevicePanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowControlsStartDisabled();
    void linkClosed_data();
    void linkClosed();
    void commands_data();
    void commands();
    void entries_data();
    void entries();
    void answers_data();
    void answers();
    void enableAndDisableEachOutput();

private:
    // The sensor confirms all three outputs on, so their window boxes take input.
    void switchOutputsOn();
    // Applies "<objectName>=<text>" to the form: a number is typed over a spin box's contents,
    // an empty text erases them, other text goes into its editor as it is; the combo box
    // selects the text.
    void enter(const QString &entries);
    QStringList typedTexts() const;

    // Owns the widgets that controls points to. Being declared before the panel, it also outlives
    // the panel when the members are destroyed.
    std::unique_ptr<QWidget> form;
    // These pointers dangle after cleanup() until the next init() fills them again.
    DevicePanel::Controls controls;
    std::unique_ptr<DevicePanel> panel;
    // The spies record from the moment init() builds them, so signals caused by a test's
    // preparation count too unless they are cleared.
    std::unique_ptr<QSignalSpy> commandSpy;
    std::unique_ptr<QSignalSpy> warningSpy;
    std::unique_ptr<QSignalSpy> noticeSpy;
};

// Qt Test calls this before every data row, not just once per test function. The panel needs the
// controls, and a spy needs the panel whose signal it records, which fixes the order.
void TestDevicePanel::init()
{
    form = std::make_unique<QWidget>();
    controls = createDeviceControls(form.get());
    panel = std::make_unique<DevicePanel>(controls);
    commandSpy = std::make_unique<QSignalSpy>(panel.get(), &DevicePanel::commandReady);
    warningSpy = std::make_unique<QSignalSpy>(panel.get(), &DevicePanel::warningDue);
    noticeSpy = std::make_unique<QSignalSpy>(panel.get(), &DevicePanel::noticeDue);
}

// Takes things down against the order of init(): the spies before the panel they listen to, the
// panel before the form whose widgets it was given.
void TestDevicePanel::cleanup()
{
    commandSpy.reset();
    warningSpy.reset();
    noticeSpy.reset();
    panel.reset();
    form.reset();
}

void TestDevicePanel::switchOutputsOn()
{
    // The code picks the output: B0 is mA, C0 is PNP, D0 is NPN. Data 0100 means on and 0000 means
    // off.
    for (const char *code : {"B0", "C0", "D0"})
        panel->handleAnswer(QLatin1String(code), QStringLiteral("0100"));
    QCOMPARE(deviceFormState(controls).enabled, QStringLiteral("mA PNP NPN"));
    // Each of the three answers gave a notice. They are dropped so that a test can demand that its
    // own action gives none.
    noticeSpy->clear();
}

void TestDevicePanel::enter(const QString &entries)
{
    // A QMap is walked in key order, so mAMaxSetBox is filled before mAMinSetBox whatever the
    // order in the text.
    const QMap<QString, QString> values = pairs(entries);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (auto *combo = form->findChild<QComboBox *>(it.key())) {
            const int index = combo->findText(it.value());
            // findText() gives -1 for a text the list lacks; passing that on would deselect the
            // combo box instead of failing.
            QVERIFY2(index >= 0, qPrintable(it.value()));
            combo->setCurrentIndex(index);
            continue;
        }
        auto *box = form->findChild<QSpinBox *>(it.key());
        QVERIFY2(box, qPrintable(it.key()));
        bool isNumber = false;
        // Only the flag is wanted, not the number. An empty text fails the conversion as well,
        // which is why the empty case is tested first below.
        it.value().toInt(&isNumber);
        // With everything selected the keys replace the old contents and one Backspace erases
        // them. Otherwise 500 typed into a box showing 1 would mix with that digit.
        box->selectAll();
        if (it.value().isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else if (isNumber)
            QTest::keyClicks(box, it.value());
        else // the box refuses such keys; the editor can still show the text
            box->findChild<QLineEdit *>()->setText(it.value());
        // The box has to show the entry unchanged, even one above the limit such as 20501, or the
        // row would test another number than it names.
        QCOMPARE(box->text(), it.value());
    }
}

// Reads the displayed text instead of value(), since a number could not show that erased or
// non-numeric contents were altered. The order is baud rate, divider, then min and max of mA, PNP
// and NPN.
QStringList TestDevicePanel::typedTexts() const
{
    QStringList texts = {controls.setBaudRateBox->currentText(), controls.frequenceBox->text()};
    for (const OutputControls *output : {&controls.mA, &controls.PNP, &controls.NPN})
        texts << output->minSetBox->text() << output->maxSetBox->text();
    return texts;
}

// No output has been confirmed on yet; the labels keep their first texts.
void TestDevicePanel::windowControlsStartDisabled()
{
    const DeviceFormState state = deviceFormState(controls);
    QCOMPARE(state.enabled, QString());
    QCOMPARE(state.labels.value(QStringLiteral("serialNumber")), QStringLiteral("-"));
    QCOMPARE(state.labels.value(QStringLiteral("NPNMaxSetLabel")), QStringLiteral("Max"));
    // The snapshot above speaks of whole groups; this checks every control by itself and names the
    // one that fails.
    for (const OutputControls *output : {&controls.mA, &controls.PNP, &controls.NPN}) {
        const QList<QWidget *> windowControls = output->windowControls();
        for (const QWidget *control : windowControls)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
    }
}

void TestDevicePanel::linkClosed_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("warns");
    // commands_data() uses the same table, so a button added there is tested with the link closed
    // and with it open.
    for (const expectedcommands::Row &row : expectedcommands::rows())
        QTest::newRow(row.control) << QString::fromLatin1(row.control) << row.warnsWhenLinkClosed;
}

// With the link closed nothing is sent; nine buttons say why, the others stay silent. The same
// once the link has been open and closed again.
void TestDevicePanel::linkClosed()
{
    QFETCH(QString, control);
    QFETCH(bool, warns);

    // Both passes use one panel, so the second fails if the panel still acts on the earlier open
    // state.
    for (const char *when : {"never opened", "closed again"}) {
        // qstrcmp() compares characters; == on two const char pointers would compare addresses.
        if (qstrcmp(when, "closed again") == 0) {
            panel->setLinkOpen(true);
            panel->setLinkOpen(false);
        }
        // Drops the first pass's warning, so the count below is 0 or 1 in either pass.
        warningSpy->clear();
        panel->run(control);
        QVERIFY2(commandSpy->isEmpty(), when);
        QCOMPARE(warningSpy->size(), warns ? 1 : 0);
        if (warns) {
            QCOMPARE(warningSpy->at(0).at(0).toString(), warningTitle);
            QCOMPARE(warningSpy->at(0).at(1).toString(), notConnected);
        }
    }
}

void TestDevicePanel::commands_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    for (const expectedcommands::Row &row : expectedcommands::rows())
        QTest::newRow(row.control)
            << QString::fromLatin1(row.control) << QString::fromLatin1(row.text);
}

// With the link open every button hands on exactly its command, read from what is entered.
void TestDevicePanel::commands()
{
    QFETCH(QString, control);
    QFETCH(QString, text);

    const QString baudRate = QLatin1String(expectedcommands::baudRate);
    const QString min = QLatin1String(expectedcommands::windowMin);
    const QString max = QLatin1String(expectedcommands::windowMax);
    QString entries = QStringLiteral("setBaudRateBox=%1;frequenceBox=%2")
                          .arg(baudRate)
                          .arg(expectedcommands::divider);
    // One arg() call fills both uses of %1, so mA yields mAMinSetBox and mAMaxSetBox. The leading
    // semicolon separates them from the entries before.
    for (const char *output : {"mA", "PNP", "NPN"})
        entries +=
            QStringLiteral(";%1MinSetBox=%2;%1MaxSetBox=%3").arg(QLatin1String(output), min, max);
    switchOutputsOn();
    enter(entries);
    // A failed check in a helper returns from that helper only. Without this test the command
    // would be built from wrong entries and fail a second time, less clearly.
    if (QTest::currentTestFailed())
        return;
    panel->setLinkOpen(true);

    panel->run(control);

    QCOMPARE(commandSpy->size(), 1);
    QCOMPARE(commandSpy->at(0).at(0).toString(), text);
    QVERIFY(warningSpy->isEmpty());
    QVERIFY(noticeSpy->isEmpty());
    // Sending changes nothing on the form: enabling follows the answers.
    QCOMPARE(deviceFormState(controls).enabled, QStringLiteral("mA PNP NPN"));
}

// Commands are compared as whole texts, including letter case and spacing: the baud rows end in a
// space, while the divider rows have lower-case digits and no space at the end.
void TestDevicePanel::entries_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("text");  // empty: nothing is handed on
    QTest::addColumn<QString>("title"); // empty: no warning
    QTest::addColumn<QString>("warning");

    // The empty title sends entries() into its branch for a command; rejected() leaves the command
    // text empty instead.
    auto sent = [](const char *name, const char *control, const char *entries, const char *text) {
        QTest::newRow(name) << control << entries << text << QString() << QString();
    };
    auto rejected = [](const char *name, const char *control, const char *entries,
                       const QString &title, const QString &warning) {
        QTest::newRow(name) << control << entries << QString() << title << warning;
    };

    // The data bytes fit the rate divided by 100, low byte first: 921600 gives 9216, which is
    // 0x2400, hence 00 24; 19200 gives 192, hence C0 00.
    sent("baud 921600", "setBaudRateBtn", "setBaudRateBox=921600", "5A 06 02 00 24 ");
    sent("baud 19200", "setBaudRateBtn", "setBaudRateBox=19200", "5A 06 02 C0 00 ");
    rejected("divider 198", "frequenceSetBtn", "frequenceBox=198", warningTitle, dividerWarning);
    // 199 is 0x00C7 and goes out low byte first as c7 00; in the next row 49999 is 0xC34F and
    // becomes 4f c3.
    sent("divider 199", "frequenceSetBtn", "frequenceBox=199", "5A 0B 02 c7 00");
    sent("divider 49999", "frequenceSetBtn", "frequenceBox=49999", "5A 0B 02 4f c3");
    rejected("divider 50000", "frequenceSetBtn", "frequenceBox=50000", warningTitle,
             dividerWarning);

    // Each output reads its own boxes: the others hold 1 to 2.
    sent("mA 0-20500", "mAZoomSetBtn", "mAMinSetBox=0;mAMaxSetBox=20500", "5A 32 04 00 00 14 50");
    // The narrowest window, one apart, at the upper limit: 20499 is 0x5013, sent as 13 50, and
    // 20500 is 0x5014, sent as 14 50.
    sent("PNP 20499-20500", "PNPZoomSetBtn", "PNPMinSetBox=20499;PNPMaxSetBox=20500",
         "5A 42 04 13 50 14 50");
    sent("NPN 0-20500", "NPNZoomSetBtn", "NPNMinSetBox=0;NPNMaxSetBox=20500",
         "5A 52 04 00 00 14 50");
    rejected("mA max 20501", "mAZoomSetBtn", "mAMinSetBox=0;mAMaxSetBox=20501", inputError, beyond);
    // The max is above the min here, so only the threshold can refuse this pair.
    rejected("PNP min 20501", "PNPZoomSetBtn", "PNPMinSetBox=20501;PNPMaxSetBox=30000", inputError,
             beyond);
    rejected("NPN max 100000", "NPNZoomSetBtn", "NPNMinSetBox=0;NPNMaxSetBox=100000", inputError,
             beyond);
    // The threshold is checked before the order.
    rejected("NPN min 20501 above max", "NPNZoomSetBtn", "NPNMinSetBox=20501;NPNMaxSetBox=100",
             inputError, beyond);
    rejected("mA min equals max", "mAZoomSetBtn", "mAMinSetBox=500;mAMaxSetBox=500", inputError,
             maOrder);
    rejected("PNP min equals max", "PNPZoomSetBtn", "PNPMinSetBox=500;PNPMaxSetBox=500", inputError,
             switchOrder);
    rejected("NPN min above max", "NPNZoomSetBtn", "NPNMinSetBox=600;NPNMaxSetBox=500", inputError,
             switchOrder);
    // The displayed text counts, not the value the box last accepted (1 and 2 here); text that is
    // not a number counts as 0.
    sent("PNP min erased", "PNPZoomSetBtn", "PNPMinSetBox=;PNPMaxSetBox=100",
         "5A 42 04 00 00 64 00");
    // The erased max counts as 0, which is not above the min of 0. The value 2 accepted earlier
    // would have passed.
    rejected("mA max erased", "mAZoomSetBtn", "mAMinSetBox=0;mAMaxSetBox=", inputError, maOrder);
    sent("PNP min not a number", "PNPZoomSetBtn", "PNPMinSetBox=abc;PNPMaxSetBox=100",
         "5A 42 04 00 00 64 00");
    // The text 1x does not count as 1. It becomes 0, equal to the min, so the pair is refused;
    // read as 1 it would have been sent.
    rejected("NPN max not a number", "NPNZoomSetBtn", "NPNMinSetBox=0;NPNMaxSetBox=1x", inputError,
             switchOrder);
}

// A rejected entry warns and hands nothing on; the boxes keep what the operator typed.
void TestDevicePanel::entries()
{
    QFETCH(QString, control);
    QFETCH(QString, entries);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, warning);

    switchOutputsOn();
    // Every window starts from a valid 1 to 2, so a panel reading another output's boxes would
    // send 01 00 02 00 instead of the row's bytes.
    enter(QStringLiteral("mAMinSetBox=1;mAMaxSetBox=2;PNPMinSetBox=1;PNPMaxSetBox=2;"
                         "NPNMinSetBox=1;NPNMaxSetBox=2"));
    enter(entries);
    if (QTest::currentTestFailed())
        return;
    // Taken before run() and compared after it, for sent commands as well as for refused ones.
    const QStringList typed = typedTexts();
    panel->setLinkOpen(true);

    panel->run(control);

    QCOMPARE(typedTexts(), typed);
    if (title.isEmpty()) {
        QVERIFY(warningSpy->isEmpty());
        QCOMPARE(commandSpy->size(), 1);
        QCOMPARE(commandSpy->at(0).at(0).toString(), text);
        return;
    }
    QVERIFY(commandSpy->isEmpty());
    QCOMPARE(warningSpy->size(), 1);
    QCOMPARE(warningSpy->at(0).at(0).toString(), title);
    QCOMPARE(warningSpy->at(0).at(1).toString(), warning);
}

void TestDevicePanel::answers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("label"); // empty: no label changes
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<QString>("label2");
    QTest::addColumn<QString>("label2Text");
    QTest::addColumn<QString>("enabled"); // groups enabled afterwards
    QTest::addColumn<QString>("message"); // empty: no notice

    auto row = [](const char *name, const char *code, const char *data, const char *label,
                  const char *text, const char *label2, const char *text2, const char *enabled,
                  const char *message) {
        QTest::newRow(name) << code << data << label << text << label2 << text2 << enabled
                            << QString::fromUtf8(message);
    };
    // Data is hexadecimal with the low byte first: 2A00 is 0x002A, so 42, padded to five digits
    // after the S. Likewise E703 in the next row is 0x03E7, so 999.
    row("serial number", "8D", "2A00", "serialNumber", "S00042", "", "", "", "序列号读取成功");
    row("divider read", "9B", "E703", "frequenceLabel", "999", "", "", "", "分频因子读取成功");
    row("divider set leaves label", "8B", "E703", "", "", "", "", "", "分频因子设置成功");
    // The second byte is shown before the point and the first after it: 0201 reads as 1.2.
    row("version", "96", "0201", "softwareVersion", "1.2", "", "", "", "软件版本号读取成功");
    // The bytes of a version are read as decimal text. 0A is none and counts as 0, while 01 still
    // counts, giving 1.0.
    row("version not decimal", "96", "0A01", "softwareVersion", "1.0", "", "", "",
        "软件版本号读取成功");
    // Two values of two bytes each: 6400 is 0x0064, so 100, and 1027 is 0x2710, so 10000.
    row("mA window read", "B3", "64001027", "mAMinSetLabel", "100", "mAMaxSetLabel", "10000", "",
        "4-20mA区间距离读取成功[ 100 ] - [ 10000 ]CM");
    // Window values are signed 16-bit numbers, so FFFF is -1 and not 65535.
    row("PNP window read, signed max", "C3", "0000FFFF", "PNPMinSetLabel", "0", "PNPMaxSetLabel",
        "-1", "", "PNP区间距离读取成功[ 0 ] - [ -1 ]CM");
    // The data ends after the first value, 0A00 for 10; the absent max is taken as 0.
    row("NPN window read, short", "D3", "0A00", "NPNMinSetLabel", "10", "NPNMaxSetLabel", "0", "",
        "NPN区间距离读取成功[ 10 ] - [ 0 ]CM");
    row("mA window set leaves labels", "B2", "0000FFFF", "", "", "", "", "",
        "4-20mA区间距离设置成功[ 0 ] - [ -1 ]CM");
    row("mA on", "B0", "0100", "", "", "", "", "mA", "4-20mA打开成功");
    row("PNP on", "C0", "0100", "", "", "", "", "PNP", "PNP打开成功");
    row("NPN on", "D0", "0100", "", "", "", "", "NPN", "NPN打开成功");
    row("mA state 2", "B0", "0200", "", "", "", "", "", "");
    row("red on, switching off", "8C", "1400", "", "", "", "", "", "红光指示打开自动关闭成功");
    row("red state 2", "8C", "0200", "", "", "", "", "", "");
    row("work mode", "8A", "0200", "", "", "", "", "", "工作模式设置成功");
    row("unknown code", "8E", "0100", "", "", "", "", "", "");
    // Codes are matched with their case: B0 switches mA on, b0 is ignored.
    row("lower-case code", "b0", "0100", "", "", "", "", "", "");
    row("lower-case read code", "8d", "2A00", "", "", "", "", "", "");
}

// The form changes before the notice goes out, and ignored answers change nothing.
void TestDevicePanel::answers()
{
    QFETCH(QString, code);
    QFETCH(QString, data);
    QFETCH(QString, label);
    QFETCH(QString, labelText);
    QFETCH(QString, label2);
    QFETCH(QString, label2Text);
    QFETCH(QString, enabled);
    QFETCH(QString, message);

    // Starts from the form before the answer and changes only what the row names, so the
    // comparison also catches any other label or group that moved.
    DeviceFormState expected = deviceFormState(controls);
    expected.enabled = enabled;
    if (!label.isEmpty())
        expected.labels[label] = labelText;
    if (!label2.isEmpty())
        expected.labels[label2] = label2Text;
    QList<DeviceFormState> atNotice;
    // The lambda runs while the panel emits, so it stores the form as a receiver of the notice
    // finds it. It refers to locals of this function, so the panel must not emit again after the
    // return.
    connect(panel.get(), &DevicePanel::noticeDue, this,
            [&] { atNotice << deviceFormState(controls); });

    panel->handleAnswer(code, data);

    QVERIFY(deviceFormState(controls) == expected);
    QVERIFY(commandSpy->isEmpty());
    QVERIFY(warningSpy->isEmpty());
    if (message.isEmpty()) {
        QVERIFY(noticeSpy->isEmpty());
        return;
    }
    QCOMPARE(noticeSpy->size(), 1);
    QCOMPARE(noticeSpy->at(0).at(0).toString(), message);
    QCOMPARE(atNotice.size(), 1);
    QVERIFY(atNotice.at(0) == expected);
}

void TestDevicePanel::enableAndDisableEachOutput()
{
    auto answer = [this](const char *code, const char *data) {
        panel->handleAnswer(QLatin1String(code), QLatin1String(data));
        return deviceFormState(controls).enabled;
    };
    answer("B0", "0100");
    // The names come in the order mA, PNP, NPN, not in the order of the answers.
    QCOMPARE(answer("D0", "0100"), QStringLiteral("mA NPN"));
    answer("C0", "0100");
    QCOMPARE(answer("B0", "0000"), QStringLiteral("PNP NPN"));
    // An unlisted state leaves the group as it was.
    answer("C0", "0200");
    // PNP being left over also shows that the 0200 answer before did not switch it off.
    QCOMPARE(answer("D0", "0000"), QStringLiteral("PNP"));
    QCOMPARE(answer("C0", "0000"), QString());
    // Seven answers but six notices: three for on, three for off, none for the unlisted state.
    QCOMPARE(noticeSpy->size(), 6);
}

QTEST_MAIN(TestDevicePanel)
#include "tst_devicepanel.moc"
