/*
 * Drives the window with mouse clicks and checks both ends: the command bytes the simulated sensor
 * receives, and the message boxes, labels and enabled controls the operator gets. For every test
 * and data row init builds a new rig with an open link and then starts recording; cleanup tears it
 * down. prepare fills in the inputs and, where needed, switches an output on first and wipes what
 * that recorded, so a test counts from zero. clickAndWaitForBox clicks and waits until one more
 * box has been caught. Expected frames come from expectedcommands or are spelled out as hex.
 */
#include "deviceform.h"
#include "expectedcommands.h"
#include "windowrig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <iterator>

// The window against the simulated sensor over a pseudo-terminal: buttons, the bytes on the
// line, the sensor's answer, and what the operator sees.
class TestDeviceConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandAndAnswer_data();
    void commandAndAnswer();
    void linkClosed_data();
    void linkClosed();
    void enteredValues_data();
    void enteredValues();
    void readBackWhatWasSet();
    void noAnswerReturnsToReadings();
    void standInControlsMatchTheForm();

private:
    QPushButton *button(const QString &name) const
    {
        // Null if the form has no button of that name; clickAndWaitForBox checks for that before
        // it clicks.
        return window->findChild<QPushButton *>(name);
    }
    // Applies "on=mA", "baud=...", "divider=...", "min=...", "max=..." (text goes into the
    // output's boxes as typed, so non-numbers are possible).
    void prepare(const QString &control, const QString &setup);
    void clickAndWaitForBox(const QString &control);
    // The window controls of the output this button belongs to; none for the others.
    OutputControls outputOf(const QString &control) const;

    // Owns the simulator, the window and the box catcher; the three pointers below are borrowed
    // from it and hold from init to cleanup.
    std::unique_ptr<WindowRig> rig;
    SimServer *sim = nullptr;
    Widget *window = nullptr;
    MessageBoxCatcher *catcher = nullptr;
    // Owned by the test itself and deleted in cleanup; one entry for each command that reached the
    // sensor.
    QSignalSpy *lineSpy = nullptr;
    QStringList emitted; // the window's signals to the serial worker, in order
};

void TestDeviceConfiguration::init()
{
    rig = std::make_unique<WindowRig>();
    SimOptions options;
    // noAnswerReturnsToReadings waits at most 5 seconds for more than 50 further readings, so the
    // rate must leave room for that.
    options.rate = 200;
    rig->startSimulator(options);
    rig->openWindow();
    sim = rig->sim.get();
    catcher = rig->boxes.get();
    window = rig->window.get();
    rig->openLink();
    // Opening the link must not raise a box, since the tests count boxes from zero.
    QVERIFY(catcher->boxes.isEmpty());

    // The list is a member and outlives a test, so the entries of the one before go first.
    // Recording starts after the link is open, which keeps the signals of opening it out of the
    // list.
    emitted.clear();
    connect(window, &Widget::setDataMode_signal, this,
            [this](bool on) { emitted << (on ? "data mode" : "command mode"); });
    connect(window, &Widget::sendSerial_signal, this,
            [this](const QString &cmd) { emitted << "send " + cmd; });
    lineSpy = new QSignalSpy(sim, &SimServer::commandReceived);
}

void TestDeviceConfiguration::cleanup()
{
    // The spy goes before the rig, which takes the simulator it listens to with it.
    delete lineSpy;
    rig.reset();
    lineSpy = nullptr;
    window = nullptr;
    catcher = nullptr;
    sim = nullptr;
}

OutputControls TestDeviceConfiguration::outputOf(const QString &control) const
{
    // The start of the button's name picks the output: mAZoomSetBtn gives mA, while
    // frequenceSetBtn matches none and falls through to empty controls, whose boxes prepare skips.
    const DevicePanel::Controls controls = deviceControlsOf(*window);
    if (control.startsWith(QLatin1String("mA")))
        return controls.mA;
    if (control.startsWith(QLatin1String("PNP")))
        return controls.PNP;
    if (control.startsWith(QLatin1String("NPN")))
        return controls.NPN;
    return {};
}

