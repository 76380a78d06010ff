#include "results/historyview.h"
#include "results/plotwidget.h"
#include "window/widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {
QString plainText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText().trimmed();
}

const QStringList rates = {"9600",   "19200",  "38400",  "115200",
                           "230400", "256000", "460800", "921600"};

QStringList messages;
void collectMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages.append(message);
}
} // namespace

// The form as the window shows it after start, in an empty folder without serial ports of note.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(workDir.isValid());
        QVERIFY(QDir::setCurrent(workDir.path()));
        qunsetenv("LX40K_EXTRA_PORTS");
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
        window.reset(new Widget);
        qInstallMessageHandler(previous);
    }

    void everySlotFoundItsControl()
    {
        // connectSlotsByName complains about each on_<name>_<signal> slot without its control.
        for (const QString &message : qAsConst(messages))
            QVERIFY2(!message.contains(QLatin1String("connectSlotsByName")), qPrintable(message));
    }

    void windowAndTabs()
    {
        QCOMPARE(window->objectName(), QStringLiteral("Widget"));
        QCOMPARE(window->size(), QSize(1442, 800));
        QCOMPARE(window->windowTitle(), QStringLiteral("LX40K-D"));
        auto *tabs = window->findChild<QTabWidget *>("tabWidget");
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("tab"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("基本设置"));
        QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("tab_2"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("输出设置"));
        QCOMPARE(tabs->currentIndex(), 0);
    }

    void textControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("enabled");
        const auto label = [](const char *name, const QString &text, bool centred) {
            QTest::newRow(name) << name << "QLabel" << text << centred << true;
        };
        const auto button = [](const char *name, const QString &text, bool enabled = true) {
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
    }
    void textControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(bool, centred);
        QFETCH(bool, enabled);
        auto *control = window->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->metaObject()->className(), qPrintable(className));
        QCOMPARE(control->isEnabled(), enabled);
        if (auto *label = qobject_cast<QLabel *>(control)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask,
                     centred ? Qt::AlignHCenter : Qt::AlignLeft);
            QCOMPARE(label->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
        } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            QCOMPARE(button->text(), text);
        } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
            QCOMPARE(group->title(), text);
        }
    }

    void savePathLabelsAreGrey()
    {
        for (const char *name : {"saveHistPath", "manualFilePath"})
            QCOMPARE(window->findChild<QLabel *>(name)->styleSheet(),
                     QStringLiteral("background-color: rgb(220, 220, 220);"));
        auto *box = window->findChild<QCheckBox *>("TimingSaveBox");
        QVERIFY(!box->isChecked());
    }

    void comboBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("currentIndex");
        QTest::addColumn<bool>("preferredSize");
        QTest::newRow("baudRateBox") << "baudRateBox" << rates << 0 << true;
        QTest::newRow("dataBitsBox")
            << "dataBitsBox" << QStringList{"5", "6", "7", "8"} << 3 << false;
        QTest::newRow("stopBitsBox: codes, not counts")
            << "stopBitsBox" << QStringList{"1", "3", "2"} << 0 << false;
        QTest::newRow("parityBox")
            << "parityBox" << QStringList{"None", "Even", "Odd", "Space", "Mark"} << 0 << false;
        QTest::newRow("setBaudRateBox") << "setBaudRateBox" << rates << 0 << true;
    }
    void comboBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        QFETCH(int, currentIndex);
        QFETCH(bool, preferredSize);
        auto *box = window->findChild<QComboBox *>(name);
        QVERIFY(box);
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        QCOMPARE(texts, items);
        QCOMPARE(box->currentIndex(), currentIndex);
        QVERIFY(!box->isEditable());
        QVERIFY(box->isEnabled());
        if (preferredSize) {
            QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
            QCOMPARE(box->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
        }
    }

    void portListIsFilledAtStart()
    {
        auto *ports = window->findChild<QComboBox *>("serialPortInfoListBox");
        QVERIFY(ports);
        QVERIFY(ports->isEnabled());
        QCOMPARE(ports->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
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
        const QString window = QStringLiteral("可设置范围:[0,20500]");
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
        QVERIFY(box->toolTip().contains(QLatin1String("#008000")));
        // An empty What's This is still a paragraph, not an empty text.
        QVERIFY(!box->whatsThis().isEmpty());
        QCOMPARE(plainText(box->whatsThis()), whatsThis);
        QCOMPARE(box->isEnabled(), enabled);
    }

    void frequenceToolTipsDiffer()
    {
        auto *button = window->findChild<QPushButton *>("frequenceSetBtn");
        auto *box = window->findChild<QSpinBox *>("frequenceBox");
        QCOMPARE(plainText(button->toolTip()), QStringLiteral("分频因子可设置范围:[999,49999]"));
        QCOMPARE(plainText(box->toolTip()), QStringLiteral("可设置范围:[199,49999]"));
        QVERIFY(button->toolTip().contains(QLatin1String("#008000")));
        QVERIFY(!button->whatsThis().isEmpty());
        QCOMPARE(plainText(button->whatsThis()), QString());
        QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("margin"); // -1: not fixed
        QTest::addColumn<QList<int>>("stretch");
        QTest::newRow("columns 1:2:4") << "horizontalLayout_2" << 2 << 2 << QList<int>{1, 2, 4};
        QTest::newRow("verticalLayout_2") << "verticalLayout_2" << 5 << 0 << QList<int>{};
        QTest::newRow("verticalLayout") << "verticalLayout" << 2 << -1 << QList<int>{};
        QTest::newRow("gridLayout_2") << "gridLayout_2" << 5 << 0 << QList<int>{};
        QTest::newRow("verticalLayout_9") << "verticalLayout_9" << 2 << 2 << QList<int>{};
        QTest::newRow("verticalLayout_4") << "verticalLayout_4" << 1 << -1 << QList<int>{};
        QTest::newRow("verticalLayout_6") << "verticalLayout_6" << 2 << 2 << QList<int>{};
        QTest::newRow("horizontalLayout")
            << "horizontalLayout" << 1 << -1 << QList<int>{1, 1, 0, 1, 1, 1, 1};
        QTest::newRow("horizontalLayout_7")
            << "horizontalLayout_7" << 5 << -1 << QList<int>{1, 1, 1, 1};
        QTest::newRow("horizontalLayout_5")
            << "horizontalLayout_5" << 5 << -1 << QList<int>{1, 2, 1};
        QTest::newRow("horizontalLayout_6")
            << "horizontalLayout_6" << 5 << -1 << QList<int>{1, 2, 1};
        QTest::newRow("verticalLayout_8") << "verticalLayout_8" << 2 << 2 << QList<int>{};
        QTest::newRow("plotZoom") << "plotZoom" << 2 << -1 << QList<int>{};
        QTest::newRow("4-20mA window row")
            << "horizontalLayout_4" << -1 << -1 << QList<int>{5, 1, 5};
        QTest::newRow("NPN window row") << "horizontalLayout_16" << 0 << -1 << QList<int>{5, 1, 5};
        QTest::newRow("PNP read-back row")
            << "horizontalLayout_14" << 0 << -1 << QList<int>{5, 1, 5};
        QTest::newRow("NPN sense row") << "horizontalLayout_15" << 0 << -1 << QList<int>{};
    }
    void layouts()
    {
        QFETCH(QString, name);
        QFETCH(int, spacing);
        QFETCH(int, margin);
        QFETCH(QList<int>, stretch);
        auto *layout = window->findChild<QLayout *>(name);
        QVERIFY2(layout, qPrintable(name));
        if (spacing >= 0)
            QCOMPARE(layout->spacing(), spacing);
        if (margin >= 0)
            QCOMPARE(layout->contentsMargins(), QMargins(margin, margin, margin, margin));
        if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
            for (int i = 0; i < stretch.size(); ++i)
                QCOMPARE(box->stretch(i), stretch.at(i));
        }
    }

    void outputGroupMargins()
    {
        for (const char *name : {"verticalLayout_11", "verticalLayout_10", "verticalLayout_5"}) {
            auto *layout = window->findChild<QLayout *>(name);
            QVERIFY(layout);
            QCOMPARE(layout->spacing(), 5);
            QCOMPARE(layout->contentsMargins(), QMargins(0, 5, 0, 5));
            QCOMPARE(layout->count(), 6);
        }
    }

    void connectionPanelGrid()
    {
        auto *grid = window->findChild<QGridLayout *>("gridLayout_2");
        QVERIFY(grid);
        QCOMPARE(grid->columnStretch(0), 1);
        QCOMPARE(grid->columnStretch(1), 1);
        const struct
        {
            int row, column;
            const char *name;
        } cells[] = {
            {0, 1, "serialPortInfoListBox"}, {1, 1, "baudRateBox"},      {2, 1, "dataBitsBox"},
            {3, 1, "stopBitsBox"},           {4, 1, "parityBox"},        {6, 0, "portScanBtn"},
            {7, 0, "autoReconnectBox"},      {8, 0, "openPortBtn"},      {8, 1, "closePortBtn"},
            {9, 0, "reconnectStatus"},       {10, 0, "setBaudRateBox"},  {10, 1, "setBaudRateBtn"},
            {11, 0, "frequenceBox"},         {11, 1, "frequenceSetBtn"}, {12, 0, "frequenceLabel"},
            {12, 1, "frequenceGetBtn"}};
        for (const auto &cell : cells) {
            QLayoutItem *item = grid->itemAtPosition(cell.row, cell.column);
            QVERIFY(item && item->widget());
            QCOMPARE(item->widget()->objectName(), QString::fromLatin1(cell.name));
        }
        for (const char *wide : {"portScanBtn", "reconnectStatus"}) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(grid->indexOf(window->findChild<QWidget *>(wide)), &row, &column,
                                  &rowSpan, &columnSpan);
            QCOMPARE(columnSpan, 2);
        }
        QVERIFY(!grid->itemAtPosition(5, 0) && !grid->itemAtPosition(5, 1));
        QVERIFY(!grid->itemAtPosition(7, 1));
    }

    void columnsStackGroups_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("basic settings tab")
            << "verticalLayout"
            << QStringList{"serialSetGroupBox", "serialNumberGroupBox", "groupBox",
                           "resultGroupBox"};
        // The device controls live under the history, where the window has height to spare.
        QTest::newRow("history column")
            << "verticalLayout_3" << QStringList{"groupBox_4", "deviceModeGroupBox"};
    }
    void columnsStackGroups()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, groups);
        auto *column = window->findChild<QVBoxLayout *>(layout);
        QVERIFY(column);
        QStringList names;
        for (int i = 0; i < column->count(); ++i)
            names << column->itemAt(i)->widget()->objectName();
        QCOMPARE(names, groups);
    }

    void plotSitsInItsColumn()
    {
        auto *plot = window->findChild<PlotWidget *>();
        QVERIFY(plot);
        auto *zoom = window->findChild<QVBoxLayout *>("plotZoom");
        QCOMPARE(zoom->count(), 1);
        QCOMPARE(zoom->itemAt(0)->widget(), static_cast<QWidget *>(plot));
        QCOMPARE(zoom->stretch(0), 0);
        QCOMPARE(window->findChild<HistoryView *>("resultHistory")->log().capacity(), 600000);
    }

    void counts()
    {
        // The plot widget brings its own small form; it is not part of this one.
        auto *plot = window->findChild<PlotWidget *>();
        const auto inForm = [plot](QWidget *widget) {
            return !plot->isAncestorOf(widget);
        };
        const auto count = [&](auto list) {
            return std::count_if(list.begin(), list.end(), inForm);
        };
        QCOMPARE(count(window->findChildren<QLabel *>()), 36);
        QCOMPARE(count(window->findChildren<QPushButton *>()), 35);
        QCOMPARE(count(window->findChildren<QSpinBox *>()), 8);
        QCOMPARE(count(window->findChildren<QComboBox *>()), 6);
        QCOMPARE(count(window->findChildren<QGroupBox *>()), 10);
        QCOMPARE(count(window->findChildren<QCheckBox *>()), 2);
        QCOMPARE(count(window->findChildren<HistoryView *>()), 1);
        QCOMPARE(count(window->findChildren<QTabWidget *>()), 1);
        int lines = 0;
        for (QFrame *frame : window->findChildren<QFrame *>()) {
            if (inForm(frame) && frame->frameShape() == QFrame::HLine) {
                QCOMPARE(frame->frameShadow(), QFrame::Sunken);
                ++lines;
            }
        }
        QCOMPARE(lines, 3);
        int spacers = 0;
        for (QLayout *layout : window->findChildren<QLayout *>()) {
            if (layout->parentWidget() && !inForm(layout->parentWidget()))
                continue;
            for (int i = 0; i < layout->count(); ++i)
                spacers += layout->itemAt(i)->spacerItem() ? 1 : 0;
        }
        QCOMPARE(spacers, 6);
    }

private:
    QTemporaryDir workDir;
    QScopedPointer<Widget> window;
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
