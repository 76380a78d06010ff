/*
 * Drives the evaluation window through real widgets and compares what it shows, announces and
 * stores with expected text. Results go in through showResult() and showLinkHealth() or, in two
 * tests, from a simulator by way of the main window; they come out as label texts, chart series
 * and clipboard text. The operator's choices go in as clicks and keys and come out as
 * settingsChanged signals, which described() turns into one line for comparison. The tests share
 * the temporary working directory chosen in initTestCase() and the setting.ini in it, which init()
 * removes before each test function and data row so that none sees another's choices.
 */
#include "evaluation/evaluationwindow.h"
#include "program/appsettings.h"
#include "window/widget.h"
#include "windowrig.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <cmath>

using namespace QtCharts;

// QTest::addColumn() and QFETCH carry their values in a QVariant, which needs these types declared
// as metatypes, outside any namespace and ahead of the first use. The AllanPoint declaration
// serves QVector<AllanPoint>, which Qt registers by itself once the element type is known.
Q_DECLARE_METATYPE(analysis::WindowStatistics)
Q_DECLARE_METATYPE(analysis::Histogram)
Q_DECLARE_METATYPE(analysis::AllanPoint)

namespace {

// The settings in one line, so that a comparison shows what differs.
QString described(const EvaluationSettings &settings)
{
    // The count has a meaning only when the span is not since reset, so that case is tested first.
    // A count of 0 stands for all the readings the history holds, not for none; 1000 gives "last
    // 1000".
    QString text = settings.span == EvaluationSettings::Span::SinceReset
                       ? QStringLiteral("since reset")
                   : settings.lastCount == 0 ? QStringLiteral("all")
                                             : QStringLiteral("last %1").arg(settings.lastCount);
    // Without a band nothing is added, so "last 1000, active" also asserts that no band is set.
    if (settings.band)
        text += QStringLiteral(", band %1-%2").arg(settings.band->lower).arg(settings.band->upper);
    return text + (settings.active ? QStringLiteral(", active") : QStringLiteral(", idle"));
}

// The settings in the newest signal the spy caught. An empty spy gives "nothing", so a signal that
// never came fails as a readable comparison instead of reading last() of an empty list.
QString lastAnnounced(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QStringLiteral("nothing")
                         : described(spy.last().at(0).value<EvaluationSettings>());
}

// Searches by type among the top-level widgets, which include hidden ones: a closed window that
// still exists is found too. Returns null while there is none; were there several, the first in
// Qt's list would be returned.
EvaluationWindow *openEvaluationWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<EvaluationWindow *>(widget))
            return window;
    return nullptr;
}

// A figure's label is found by object name, the figure's name with "Value" after it: "count" reads
// "countValue". A missing label puts "no label count" in its place, so the list keeps its length
// and the failed comparison names the label.
QStringList figureTexts(const EvaluationWindow &window, const QStringList &names)
{
    QStringList texts;
    for (const QString &name : names) {
        auto *value = window.findChild<QLabel *>(name + QStringLiteral("Value"));
        texts << (value ? value->text() : QStringLiteral("no label ") + name);
    }
    return texts;
}

// Both the name and the type must match. A series with the right name but another type does not
// end the search, so an area and a line may share one name. Null if nothing fits, which callers
// check before use.
template <typename Series> Series *seriesNamed(const EvaluationWindow &window, const QString &name)
{
    for (QChartView *view : window.findChildren<QChartView *>())
        for (QAbstractSeries *series : view->chart()->series())
            if (series->name() == name)
                if (auto *found = qobject_cast<Series *>(series))
                    return found;
    return nullptr;
}

QChart *chartTitled(const EvaluationWindow &window, const QString &title)
{
    for (QChartView *view : window.findChildren<QChartView *>())
        if (view->chart()->title() == title)
            return view->chart();
    return nullptr;
}

