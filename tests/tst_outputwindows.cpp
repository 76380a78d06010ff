#include "commissioning/confirmedsetup.h"
#include "device/devicecommands.h"
#include "results/outputbands.h"
#include "results/plottrace.h"
#include "results/plotwidget.h"
#include "windowrig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <numeric>

using namespace QtCharts;

namespace {
QVector<int> ramp(int count, int from)
{
    QVector<int> readings(count);
    std::iota(readings.begin(), readings.end(), from);
    return readings;
}

int outputNumber(const QString &prefix)
{
    return prefix == QLatin1String("mA")    ? ConfirmedSetup::MA
           : prefix == QLatin1String("PNP") ? ConfirmedSetup::PNP
                                            : ConfirmedSetup::NPN;
}
} // namespace

// The outputs' windows in the running window against the simulated sensor, by the operator's
// clicks: the bands on the chart, the predictions under it, and 由数据设定 beside the boxes.
class TestOutputWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bandShowsTheConfirmedWindow();
    void predictions_data();
    void predictions();
    void teachFillsTheBoxes_data();
    void teachFillsTheBoxes();
    void teachWithoutReadings();

private:
    // A click on the button, answered by the sensor: its box has come.
    void clickAnswered(const QString &name);
    // An operator's step in the tables' words, the output first as the form names it: "PNP on",
    // "PNP off", "PNP same", "PNP inverse", "PNP 100 2000" (typed into the boxes, then 设置), or
    // "PNP read": the window read as a sequence reads it, with no button, whether or not the
    // output is on.
    void step(const QString &words);
    PlotWidget *plot() const { return rig->window->findChild<PlotWidget *>(); }
    QRectF plotArea() const { return plot()->findChild<QChartView *>()->chart()->plotArea(); }
    // Where the chart draws a window from min to max, inside the plot area.
    QRectF bandAt(int min, int max) const;

    std::unique_ptr<WindowRig> rig;
};

void TestOutputWindows::init()
{
    rig = std::make_unique<WindowRig>();
    rig->startSimulator(); // streams only what a test gives it
    rig->openWindow();
    rig->openLink();
}

void TestOutputWindows::cleanup()
{
    rig.reset();
}