void TestDeviceConfiguration::clickAndWaitForBox(const QString &control)
{
    // Boxes caught earlier may still be in the list, so the wait is for one more than now, not for
    // the first.
    const int before = catcher->boxes.size();
    QPushButton *target = button(control);
    QVERIFY2(target, qPrintable(control));
    // A disabled button ignores the click; checking here names the control at once instead of
    // letting the wait for a box run out.
    QVERIFY2(target->isEnabled(), qPrintable(control));
    QTest::mouseClick(target, Qt::LeftButton);
    QVERIFY2(catcher->waitForBoxes(before + 1), qPrintable(control));
}

void TestDeviceConfiguration::prepare(const QString &control, const QString &setup)
{
    const QMap<QString, QString> values = pairs(setup);
    // The window buttons work on an output that is on, so it is switched on through its own
    // button, as the operator would.
    if (values.contains(QStringLiteral("on"))) {
        clickAndWaitForBox(values.value(QStringLiteral("on")) + QStringLiteral("SetOpenBtn"));
        // Counts on an empty spy, so prepare has to come before any other command of the test.
        QTRY_COMPARE(lineSpy->count(), 1);
        // Box, frame and signals of this first command are dropped; what the test finds later
        // belongs to its own click.
        catcher->clear();
        lineSpy->clear();
        emitted.clear();
    }
    if (values.contains(QStringLiteral("baud")))
        window->findChild<QComboBox *>(QStringLiteral("setBaudRateBox"))
            ->setCurrentText(values.value(QStringLiteral("baud")));
    // A spin box clamps setValue to its range. The rows with 198 and 50000 rely on the box letting
    // these through, so that the window's own check has something to refuse.
    if (values.contains(QStringLiteral("divider")))
        window->findChild<QSpinBox *>(QStringLiteral("frequenceBox"))
            ->setValue(values.value(QStringLiteral("divider")).toInt());
    // Bounds go to the boxes of the button's own output, so a setup can name min and max for every
    // control and the others just pass them by.
    const OutputControls output = outputOf(control);
    for (auto [bound, box] :
         {std::pair("min", output.minSetBox), std::pair("max", output.maxSetBox)}) {
        // Only the window buttons have boxes to read.
        if (!box || !values.contains(QLatin1String(bound)))
            continue;
        // Typed into the editor: the box shows it whether or not it is a number.
        box->findChild<QLineEdit *>()->setText(values.value(QLatin1String(bound)));
    }
}

