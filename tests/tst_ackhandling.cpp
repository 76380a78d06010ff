#include "testsupport.h"
#include "widget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

const char *const maControls[] = {"mAZoomInverBtn", "mAZoomPostiveBtn", "mAZoomSetBtn",
                                  "mAZoomReadBtn",  "mAMinSetBox",      "mAMaxSetBox"};
const char *const pnpControls[] = {"PNPZoomInverBtn", "PNPZoomPostiveBtn", "PNPZoomSetBtn",
                                   "PNPZoomReadBtn",  "PNPMinSetBox",      "PNPMaxSetBox"};
const char *const npnControls[] = {"NPNZoomInverBtn", "NPNZoomPostiveBtn", "NPNZoomSetBtn",
                                   "NPNZoomReadBtn",  "NPNMinSetBox",      "NPNMaxSetBox"};
const char *const readBackLabels[] = {"serialNumber",   "frequenceLabel", "softwareVersion",
                                      "mAMinSetLabel",  "mAMaxSetLabel",  "PNPMinSetLabel",
                                      "PNPMaxSetLabel", "NPNMinSetLabel", "NPNMaxSetLabel"};

// What the operator sees besides the box: enabled window controls per output and the labels.
struct FormState
{
    QString enabled; // "mA PNP NPN" for the groups whose six controls are all enabled
    QMap<QString, QString> labels;
    bool operator==(const FormState &other) const
    {
        return enabled == other.enabled && labels == other.labels;
    }
};

int enabledCount(const QWidget &window, const char *const (&names)[6])
{
    int count = 0;
    for (const char *name : names)
        count += window.findChild<QWidget *>(QLatin1String(name))->isEnabled();
    return count;
}

FormState formState(const QWidget &window)
{
    FormState state;
    QStringList groups;
    const std::pair<const char *, const char *const(*)[6]> outputs[] = {
        {"mA", &maControls}, {"PNP", &pnpControls}, {"NPN", &npnControls}};
    for (const auto &[name, controls] : outputs) {
        const int count = enabledCount(window, *controls);
        if (count == 6)
            groups << QLatin1String(name);
        else if (count != 0)
            groups << QLatin1String(name) + QLatin1String("-partly");
    }
    state.enabled = groups.join(QLatin1Char(' '));
    for (const char *name : readBackLabels)
        state.labels[QLatin1String(name)] = window.findChild<QLabel *>(QLatin1String(name))->text();
    return state;
}

} // namespace

class TestAckHandling : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answer_data();
    void answer();
    void enableAndDisableEachOutput();

private:
    void deliver(const QString &code, const QString &data)
    {
        QVERIFY(QMetaObject::invokeMethod(window, "ackMainMsgSlot", Q_ARG(QString, code),
                                          Q_ARG(QString, data)));
    }

    Widget *window = nullptr;
    MessageBoxCatcher *catcher = nullptr;
};

void TestAckHandling::init()
{
    window = new Widget;
    catcher = new MessageBoxCatcher;
}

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

    auto row = [](const char *name, const char *code, const char *data, const char *label,
                  const char *text, const char *label2, const char *text2, const char *enabled,
                  const char *message) {
        QTest::newRow(name) << code << data << label << text << label2 << text2 << enabled
                            << QString::fromUtf8(message);
    };
    row("serial number", "8D", "2A00", "serialNumber", "S00042", "", "", "", "序列号读取成功");
    row("divider read", "9B", "E703", "frequenceLabel", "999", "", "", "", "分频因子读取成功");
    row("divider set leaves label", "8B", "E703", "", "", "", "", "", "分频因子设置成功");
    row("version", "96", "0201", "softwareVersion", "1.2", "", "", "", "软件版本号读取成功");
    row("version not decimal", "96", "0A01", "softwareVersion", "1.0", "", "", "",
        "软件版本号读取成功");
    row("mA window read", "B3", "64001027", "mAMinSetLabel", "100", "mAMaxSetLabel", "10000", "",
        "4-20mA区间距离读取成功[ 100 ] - [ 10000 ]CM");
    row("PNP window read, signed max", "C3", "0000FFFF", "PNPMinSetLabel", "0", "PNPMaxSetLabel",
        "-1", "", "PNP区间距离读取成功[ 0 ] - [ -1 ]CM");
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
    FormState expected = formState(*window);
    expected.enabled = enabled;
    if (!label.isEmpty())
        expected.labels[label] = labelText;
    if (!label2.isEmpty())
        expected.labels[label2] = label2Text;

    FormState besideBox;
    int modesBesideBox = -1;
    catcher->onShown = [&](const MessageBoxCatcher::Box &) {
        besideBox = formState(*window);
        modesBesideBox = modes.count();
    };
    deliver(code, data);

    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).toBool(), true);
    QVERIFY(sent.isEmpty());
    QCOMPARE(formState(*window).enabled, expected.enabled);
    QCOMPARE(formState(*window).labels, expected.labels);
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
    QCOMPARE(formState(*window).enabled, QStringLiteral("mA NPN"));
    deliver(QStringLiteral("C0"), QStringLiteral("0100"));
    deliver(QStringLiteral("B0"), QStringLiteral("0000"));
    QCOMPARE(formState(*window).enabled, QStringLiteral("PNP NPN"));
    // An unlisted state leaves the group as it was.
    deliver(QStringLiteral("C0"), QStringLiteral("0200"));
    deliver(QStringLiteral("D0"), QStringLiteral("0000"));
    QCOMPARE(formState(*window).enabled, QStringLiteral("PNP"));
    deliver(QStringLiteral("C0"), QStringLiteral("0000"));
    QCOMPARE(formState(*window).enabled, QString());
    QCOMPARE(catcher->boxes.size(), 6);
    // The on/off buttons themselves are never touched.
    for (const char *name : {"mASetOpenBtn", "mASetCloseBtn", "PNPSetOpenBtn", "PNPSetCloseBtn",
                             "NPNSetOpenBtn", "NPNSetCloseBtn"})
        QVERIFY(window->findChild<QWidget *>(QLatin1String(name))->isEnabled());
}

QTEST_MAIN(TestAckHandling)
#include "tst_ackhandling.moc"