void TestOutputWindows::clickAnswered(const QString &name)
{
    const int before = rig->boxes->boxes.size();
    QPushButton *button = rig->button(qPrintable(name));
    QVERIFY2(button && button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(rig->boxes->waitForBoxes(before + 1), qPrintable(name));
}

void TestOutputWindows::step(const QString &words)
{
    const QStringList parts = words.split(QLatin1Char(' '));
    const QString output = parts.at(0);
    const QString what = parts.at(1);
    if (what == QLatin1String("on")) {
        clickAnswered(output + QStringLiteral("SetOpenBtn"));
    } else if (what == QLatin1String("off")) {
        clickAnswered(output + QStringLiteral("SetCloseBtn"));
    } else if (what == QLatin1String("same")) {
        clickAnswered(output + QStringLiteral("ZoomPostiveBtn"));
    } else if (what == QLatin1String("inverse")) {
        clickAnswered(output + QStringLiteral("ZoomInverBtn"));
    } else if (what == QLatin1String("read")) {
        const int before = rig->boxes->boxes.size();
        const devicecommands::Command *read =
            devicecommands::find(output + QStringLiteral("ZoomReadBtn"));
        QVERIFY(read);
        const QString text = devicecommands::prepare(*read, {}, devicecommands::windowLimit).text;
        emit rig->window->setDataMode_signal(false);
        emit rig->window->sendSerial_signal(text);
        QVERIFY(rig->boxes->waitForBoxes(before + 1));
    } else {
        for (const auto &[bound, value] :
             {std::pair("MinSetBox", parts.at(1)), std::pair("MaxSetBox", parts.at(2))}) {
            auto *box = rig->find<QSpinBox>(qPrintable(output + QLatin1String(bound)));
            box->findChild<QLineEdit *>()->setText(value);
        }
        clickAnswered(output + QStringLiteral("ZoomSetBtn"));
    }
}

QRectF TestOutputWindows::bandAt(int min, int max) const
{
    const QRectF area = plotArea();
    return QRectF(QPointF(area.left(), plot()->trace().position(0, max).y()),
                  QPointF(area.right(), plot()->trace().position(0, min).y()))
        .intersected(area);
}

// A window the sensor confirmed is drawn where the Y axis puts its ends, follows the axis,
// goes with its check box (kept in setting.ini), and is forgotten when a new link opens.
void TestOutputWindows::bandShowsTheConfirmedWindow()
{
    const OutputBands &bands = plot()->outputBands();
    WindowRig::clickIndicator(rig->find<QCheckBox>("yAxisAutoBox"));
    rig->find<QSpinBox>("yAxisMaxBox")->setValue(3000);
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output)
        QVERIFY(bands.band(output).isEmpty());

    step("PNP on");
    QVERIFY(bands.band(ConfirmedSetup::PNP).isEmpty()); // on, but its window is not known
    step("PNP 500 2000");
    QTRY_COMPARE(bands.band(ConfirmedSetup::PNP), bandAt(500, 2000));
    QCOMPARE(bands.label(ConfirmedSetup::PNP), QString("PNP 500-2000"));
    QVERIFY(bands.band(ConfirmedSetup::MA).isEmpty());
    QVERIFY(bands.band(ConfirmedSetup::NPN).isEmpty());

    // On the screen: tinted inside the band (green, PNP's colour), white above it.
    auto *view = plot()->findChild<QChartView *>();
    const QRectF band = bands.band(ConfirmedSetup::PNP);
    const QImage picture = view->grab().toImage();
    const QRgb inside = picture.pixel(view->mapFromScene(band.center().x(), band.center().y()));
    const QRgb above =
        picture.pixel(view->mapFromScene(band.center().x(), (plotArea().top() + band.top()) / 2));
    QCOMPARE(above, qRgb(255, 255, 255));
    QVERIFY2(qGreen(inside) > qRed(inside) && qGreen(inside) > qBlue(inside),
             qPrintable(QColor(inside).name()));

    // The axis moves, the band with it: a fixed range, then the readings' range.
    rig->find<QSpinBox>("yAxisMaxBox")->setValue(4000);
    QTRY_COMPARE(bands.band(ConfirmedSetup::PNP), bandAt(500, 2000));
    QVERIFY(bands.band(ConfirmedSetup::PNP) != band);
    WindowRig::clickIndicator(rig->find<QCheckBox>("yAxisAutoBox"));
    rig->stream({1000, 1200}, 100);
    QTRY_COMPARE(plot()->trace().points().size(), 2);
    QCOMPARE(bands.band(ConfirmedSetup::PNP), plotArea()); // 999 to 1201, all inside

    auto *bandBox = rig->find<QCheckBox>("bandPNPBox");
    WindowRig::clickIndicator(bandBox);
    QVERIFY(bands.band(ConfirmedSetup::PNP).isEmpty());
    QCOMPARE(QSettings("setting.ini", QSettings::IniFormat).value("globalSetting/plotBandPNP"),
             QVariant(false));
    WindowRig::clickIndicator(bandBox);
    QCOMPARE(bands.band(ConfirmedSetup::PNP), plotArea());
    QCOMPARE(QSettings("setting.ini", QSettings::IniFormat).value("globalSetting/plotBandPNP"),
             QVariant(true));

    // Still known once the link has ended; a new link knows nothing yet.
    rig->closeLink();
    QVERIFY(!bands.band(ConfirmedSetup::PNP).isEmpty());
    rig->openLink();
    QTRY_VERIFY(bands.band(ConfirmedSetup::PNP).isEmpty());
}