void TestDeviceConfiguration::commandAndAnswer_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("on");       // the output switched on first, if any
    QTest::addColumn<QByteArray>("frame"); // on the line, as hex
    QTest::addColumn<QString>("message");  // the confirmation box
    QTest::addColumn<QString>("labels");   // read-back labels that change
    QTest::addColumn<QString>("enabled");  // outputs with window controls enabled afterwards

    // The sensor starts with divider 999, serial number 42, version 1.2 and windows 0 to 20500.
    const struct
    {
        // "on" names an output that must be on before the click, as for closing it or setting its
        // window. "enabled" is what remains usable afterwards: mASetCloseBtn starts with mA on and
        // ends with nothing enabled.
        const char *control, *on, *message, *labels, *enabled;
    } answers[] = {
        {"setBaudRateBtn", "", "波特率设置成功", "", ""},
        {"frequenceSetBtn", "", "分频因子设置成功", "", ""},
        {"frequenceGetBtn", "", "分频因子读取成功", "frequenceLabel=999", ""},
        {"readSerialNumberBtn", "", "序列号读取成功", "serialNumber=S00042", ""},
        {"versionReadBtn", "", "软件版本号读取成功", "softwareVersion=1.2", ""},
        {"setPauseModeBtn", "", "待机模式设置成功", "", ""},
        {"setDataStreamModeBtn", "", "工作模式设置成功", "", ""},
        {"redLaserOpenBtn", "", "红光指示打开成功", "", ""},
        {"redLaserCloseBtn", "", "红光指示关闭成功", "", ""},
        {"redLaserOpenAndDelayBtn", "", "红光指示打开自动关闭成功", "", ""},
        {"mASetOpenBtn", "", "4-20mA打开成功", "", "mA"},
        {"mASetCloseBtn", "mA", "4-20mA关闭成功", "", ""},
        {"mAZoomInverBtn", "mA", "4-20mA与区间距离大小反向设置成功", "", "mA"},
        {"mAZoomPostiveBtn", "mA", "4-20mA与区间距离大小同向设置成功", "", "mA"},
        {"mAZoomSetBtn", "mA", "4-20mA区间距离设置成功[ 100 ] - [ 10000 ]CM", "", "mA"},
        {"mAZoomReadBtn", "mA", "4-20mA区间距离读取成功[ 0 ] - [ 20500 ]CM",
         "mAMinSetLabel=0;mAMaxSetLabel=20500", "mA"},
        {"PNPSetOpenBtn", "", "PNP打开成功", "", "PNP"},
        {"PNPSetCloseBtn", "PNP", "PNP关闭成功", "", ""},
        {"PNPZoomInverBtn", "PNP", "PNP输出与设置区间反向设置成功", "", "PNP"},
        {"PNPZoomPostiveBtn", "PNP", "PNP输出与设置区间同向设置成功", "", "PNP"},
        {"PNPZoomSetBtn", "PNP", "PNP区间距离设置成功[ 100 ] - [ 10000 ]CM", "", "PNP"},
        {"PNPZoomReadBtn", "PNP", "PNP区间距离读取成功[ 0 ] - [ 20500 ]CM",
         "PNPMinSetLabel=0;PNPMaxSetLabel=20500", "PNP"},
        {"NPNSetOpenBtn", "", "NPN打开成功", "", "NPN"},
        {"NPNSetCloseBtn", "NPN", "NPN关闭成功", "", ""},
        {"NPNZoomInverBtn", "NPN", "NPN输出与设置区间反向设置成功", "", "NPN"},
        {"NPNZoomPostiveBtn", "NPN", "NPN输出与设置区间同向设置成功", "", "NPN"},
        {"NPNZoomSetBtn", "NPN", "NPN区间距离设置成功[ 100 ] - [ 10000 ]CM", "", "NPN"},
        {"NPNZoomReadBtn", "NPN", "NPN区间距离读取成功[ 0 ] - [ 20500 ]CM",
         "NPNMinSetLabel=0;NPNMaxSetLabel=20500", "NPN"},
    };
    // A command added to expectedcommands without an answer here, or the other way round, stops
    // the test before any row runs.
    QCOMPARE(int(std::size(answers)), expectedcommands::rows().size());
    for (const auto &answer : answers) {
        // The frame is looked up by button name, so the bytes are kept in one place.
        const expectedcommands::Row *command = expectedcommands::find(answer.control);
        QVERIFY2(command, answer.control);
        QTest::newRow(answer.control)
            << QString::fromLatin1(answer.control) << QString::fromLatin1(answer.on)
            << QByteArray(command->frame) << QString::fromUtf8(answer.message)
            << QString::fromLatin1(answer.labels) << QString::fromLatin1(answer.enabled);
    }
}

