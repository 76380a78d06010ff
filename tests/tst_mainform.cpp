/*
 * Checks how the main window looks at start: texts, enabled states, tool tips, list contents,
 * value ranges and relative positions. initTestCase, which Qt Test runs first, builds one window
 * in a temporary folder; the tests then share it and read it without changing it. Messages logged
 * during that construction go to a global list, which one test searches for unmatched slots. The
 * larger checks are tables: a function ending in _data fills the rows, and its namesake runs once
 * for each.
 */
#include "results/historyview.h"
#include "results/plotwidget.h"
#include "window/widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <iterator>

namespace {
// Lets a test compare the words of a tool tip or What's This without pinning its HTML. An empty
// paragraph comes out as an empty string.
QString plainText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText().trimmed();
}

// Shared by the rows of baudRateBox and setBaudRateBox, which therefore have to offer the same
// rates in the same order.
const QStringList rates = {"9600",   "19200",  "38400",  "115200",
                           "230400", "256000", "460800", "921600"};

// Global because a Qt message handler is a plain function with no pointer to the test object.
QStringList messages;
// Does not pass messages on, so what is logged while this handler is installed lands in the list
// and not in the test output.
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages.append(message);
}
} // namespace

// The form as the window shows it after start, in an empty folder without serial ports of note:
// what the operator sees of it, not how the form file builds it.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: folder and environment first, then the message handler, then the window,
    // because the later tests judge what the constructor made of them. If a QVERIFY fails here, Qt
    // Test runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(workDir.isValid());
        // Relative paths now resolve inside the empty folder, so files left by an earlier run
        // cannot change the start state.
        QVERIFY(QDir::setCurrent(workDir.path()));
        qunsetenv("LX40K_EXTRA_PORTS");
        messages.clear();
        // Installed around the constructor alone, since slots are connected by name while the form
        // is set up. Putting the old handler back lets later messages reach the test log again.
        const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
        window.reset(new Widget);
        qInstallMessageHandler(previous);
        window->show();
    }

    // An empty list passes, so this relies on the handler having been in place during
    // construction. A failure prints the whole warning, which names the slot.
    void everySlotFoundItsControl()
    {
        // connectSlotsByName complains about each on_<name>_<signal> slot without its control.
        for (const QString &message : qAsConst(messages))
            QVERIFY2(!message.contains(QLatin1String("connectSlotsByName")), qPrintable(message));
    }

    // The size is the one the window has after show(), so a platform that resizes new windows
    // fails here.
    void windowAndTabs()
    {
        QCOMPARE(window->objectName(), QStringLiteral("Widget"));
        QCOMPARE(window->size(), QSize(1442, 800));
        QCOMPARE(window->windowTitle(), QStringLiteral("LX40K-D"));
        auto *tabs = window->findChild<QTabWidget *>("tabWidget");
        QVERIFY(tabs);
        // The commissioning's tab after the form's own two.
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("基本设置"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("输出设置"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("调试"));
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // The helper lambdas stream their values in the order of the columns added here, so a new
    // column means a change to each helper and to the rows written out by hand.
    void textControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("enabled");
        const auto label = [](const char *name, const QString &text, bool centred) {
            // The row is named after the control, so a failure report points at it. Plain char
            // literals are decoded as UTF-8 into the QString columns.
            QTest::newRow(name) << name << "QLabel" << text << centred << true;
        };
        const auto button = [](const char *name, const QString &text, bool enabled = true) {
            // The false for centred is a filler: textControls looks at alignment for labels alone.
            QTest::newRow(name) << name << "QPushButton" << text << false << enabled;
        };
        // Long names are shown elided, so these labels have a class of their own.
        const auto pathLabel = [](const char *name) {
            QTest::newRow(name) << name << "ElidedLabel" << QString() << true << true;
        };
        const auto group = [](const char *name, const QString &title) {
            QTest::newRow(name) << name << "QGroupBox" << title << false << true;
        };

        group("serialSetGroupBox", "设置");
        label("label_8", "串口号：", false);
        label("label_9", "波特率：", false);
        label("label_2", "数据位：", false);
        label("label_4", "停止位：", false);
        label("label_10", "校验位：", false);
        button("portScanBtn", "串口检测");
        button("openPortBtn", "连接");
        button("closePortBtn", "断开", false);
        // Written out because the helpers cover labels, push buttons and groups. A check box is a
        // QAbstractButton, so its text is compared in the same branch as a push button's.
        QTest::newRow("autoReconnectBox") << "autoReconnectBox"
                                          << "QCheckBox"
                                          << "自动重连" << false << true;
        label("reconnectStatus", "", true);
        button("setBaudRateBtn", "设置波特率");
        button("frequenceSetBtn", "设置分频因子");
        label("frequenceLabel", "-", true);
        button("frequenceGetBtn", "获取分频因子");

        group("serialNumberGroupBox", "序列号");
        label("serialNumber", "-", true);
        button("readSerialNumberBtn", "读取");
        group("groupBox", "软件版本号");
        label("softwareVersion", "-", true);
        button("versionReadBtn", "读取");

        group("resultGroupBox", "结果显示");
        label("label_12", "当前距离(cm)", false);
        label("currentDistance", "0.00", false);
        label("label_14", "近1000次结果均值(cm)", false);
        label("meanDistance", "0.00", false);
        label("label_16", "近1000次结果标准差：", false);
        label("stdDistance", "0.00", false);

        group("deviceModeGroupBox", "设备控制");
        button("setPauseModeBtn", "待机模式");
        button("setDataStreamModeBtn", "工作模式");
        button("redLaserOpenBtn", "红光指示打开");
        button("redLaserCloseBtn", "红光指示关闭");
        button("redLaserOpenAndDelayBtn", "红光指示打开(自动关闭)");

        // The three outputs have the same set of controls. Most names are the prefix plus a
        // suffix, but the group boxes and the two value labels do not follow that pattern and are
        // listed by name.
        const struct
        {
            const char *prefix, *group, *title, *onOffText, *middleLabel, *rangeLabel;
        } outputs[] = {
            {"mA", "verticalGroupBox_3", "4-20mA输出设置", "4-20mA", "label_11", "label_15"},
            {"PNP", "verticalGroupBox_2", "PNP输出设置", "PNP", "label_13", "label_19"},
            {"NPN", "verticalGroupBox", "NPN输出设置", "NPN", "label_21", "label_23"},
        };
        for (const auto &output : outputs) {
            const QString p = QLatin1String(output.prefix);
            // For PNP and SetOpenBtn this gives PNPSetOpenBtn. The returned temporary converts to
            // const char * and lives until the end of the call it is passed to, which is long
            // enough because the row copies its values.
            const auto name = [&p](const char *suffix) {
                return QByteArray((p + QLatin1String(suffix)).toLatin1());
            };
            group(output.group, output.title);
            button(name("SetOpenBtn"), output.onOffText + QStringLiteral("输出打开"));
            button(name("SetCloseBtn"), output.onOffText + QStringLiteral("输出关闭"));
            // The window controls stay disabled until the sensor confirms its output is on.
            button(name("ZoomPostiveBtn"), "距离区间同向", false);
            button(name("ZoomInverBtn"), "距离区间反向", false);
            button(name("ZoomSetBtn"), "设置距离区间CM", false);
            label(output.middleLabel, "-", true);
            button(name("ZoomReadBtn"), "距离区间读取CM", false);
            label(name("MinSetLabel"), "Min", true);
            label(output.rangeLabel, "-", true);
            label(name("MaxSetLabel"), "Max", true);
        }

        group("groupBox_4", "结果记录");
        label("label", "已记录数据:", true);
        label("HistoryData", "0", true);
        // Hidden until the first reading is dropped.
        label("droppedReadings", "已丢弃 0", true);
        label("label_3", "DPS:", true);
        label("DPS", "0", true);
        label("label_5", " 时间 | 测量距离 | ", false);
        label("label_7", "自动保存间隔时间", true);
        label("recordFormatLabel", "记录格式", true);
        button("clearBtn", "清空");
        button("setSaveDirBtn", "自动保存路径");
        pathLabel("saveHistPath");
        QTest::newRow("TimingSaveBox") << "TimingSaveBox"
                                       << "QCheckBox"
                                       << "自动保存" << false << true;
        button("setManualFileBtn", "手动保存路径");
        pathLabel("manualFilePath");
        button("saveBtn", "保存");
        group("HistogramGroupBox", "画图");
        button("evaluationBtn", "评估");
    }
    // Checks class and enabled state, then picks the text property by kind: text() for labels and
    // buttons, title() for group boxes. A control of another kind would get no text check, so
    // extend the chain when adding one.
    void textControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(bool, centred);
        QFETCH(bool, enabled);
        auto *control = window->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        // The exact class is meant, not a base: a QLabel row fails if the control becomes an
        // ElidedLabel. QCOMPARE compares two const char * values by content, not by address.
        QCOMPARE(control->metaObject()->className(), qPrintable(className));
        // isEnabled() is also false when a parent is disabled, so a greyed-out group fails the
        // rows of its controls.
        QCOMPARE(control->isEnabled(), enabled);
        if (auto *label = qobject_cast<QLabel *>(control)) {
            QCOMPARE(label->text(), text);
            // The masks split the flags by axis. AlignCenter, 0x84, leaves 0x04 here, which is
            // AlignHCenter, and 0x80 in the vertical check, which is AlignVCenter.
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask,
                     centred ? Qt::AlignHCenter : Qt::AlignLeft);
            QCOMPARE(label->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
        } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            QCOMPARE(button->text(), text);
        } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
            QCOMPARE(group->title(), text);
        }
    }

    // The style sheet is compared character by character, so the same grey written in another form
    // fails.
    void savePathLabelsAreGrey()
    {
        for (const char *name : {"saveHistPath", "manualFilePath"})
            QCOMPARE(window->findChild<QLabel *>(name)->styleSheet(),
                     QStringLiteral("background-color: rgb(220, 220, 220);"));
        auto *box = window->findChild<QCheckBox *>("TimingSaveBox");
        QVERIFY(!box->isChecked());
    }

    // Items are given in display order and currentIndex counts from 0, so index 3 of the data bits
    // is 8.
    void comboBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("currentIndex");
        QTest::newRow("baudRateBox") << "baudRateBox" << rates << 0;
        QTest::newRow("dataBitsBox") << "dataBitsBox" << QStringList{"5", "6", "7", "8"} << 3;
        // These are the values of QSerialPort::StopBits in the order one, one and a half, two, so
        // the second entry, 3, means one and a half stop bits.
        QTest::newRow("stopBitsBox: codes, not counts")
            << "stopBitsBox" << QStringList{"1", "3", "2"} << 0;
        QTest::newRow("parityBox")
            << "parityBox" << QStringList{"None", "Even", "Odd", "Space", "Mark"} << 0;
        QTest::newRow("setBaudRateBox") << "setBaudRateBox" << rates << 0;
        QTest::newRow("recordFormatBox") << "recordFormatBox" << QStringList{"文本", "CSV"} << 0;
    }
    // Compares the whole list at once, so a missing, added or moved item fails.
    void comboBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        QFETCH(int, currentIndex);
        auto *box = window->findChild<QComboBox *>(name);
        QVERIFY(box);
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        QCOMPARE(texts, items);
        QCOMPARE(box->currentIndex(), currentIndex);
        QVERIFY(!box->isEditable());
        QVERIFY(box->isEnabled());
    }

    // The expected list is read from the system now, while the box was filled when the window was
    // built, so a port plugged in or removed in between fails the test. Without ports both lists
    // are empty and it passes.
    void portListIsFilledAtStart()
    {
        auto *ports = window->findChild<QComboBox *>("serialPortInfoListBox");
        QVERIFY(ports);
        QVERIFY(ports->isEnabled());
        QStringList expected;
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            expected << info.portName();
        QStringList shown;
        for (int i = 0; i < ports->count(); ++i)
            shown << ports->itemText(i);
        QCOMPARE(shown, expected);
    }

    void spinBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("whatsThis");
        QTest::addColumn<bool>("enabled");
        // The box takes more than the tool tip names; the handlers enforce the narrower range.
        QTest::newRow("frequenceBox")
            << "frequenceBox" << 0 << 100000 << 999 << "可设置范围:[199,49999]"
            << "" << true;
        QTest::newRow("saveTimerSet") << "saveTimerSet" << 1 << 600 << 10 << "可设置范围:[1,600]"
                                      << "" << true;
        // Hides the member window inside this function; it is the tool tip text of the distance
        // boxes.
        const QString window = QStringLiteral("可设置范围:[0,20500]");
        // On its own because its What's This is empty, while the boxes below repeat the tool tip
        // there.
        QTest::newRow("mAMinSetBox") << "mAMinSetBox" << 0 << 100000 << 0 << window << "" << false;
        for (const char *name :
             {"mAMaxSetBox", "PNPMinSetBox", "PNPMaxSetBox", "NPNMinSetBox", "NPNMaxSetBox"})
            QTest::newRow(name) << name << 0 << 100000 << 0 << window << window << false;
    }
    void spinBoxes()
    {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(QString, toolTip);
        QFETCH(QString, whatsThis);
        QFETCH(bool, enabled);
        auto *box = window->findChild<QSpinBox *>(name);
        QVERIFY(box);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
        QCOMPARE(box->value(), value);
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(plainText(box->toolTip()), toolTip);
        // The colour lives in the markup and is lost in plainText, so it is looked for in the raw
        // tool tip.
        QVERIFY(box->toolTip().contains(QLatin1String("#008000")));
        // An empty What's This is still a paragraph, not an empty text.
        QVERIFY(!box->whatsThis().isEmpty());
        QCOMPARE(plainText(box->whatsThis()), whatsThis);
        QCOMPARE(box->isEnabled(), enabled);
    }

    // The button and its box name different lower limits, 999 and 199. Both texts are pinned, so
    // editing one to match the other fails here.
    void frequenceToolTipsDiffer()
    {
        auto *button = window->findChild<QPushButton *>("frequenceSetBtn");
        auto *box = window->findChild<QSpinBox *>("frequenceBox");
        QCOMPARE(plainText(button->toolTip()), QStringLiteral("分频因子可设置范围:[999,49999]"));
        QCOMPARE(plainText(box->toolTip()), QStringLiteral("可设置范围:[199,49999]"));
        QVERIFY(button->toolTip().contains(QLatin1String("#008000")));
        QVERIFY(!button->whatsThis().isEmpty());
        QCOMPARE(plainText(button->whatsThis()), QString());
    }

    // What sits where, as the operator finds it. "left of": on the same row, to the left; "above":
    // in the same column, higher up; "spans": as wide as the two controls named (a|b) together;
    // "narrower": less wide; "holds": the second is inside the first.
    void arrangement_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("second");
        // addRow takes a printf-style format and gives names such as "label_8 left of
        // serialPortInfoListBox". One control appears in several rows, so its name alone would not
        // tell them apart.
        const auto row = [](const char *first, const char *relation, const char *second) {
            QTest::addRow("%s %s %s", first, relation, second) << first << relation << second;
        };
        // The line settings, each beside its label, one under the other; then the scan, the
        // reconnection box, the link buttons side by side, the reconnection's marker and the
        // sensor's line settings, each value beside the button that sends or reads it.
        const char *const settingLabels[][2] = {{"label_8", "serialPortInfoListBox"},
                                                {"label_9", "baudRateBox"},
                                                {"label_2", "dataBitsBox"},
                                                {"label_4", "stopBitsBox"},
                                                {"label_10", "parityBox"}};
        for (const auto &pair : settingLabels)
            row(pair[0], "left of", pair[1]);
        const char *const column[] = {"serialPortInfoListBox", "baudRateBox",  "dataBitsBox",
                                      "stopBitsBox",           "parityBox",    "portScanBtn",
                                      "autoReconnectBox",      "openPortBtn",  "reconnectStatus",
                                      "setBaudRateBox",        "frequenceBox", "frequenceLabel"};
        // Twelve names give eleven rows, each control against the one before it; starting at 1
        // keeps column[i - 1] inside the array.
        for (size_t i = 1; i < std::size(column); ++i)
            row(column[i - 1], "above", column[i]);
        row("openPortBtn", "left of", "closePortBtn");
        row("setBaudRateBox", "left of", "setBaudRateBtn");
        row("frequenceBox", "left of", "frequenceSetBtn");
        row("frequenceLabel", "left of", "frequenceGetBtn");
        row("portScanBtn", "spans", "openPortBtn|closePortBtn");
        row("reconnectStatus", "spans", "openPortBtn|closePortBtn");

        // The basic settings tab's groups, top to bottom; the device controls under the history,
        // where the window has height to spare.
        row("serialSetGroupBox", "above", "serialNumberGroupBox");
        row("serialNumberGroupBox", "above", "groupBox");
        row("groupBox", "above", "resultGroupBox");
        row("groupBox_4", "holds", "resultHistory");
        row("groupBox_4", "above", "deviceModeGroupBox");
        // Three columns, the chart widest: the tabs, the history, the chart.
        row("tabWidget", "left of", "groupBox_4");
        row("groupBox_4", "left of", "HistogramGroupBox");
        row("tabWidget", "narrower", "groupBox_4");
        row("groupBox_4", "narrower", "HistogramGroupBox");
        row("HistogramGroupBox", "holds", "PlotWidget");
        row("HistogramGroupBox", "holds", "evaluationBtn");
        // The record format on the row of the timed save's seconds, beside its label.
        row("saveTimerSet", "left of", "recordFormatLabel");
        row("recordFormatLabel", "left of", "recordFormatBox");
        row("recordFormatBox", "left of", "clearBtn");
    }
    // Tests the one relation the row names. An unknown relation ends in QFAIL, so a mistyped one
    // cannot pass unnoticed.
    void arrangement()
    {
        QFETCH(QString, first);
        QFETCH(QString, relation);
        QFETCH(QString, second);
        // Before the window is exposed, its layouts may not have given the controls their final
        // places.
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        // Where a control is in the window, found by its name (or, for the chart, its class).
        const auto placed = [this](const QString &name) {
            QWidget *widget = window->findChild<QWidget *>(name);
            if (!widget)
                widget = window->findChild<PlotWidget *>();
            // A widget's own position is relative to its parent, so controls from different groups
            // can be compared only after mapping to the window.
            return QRect(widget->mapTo(window.data(), QPoint(0, 0)), widget->size());
        };
        const QRect a = placed(first);
        // For spans the two names are cut at the bar and their rectangles united into the smallest
        // one enclosing both.
        const QRect b = relation == QLatin1String("spans")
                            ? placed(second.section('|', 0, 0)) | placed(second.section('|', 1))
                            : placed(second);
        // Built before the check so that a failure shows both rectangles. Each arg() fills the
        // lowest-numbered marker left, so the calls have to follow the order %1 to %10.
        const QByteArray where = QStringLiteral("%1 at (%2,%3 %4x%5), %6 at (%7,%8 %9x%10)")
                                     .arg(first)
                                     .arg(a.x())
                                     .arg(a.y())
                                     .arg(a.width())
                                     .arg(a.height())
                                     .arg(second)
                                     .arg(b.x())
                                     .arg(b.y())
                                     .arg(b.width())
                                     .arg(b.height())
                                     .toUtf8();
        // bottom() is top plus height minus 1. With a from 10 to 29, a taller b starting at 28
        // overlaps by two pixel rows and counts as the same row; one starting at 29 shares a
        // single pixel row and does not.
        const bool sameRow = a.top() < b.bottom() && b.top() < a.bottom();
        const bool sameColumn = a.left() < b.right() && b.left() < a.right();
        // right() is inclusive too: a at 0 with width 100 ends at 99, so a neighbour starting at
        // 100 touches it and still passes. Spans lets the first control reach beyond the pair,
        // narrower demands a strict difference, and holds accepts shared edges.
        if (relation == QLatin1String("left of"))
            QVERIFY2(sameRow && a.right() < b.left(), where.constData());
        else if (relation == QLatin1String("above"))
            QVERIFY2(sameColumn && a.bottom() < b.top(), where.constData());
        else if (relation == QLatin1String("spans"))
            QVERIFY2(a.left() <= b.left() && a.right() >= b.right(), where.constData());
        else if (relation == QLatin1String("narrower"))
            QVERIFY2(a.width() < b.width(), where.constData());
        else if (relation == QLatin1String("holds"))
            QVERIFY2(a.contains(b), where.constData());
        else
            QFAIL(qPrintable(relation));
    }

    // As many lines as ten minutes at 1000 readings a second.
    void historyHoldsItsLines()
    {
        QCOMPARE(window->findChild<HistoryView *>("resultHistory")->log().capacity(), 600000);
    }

private:
    // Declared before window and so destroyed after it: the folder is removed once the window is
    // gone.
    QTemporaryDir workDir;
    // A pointer, because the window must not be built before initTestCase has prepared the folder
    // and the message handler.
    QScopedPointer<Widget> window;
};

// Creates the QApplication before the test object, so the window it owns is destroyed while the
// application still exists.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