// Shown and active, so that keys go where the focus is.
void showActive(EvaluationWindow &window)
{
    window.show();
    window.activateWindow();
    // A QVERIFY that fails in a helper returns from the helper alone and the calling test runs on,
    // so a test that must stop there has to ask QTest::currentTestFailed().
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The operator's steps, one a string: "span <item text>", "band" (a click on its box),
// "lower <cm>" or "upper <cm>" (typed into the limit and confirmed with Enter).
void operate(EvaluationWindow &window, const QString &step)
{
    // Only the first space separates, so a value keeps its own spaces: "span 最近 100 个读数" gives
    // "span" and "最近 100 个读数". For "band" the value is empty and unused.
    const QString what = step.section(QLatin1Char(' '), 0, 0);
    const QString value = step.section(QLatin1Char(' '), 1);
    if (what == QLatin1String("span")) {
        auto *box = window.findChild<QComboBox *>(QStringLiteral("spanBox"));
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView *list = box->view();
        // The keys below go to the popup's list, so it has to be on screen first.
        QTRY_VERIFY(list->isVisible());
        // With the keys: the popup ignores a click that comes within a double click's time.
        QTest::keyClick(list, Qt::Key_Home);
        // Home has put the selection on row 0, so the item in row 2 takes two presses of Down. A
        // text the box does not offer ends the loop at the row count, and the comparison of
        // currentText() below then reports it.
        for (int row = 0; row < box->count() && box->itemText(row) != value; ++row)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // The next step may click elsewhere in the window, which an open popup would catch.
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->currentText(), value);
    } else if (what == QLatin1String("band")) {
        WindowRig::clickIndicator(window.findChild<QCheckBox *>(QStringLiteral("bandBox")));
    } else {
        // Any word other than "span", "band" and "lower" ends up at the upper limit.
        auto *limit = window.findChild<QSpinBox *>(what == QLatin1String("lower")
                                                       ? QStringLiteral("bandLowerBox")
                                                       : QStringLiteral("bandUpperBox"));
        // The click goes to the line edit inside the spin box, because that is where an operator
        // clicks to type. Qt may then report either the spin box or its line edit as holding the
        // focus, and the check below accepts both.
        QTest::mouseClick(limit->findChild<QLineEdit *>(), Qt::LeftButton);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus == limit || limit->isAncestorOf(focus));
        // Selecting the old number makes the typed digits replace it; otherwise they would be
        // inserted into it.
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, value);
        QTest::keyClick(focus, Qt::Key_Return);
        // Shows that the box took the number as typed, neither clamped nor refused. Limits in
        // reverse order pass here as well: they are put in order in the settings, not in the
        // boxes.
        QCOMPARE(limit->value(), value.toInt());
    }
}

// Builds a result with the peak-to-peak value derived from the extremes, so a table row cannot
// contradict itself: 1230 and 1241 give 11. The maximum is widened to 64 bits before the
// subtraction, which therefore cannot overflow. A shareInside of nullopt means no share to show,
// which is different from a share of 0.0.
analysis::WindowStatistics statistics(qint64 count, double mean, double deviation, qint32 minimum,
                                      qint32 maximum, std::optional<double> shareInside)
{
    return {count, mean, deviation, minimum, maximum, qint64(maximum) - minimum, shareInside};
}

} // namespace

