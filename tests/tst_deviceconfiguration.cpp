#include "deviceform.h"
#include "serialmsg.h"
#include "simserver.h"
#include "testsupport.h"
#include "widget.h"
#include "widgetprobe.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "key=value;key=value"
QMap<QString, QString> pairs(const QString &text)
{
    QMap<QString, QString> map;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(QLatin1Char('='));
        map.insert(item.left(eq), item.mid(eq + 1));
    }
    return map;
}

} // namespace

// The window against the simulated sensor over a pseudo-terminal: buttons, the bytes on the
// line, the sensor's answer, and what the operator sees.
class TestDeviceConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandAndAnswer_data();
    void commandAndAnswer();
    void enteredValues_data();
    void enteredValues();
    void readBackWhatWasSet();
    void noAnswerReturnsToReadings();

private:
    QPushButton *button(const QString &name) const
    {
        return window->findChild<QPushButton *>(name);
    }
    // Applies "on=mA", "baud=...", "divider=...", "min=...", "max=..." (text goes into the
    // output's boxes as typed, so non-numbers are possible).
    void prepare(const QString &control, const QString &setup);
    void clickAndWaitForBox(const QString &control);
    QString outputOf(const QString &control) const;

    QTemporaryDir workDir; // the window keeps its settings file in the working directory
    SimServer *sim = nullptr;
    Widget *window = nullptr;
    MessageBoxCatcher *catcher = nullptr;
    QSignalSpy *lineSpy = nullptr;
    QStringList emitted; // the window's signals to the serial worker, in order
};

void TestDeviceConfiguration::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestDeviceConfiguration::init()
{
    SimOptions options;
    options.rate = 200;
    sim = new SimServer(options);
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
    qputenv("LX40K_EXTRA_PORTS", sim->portName().toLocal8Bit());

    catcher = new MessageBoxCatcher;
    window = new Widget;
    auto *ports = window->findChild<QComboBox *>(QStringLiteral("serialPortInfoListBox"));
    const int index = ports->findText(sim->portName());
    QVERIFY(index >= 0);
    ports->setCurrentIndex(index);
    button(QStringLiteral("openPortBtn"))->click();
    QTRY_VERIFY(button(QStringLiteral("closePortBtn"))->isEnabled());
    QVERIFY(catcher->boxes.isEmpty());

    emitted.clear();
    connect(window, &Widget::setDataMode_signal, this,
            [this](bool on) { emitted << (on ? "data mode" : "command mode"); });
    connect(window, &Widget::sendSerial_signal, this,
            [this](const QString &cmd) { emitted << "send " + cmd; });
    lineSpy = new QSignalSpy(sim, &SimServer::commandReceived);
}

void TestDeviceConfiguration::cleanup()
{
    delete lineSpy;
    delete window;
    delete catcher;
    delete sim;
    lineSpy = nullptr;
    window = nullptr;
    catcher = nullptr;
    sim = nullptr;
}

QString TestDeviceConfiguration::outputOf(const QString &control) const
{
    for (const char *output : {"mA", "PNP", "NPN"})
        if (control.startsWith(QLatin1String(output)))
            return QLatin1String(output);
    return {};
}

void TestDeviceConfiguration::clickAndWaitForBox(const QString &control)
{
    const int before = catcher->boxes.size();
    QPushButton *target = button(control);
    QVERIFY2(target, qPrintable(control));
    QVERIFY2(target->isEnabled(), qPrintable(control));
    target->click();
    QVERIFY2(catcher->waitForBoxes(before + 1), qPrintable(control));
}