// A click puts its frame on the line; the answer changes the form before its box opens.
void TestDeviceConfiguration::commandAndAnswer()
{
    QFETCH(QString, control);
    QFETCH(QString, on);
    QFETCH(QByteArray, frame);
    QFETCH(QString, message);
    QFETCH(QString, labels);
    QFETCH(QString, enabled);

    // All inputs are filled for every row, whichever button it clicks. The last two strings go in
    // together through one arg call, after the baud rate and the divider have taken the first two
    // places.
    QString setup = QStringLiteral("baud=%1;divider=%2;min=%3;max=%4")
                        .arg(QLatin1String(expectedcommands::baudRate))
                        .arg(expectedcommands::divider)
                        .arg(QLatin1String(expectedcommands::windowMin),
                             QLatin1String(expectedcommands::windowMax));
    if (!on.isEmpty())
        setup += QStringLiteral(";on=") + on;
    prepare(control, setup);
    // Taken after prepare, so whatever that changed counts as the starting point. Just the enabled
    // outputs and the listed labels are then replaced; a change anywhere else in the form shows up
    // as a difference.
    DeviceFormState expected = deviceFormState(*window);
    expected.enabled = enabled;
    const QMap<QString, QString> changed = pairs(labels);
    // For mAZoomReadBtn this puts 0 and 20500 in the two mA labels and leaves the PNP and NPN ones
    // as they were.
    for (auto it = changed.begin(); it != changed.end(); ++it)
        expected.labels[it.key()] = it.value();
    DeviceFormState besideBox;
    QStringList emittedBesideBox;
    // Runs as the box appears and copies form and signals at that moment. Checking after the click
    // alone could not tell a change made before the box from one made once it was closed. The
    // handler refers to locals of this function, so no box may open through it after the return.
    catcher->onShown = [&](const MessageBoxCatcher::Box &) {
        besideBox = deviceFormState(*window);
        emittedBesideBox = emitted;
    };

    clickAndWaitForBox(control);

    // One click, one frame: prepare has already cleared the frame that switched the output on.
    QCOMPARE(lineSpy->count(), 1);
    QCOMPARE(lineSpy->at(0).at(0).toByteArray().toHex().toUpper(), frame);
    // A command is wrapped in a change of mode: the worker is put in command mode, gets the text
    // and, once the answer is in, goes back to data mode.
    const QStringList signalsToWorker = {QStringLiteral("command mode"),
                                         QStringLiteral("send ") +
                                             QLatin1String(expectedcommands::find(control)->text),
                                         QStringLiteral("data mode")};
    QCOMPARE(emitted, signalsToWorker);
    // Data mode has been asked for by the time the box shows, so the readings do not wait for the
    // operator to close it.
    QCOMPARE(emittedBesideBox, signalsToWorker);
    QCOMPARE(catcher->boxes.size(), 1);
    QCOMPARE(catcher->boxes.at(0).title, QStringLiteral("提示"));
    QCOMPARE(catcher->boxes.at(0).text, message);
    QCOMPARE(catcher->boxes.at(0).icon, QMessageBox::Information);
    QVERIFY(!catcher->boxes.at(0).hasParent);
    // Enabled outputs and labels are compared one by one, so a failure prints which of them
    // differs.
    QCOMPARE(besideBox.enabled, expected.enabled);
    QCOMPARE(besideBox.labels, expected.labels);
    // The whole form once more, now that the box is gone: closing it must not change anything.
    QVERIFY(deviceFormState(*window) == expected);
}

void TestDeviceConfiguration::linkClosed_data()
{
    QTest::addColumn<bool>("lost"); // else closed by the operator
    QTest::newRow("closed") << false;
    QTest::newRow("lost") << true;
}

// Once the link is down the buttons send nothing: some say why, the others stay silent.
void TestDeviceConfiguration::linkClosed()
{
    QFETCH(bool, lost);

    if (lost) {
        sim->vanish();
        QVERIFY(catcher->waitForBoxes(1));
        // The box that reports the loss is not the subject here; without it the counts below start
        // from zero.
        catcher->clear();
    } else {
        QTest::mouseClick(button(QStringLiteral("closePortBtn")), Qt::LeftButton);
        // The open button comes back when the worker has answered the close, so the link is down
        // before the next click.
        QTRY_VERIFY(button(QStringLiteral("openPortBtn"))->isEnabled());
    }
    QVERIFY(catcher->boxes.isEmpty());

    // This button is one of those that say why.
    clickAndWaitForBox(QStringLiteral("mASetOpenBtn"));
    QCOMPARE(catcher->boxes.at(0).title, QStringLiteral("警告"));
    QCOMPARE(catcher->boxes.at(0).text, QStringLiteral("设备未连接"));
    QCOMPARE(catcher->boxes.at(0).icon, QMessageBox::Warning);
    QVERIFY(!catcher->boxes.at(0).hasParent);
    // A box would be open by now: the window shows it in the click, or in what the click posts.
    QTest::mouseClick(button(QStringLiteral("frequenceGetBtn")), Qt::LeftButton);
    // Delivers what the silent button's click may have posted; the count must stay at the one box
    // from before.
    QCoreApplication::processEvents();
    QCOMPARE(catcher->boxes.size(), 1);
    // Not even a change of mode is asked for. After a loss the simulator is gone and could not
    // report a frame, so this check carries that row.
    QVERIFY(emitted.isEmpty());
    QVERIFY(lineSpy->isEmpty());
}