// 评估, opened from the main window: what it shows of the evaluation worker's results, what it
// asks of the worker as the operator chooses, and what it keeps in setting.ini.
class TestEvaluationWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(workDir.isValid());
        // setting.ini is named by a relative path here, so the current directory decides which
        // file is meant. In the temporary one the tests neither read nor remove a setting.ini
        // lying where the program was started.
        QVERIFY(QDir::setCurrent(workDir.path()));
        qunsetenv("LX40K_EXTRA_PORTS");
    }
    // QFile::remove() just returns false when there is no file, as before the first test, so the
    // result is not looked at.
    void init() { QFile::remove(QStringLiteral("setting.ini")); }

    // A window of its own, for a second screen, opened by 评估 in the 画图 group; computing only
    // while it is on screen, and closed with the main window (else the program would not end).
    void openedFromTheMainWindow()
    {
        Widget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *button = main.findChild<QPushButton *>(QStringLiteral("evaluationBtn"));
        QVERIFY(button);
        QVERIFY(
            main.findChild<QGroupBox *>(QStringLiteral("HistogramGroupBox"))->isAncestorOf(button));
        // Asked before the click, so that the window found afterwards is known to come from it.
        QVERIFY(!openEvaluationWindow());

        QTest::mouseClick(button, Qt::LeftButton);
        EvaluationWindow *evaluation = openEvaluationWindow();
        QVERIFY(evaluation);
        QVERIFY(QTest::qWaitForWindowExposed(evaluation));
        QVERIFY(evaluation->isWindow());
        QCOMPARE(evaluation->parentWidget(), nullptr);
        QCOMPARE(evaluation->windowTitle(), QStringLiteral("评估"));
        QCOMPARE(described(evaluation->settings()), QStringLiteral("last 1000, active"));

        // Attached once the window is already open, so what it records first is the announcement
        // made by closing.
        QSignalSpy announced(evaluation, &EvaluationWindow::settingsChanged);
        evaluation->close();
        QCOMPARE(lastAnnounced(announced), QStringLiteral("last 1000, idle"));
        QTest::mouseClick(button, Qt::LeftButton);
        // The same pointer shows that closing hid the window and did not delete it. The spy
        // therefore stays connected and catches the announcement of the second opening.
        QCOMPARE(openEvaluationWindow(), evaluation);
        QVERIFY(QTest::qWaitForWindowExposed(evaluation));
        QCOMPARE(lastAnnounced(announced), QStringLiteral("last 1000, active"));

        main.close();
        QVERIFY(!evaluation->isVisible());
        QCOMPARE(lastAnnounced(announced), QStringLiteral("last 1000, idle"));
    }

    // The readings the window takes reach the evaluation, whose figures start again with 清空.
    void readingsEvaluated()
    {
        WindowRig rig;
        rig.startSimulator();
        rig.openWindow();
        rig.openLink();
        QTest::mouseClick(rig.button("evaluationBtn"), Qt::LeftButton);
        EvaluationWindow *evaluation = openEvaluationWindow();
        QVERIFY(evaluation);
        // 200 readings of 900, then each of 1000 to 1009 a hundred times: the last 1,000.
        QVector<int> readings(200, 900);
        // i % 10 runs evenly through 0 to 9, so these readings average 1004.5. If any of the 200
        // earlier readings were still in the span, the minimum would read 900 cm.
        for (int i = 0; i < 1000; ++i)
            readings << 1000 + i % 10;
        rig.stream(readings, 2000);
        // All 1,200 must have been counted before the figures are judged; even then the evaluation
        // may lag behind, so the figures are polled too.
        QTRY_COMPARE_WITH_TIMEOUT(rig.counted(), 1200, 30000);
        const QStringList names = {"count", "mean", "minimum", "maximum"};
        QTRY_COMPARE_WITH_TIMEOUT(figureTexts(*evaluation, names),
                                  (QStringList{"1000", "1004.500 cm", "1000 cm", "1009 cm"}),
                                  30000);
        // After clearing, the count reads "0 / 1000", the form for a span not yet filled, and the
        // other figures go back to a dash.
        QTest::mouseClick(rig.button("clearBtn"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(figureTexts(*evaluation, names),
                                  (QStringList{"0 / 1000", "-", "-", "-"}), 30000);
    }

    // The serial worker's counts reach the window: a line with damaged frames shows them.
    void linkHealthShown()
    {
        WindowRig rig;
        SimOptions options = WindowRig::quietSensor();
        options.rate = 1000;
        options.badChecksumEvery = 10;
        rig.startSimulator(options);
        rig.openWindow();
        rig.openLink();
        QTest::mouseClick(rig.button("evaluationBtn"), Qt::LeftButton);
        EvaluationWindow *evaluation = openEvaluationWindow();
        QVERIFY(evaluation);
        // Reads a label as a number. Text that is no number converts to 0, so the wait below goes
        // on until real counts have arrived.
        const auto shown = [evaluation](const char *name) {
            return figureTexts(*evaluation, {QLatin1String(name)}).constFirst().toLongLong();
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown("badChecksums") > 0 && shown("dataFrames") > 0, 30000);
        // Damaged frames must raise the checksum count without being taken for answers to
        // commands.
        QCOMPARE(shown("unawaitedAnswers"), 0);
    }

    void statisticsShown_data()
    {
        QTest::addColumn<analysis::WindowStatistics>("statistics");
        QTest::addColumn<double>("rate");
        // In the order of the names listed in statisticsShown(): count, mean, deviation, minimum,
        // maximum, peak to peak, share inside, rate.
        QTest::addColumn<QStringList>("texts");

        // A filled span shows the count alone. Lengths are rounded to three decimals, 1234.56789
        // to 1234.568, and the share becomes a percentage with two, 0.987 to 98.70 %.
        QTest::newRow("a full window")
            << statistics(1000, 1234.56789, 1.23449, 1230, 1241, 0.987) << 18432.0
            << QStringList{"1000",    "1234.568 cm", "1.234 cm", "1230 cm",
                           "1241 cm", "11 cm",       "98.70 %",  "18432.0 读数/秒"};
        QTest::newRow("a window the history does not fill yet")
            << statistics(843, 1234.5, 1, 1230, 1241, std::nullopt) << 100.0
            << QStringList{"843 / 1000", "1234.500 cm", "1.000 cm", "1230 cm",
                           "1241 cm",    "11 cm",       "-",        "100.0 读数/秒"};
        // With a count of 0 the zeros in the other fields are no measurements, so dashes are
        // expected and not "0 cm".
        QTest::newRow("no readings") << statistics(0, 0, 0, 0, 0, std::nullopt) << 0.0
                                     << QStringList{"0 / 1000", "-", "-", "-", "-", "-", "-", "-"};
        // A share of 0.0 is a result and shows as "0.00 %", whereas nullopt in the rows above
        // shows a dash. A deviation of 0 is likewise shown for one reading, but a rate of 0 means
        // not known and gives a dash.
        QTest::newRow("one reading, none inside the band")
            << statistics(1, 1500, 0, 1500, 1500, 0.0) << 0.0
            << QStringList{"1 / 1000", "1500.000 cm", "0.000 cm", "1500 cm",
                           "1500 cm",  "0 cm",        "0.00 %",   "-"};
        // Between 2^23 and 2^24 a single-precision float holds only whole numbers, so the half in
        // 16777214.5 survives only if the mean stays a double all the way to the label.
        QTest::newRow("readings near 2^24")
            << statistics(1000, 16777214.5, 0.70711, 16777214, 16777215, 1.0) << 18432.0
            << QStringList{"1000",        "16777214.500 cm", "0.707 cm",
                           "16777214 cm", "16777215 cm",     "1 cm",
                           "100.00 %",    "18432.0 读数/秒"};
    }
    // The window's figures as the default span (the last 1,000 readings) shows them.
    void statisticsShown()
    {
        QFETCH(analysis::WindowStatistics, statistics);
        QFETCH(double, rate);
        QFETCH(QStringList, texts);
        EvaluationWindow window;
        window.show();
        const QStringList names = {"count",   "mean",       "deviation", "minimum",
                                   "maximum", "peakToPeak", "inside",    "rate"};
        // Before the first result all eight figures show a dash.
        QCOMPARE(figureTexts(window, names),
                 QVector<QString>(names.size(), QStringLiteral("-")).toList());
        EvaluationResult result;
        result.statistics = statistics;
        result.readingsPerSecond = rate;
        // Both the count and readingsHeld are 843 in the second row, so the 1000 in "843 / 1000"
        // can only come from the chosen span.
        result.readingsHeld = statistics.count;
        window.showResult(result);
        QCOMPARE(figureTexts(window, names), texts);
    }

    void histogramDrawn_data()
    {
        QTest::addColumn<analysis::Histogram>("histogram");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("deviation");
        // Bin i reaches from firstBinStart + i * binWidth - 0.5 to one binWidth further, and adds
        // two points at the height of its count. One point at height 0 opens the outline and one
        // closes it, so three bins make 2 * 3 + 2 = 8 points. With a start of 1233 and a width of
        // 1 the first bin lies between 1232.5 and 1233.5.
        QTest::addColumn<QVector<QPointF>>("outline");

        // A bin of one centimetre stands centred on its reading, where the mean of readings all
        // in it is drawn.
        QTest::newRow("whole centimetres")
            << analysis::Histogram{1233, 1, {2, 5, 3}} << 1234.1 << 0.7
            << QVector<QPointF>{{1232.5, 0}, {1232.5, 2}, {1233.5, 2}, {1233.5, 5},
                                {1234.5, 5}, {1234.5, 3}, {1235.5, 3}, {1235.5, 0}};
        // The empty bin keeps its two points at height 0, so the outline drops to the axis between
        // its neighbours. The upper mark, 1110 + 60 = 1170, lies beyond the last edge at 1149.5,
        // so the axis has to reach further than the bins.
        QTest::newRow("wide bins, one empty")
            << analysis::Histogram{1000, 50, {1, 0, 4}} << 1110.0 << 60.0
            << QVector<QPointF>{{999.5, 0},  {999.5, 1},  {1049.5, 1}, {1049.5, 0},
                                {1099.5, 0}, {1099.5, 4}, {1149.5, 4}, {1149.5, 0}};
        // With a deviation of 0 the three marks coincide at 1500, yet all three lines are still
        // expected.
        QTest::newRow("one reading")
            << analysis::Histogram{1500, 1, {1}} << 1500.0 << 0.0
            << QVector<QPointF>{{1499.5, 0}, {1499.5, 1}, {1500.5, 1}, {1500.5, 0}};
        // The readings 0 and 10 have a mean of 5 and a sample deviation of sqrt((25 + 25) / 1),
        // about 7.07. The marks fall near -2.07 and 12.07, outside the bins' -0.5 to 10.5 on both
        // sides.
        QTest::newRow("two readings far apart: ±1σ beyond the bins")
            << analysis::Histogram{0, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}} << 5.0
            << std::sqrt(50.0)
            << QVector<QPointF>{{-0.5, 0}, {-0.5, 1}, {0.5, 1}, {0.5, 0}, {1.5, 0},  {1.5, 0},
                                {2.5, 0},  {2.5, 0},  {3.5, 0}, {3.5, 0}, {4.5, 0},  {4.5, 0},
                                {5.5, 0},  {5.5, 0},  {6.5, 0}, {6.5, 0}, {7.5, 0},  {7.5, 0},
                                {8.5, 0},  {8.5, 0},  {9.5, 0}, {9.5, 1}, {10.5, 1}, {10.5, 0}};
    }
    // Readings over most of the 24 bits after readings a few centimetres apart, and back: the
    // distance axis never holds more than a few dozen ticks, not even between its range and its
    // interval (millions of tick items froze the window).
    void histogramAxisStaysSmallAcrossSpreads()
    {
        EvaluationWindow window;
        window.show();
        QChart *chart = chartTitled(window, QStringLiteral("直方图"));
        QVERIFY(chart);
        auto *axis = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        double mostTicks = 0;
        // The number of intervals in the axis at this moment, keeping the highest seen. It runs on
        // both signals because range and interval are set one after the other, and the state
        // between the two counts as well: a range of 16,000,000 with the old interval of 1 would
        // already mean 16 million ticks.
        const auto count = [axis, &mostTicks] {
            mostTicks = std::max(mostTicks, (axis->max() - axis->min()) / axis->tickInterval());
        };
        connect(axis, &QValueAxis::rangeChanged, this, count);
        connect(axis, &QValueAxis::tickIntervalChanged, this, count);
        const analysis::Histogram narrow{1233, 1, {2, 5, 3}};
        // Sixteen bins of 1,000,000 from 100,000 end at 16,100,000, close to the top of the 24-bit
        // range.
        const analysis::Histogram wide{100000, 1000000, QVector<qint64>(16, 1)};
        // Both directions are needed because the right order differs: on widening, the interval
        // must grow before the range, and on narrowing, the range must shrink before the interval.
        for (const analysis::Histogram &histogram : {narrow, wide, narrow}) {
            EvaluationResult result;
            // The middle of the bins, 1233 + 3 / 2 = 1234.5 for the narrow histogram. With a
            // deviation of one bin width the marks stay within the bins, so the bins alone set the
            // spread.
            const double middle = double(histogram.firstBinStart) +
                                  double(histogram.binWidth) * histogram.counts.size() / 2.0;
            result.statistics =
                statistics(10, middle, double(histogram.binWidth), 0, 0, std::nullopt);
            result.histogram = histogram;
            window.showResult(result);
        }
        QVERIFY2(mostTicks <= 40, qPrintable(QString::number(mostTicks)));
    }

    // The bins as steps, the mean and ±1σ as upright lines as high as the chart, all within
    // the axes.
    void histogramDrawn()
    {
        QFETCH(analysis::Histogram, histogram);
        QFETCH(double, mean);
        QFETCH(double, deviation);
        QFETCH(QVector<QPointF>, outline);
        EvaluationWindow window;
        window.show();
        EvaluationResult result;
        // The statistics' count has to agree with the bins: 2 + 5 + 3 gives 10 readings.
        qint64 count = 0;
        for (const qint64 binCount : qAsConst(histogram.counts))
            count += binCount;
        result.statistics = statistics(count, mean, deviation, 0, 0, std::nullopt);
        result.histogram = histogram;
        window.showResult(result);

        auto *bins = seriesNamed<QAreaSeries>(window, QStringLiteral("读数个数"));
        auto *meanLine = seriesNamed<QLineSeries>(window, QStringLiteral("均值"));
        QVERIFY(bins && meanLine);
        QCOMPARE(bins->upperSeries()->pointsVector(), outline);
        // Without a lower series the area is filled down to the axis, so the upper outline
        // describes the whole shape.
        QCOMPARE(bins->lowerSeries(), nullptr);
        QChart *chart = chartTitled(window, QStringLiteral("直方图"));
        QVERIFY(chart);
        auto *xAxis = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).value(0));
        auto *yAxis = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(xAxis && yAxis);
        const auto within = [xAxis, yAxis](const QPointF &point) {
            return point.x() >= xAxis->min() && point.x() <= xAxis->max() &&
                   point.y() >= yAxis->min() && point.y() <= yAxis->max();
        };
        for (const QPointF &point : qAsConst(outline))
            QVERIFY2(within(point),
                     qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));

        QVector<double> marks;
        // Collects the mark lines by elimination: each line series in the chart counts, except one
        // bearing the bins' name. An extra or a missing line therefore changes the number of marks
        // and fails the comparison below.
        for (QAbstractSeries *series : chart->series()) {
            auto *line = qobject_cast<QLineSeries *>(series);
            if (!line || series->name() == QStringLiteral("读数个数"))
                continue;
            const QVector<QPointF> ends = line->pointsVector();
            // An upright line has two ends with the same x, one at height 0 and the other at least
            // 99 % of the way up the vertical axis.
            QCOMPARE(ends.size(), 2);
            QCOMPARE(ends.at(0).x(), ends.at(1).x());
            QCOMPARE(std::min(ends.at(0).y(), ends.at(1).y()), 0.0);
            QVERIFY(std::max(ends.at(0).y(), ends.at(1).y()) >= 0.99 * yAxis->max());
            QVERIFY(within(ends.at(0)) && within(ends.at(1)));
            marks << ends.at(0).x();
        }
        // The order in which the chart lists its series does not matter; sorted, the marks match
        // the ascending expected list, as the deviations are not negative.
        std::sort(marks.begin(), marks.end());
        QCOMPARE(marks, (QVector<double>{mean - deviation, mean, mean + deviation}));
        // A result without readings must clear what the previous one drew. The pointers from above
        // are used again, so the series have to be emptied rather than replaced.
        window.showResult(EvaluationResult());
        QVERIFY(bins->upperSeries()->pointsVector().isEmpty());
        QVERIFY(meanLine->pointsVector().isEmpty());
    }

    void allanDrawn_data()
    {
        QTest::addColumn<QVector<analysis::AllanPoint>>("allan");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QVector<QPointF>>("drawn");
        QTest::addColumn<QString>("note");

        // m readings last m / rate seconds, so 1024 readings at 100 a second take 10.24 s. A rate
        // of 0 gives 0 seconds instead of a division by zero.
        const auto point = [](qint64 m, double rate, double deviation) {
            return analysis::AllanPoint{m, rate > 0 ? m / rate : 0, deviation};
        };
        QTest::newRow("noise averaged away, then drift")
            << QVector<analysis::AllanPoint>{point(1, 18432, 1.3), point(2, 18432, 0.92),
                                             point(4, 18432, 0.65), point(8, 18432, 0.8)}
            << 18432.0 << QVector<QPointF>{{1, 1.3}, {2, 0.92}, {4, 0.65}, {8, 0.8}} << QString();
        // The points are drawn over the number of readings, not over seconds, so an unknown rate
        // does not keep them off the chart.
        QTest::newRow("rate not known: no seconds")
            << QVector<analysis::AllanPoint>{point(1, 0, 2.0), point(2, 0, 1.4)} << 0.0
            << QVector<QPointF>{{1, 2.0}, {2, 1.4}} << QString();
        // From 0.5 down to 0.00002 is more than four decades, which the deviation axis has to span
        // without cutting off the smallest point.
        QTest::newRow("long window: small deviations")
            << QVector<analysis::AllanPoint>{point(1, 100, 0.5), point(1024, 100, 0.0004),
                                             point(131072, 100, 0.00002)}
            << 100.0 << QVector<QPointF>{{1, 0.5}, {1024, 0.0004}, {131072, 0.00002}} << QString();
        // Zero has no logarithm, so such points are left out of the series, and the note tells how
        // many there were: here both.
        QTest::newRow("constant readings: nothing a log axis can show")
            << QVector<analysis::AllanPoint>{point(1, 100, 0), point(2, 100, 0)} << 100.0
            << QVector<QPointF>()
            << "2 个 τ 的 Allan 偏差为 0（读数在这些长度上不变），对数坐标上未画出。";
        // The note counts the zero deviations alone, one of three; the two positive ones are still
        // drawn.
        QTest::newRow("still at the longest lengths")
            << QVector<analysis::AllanPoint>{point(1, 100, 0.5), point(2, 100, 0.25),
                                             point(4, 100, 0)}
            << 100.0 << QVector<QPointF>{{1, 0.5}, {2, 0.25}}
            << "1 个 τ 的 Allan 偏差为 0（读数在这些长度上不变），对数坐标上未画出。";
        QTest::newRow("not computed yet")
            << QVector<analysis::AllanPoint>() << 100.0 << QVector<QPointF>() << QString();
    }
    // τ in readings below and in seconds above, on the same scale; the deviation on a log axis
    // that holds every point.
    void allanDrawn()
    {
        QFETCH(QVector<analysis::AllanPoint>, allan);
        QFETCH(double, rate);
        QFETCH(QVector<QPointF>, drawn);
        QFETCH(QString, note);
        EvaluationWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EvaluationResult result;
        result.allan = allan;
        result.readingsPerSecond = rate;
        window.showResult(result);

        auto *series = seriesNamed<QLineSeries>(window, QStringLiteral("Allan 偏差"));
        QVERIFY(series);
        QCOMPARE(series->pointsVector(), drawn);
        auto *noteLabel = window.findChild<QLabel *>(QStringLiteral("allanNote"));
        // A hidden label counts as no note, whatever text it may still hold.
        QCOMPARE(noteLabel->isVisible() ? noteLabel->text() : QString(), note);

        QChart *chart = chartTitled(window, QStringLiteral("Allan 偏差"));
        QVERIFY(chart);
        // Looks the axis up by its side, because the chart has two horizontal ones. An axis on
        // that side that is not logarithmic gives null, as does a side without an axis, and the
        // check below stops the test.
        const auto axis = [chart](Qt::Alignment side) {
            for (QAbstractAxis *axis : chart->axes())
                if (axis->alignment() == side)
                    return qobject_cast<QLogValueAxis *>(axis);
            return static_cast<QLogValueAxis *>(nullptr);
        };
        QLogValueAxis *readings = axis(Qt::AlignBottom);
        QLogValueAxis *seconds = axis(Qt::AlignTop);
        QLogValueAxis *deviation = axis(Qt::AlignLeft);
        QVERIFY(readings && seconds && deviation);
        for (const QPointF &point : qAsConst(drawn)) {
            QVERIFY(point.x() >= readings->min() && point.x() <= readings->max());
            QVERIFY(point.y() >= deviation->min() && point.y() <= deviation->max());
        }
        // Seconds need both a known rate and something drawn: the row with rate 0 hides this axis,
        // and so does the row of constant readings although its rate is 100.
        QCOMPARE(seconds->isVisible(), rate > 0 && !drawn.isEmpty());
        if (seconds->isVisible()) {
            // Dividing both ends by the same rate shifts a log scale without stretching it, so
            // each length in seconds stands right above its number of readings.
            QCOMPARE(seconds->min(), readings->min() / rate);
            QCOMPARE(seconds->max(), readings->max() / rate);
        }
    }

    // Ctrl+C copies every figure, the Allan deviation and the link's health as text for a
    // report, with the span and band the figures are over.
    void copiedWithCtrlC()
    {
        EvaluationWindow window;
        showActive(window);
        // The span comes last on purpose: it leaves the focus on the span's box, from where Ctrl+C
        // is sent below.
        for (const char *step : {"band", "lower 1232", "upper 1236", "span 最近 10,000 个读数"})
            operate(window, QString::fromUtf8(step));
        // operate() can only end itself when it fails, so the steps' outcome is checked here,
        // before text is compared that depends on them.
        QVERIFY(!QTest::currentTestFailed());
        EvaluationResult result;
        result.statistics = statistics(10000, 1234.56789, 1.23449, 1229, 1241, 0.9443);
        result.readingsPerSecond = 18432;
        // The lengths appear in the copied text with four significant digits: 1 / 18432 =
        // 0.0000542535 becomes 5.425e-05, and 2 / 18432 becomes 0.0001085.
        result.allan = {{1, 1 / 18432.0, 1.331}, {2, 2 / 18432.0, 0.9337}};
        window.showResult(result);
        // The eight values are given by position, in the same order as the eight lines of the
        // link's section in the expected text, from the data frames to the rate of 18431.5.
        window.showLinkHealth({1843200, 3, 57, 12, 1, 5, 14, 18431.5});
        // Where the focus is, on the span's box (in a limit's field Ctrl+C copies the field's
        // selection, as everywhere).
        QCOMPARE(QApplication::focusWidget(), window.findChild<QComboBox *>("spanBox"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        // The expected text is a raw string, so its lines start at the left margin: any
        // indentation would become part of it. The copied text ends with a line break.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral(R"(评估：最近 10,000 个读数，容差带 1232 – 1236 cm
读数个数: 10000
均值: 1234.568 cm
标准差: 1.234 cm
最小值: 1229 cm
最大值: 1241 cm
峰峰值: 12 cm
容差带内: 94.43 %
测得速率: 18432.0 读数/秒

Allan 偏差
τ = 1 个读数（5.425e-05 s）: 1.331 cm
τ = 2 个读数（0.0001085 s）: 0.9337 cm

链路状态
数据帧: 1843200
校验和错误的帧: 3
帧间跳过的字节: 57
应答帧: 12
无命令等待的应答: 1
流中丢弃的读数: 5
最长到达间隔: 14 ms
读数速率: 18431.5 读数/秒
)"));
    }

    void choicesAskedAndKept_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("settings");

        QTest::newRow("as it opens") << QStringList() << "last 1000, active";
        QTest::newRow("last 100") << QStringList{"span 最近 100 个读数"} << "last 100, active";
        QTest::newRow("last 100,000")
            << QStringList{"span 最近 100,000 个读数"} << "last 100000, active";
        QTest::newRow("all the history holds")
            << QStringList{"span 历史中的全部读数"} << "all, active";
        QTest::newRow("since reset") << QStringList{"span 自重置以来"} << "since reset, active";
        // A band ticked without typing any limits takes the defaults, 0 and 20500.
        QTest::newRow("band as it is at first")
            << QStringList{"band"} << "last 1000, band 0-20500, active";
        QTest::newRow("band with limits") << QStringList{"band", "lower 1200", "upper 1300"}
                                          << "last 1000, band 1200-1300, active";
        QTest::newRow("limits typed before the band is ticked")
            << QStringList{"lower 1200", "upper 1300", "band", "span 自重置以来"}
            << "since reset, band 1200-1300, active";
        // The upper limit is typed first, so the lower one then exceeds it; the settings carry the
        // pair in ascending order.
        QTest::newRow("limits in reverse order")
            << QStringList{"band", "upper 100", "lower 300"} << "last 1000, band 100-300, active";
        // The typed 1200 must not bring the band back: once unticked, it is missing from the
        // settings here and in the window opened afterwards.
        QTest::newRow("band ticked and unticked")
            << QStringList{"band", "lower 1200", "band"} << "last 1000, active";
    }
    // Every choice reaches the worker at once, and the window opens with it next time.
    void choicesAskedAndKept()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, settings);
        {
            // This window lives in a block of its own and is destroyed before the next is made, so
            // the second can know the choices only from setting.ini.
            EvaluationWindow window;
            QSignalSpy announced(&window, &EvaluationWindow::settingsChanged);
            showActive(window);
            QCOMPARE(lastAnnounced(announced), QStringLiteral("last 1000, active"));
            for (const QString &step : qAsConst(steps)) {
                // Each step has to send a signal of its own. That includes a limit typed while the
                // band is not ticked, although it does not change what described() prints.
                const int before = announced.size();
                operate(window, step);
                QVERIFY2(!QTest::currentTestFailed(), qPrintable(step));
                QVERIFY2(announced.size() > before, qPrintable(step));
            }
            QCOMPARE(lastAnnounced(announced), settings);
        }
        // No steps here: showing the window is enough to announce the settings it has read back.
        EvaluationWindow window;
        QSignalSpy announced(&window, &EvaluationWindow::settingsChanged);
        window.show();
        QCOMPARE(lastAnnounced(announced), settings);
    }

    void resetAsked()
    {
        EvaluationWindow window;
        window.show();
        // Connected after show(), so the single signal counted below comes from the click.
        QSignalSpy resets(&window, &EvaluationWindow::resetRequested);
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("resetBtn")),
                          Qt::LeftButton);
        QCOMPARE(resets.size(), 1);
    }

    void storedChoicesRead_data()
    {
        QTest::addColumn<QStringList>("lines"); // of [globalSetting]
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("stored"); // afterwards, sorted

        // The four lines stand in sorted order, so the same list serves both as the file's
        // contents and as the expected keys afterwards.
        const auto band = [](const char *lower, const char *upper) {
            return QStringList{"evaluationBand=true",
                               QStringLiteral("evaluationBandLower=%1").arg(QLatin1String(lower)),
                               QStringLiteral("evaluationBandUpper=%1").arg(QLatin1String(upper)),
                               "evaluationSpan=1000"};
        };
        // The defaults as stored: no band, limits 0 and 20500, span 1000.
        QTest::newRow("none: every key written")
            << QStringList() << "last 1000, active"
            << QStringList{"evaluationBand=false", "evaluationBandLower=0",
                           "evaluationBandUpper=20500", "evaluationSpan=1000"};
        for (const char *span : {"100", "10000", "100000"})
            QTest::addRow("span %s", span)
                << QStringList{QStringLiteral("evaluationSpan=%1").arg(QLatin1String(span))}
                << QStringLiteral("last %1, active").arg(QLatin1String(span))
                << QStringList{"evaluationBand=false", "evaluationBandLower=0",
                               "evaluationBandUpper=20500",
                               QStringLiteral("evaluationSpan=%1").arg(QLatin1String(span))};
        QTest::newRow("span all") << QStringList{"evaluationSpan=all"} << "all, active"
                                  << QStringList{"evaluationBand=false", "evaluationBandLower=0",
                                                 "evaluationBandUpper=20500", "evaluationSpan=all"};
        QTest::newRow("span since reset")
            << QStringList{"evaluationSpan=sinceReset"} << "since reset, active"
            << QStringList{"evaluationBand=false", "evaluationBandLower=0",
                           "evaluationBandUpper=20500", "evaluationSpan=sinceReset"};
        // None of these is exactly a value a choice stores: 500 is not offered, capitals matter,
        // 1e3 is not read as 1000, and neither is 1000 with a space after it. The quotes in the
        // file preserve that space, which would otherwise be dropped on reading; they are not part
        // of the value read back.
        for (const char *span : {"500", "ALL", "1e3", "1000 "})
            QTest::addRow("span %s, kept as written", span)
                << QStringList{QStringLiteral("evaluationSpan=\"%1\"").arg(QLatin1String(span))}
                << "last 1000, active"
                << QStringList{"evaluationBand=false", "evaluationBandLower=0",
                               "evaluationBandUpper=20500",
                               QStringLiteral("evaluationSpan=%1").arg(QLatin1String(span))};
        QTest::newRow("band") << band("1200", "1300") << "last 1000, band 1200-1300, active"
                              << band("1200", "1300");
        // Only "true" ticks the band. The lower limit of 1200 stays in the file all the same.
        QTest::newRow("band yes: not ticked")
            << QStringList{"evaluationBand=yes", "evaluationBandLower=1200"} << "last 1000, active"
            << QStringList{"evaluationBand=yes", "evaluationBandLower=1200",
                           "evaluationBandUpper=20500", "evaluationSpan=1000"};
        // 16777215 is 2^24 - 1 and still accepted; 16777216 in a row below is not.
        QTest::newRow("limits at the ends")
            << band("0", "16777215") << "last 1000, band 0-16777215, active"
            << band("0", "16777215");
        // The limits are put in order for the announcement, but the file keeps 1300 and 1200 as
        // they were.
        QTest::newRow("limits in reverse order")
            << band("1300", "1200") << "last 1000, band 1200-1300, active" << band("1300", "1200");
        // Limits must be plain digits within range. QString::toInt() alone would accept "+5" and a
        // number after a space, so the window has to be stricter than that. The expected lines
        // have the quotes removed, because QSettings strips them when it reads the file.
        for (const auto &[lower, upper] : {std::pair("-5", "16777216"), std::pair("+5", "1e4"),
                                           std::pair("12a", "0x10"), std::pair("\" 12\"", "\"\"")})
            QTest::addRow("limits %s and %s: the defaults", lower, upper)
                << band(lower, upper) << "last 1000, band 0-20500, active"
                << band(QString::fromLatin1(lower).remove('"').toLatin1().constData(),
                        QString::fromLatin1(upper).remove('"').toLatin1().constData());
    }
    // Only values a choice stores are read as such; any other is the default and stays in the
    // file as written. Missing keys are written with their defaults once the window is made.
    void storedChoicesRead()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, settings);
        QFETCH(QStringList, stored);
        QFile file(QStringLiteral("setting.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written as raw text and not through QSettings, which would quote and format the values
        // its own way, so the window meets the lines just as a row gives them.
        file.write("[globalSetting]\n" + lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        // Closing flushes the text to disk before the window reads it.
        file.close();
        {
            EvaluationWindow window;
            QSignalSpy announced(&window, &EvaluationWindow::settingsChanged);
            window.show();
            QCOMPARE(lastAnnounced(announced), settings);
        }
        // Opened after the window is gone, so this reads what it left behind in the file.
        QSettings ini(QStringLiteral("setting.ini"), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("globalSetting"));
        QStringList keys;
        // Inside the group the keys come without its name. All of them are listed, so an
        // unexpected extra key fails the comparison as surely as a missing one.
        for (const QString &key : ini.allKeys())
            keys << key + QLatin1Char('=') + ini.value(key).toString();
        keys.sort();
        QCOMPARE(keys, stored);
    }

private:
    // A member, because the directory must outlast initTestCase(): QTemporaryDir deletes it with
    // its contents when it is destroyed, together with the test object.
    QTemporaryDir workDir;
};

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEvaluationWindow)
#include "tst_evaluationwindow.moc"
