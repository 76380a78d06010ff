/*
 * Plays device answers into a real window through its ackMainMsgSlot and checks the labels, the
 * enabled output groups, the message box and the signals that result. init() builds a new window
 * and box catcher for each data row and cleanup() removes them, so a row starts from an untouched
 * form. answer() looks at the form twice, while the box is shown and after the slot has returned.
 * enableAndDisableEachOutput() instead sends a series of answers to one window, to see that the
 * groups keep their states independently.
 */
#include "deviceform.h"
#include "testsupport.h"
#include "widget.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestAckHandling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answer_data();
    void answer();
    void enableAndDisableEachOutput();

private:
    // Calls the slot by name, so a renamed slot or changed parameter types show up as a failure at
    // run time, not at compile time. The window lives in the test's thread, so the call is direct
    // and its effects are there on return. A failing QVERIFY leaves only this helper; the calling
    // test goes on to its next check.
    void deliver(const QString &code, const QString &data)
    {
        QVERIFY(QMetaObject::invokeMethod(window, "ackMainMsgSlot", Q_ARG(QString, code),
                                          Q_ARG(QString, data)));
    }

    QTemporaryDir workDir; // the window keeps its settings file in the working directory
    Widget *window = nullptr;
    MessageBoxCatcher *catcher = nullptr;
};

void TestAckHandling::initTestCase()
{
    // Has to come before init() makes the first window, or settings would be read and written
    // wherever the test was started.
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestAckHandling::init()
{
    window = new Widget;
    catcher = new MessageBoxCatcher;
}

// Runs after each data row, also when a check has failed and the test function has returned early.
void TestAckHandling::cleanup()
{
    delete catcher;
    delete window;
}

void TestAckHandling::answer_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("label"); // empty: no label changes
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<QString>("label2");
    QTest::addColumn<QString>("label2Text");
    QTest::addColumn<QString>("enabled"); // groups enabled afterwards
    QTest::addColumn<QString>("message"); // empty: no box

    // The cells must follow the order of the columns above. The message goes through fromUtf8()
    // because it holds Chinese text.
    auto row = [](const char *name, const char *code, const char *data, const char *label,
                  const char *text, const char *label2, const char *text2, const char *enabled,
                  const char *message) {
        QTest::newRow(name) << code << data << label << text << label2 << text2 << enabled
                            << QString::fromUtf8(message);
    };
    // Numbers arrive low byte first: 2A00 is 0x002A, 42, shown with five digits. In the next row
    // E703 is 0x03E7, 999.
    row("serial number", "8D", "2A00", "serialNumber", "S00042", "", "", "", "序列号读取成功");
    row("divider read", "9B", "E703", "frequenceLabel", "999", "", "", "", "分频因子读取成功");
    row("divider set leaves label", "8B", "E703", "", "", "", "", "", "分频因子设置成功");
    // The second byte is the part before the dot: 02 01 gives 1.2. A byte that is not two decimal
    // digits counts as 0, so 0A 01 gives 1.0.
    row("version", "96", "0201", "softwareVersion", "1.2", "", "", "", "软件版本号读取成功");
    row("version not decimal", "96", "0A01", "softwareVersion", "1.0", "", "", "",
        "软件版本号读取成功");
    // Two words, each low byte first: 6400 is 100 and 1027 is 0x2710, 10000.
    row("mA window read", "B3", "64001027", "mAMinSetLabel", "100", "mAMaxSetLabel", "10000", "",
        "4-20mA区间距离读取成功[ 100 ] - [ 10000 ]CM");
    // The second word is signed, so FFFF shows as -1 and not as 65535.
    row("PNP window read, signed max", "C3", "0000FFFF", "PNPMinSetLabel", "0", "PNPMaxSetLabel",
        "-1", "", "PNP区间距离读取成功[ 0 ] - [ -1 ]CM");
    row("NPN window read, short", "D3", "0A00", "NPNMinSetLabel", "10", "NPNMaxSetLabel", "0", "",
        "NPN区间距离读取成功[ 10 ] - [ 0 ]CM");
    // The box quotes the window just as for a read, but the labels stay: they change on a read
    // answer only.
    row("mA window set leaves labels", "B2", "0000FFFF", "", "", "", "", "",
        "4-20mA区间距离设置成功[ 0 ] - [ -1 ]CM");
    row("mA on", "B0", "0100", "", "", "", "", "mA", "4-20mA打开成功");
    row("PNP on", "C0", "0100", "", "", "", "", "PNP", "PNP打开成功");
    row("NPN on", "D0", "0100", "", "", "", "", "NPN", "NPN打开成功");
    // A known code with a state that is not listed is ignored like an unknown code: no box and no
    // change to the groups.
    row("mA state 2", "B0", "0200", "", "", "", "", "", "");
    row("red on, switching off", "8C", "1400", "", "", "", "", "", "红光指示打开自动关闭成功");
    row("red state 2", "8C", "0200", "", "", "", "", "", "");
    row("work mode", "8A", "0200", "", "", "", "", "", "工作模式设置成功");
    row("unknown code", "8E", "0100", "", "", "", "", "", "");
    row("lower-case code", "b0", "0100", "", "", "", "", "", "");
    row("lower-case read code", "8d", "2A00", "", "", "", "", "", "");
}