void TestOutputWindows::predictions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("reading");
    QTest::addColumn<QStringList>("shown"); // 4-20mA, PNP, NPN

    const QStringList same{"mA on", "mA same", "mA 100 2000", "PNP on", "PNP same", "PNP 100 2000"};
    const QStringList inverse{"mA on",  "mA inverse",  "mA 100 2000",
                              "NPN on", "NPN inverse", "NPN 100 2000"};
    QTest::newRow("nothing confirmed")
        << QStringList() << 1050 << QStringList{"4-20mA 未知", "PNP 未知", "NPN 未知"};
    QTest::newRow("same, inside") << same << 1050
                                  << QStringList{"4-20mA 12.00 mA", "PNP 有效", "NPN 未知"};
    QTest::newRow("same, at the minimum")
        << same << 100 << QStringList{"4-20mA 4.00 mA", "PNP 有效", "NPN 未知"};
    QTest::newRow("same, at the maximum")
        << same << 2000 << QStringList{"4-20mA 20.00 mA", "PNP 有效", "NPN 未知"};
    QTest::newRow("same, below") << same << 50
                                 << QStringList{"4-20mA 4.00 mA", "PNP 无效", "NPN 未知"};
    QTest::newRow("same, above") << same << 2500
                                 << QStringList{"4-20mA 20.00 mA", "PNP 无效", "NPN 未知"};
    QTest::newRow("inverse, inside")
        << inverse << 575 << QStringList{"4-20mA 16.00 mA", "PNP 未知", "NPN 无效"};
    QTest::newRow("inverse, at the minimum")
        << inverse << 100 << QStringList{"4-20mA 20.00 mA", "PNP 未知", "NPN 无效"};
    QTest::newRow("inverse, at the maximum")
        << inverse << 2000 << QStringList{"4-20mA 4.00 mA", "PNP 未知", "NPN 无效"};
    QTest::newRow("inverse, below")
        << inverse << 50 << QStringList{"4-20mA 20.00 mA", "PNP 未知", "NPN 有效"};
    QTest::newRow("inverse, above")
        << inverse << 2500 << QStringList{"4-20mA 4.00 mA", "PNP 未知", "NPN 有效"};
    QTest::newRow("sense not set: the same sense assumed")
        << QStringList{"mA on", "mA 100 2000", "PNP on", "PNP 100 2000"} << 1050
        << QStringList{"4-20mA 12.00 mA*", "PNP 有效*", "NPN 未知"};
    QTest::newRow("switched off") << QStringList{"mA on",    "mA 100 2000",  "mA off", "PNP on",
                                                 "PNP same", "PNP 100 2000", "PNP off"}
                                  << 1050 << QStringList{"4-20mA 关闭", "PNP 关闭", "NPN 未知"};
    QTest::newRow("window read, nothing set: on and the same sense assumed")
        << QStringList{"NPN read"} << 1050 << QStringList{"4-20mA 未知", "PNP 未知", "NPN 有效*"};
}

// 预测 under the chart, for the reading on the line, from what was confirmed in this link.
void TestOutputWindows::predictions()
{
    QFETCH(QStringList, steps);
    QFETCH(int, reading);
    QFETCH(QStringList, shown);

    QCOMPARE(rig->find<QLabel>("predictionLabel")->text(), QString("预测"));
    for (const QString &words : steps) {
        step(words);
        if (QTest::currentTestFailed())
            return;
    }
    rig->stream({reading}, 100);
    const char *const labels[] = {"predictionMA", "predictionPNP", "predictionNPN"};
    for (int output = 0; output < ConfirmedSetup::outputCount; ++output)
        QTRY_COMPARE(rig->find<QLabel>(labels[output])->text(), shown.at(output));
}