void TestDeviceConfiguration::prepare(const QString &control, const QString &setup)
{
    const QMap<QString, QString> values = pairs(setup);
    if (values.contains(QStringLiteral("on"))) {
        clickAndWaitForBox(values.value(QStringLiteral("on")) + QStringLiteral("SetOpenBtn"));
        QTRY_COMPARE(lineSpy->count(), 1);
        catcher->clear();
        lineSpy->clear();
        emitted.clear();
    }
    if (values.contains(QStringLiteral("baud")))
        window->findChild<QComboBox *>(QStringLiteral("setBaudRateBox"))
            ->setCurrentText(values.value(QStringLiteral("baud")));
    if (values.contains(QStringLiteral("divider")))
        window->findChild<QSpinBox *>(QStringLiteral("frequenceBox"))
            ->setValue(values.value(QStringLiteral("divider")).toInt());
    for (const char *bound : {"min", "max"}) {
        if (!values.contains(QLatin1String(bound)))
            continue;
        const QString boxName =
            outputOf(control) + (qstrcmp(bound, "min") == 0 ? QStringLiteral("MinSetBox")
                                                            : QStringLiteral("MaxSetBox"));
        auto *box = window->findChild<QSpinBox *>(boxName);
        QVERIFY2(box, qPrintable(boxName));
        // Typed into the editor: the box shows it whether or not it is a number.
        box->findChild<QLineEdit *>()->setText(values.value(QLatin1String(bound)));
    }
}

void TestDeviceConfiguration::commandAndAnswer_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("frame"); // on the line, as hex
    QTest::addColumn<QString>("message");  // the confirmation box
    QTest::addColumn<QString>("labels");   // read-back labels that change
    QTest::addColumn<QString>("enabled");  // outputs with window controls enabled afterwards

    auto row = [](const char *control, const char *setup, const char *frame, const char *message,
                  const char *labels, const char *enabled) {
        QTest::newRow(control) << QString::fromLatin1(control) << QString::fromLatin1(setup)
                               << QByteArray(frame) << QString::fromUtf8(message)
                               << QString::fromLatin1(labels) << QString::fromLatin1(enabled);
    };
    // The sensor starts with divider 999, serial number 42, version 1.2 and windows 0 to 20500.
    row("setBaudRateBtn", "baud=115200", "5A0602800473", "波特率设置成功", "", "");
    row("frequenceSetBtn", "divider=999", "5A0B02E70308", "分频因子设置成功", "", "");
    row("frequenceGetBtn", "", "5A1B021B1BAC", "分频因子读取成功", "frequenceLabel=999", "");
    row("readSerialNumberBtn", "", "5A0D020D0DD6", "序列号读取成功", "serialNumber=S00042", "");
    row("versionReadBtn", "", "5A16021616BB", "软件版本号读取成功", "softwareVersion=1.2", "");
    row("setPauseModeBtn", "", "5A0A020000F3", "待机模式设置成功", "", "");
    row("setDataStreamModeBtn", "", "5A0A020200F1", "工作模式设置成功", "", "");
    row("redLaserOpenBtn", "", "5A0C020100F0", "红光指示打开成功", "", "");
    row("redLaserCloseBtn", "", "5A0C020000F1", "红光指示关闭成功", "", "");
    row("redLaserOpenAndDelayBtn", "", "5A0C021400DD", "红光指示打开自动关闭成功", "", "");
    row("mASetOpenBtn", "", "5A30020100CC", "4-20mA打开成功", "", "mA");
    row("mASetCloseBtn", "on=mA", "5A30020000CD", "4-20mA关闭成功", "", "");
    row("mAZoomInverBtn", "on=mA", "5A31020100CB", "4-20mA与区间距离大小反向设置成功", "", "mA");
    row("mAZoomPostiveBtn", "on=mA", "5A31020000CC", "4-20mA与区间距离大小同向设置成功", "", "mA");
    row("mAZoomSetBtn", "on=mA;min=100;max=10000", "5A3204640010272E",
        "4-20mA区间距离设置成功[ 100 ] - [ 10000 ]CM", "", "mA");
    row("mAZoomReadBtn", "on=mA", "5A330433333333FC", "4-20mA区间距离读取成功[ 0 ] - [ 20500 ]CM",
        "mAMinSetLabel=0;mAMaxSetLabel=20500", "mA");
    row("PNPSetOpenBtn", "", "5A40020100BC", "PNP打开成功", "", "PNP");
    row("PNPSetCloseBtn", "on=PNP", "5A40020000BD", "PNP关闭成功", "", "");
    row("PNPZoomInverBtn", "on=PNP", "5A41020100BB", "PNP输出与设置区间反向设置成功", "", "PNP");
    row("PNPZoomPostiveBtn", "on=PNP", "5A41020000BC", "PNP输出与设置区间同向设置成功", "", "PNP");
    row("PNPZoomSetBtn", "on=PNP;min=0;max=20500", "5A42040000145055",
        "PNP区间距离设置成功[ 0 ] - [ 20500 ]CM", "", "PNP");
    row("PNPZoomReadBtn", "on=PNP", "5A430443434343AC", "PNP区间距离读取成功[ 0 ] - [ 20500 ]CM",
        "PNPMinSetLabel=0;PNPMaxSetLabel=20500", "PNP");
    row("NPNSetOpenBtn", "", "5A50020100AC", "NPN打开成功", "", "NPN");
    row("NPNSetCloseBtn", "on=NPN", "5A50020000AD", "NPN关闭成功", "", "");
    row("NPNZoomInverBtn", "on=NPN", "5A51020100AB", "NPN输出与设置区间反向设置成功", "", "NPN");
    row("NPNZoomPostiveBtn", "on=NPN", "5A51020000AC", "NPN输出与设置区间同向设置成功", "", "NPN");
    row("NPNZoomSetBtn", "on=NPN;min=20499;max=20500", "5A520413501450E2",
        "NPN区间距离设置成功[ 20499 ] - [ 20500 ]CM", "", "NPN");
    row("NPNZoomReadBtn", "on=NPN", "5A5304535353535C", "NPN区间距离读取成功[ 0 ] - [ 20500 ]CM",
        "NPNMinSetLabel=0;NPNMaxSetLabel=20500", "NPN");
}