// Data mode comes back first, the form changes before the box opens, and ignored answers
// change nothing.
void TestAckHandling::answer()
{
    QFETCH(QString, code);
    QFETCH(QString, data);
    QFETCH(QString, label);
    QFETCH(QString, labelText);
    QFETCH(QString, label2);
    QFETCH(QString, label2Text);
    QFETCH(QString, enabled);
    QFETCH(QString, message);

    QSignalSpy modes(window, &Widget::setDataMode_signal);
    QSignalSpy sent(window, &Widget::sendSerial_signal);
    // Taken before the answer is delivered and then changed only where the row says so; a label
    // that changes without being named in the row fails the comparison.
    DeviceFormState expected = deviceFormState(*window);
    // Replaces the whole list, so an empty cell demands that no group is enabled. That also fixes
    // how a new window starts out.
    expected.enabled = enabled;
    if (!label.isEmpty())
        expected.labels[label] = labelText;
    if (!label2.isEmpty())
        expected.labels[label2] = label2Text;

    DeviceFormState besideBox;
    // Stays -1 if no box was shown, which cannot be mistaken for a count of signals.
    int modesBesideBox = -1;
    // Called by the catcher when a box is shown; looking at the form only after deliver() could
    // not tell which came first. The lambda refers to locals of this function, so it must not be
    // called once the function has returned.
    catcher->onShown = [&](const MessageBoxCatcher::Box &) {
        besideBox = deviceFormState(*window);
        modesBesideBox = modes.count();
    };
    deliver(code, data);

    // Checked for ignored answers too: data mode is asked for exactly once whatever the code, and
    // nothing is sent to the device in reply.
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).toBool(), true);
    QVERIFY(sent.isEmpty());
    QCOMPARE(deviceFormState(*window).enabled, expected.enabled);
    QCOMPARE(deviceFormState(*window).labels, expected.labels);
    if (message.isEmpty()) {
        QVERIFY(catcher->boxes.isEmpty());
        return;
    }
    QCOMPARE(catcher->boxes.size(), 1);
    QCOMPARE(catcher->boxes.at(0).title, QStringLiteral("提示"));
    QCOMPARE(catcher->boxes.at(0).text, message);
    QCOMPARE(catcher->boxes.at(0).icon, QMessageBox::Information);
    QCOMPARE(modesBesideBox, 1);
    QVERIFY(besideBox == expected);
}

void TestAckHandling::enableAndDisableEachOutput()
{
    deliver(QStringLiteral("B0"), QStringLiteral("0100"));
    deliver(QStringLiteral("D0"), QStringLiteral("0100"));
    QCOMPARE(deviceFormState(*window).enabled, QStringLiteral("mA NPN"));
    deliver(QStringLiteral("C0"), QStringLiteral("0100"));
    deliver(QStringLiteral("B0"), QStringLiteral("0000"));
    QCOMPARE(deviceFormState(*window).enabled, QStringLiteral("PNP NPN"));
    // An unlisted state leaves the group as it was.
    deliver(QStringLiteral("C0"), QStringLiteral("0200"));
    deliver(QStringLiteral("D0"), QStringLiteral("0000"));
    QCOMPARE(deviceFormState(*window).enabled, QStringLiteral("PNP"));
    deliver(QStringLiteral("C0"), QStringLiteral("0000"));
    QCOMPARE(deviceFormState(*window).enabled, QString());
    // Seven answers were delivered, but the PNP one with state 0200 opens no box.
    QCOMPARE(catcher->boxes.size(), 6);
    // The on/off buttons themselves are never touched.
    for (const char *name : {"mASetOpenBtn", "mASetCloseBtn", "PNPSetOpenBtn", "PNPSetCloseBtn",
                             "NPNSetOpenBtn", "NPNSetCloseBtn"})
        QVERIFY(window->findChild<QWidget *>(QLatin1String(name))->isEnabled());
}

// QTEST_MAIN provides the application object that the widgets need.
QTEST_MAIN(TestAckHandling)
#include "tst_ackhandling.moc"