void TestOutputWindows::teachFillsTheBoxes_data()
{
    QTest::addColumn<QString>("span"); // 评估's, in setting.ini
    QTest::addColumn<int>("source");   // 0 评估窗口, 1 最近 N 个读数
    QTest::addColumn<int>("count");    // N
    QTest::addColumn<int>("margin");
    QTest::addColumn<QVector<int>>("readings");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");

    QTest::newRow("评估窗口: its last 100")
        << "100" << 0 << 1000 << 10 << ramp(200, 1000) << "mA" << 1090 << 1209;
    QTest::newRow("评估窗口: since reset")
        << "sinceReset" << 0 << 1000 << 10 << ramp(200, 1000) << "PNP" << 990 << 1209;
    QTest::newRow("the last N") << "100" << 1 << 50 << 25 << ramp(200, 1000) << "NPN" << 1125
                                << 1224;
    QTest::newRow("a constant distance")
        << "1000" << 1 << 1000 << 10 << QVector<int>(200, 1234) << "PNP" << 1224 << 1244;
    QTest::newRow("clamped at 0") << "1000" << 0 << 1000 << 10 << ramp(20, 3) << "mA" << 0 << 32;
    QTest::newRow("clamped at the sensor's range")
        << "1000" << 0 << 1000 << 10 << ramp(20, 20490) << "NPN" << 20480 << 20500;
}

// 由数据设定 fills the output's boxes from the readings, widened by the margin and kept within
// the sensor's range, and sends nothing; 设置 then sets that window as ever.
void TestOutputWindows::teachFillsTheBoxes()
{
    QFETCH(QString, span);
    QFETCH(int, source);
    QFETCH(int, count);
    QFETCH(int, margin);
    QFETCH(QVector<int>, readings);
    QFETCH(QString, output);
    QFETCH(int, min);
    QFETCH(int, max);

    rig->setSetting("globalSetting/evaluationSpan", span);
    QPushButton *teach = rig->button(qPrintable(output + "TeachBtn"));
    QVERIFY(!teach->isEnabled()); // as the boxes it fills, until the output is on
    step(output + " on");
    QVERIFY(teach->isEnabled());
    rig->find<QSpinBox>("teachMarginBox")->setValue(margin);
    rig->find<QComboBox>("teachSourceBox")->setCurrentIndex(source);
    rig->find<QSpinBox>("teachCountBox")->setValue(count);
    rig->stream(readings, 2000);
    QTRY_COMPARE(rig->counted(), qint64(readings.size()));

    QSignalSpy sent(rig->window.get(), &Widget::sendSerial_signal);
    const int boxesBefore = rig->boxes->boxes.size();
    QTest::mouseClick(teach, Qt::LeftButton);
    auto *minBox = rig->find<QSpinBox>(qPrintable(output + "MinSetBox"));
    auto *maxBox = rig->find<QSpinBox>(qPrintable(output + "MaxSetBox"));
    QTRY_COMPARE(maxBox->value(), max);
    QCOMPARE(minBox->value(), min);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(rig->boxes->boxes.size(), boxesBefore);

    const QSettings stored("setting.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("globalSetting/teachMargin").toInt(), margin);
    QCOMPARE(stored.value("globalSetting/teachSource").toString(),
             QString(source == 0 ? "evaluation" : "recent"));
    QCOMPARE(stored.value("globalSetting/teachCount").toInt(), count);

    clickAnswered(output + "ZoomSetBtn");
    QCOMPARE(sent.count(), 1);
    QTRY_COMPARE(plot()->outputBands().label(outputNumber(output)),
                 QString("%1 %2-%3").arg(output == "mA" ? "4-20mA" : output).arg(min).arg(max));
}

// With no readings to take the window from, a box says so and the boxes stay as they were.
void TestOutputWindows::teachWithoutReadings()
{
    step("PNP on");
    QSignalSpy sent(rig->window.get(), &Widget::sendSerial_signal);
    const int boxesBefore = rig->boxes->boxes.size();
    QTest::mouseClick(rig->button("PNPTeachBtn"), Qt::LeftButton);
    QVERIFY(rig->boxes->waitForBoxes(boxesBefore + 1));
    QCOMPARE(rig->boxes->boxes.last().text, QString("没有读数，无法由数据设定区间"));
    QCOMPARE(rig->find<QSpinBox>("PNPMinSetBox")->value(), 0);
    QCOMPARE(rig->find<QSpinBox>("PNPMaxSetBox")->value(), 0);
    QCOMPARE(sent.count(), 0);
}

QTEST_MAIN(TestOutputWindows)
#include "tst_outputwindows.moc"