void TestDeviceConfiguration::enteredValues_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("title"); // empty: accepted and sent
    QTest::addColumn<QString>("text");  // warning text, or the frame sent as hex

    const QString inputError = QStringLiteral("输入错误");
    const QString beyond = QStringLiteral("输入值超过阈值 [ 20500 ]");
    // The two order warnings say the same from opposite ends: mA complains about the minimum, PNP
    // and NPN about the maximum. Both also appear when the bounds are equal.
    const QString maOrder = QStringLiteral("最小值大于当前最大值");
    const QString switchOrder = QStringLiteral("最大值小于当前最小值");
    const QString divider = QStringLiteral("分频因子超过阈值,可设置范围:[ 199 - 49999 ]");
    const QString warning = QStringLiteral("警告");

    QTest::newRow("divider 198") << "frequenceSetBtn"
                                 << "divider=198" << warning << divider;
    // 199 is 0x00C7, sent as C7 00. The last byte is the inverted low byte of the sum after 5A: 0B
    // + 02 + C7 + 00 is D4, inverted 2B.
    QTest::newRow("divider 199") << "frequenceSetBtn"
                                 << "divider=199"
                                 << ""
                                 << "5A0B02C7002B";
    // 49999 is 0xC34F, sent as 4F C3. Here the sum is 0x11F; its low byte 1F inverted gives E0.
    QTest::newRow("divider 49999") << "frequenceSetBtn"
                                   << "divider=49999"
                                   << ""
                                   << "5A0B024FC3E0";
    QTest::newRow("divider 50000") << "frequenceSetBtn"
                                   << "divider=50000" << warning << divider;
    // 921600 divided by 100 is 9216, or 0x2400, sent as 00 24.
    QTest::newRow("baud 921600") << "setBaudRateBtn"
                                 << "baud=921600"
                                 << ""
                                 << "5A06020024D3";
    QTest::newRow("baud 9600") << "setBaudRateBtn"
                               << "baud=9600"
                               << ""
                               << "5A0602600097";
    // Both ends of the range are allowed: 20500 is 0x5014, sent as 14 50.
    QTest::newRow("mA 0 to 20500") << "mAZoomSetBtn"
                                   << "on=mA;min=0;max=20500"
                                   << ""
                                   << "5A32040000145065";
    QTest::newRow("mA max 20501") << "mAZoomSetBtn"
                                  << "on=mA;min=0;max=20501" << inputError << beyond;
    // Wrong in two ways, beyond the limit and above the maximum; the limit is what the operator is
    // told about.
    QTest::newRow("PNP min 20501") << "PNPZoomSetBtn"
                                   << "on=PNP;min=20501;max=100" << inputError << beyond;
    // A window needs some width: equal bounds are refused as well.
    QTest::newRow("mA min equals max") << "mAZoomSetBtn"
                                       << "on=mA;min=500;max=500" << inputError << maOrder;
    QTest::newRow("PNP min equals max") << "PNPZoomSetBtn"
                                        << "on=PNP;min=500;max=500" << inputError << switchOrder;
    QTest::newRow("NPN min above max") << "NPNZoomSetBtn"
                                       << "on=NPN;min=600;max=500" << inputError << switchOrder;
    // Two zeros are no special case, just equal bounds.
    QTest::newRow("NPN both 0") << "NPNZoomSetBtn"
                                << "on=NPN;min=0;max=0" << inputError << switchOrder;
    // "abc" counts as 0, so the minimum of 10 lies above it and the order warning appears, not one
    // about the text.
    QTest::newRow("mA max not a number") << "mAZoomSetBtn"
                                         << "on=mA;min=10;max=abc" << inputError << maOrder;
    // "x1" counts as 0 too, not as 1. As a minimum that is valid, so the window 0 to 100 is sent:
    // 00 00, then 64 00.
    QTest::newRow("PNP min not a number") << "PNPZoomSetBtn"
                                          << "on=PNP;min=x1;max=100"
                                          << ""
                                          << "5A42040000640055";
    // An empty box counts as 0 in the same way. The key must stay in the setup: without "min="
    // prepare would leave the box as it was.
    QTest::newRow("NPN min empty") << "NPNZoomSetBtn"
                                   << "on=NPN;min=;max=100"
                                   << ""
                                   << "5A52040000640045";
}