void TestDeviceConfiguration::commandAndAnswer()
{
    QFETCH(QString, control);
    QFETCH(QString, setup);
    QFETCH(QByteArray, frame);
    QFETCH(QString, message);
    QFETCH(QString, labels);
    QFETCH(QString, enabled);

    prepare(control, setup);
    DeviceFormState expected = deviceFormState(*window);
    expected.enabled = enabled;
    const QMap<QString, QString> changed = pairs(labels);
    for (auto it = changed.begin(); it != changed.end(); ++it)
        expected.labels[it.key()] = it.value();

    clickAndWaitForBox(control);

    QCOMPARE(lineSpy->count(), 1);
    QCOMPARE(lineSpy->at(0).at(0).toByteArray().toHex().toUpper(), frame);
    QCOMPARE(emitted.size(), 3);
    QCOMPARE(emitted.at(0), QStringLiteral("command mode"));
    QVERIFY(emitted.at(1).startsWith(QLatin1String("send 5A ")));
    QCOMPARE(emitted.at(2), QStringLiteral("data mode"));
    QCOMPARE(catcher->boxes.size(), 1);
    QCOMPARE(catcher->boxes.at(0).title, QStringLiteral("提示"));
    QCOMPARE(catcher->boxes.at(0).text, message);
    QCOMPARE(catcher->boxes.at(0).icon, QMessageBox::Information);
    const DeviceFormState after = deviceFormState(*window);
    QCOMPARE(after.enabled, expected.enabled);
    QCOMPARE(after.labels, expected.labels);
}

void TestDeviceConfiguration::enteredValues_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("title"); // empty: accepted and sent
    QTest::addColumn<QString>("text");  // warning text, or the frame sent as hex

    const QString inputError = QStringLiteral("输入错误");
    const QString beyond = QStringLiteral("输入值超过阈值 [ 20500 ]");
    const QString maOrder = QStringLiteral("最小值大于当前最大值");
    const QString switchOrder = QStringLiteral("最大值小于当前最小值");
    const QString divider = QStringLiteral("分频因子超过阈值,可设置范围:[ 199 - 49999 ]");
    const QString warning = QStringLiteral("警告");

    QTest::newRow("divider 198") << "frequenceSetBtn"
                                 << "divider=198" << warning << divider;
    QTest::newRow("divider 199") << "frequenceSetBtn"
                                 << "divider=199"
                                 << ""
                                 << "5A0B02C7002B";
    QTest::newRow("divider 49999") << "frequenceSetBtn"
                                   << "divider=49999"
                                   << ""
                                   << "5A0B024FC3E0";
    QTest::newRow("divider 50000") << "frequenceSetBtn"
                                   << "divider=50000" << warning << divider;
    QTest::newRow("baud 921600") << "setBaudRateBtn"
                                 << "baud=921600"
                                 << ""
                                 << "5A06020024D3";
    QTest::newRow("baud 9600") << "setBaudRateBtn"
                               << "baud=9600"
                               << ""
                               << "5A0602600097";
    QTest::newRow("mA 0 to 20500") << "mAZoomSetBtn"
                                   << "on=mA;min=0;max=20500"
                                   << ""
                                   << "5A32040000145065";
    QTest::newRow("mA max 20501") << "mAZoomSetBtn"
                                  << "on=mA;min=0;max=20501" << inputError << beyond;
    QTest::newRow("PNP min 20501") << "PNPZoomSetBtn"
                                   << "on=PNP;min=20501;max=100" << inputError << beyond;
    QTest::newRow("mA min equals max") << "mAZoomSetBtn"
                                       << "on=mA;min=500;max=500" << inputError << maOrder;
    QTest::newRow("PNP min equals max") << "PNPZoomSetBtn"
                                        << "on=PNP;min=500;max=500" << inputError << switchOrder;
    QTest::newRow("NPN min above max") << "NPNZoomSetBtn"
                                       << "on=NPN;min=600;max=500" << inputError << switchOrder;
    QTest::newRow("NPN both 0") << "NPNZoomSetBtn"
                                << "on=NPN;min=0;max=0" << inputError << switchOrder;
    QTest::newRow("mA max not a number") << "mAZoomSetBtn"
                                         << "on=mA;min=10;max=abc" << inputError << maOrder;
    QTest::newRow("PNP min not a number") << "PNPZoomSetBtn"
                                          << "on=PNP;min=x1;max=100"
                                          << ""
                                          << "5A42040000640055";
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
    QList<QAbstractSpinBox *> inputs = window->findChildren<QAbstractSpinBox *>();
    QStringList typed;
    for (QAbstractSpinBox *box : inputs)
        typed << box->text();

    clickAndWaitForBox(control);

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
    QVERIFY(emitted.isEmpty());
    QStringList after;
    for (QAbstractSpinBox *box : inputs)
        after << box->text();
    QCOMPARE(after, typed);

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
    minBox->setValue(7);
    clickAndWaitForBox(QStringLiteral("PNPZoomReadBtn"));
    QCOMPARE(catcher->boxes.last().text,
             QStringLiteral("PNP区间距离读取成功[ 100 ] - [ 10000 ]CM"));
    const DeviceFormState state = deviceFormState(*window);
    QCOMPARE(state.labels.value(QStringLiteral("PNPMinSetLabel")), QStringLiteral("100"));
    QCOMPARE(state.labels.value(QStringLiteral("PNPMaxSetLabel")), QStringLiteral("10000"));
    QCOMPARE(state.labels.value(QStringLiteral("mAMinSetLabel")), QStringLiteral("Min"));
}

// A sensor that does not answer: the readings go on and the operator is told nothing.
void TestDeviceConfiguration::noAnswerReturnsToReadings()
{
    sim->setDropAnswersEvery(1);
    QObject context;
    int readings = 0;
    connect(WidgetProbe::serialMsg(*window), &SerialMsg::getData_signal, &context,
            [&readings](int) { ++readings; });
    QTRY_VERIFY(readings > 10);

    button(QStringLiteral("readSerialNumberBtn"))->click();
    QTRY_COMPARE(lineSpy->count(), 1);
    const int atCommand = readings;
    QTRY_VERIFY_WITH_TIMEOUT(readings > atCommand + 50, 5000);
    QVERIFY(catcher->boxes.isEmpty());
    QCOMPARE(emitted.size(), 2);
    QCOMPARE(emitted.at(0), QStringLiteral("command mode"));
}

QTEST_MAIN(TestDeviceConfiguration)
#include "tst_deviceconfiguration.moc"