// A rejected input shows its warning and nothing reaches the line: the next command is the
// first frame the sensor sees. The boxes keep what the operator typed.
void TestDeviceConfiguration::enteredValues()
{
    QFETCH(QString, control);
    QFETCH(QString, setup);
    QFETCH(QString, title);
    QFETCH(QString, text);

    prepare(control, setup);
    // Every spin box of the window, not just the two in question. Their text is kept rather than
    // their value, because "abc" would be lost in a number.
    QList<QAbstractSpinBox *> inputs = window->findChildren<QAbstractSpinBox *>();
    QStringList typed;
    for (QAbstractSpinBox *box : inputs)
        typed << box->text();

    clickAndWaitForBox(control);

    // An empty title marks an accepted input: the sensor confirms it, and the text column holds
    // the frame instead of a warning.
    if (title.isEmpty()) {
        QCOMPARE(catcher->boxes.at(0).title, QStringLiteral("提示"));
        QTRY_COMPARE(lineSpy->count(), 1);
        QCOMPARE(lineSpy->at(0).at(0).toByteArray().toHex().toUpper(), text.toLatin1());
        return;
    }
    QCOMPARE(catcher->boxes.size(), 1);
    QCOMPARE(catcher->boxes.at(0).title, title);
    QCOMPARE(catcher->boxes.at(0).text, text);
    QCOMPARE(catcher->boxes.at(0).icon, QMessageBox::Warning);
    QVERIFY(!catcher->boxes.at(0).hasParent);
    // The input is refused before the window asks the worker for command mode, so the readings are
    // not interrupted.
    QVERIFY(emitted.isEmpty());
    QStringList after;
    for (QAbstractSpinBox *box : inputs)
        after << box->text();
    QCOMPARE(after, typed);

    // If the refused input had sent a frame after all, it would reach the sensor ahead of this one
    // and the count would be 2.
    clickAndWaitForBox(QStringLiteral("readSerialNumberBtn"));
    QCOMPARE(lineSpy->count(), 1);
    QCOMPARE(lineSpy->at(0).at(0).toByteArray().toHex().toUpper(), QByteArray("5A0D020D0DD6"));
}

// The labels show what the sensor keeps, not what the boxes hold.
void TestDeviceConfiguration::readBackWhatWasSet()
{
    prepare(QStringLiteral("PNPZoomSetBtn"), QStringLiteral("on=PNP;min=100;max=10000"));
    clickAndWaitForBox(QStringLiteral("PNPZoomSetBtn"));
    auto *minBox = window->findChild<QSpinBox *>(QStringLiteral("PNPMinSetBox"));
    // Puts a value in the box that the sensor was not given. A label filled from the box would
    // show 7 instead of 100.
    minBox->setValue(7);
    clickAndWaitForBox(QStringLiteral("PNPZoomReadBtn"));
    QCOMPARE(catcher->boxes.last().text,
             QStringLiteral("PNP区间距离读取成功[ 100 ] - [ 10000 ]CM"));
    const DeviceFormState state = deviceFormState(*window);
    QCOMPARE(state.labels.value(QStringLiteral("PNPMinSetLabel")), QStringLiteral("100"));
    QCOMPARE(state.labels.value(QStringLiteral("PNPMaxSetLabel")), QStringLiteral("10000"));
    // Reading one output leaves the labels of the others alone; "Min" is what this one shows
    // before any read.
    QCOMPARE(state.labels.value(QStringLiteral("mAMinSetLabel")), QStringLiteral("Min"));
}

// A sensor that does not answer: the readings go on and the operator is told nothing.
void TestDeviceConfiguration::noAnswerReturnsToReadings()
{
    // With 1, every answer is dropped.
    sim->setDropAnswersEvery(1);
    auto *counted = window->findChild<QLabel *>(QStringLiteral("HistoryData"));
    const auto readings = [counted] {
        return counted->text().toLongLong();
    };
    // Readings must be flowing first, or their return after the command would prove nothing.
    QTRY_VERIFY(readings() > 10);

    button(QStringLiteral("readSerialNumberBtn"))->click();
    // The sensor did get the command; it is the answer that is missing.
    QTRY_COMPARE(lineSpy->count(), 1);
    const qint64 atCommand = readings();
    // More than 50, so a few readings that were already on their way cannot pass for a return to
    // normal.
    QTRY_VERIFY_WITH_TIMEOUT(readings() > atCommand + 50, 5000);
    QVERIFY(catcher->boxes.isEmpty());
    // Command mode and the frame, but no request for data mode: the window sends that on an
    // answer, and the readings come back without it.
    QCOMPARE(emitted.size(), 2);
    QCOMPARE(emitted.at(0), QStringLiteral("command mode"));
}

// The device panel's own suite runs on stand-in controls; they must stay what the form has.
void TestDeviceConfiguration::standInControlsMatchTheForm()
{
    QWidget standInForm;
    const DevicePanel::Controls standIn = createDeviceControls(&standInForm);
    const DevicePanel::Controls form = deviceControlsOf(*window);

    QCOMPARE(standIn.setBaudRateBox->count(), form.setBaudRateBox->count());
    for (int i = 0; i < form.setBaudRateBox->count(); ++i)
        QCOMPARE(standIn.setBaudRateBox->itemText(i), form.setBaudRateBox->itemText(i));
    QCOMPARE(standIn.setBaudRateBox->currentIndex(), form.setBaudRateBox->currentIndex());
    // Lists the boxes in a fixed order, the divider and then min and max of mA, PNP and NPN, so
    // equal positions in both lists mean the same control.
    const auto spinBoxes = [](const DevicePanel::Controls &controls) {
        QList<const QSpinBox *> boxes = {controls.frequenceBox};
        for (const OutputControls *output : {&controls.mA, &controls.PNP, &controls.NPN})
            boxes << output->minSetBox << output->maxSetBox;
        return boxes;
    };
    const QList<const QSpinBox *> standInBoxes = spinBoxes(standIn);
    const QList<const QSpinBox *> formBoxes = spinBoxes(form);
    for (int i = 0; i < formBoxes.size(); ++i) {
        // Names matter as well as ranges, since tests find the controls by name.
        QCOMPARE(standInBoxes.at(i)->objectName(), formBoxes.at(i)->objectName());
        QCOMPARE(standInBoxes.at(i)->minimum(), formBoxes.at(i)->minimum());
        QCOMPARE(standInBoxes.at(i)->maximum(), formBoxes.at(i)->maximum());
        // The starting value counts too: a test that leaves a box alone sends what it holds.
        QCOMPARE(standInBoxes.at(i)->value(), formBoxes.at(i)->value());
        QCOMPARE(standInBoxes.at(i)->prefix() + standInBoxes.at(i)->suffix(),
                 formBoxes.at(i)->prefix() + formBoxes.at(i)->suffix());
    }
    // The window has disabled its window controls already; the labels are as at the start.
    QCOMPARE(deviceFormState(standIn).labels, deviceFormState(form).labels);
}

QTEST_MAIN(TestDeviceConfiguration)
#include "tst_deviceconfiguration.moc"
