#include "commissioning/confirmedsetup.h"
#include "program/appsettings.h"
#include "results/historyview.h"
#include "results/outputbands.h"
#include "results/plottrace.h"
#include "results/plotwidget.h"
#include "testsupport.h"
#include "window/widget.h"
#include "windowrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <numeric>

using namespace QtCharts;
using Readings = QVector<int>;

namespace {
// The arrival of reading i in the tests' streams: 7 ms apart from a fixed moment.
constexpr qint64 firstArrival = 1717236000123;
qint64 arrivalOf(int i)
{
    return firstArrival + 7 * qint64(i);
}

// Hands the readings to the chart in batches of batchSize, as the serial worker's arrivals; the
// reading numbered first + i arrives at arrivalOf(first + i).
void feed(PlotWidget &plot, const Readings &readings, int batchSize, int first = 0)
{
    for (int start = 0; start < readings.size(); start += batchSize) {
        ReadingBatch batch;
        const Readings part = readings.mid(start, batchSize);
        for (int i = 0; i < part.size(); ++i)
            batch.append({arrivalOf(first + start + i), part.at(i)});
        plot.getDataSlot(batch);
    }
}

Readings cycling(int count)
{
    Readings readings;
    for (int i = 0; i < count; ++i)
        readings << 1000 + i % 50;
    return readings;
}

Readings ramp(int count, int from)
{
    Readings readings(count);
    std::iota(readings.begin(), readings.end(), from);
    return readings;
}

QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd hh:mm:ss.zzz");
}

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

QStringList storedChartKeys()
{
    QSettings settings("setting.ini", QSettings::IniFormat);
    QStringList keys;
    for (const char *key : {AppSettings::plotPointsKey, AppSettings::plotYAutoKey,
                            AppSettings::plotYMinKey, AppSettings::plotYMaxKey})
        keys << QString::fromLatin1(key).section('/', 1) + '=' +
                    settings.value(QString::fromLatin1(key)).toString();
    return keys;
}
} // namespace

// The distance chart: set-up, the readings it shows, redraws, clear and the image save; the
// operator's pause, zoom and drag with the mouse, the Y axis, the count of readings shown and the
// reading under the mouse, and what of these setting.ini keeps.
class TestPlotWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void beforeTheFirstReading();
    void dragZoomsTheHorizontalRange();
    void redraw_data();
    void redraw();
    void emptyBufferKeepsTheCurve();
    void clearRestartsTheCurve();
    void saveImage_data();
    void saveImage();
    void failedSaveIsReported();

    void pauseFreezesWhatIsDrawn_data();
    void pauseFreezesWhatIsDrawn();
    void mouseMovesThePausedView_data();
    void mouseMovesThePausedView();
    void fixedYAxisIsKept();
    void manyReadingsAreDrawnByColumn();
    void readingUnderTheMouse_data();
    void readingUnderTheMouse();
    void settingsRestoredAndStored_data();
    void settingsRestoredAndStored();
    void pausedChartLetsTheRestGoOn();
    void steadyReadingsRepaintNothing();
    void bandsFollowTheYAxis_data();
    void bandsFollowTheYAxis();
    void noWindowKnownChangesNoPixel();
    void lineLooksAsTheSeriesDrewIt_data();
    void lineLooksAsTheSeriesDrewIt();

private:
    static QChartView *view(PlotWidget &plot) { return plot.findChild<QChartView *>(); }
    static QValueAxis *axis(PlotWidget &plot, Qt::Orientation orientation)
    {
        return qobject_cast<QValueAxis *>(view(plot)->chart()->axes(orientation).value(0));
    }
    static QLineSeries *series(PlotWidget &plot)
    {
        return qobject_cast<QLineSeries *>(view(plot)->chart()->series().value(0));
    }
    template <typename T> static T *control(PlotWidget &plot, const char *name)
    {
        return plot.findChild<T *>(QLatin1String(name));
    }
    // At the window's size, laid out: the chart's pixels decide how it draws.
    static void show(PlotWidget &plot);
    // A point of the plot area, at fractions of its width and height from its top left.
    static QPoint inPlotArea(PlotWidget &plot, double across, double down);
    static QPoint onReading(PlotWidget &plot, double x, double distance);
    static void moveMouse(PlotWidget &plot, const QPoint &to, Qt::MouseButtons held);
    static void turnWheel(PlotWidget &plot, const QPoint &at, int notches);
    // A gesture of the mouse as "band 0.25 0.5", "drag 0.5 0.4", "wheel 0.5 1", "click 0.5",
    // "doubleclick 0.5": the button's press and release across the plot area, at mid-height.
    static void gesture(PlotWidget &plot, const QString &what);

    QTemporaryDir workDir;
};

void TestPlotWidget::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path())); // the chart's choices in setting.ini
}

void TestPlotWidget::init()
{
    QDir::setCurrent(workDir.path());
    QFile::remove("setting.ini");
}

void TestPlotWidget::show(PlotWidget &plot)
{
    plot.resize(643, 622);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    QTRY_VERIFY(view(plot)->chart()->plotArea().width() > 300);
}

QPoint TestPlotWidget::inPlotArea(PlotWidget &plot, double across, double down)
{
    const QRectF area = view(plot)->chart()->plotArea();
    return view(plot)->mapFromScene(area.left() + area.width() * across,
                                    area.top() + area.height() * down);
}

QPoint TestPlotWidget::onReading(PlotWidget &plot, double x, double distance)
{
    return view(plot)->mapFromScene(plot.trace().position(x, distance));
}

void TestPlotWidget::moveMouse(PlotWidget &plot, const QPoint &to, Qt::MouseButtons held)
{
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(view(plot)->viewport(), &move);
}

void TestPlotWidget::turnWheel(PlotWidget &plot, const QPoint &at, int notches)
{
    QWidget *surface = view(plot)->viewport();
    QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
}

void TestPlotWidget::gesture(PlotWidget &plot, const QString &what)
{
    const QStringList words = what.split(' ');
    const QString kind = words.at(0);
    const QPoint from = inPlotArea(plot, words.at(1).toDouble(), 0.5);
    QWidget *surface = view(plot)->viewport();
    if (kind == "band" || kind == "drag") {
        const Qt::MouseButton button = kind == "band" ? Qt::LeftButton : Qt::RightButton;
        const QPoint to = inPlotArea(plot, words.at(2).toDouble(), 0.5);
        QTest::mousePress(surface, button, Qt::NoModifier, from);
        moveMouse(plot, (from + to) / 2, button);
        moveMouse(plot, to, button);
        QTest::mouseRelease(surface, button, Qt::NoModifier, to);
    } else if (kind == "wheel") {
        turnWheel(plot, from, words.at(2).toInt());
    } else if (kind == "click") {
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, from);
    } else if (kind == "doubleclick") {
        QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, from);
    } else {
        QFAIL(qPrintable(what));
    }
}

// What the operator sees before the first reading: both axes 0 to 500, the legend's name, the
// chart live with the Y axis fitting the readings.
void TestPlotWidget::beforeTheFirstReading()
{
    PlotWidget plot;
    QCOMPARE(series(plot)->name(), QString("数据点"));
    QVERIFY(view(plot)->chart()->legend()->isVisible());
    QCOMPARE(axis(plot, Qt::Horizontal)->min(), 0.0);
    QCOMPARE(axis(plot, Qt::Horizontal)->max(), 500.0);
    QCOMPARE(axis(plot, Qt::Vertical)->min(), 0.0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 500.0);
    QCOMPARE(control<QPushButton>(plot, "pausePlotBtn")->text(), QString("暂停"));
    QVERIFY(control<QCheckBox>(plot, "yAxisAutoBox")->isChecked());
    QCOMPARE(control<QComboBox>(plot, "pointsBox")->currentText(), QString("500"));
}

// Dragging across the chart zooms into the readings dragged over; the distance range stays.
void TestPlotWidget::dragZoomsTheHorizontalRange()
{
    PlotWidget plot;
    plot.resize(640, 480);
    plot.show();
    // The drag is worked out from the plot area, which needs the chart laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    feed(plot, cycling(500), 1);
    plot.updatePlotSlot();
    const double low = axis(plot, Qt::Vertical)->min();
    const double high = axis(plot, Qt::Vertical)->max();

    QChartView *chartView = view(plot);
    const QRectF area = chartView->chart()->plotArea();
    // From a quarter to half of the width, which on an axis of 0 to 500 is 125 to 250.
    const QPoint from =
        chartView->mapFromScene(area.left() + area.width() * 0.25, area.center().y());
    const QPoint to = chartView->mapFromScene(area.left() + area.width() * 0.5, area.center().y());
    QWidget *surface = chartView->viewport();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    // A move changes no button, so the event names NoButton as its cause and the left button as
    // held; that makes it part of the drag.
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);

    QValueAxis *x = axis(plot, Qt::Horizontal);
    // The drag lands on whole pixels and cannot hit 125 and 250 exactly, hence the margin of 10.
    QVERIFY2(qAbs(x->min() - 125) < 10 && qAbs(x->max() - 250) < 10,
             qPrintable(QString("%1 .. %2").arg(x->min()).arg(x->max())));
    QCOMPARE(axis(plot, Qt::Vertical)->min(), low);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), high);
}

void TestPlotWidget::redraw_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("points");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("last");

    // Smallest and largest are equal here; the margin of one on each side still gives the axis a
    // height, -1 to 1.
    QTest::newRow("single zero") << Readings{0} << -1.0 << 1.0 << 1 << QPointF(0, 0)
                                 << QPointF(0, 0);
    QTest::newRow("all equal") << Readings(20, 321) << 320.0 << 322.0 << 20 << QPointF(0, 321)
                               << QPointF(19, 321);
    QTest::newRow("both ends of the range") << Readings{16777215, 0, 5} << -1.0 << 16777216.0 << 3
                                            << QPointF(0, 16777215) << QPointF(2, 5);
    Readings full(500);
    std::iota(full.begin(), full.end(), 1000);
    QTest::newRow("full buffer") << full << 999.0 << 1500.0 << 500 << QPointF(0, 1000)
                                 << QPointF(499, 1499);
    // Readings 1 to 501: the 1 drops out, leaving 2 to 501, so the range is 1 to 502 and the 2
    // moves to x = 0.
    Readings over(501);
    std::iota(over.begin(), over.end(), 1);
    QTest::newRow("501st drops the first")
        << over << 1.0 << 502.0 << 500 << QPointF(0, 2) << QPointF(499, 501);
    // The 1200 readings of 9000 are pushed out by the last 500, which run 40, 41, 42. 1200 divides
    // by 3, so the first is 40; 1699 leaves 1, so the last is 41. The range must shrink to 39 to
    // 43.
    Readings many(1700);
    for (int i = 0; i < many.size(); ++i)
        many[i] = i < 1200 ? 9000 : 40 + i % 3;
    QTest::newRow("old extremes leave the range")
        << many << 39.0 << 43.0 << 500 << QPointF(0, 40) << QPointF(499, 41);
}

void TestPlotWidget::redraw()
{
    QFETCH(Readings, readings);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, points);
    QFETCH(QPointF, first);
    QFETCH(QPointF, last);

    // One at a time, in batches that end off the buffer's edge, and all at once: the same curve.
    QVector<QPointF> firstDrawn;
    for (int batchSize : {1, 7, 499, int(readings.size())}) {
        PlotWidget plot;
        show(plot);
        feed(plot, readings, batchSize);
        plot.updatePlotSlot();

        QCOMPARE(axis(plot, Qt::Vertical)->min(), low);
        QCOMPARE(axis(plot, Qt::Vertical)->max(), high);
        const QVector<QPointF> drawn = plot.trace().points();
        QCOMPARE(drawn.size(), points);
        QCOMPARE(drawn.first(), first);
        QCOMPARE(drawn.last(), last);
        for (int i = 0; i < drawn.size(); ++i)
            QCOMPARE(drawn.at(i).x(), double(i));
        QCOMPARE(axis(plot, Qt::Horizontal)->max(), 500.0);
        if (firstDrawn.isEmpty())
            firstDrawn = drawn;
        QCOMPARE(drawn, firstDrawn);

        // A second redraw with the same buffer draws the same curve.
        plot.updatePlotSlot();
        QCOMPARE(plot.trace().points(), drawn);
    }
}

void TestPlotWidget::emptyBufferKeepsTheCurve()
{
    PlotWidget plot;
    plot.updatePlotSlot();
    QVERIFY(plot.trace().points().isEmpty());
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 500.0);
}

void TestPlotWidget::clearRestartsTheCurve()
{
    PlotWidget plot;
    show(plot);
    feed(plot, {10, 20, 30}, 3);
    plot.updatePlotSlot();
    plot.clearPoints();
    plot.clearPoints();
    plot.updatePlotSlot();
    QCOMPARE(plot.trace().points().size(), 3);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 31.0);

    feed(plot, {42}, 1);
    plot.updatePlotSlot();
    QCOMPARE(plot.trace().points(), QVector<QPointF>({QPointF(0, 42)}));
    QCOMPARE(axis(plot, Qt::Vertical)->min(), 41.0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 43.0);
}

void TestPlotWidget::saveImage_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");

    // A name gets .png added unless it already ends so, in either case: plot.PNG is kept as it is.
    QTest::newRow("plain name") << "plot"
                                << "plot.png";
    QTest::newRow("lower-case suffix") << "plot.png"
                                       << "plot.png";
    QTest::newRow("upper-case suffix") << "plot.PNG"
                                       << "plot.PNG";
    QTest::newRow("chinese name") << "截图"
                                  << "截图.png";
}

void TestPlotWidget::saveImage()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PlotWidget plot;
    plot.resize(643, 622);
    feed(plot, cycling(300), 7);
    plot.updatePlotSlot();

    MessageBoxCatcher boxes;
    QVERIFY(plot.savePlotImage(dir.filePath(chosen)));
    // Listing the whole folder shows that exactly one file was written, under the expected name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({written}));
    QImage image;
    QVERIFY(image.load(dir.filePath(written), "PNG"));
    // The image has the size of the chart view, which need not be that of the widget around it.
    QCOMPARE(image.size(), view(plot)->size());
    QVERIFY(boxes.boxes.isEmpty());
}

// The chart asks for the box; the window shows it over the chart.
void TestPlotWidget::failedSaveIsReported()
{
    QTemporaryDir dir;
    // Has to precede the window. The folder object is declared first, so it also outlives the
    // window.
    QVERIFY(QDir::setCurrent(dir.path())); // the window's setting.ini
    Widget window;
    auto *plot = window.findChild<PlotWidget *>();
    QVERIFY(plot);
    MessageBoxCatcher boxes;
    QVERIFY(!plot->savePlotImage(dir.filePath("missing/plot")));
    QVERIFY(boxes.waitForBoxes(1));
    QCOMPARE(boxes.boxes.first().title, QString("提示"));
    QCOMPARE(boxes.boxes.first().text, QString("图片保存失败，请检查路径"));
    QCOMPARE(boxes.boxes.first().icon, QMessageBox::Warning);
    QVERIFY(boxes.boxes.first().hasParent);
    // A failed save does not create the missing folder.
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    // Leaves the temporary folder before it is removed at the end of the scope.
    QDir::setCurrent(QDir::tempPath());
}

void TestPlotWidget::pauseFreezesWhatIsDrawn_data()
{
    QTest::addColumn<QString>("backToLive");
    QTest::newRow("继续") << "button";
    QTest::newRow("double click") << "doubleclick 0.5";
}

// 暂停 keeps the picture as it was while readings come in and redraws are asked for; the way
// back to live shows the newest readings at once.
void TestPlotWidget::pauseFreezesWhatIsDrawn()
{
    QFETCH(QString, backToLive);

    PlotWidget plot;
    show(plot);
    auto *pauseButton = control<QPushButton>(plot, "pausePlotBtn");
    feed(plot, ramp(500, 1000), 10);
    plot.updatePlotSlot();
    const QVector<QPointF> drawn = plot.trace().points();
    QCOMPARE(drawn.size(), 500);

    QTest::mouseClick(pauseButton, Qt::LeftButton);
    QVERIFY(plot.isPaused());
    QCOMPARE(pauseButton->text(), QString("继续"));
    feed(plot, ramp(300, 5000), 30, 500);
    plot.updatePlotSlot();
    QCOMPARE(plot.trace().points(), drawn);
    QCOMPARE(axis(plot, Qt::Vertical)->min(), 999.0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 1500.0);

    if (backToLive == "button")
        QTest::mouseClick(pauseButton, Qt::LeftButton);
    else
        gesture(plot, backToLive);
    QVERIFY(!plot.isPaused());
    QCOMPARE(pauseButton->text(), QString("暂停"));
    const QVector<QPointF> live = plot.trace().points();
    QCOMPARE(live.size(), 500);
    QCOMPARE(live.first(), QPointF(0, 1300));
    QCOMPARE(live.last(), QPointF(499, 5299));
    QCOMPARE(axis(plot, Qt::Horizontal)->min(), 0.0);
    QCOMPARE(axis(plot, Qt::Horizontal)->max(), 500.0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 5300.0);
}

void TestPlotWidget::mouseMovesThePausedView_data()
{
    QTest::addColumn<QStringList>("gestures");
    QTest::addColumn<double>("xMin"); // within 2 readings: the mouse moves by whole pixels
    QTest::addColumn<double>("xMax");
    QTest::addColumn<bool>("paused");

    const auto row = [](const char *name, const QStringList &gestures, double xMin, double xMax,
                        bool paused) {
        QTest::newRow(name) << gestures << xMin << xMax << paused;
    };
    row("a band from a quarter to half way", {"band 0.25 0.5"}, 125, 250, true);
    row("a notch of the wheel in the middle", {"wheel 0.5 1"}, 50, 450, true);
    row("two notches at a quarter: the reading there stays", {"wheel 0.25 2"}, 45, 365, true);
    row("the wheel out goes no further than the readings", {"wheel 0.5 1", "wheel 0.5 -3"}, 0, 500,
        true);
    row("the wheel out on the live chart leaves it live", {"wheel 0.5 -1"}, 0, 500, false);
    row("the right button drags the zoomed readings", {"band 0.25 0.5", "drag 0.5 0.6"}, 112.5,
        237.5, true);
    row("a drag stops at the oldest reading", {"band 0.25 0.5", "drag 0.1 0.9", "drag 0.1 0.9"}, 0,
        125, true);
    row("a band on the paused chart zooms further", {"band 0.25 0.5", "band 0.2 0.6"}, 150, 200,
        true);
    row("a click alone does not pause", {"click 0.5"}, 0, 500, false);
    row("a double click goes back to live", {"band 0.25 0.5", "doubleclick 0.5"}, 0, 500, false);
}

// The band, the wheel and the right button on the chart: each pauses it and moves the readings
// shown; the Y axis fits what is shown, and the line is drawn through the readings in view.
void TestPlotWidget::mouseMovesThePausedView()
{
    QFETCH(QStringList, gestures);
    QFETCH(double, xMin);
    QFETCH(double, xMax);
    QFETCH(bool, paused);

    PlotWidget plot;
    show(plot);
    feed(plot, ramp(500, 0), 50);
    plot.updatePlotSlot();
    for (const QString &what : gestures)
        gesture(plot, what);
    // Readings keep coming in while paused; they show only once live again.
    feed(plot, ramp(100, 9000), 10, 500);
    plot.updatePlotSlot();

    QCOMPARE(plot.isPaused(), paused);
    const QValueAxis *x = axis(plot, Qt::Horizontal);
    QVERIFY2(qAbs(x->min() - xMin) <= 2 && qAbs(x->max() - xMax) <= 2,
             qPrintable(QString("%1 .. %2").arg(x->min()).arg(x->max())));
    // The whole view ticks as it always did; a part of it at round numbers.
    if (x->min() == 0 && x->max() == 500) {
        QCOMPARE(x->tickType(), QValueAxis::TicksFixed);
        QCOMPARE(x->tickCount(), 6);
    } else {
        QCOMPARE(x->tickType(), QValueAxis::TicksDynamic);
        const double ticks = (x->max() - x->min()) / x->tickInterval();
        QVERIFY2(ticks >= 2 && ticks <= 8, qPrintable(QString::number(x->tickInterval())));
        const double magnitude = std::pow(10, std::floor(std::log10(x->tickInterval())));
        QVERIFY(QVector<double>({1, 2, 5}).contains(x->tickInterval() / magnitude));
    }
    const QVector<QPointF> drawn = plot.trace().points();
    QVERIFY(!drawn.isEmpty());
    if (paused) {
        // The readings are 0, 1, ... 499: the line reaches one beyond each edge.
        const double first = std::ceil(x->min());
        const double last = std::floor(x->max());
        QCOMPARE(drawn.first(), QPointF(qMax(0.0, first - 1), qMax(0.0, first - 1)));
        QCOMPARE(drawn.last(), QPointF(qMin(499.0, last + 1), qMin(499.0, last + 1)));
        QCOMPARE(axis(plot, Qt::Vertical)->min(), first - 1);
        QCOMPARE(axis(plot, Qt::Vertical)->max(), qMin(499.0, last) + 1);
    } else {
        QCOMPARE(drawn.last(), QPointF(499, 9099));
    }
}

// With 自动 unticked the Y axis keeps the operator's range, live and paused, whatever the
// readings; ticked again it fits them.
void TestPlotWidget::fixedYAxisIsKept()
{
    PlotWidget plot;
    show(plot);
    feed(plot, ramp(500, 1000), 50);
    plot.updatePlotSlot();

    auto *automatic = control<QCheckBox>(plot, "yAxisAutoBox");
    auto *lowest = control<QSpinBox>(plot, "yAxisMinBox");
    auto *highest = control<QSpinBox>(plot, "yAxisMaxBox");
    QVERIFY(!lowest->isEnabled() && !highest->isEnabled());
    WindowRig::clickIndicator(automatic);
    QVERIFY(!automatic->isChecked());
    QVERIFY(lowest->isEnabled() && highest->isEnabled());
    QCOMPARE(axis(plot, Qt::Vertical)->min(), 0.0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 1000.0);
    for (auto [box, typed] : {std::pair{highest, "3000"}, std::pair{lowest, "200"}}) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Enter);
    }
    QCOMPARE(axis(plot, Qt::Vertical)->min(), 200.0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 3000.0);

    feed(plot, ramp(100, 9000), 10, 500);
    plot.updatePlotSlot();
    QCOMPARE(axis(plot, Qt::Vertical)->min(), 200.0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 3000.0);
    QCOMPARE(plot.trace().points().last(), QPointF(499, 9099));

    gesture(plot, "band 0.1 0.3");
    QVERIFY(plot.isPaused());
    QCOMPARE(axis(plot, Qt::Vertical)->min(), 200.0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 3000.0);

    // The two ends keep their order.
    QCOMPARE(lowest->maximum(), 2999);
    QCOMPARE(highest->minimum(), 201);

    WindowRig::clickIndicator(automatic);
    QVERIFY(automatic->isChecked());
    const double first = std::ceil(axis(plot, Qt::Horizontal)->min());
    const double last = std::floor(axis(plot, Qt::Horizontal)->max());
    QCOMPARE(axis(plot, Qt::Vertical)->min(), 1100 + first - 1);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 1100 + last + 1);
}

// 600,000 readings are drawn as the lowest and highest of each pixel column: a lone spike shows,
// and the drawing holds no more than a column a pixel. Back at 500 the newest 500 are drawn as
// they are.
void TestPlotWidget::manyReadingsAreDrawnByColumn()
{
    PlotWidget plot;
    show(plot);
    auto *points = control<QComboBox>(plot, "pointsBox");
    points->setFocus();
    QTest::keyClick(points, Qt::Key_End);
    QCOMPARE(points->currentText(), QString("600000"));
    QCOMPARE(axis(plot, Qt::Horizontal)->max(), 600000.0);

    Readings readings = cycling(600000);
    readings[432109] = 20000;
    feed(plot, readings, 6451);
    plot.updatePlotSlot();
    const auto columns = plot.trace().columns();
    QVERIFY(plot.trace().points().isEmpty());
    const int pixels = qRound(view(plot)->chart()->plotArea().width());
    QVERIFY2(columns.size() >= pixels && columns.size() <= pixels + 1,
             qPrintable(QString("%1 columns, %2 pixels").arg(columns.size()).arg(pixels)));
    int spikes = 0;
    for (const plotcolumns::Column &column : columns) {
        QCOMPARE(column.low, 1000);
        spikes += column.high == 20000;
    }
    QCOMPARE(spikes, 1);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 20001.0);
    // On the screen: the spike's column in the line's colour up to the spike, the columns beside
    // it only far below.
    const QImage picture = view(plot)->grab().toImage();
    const QColor line = series(plot)->pen().color();
    const QPoint spike = onReading(plot, 432109, 20000);
    QCOMPARE(picture.pixelColor(spike + QPoint(0, 2)), line);
    QVERIFY(picture.pixelColor(spike + QPoint(-10, 2)) != line);
    QVERIFY(picture.pixelColor(spike + QPoint(10, 2)) != line);

    // The stream goes on: the spike moves left, one column at a time.
    feed(plot, cycling(50000), 6451, 600000);
    plot.updatePlotSlot();
    QVERIFY(plot.trace().columns().size() >= pixels && plot.trace().columns().size() <= pixels + 1);

    QTest::keyClick(points, Qt::Key_Home);
    QCOMPARE(points->currentText(), QString("500"));
    QCOMPARE(axis(plot, Qt::Horizontal)->max(), 500.0);
    QCOMPARE(plot.trace().points().size(), 500);
    QVERIFY(plot.trace().columns().isEmpty());
}

void TestPlotWidget::readingUnderTheMouse_data()
{
    QTest::addColumn<int>("count"); // readings shown, 500 or 600000
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<int>("reading"); // the one pointed at
    QTest::addColumn<QPoint>("offset");

    QTest::newRow("on a reading") << 500 << QString() << 123 << QPoint(0, 0);
    QTest::newRow("a little beside it") << 500 << QString() << 321 << QPoint(0, 3);
    QTest::newRow("zoomed in while paused") << 500 << "band 0.4 0.5" << 222 << QPoint(2, -2);
    QTest::newRow("a spike among 600,000") << 600000 << QString() << 432109 << QPoint(0, 2);
}

// The reading nearest the mouse is named with its arrival time to the millisecond and its
// distance, live and paused; it goes when the mouse leaves the chart.
void TestPlotWidget::readingUnderTheMouse()
{
    QFETCH(int, count);
    QFETCH(QString, zoom);
    QFETCH(int, reading);
    QFETCH(QPoint, offset);

    PlotWidget plot;
    show(plot);
    if (count != 500) {
        auto *points = control<QComboBox>(plot, "pointsBox");
        points->setFocus();
        QTest::keyClick(points, Qt::Key_End);
        QCOMPARE(points->currentText(), QString::number(count));
    }
    // Readings far apart in height, so that the one pointed at is the nearest.
    Readings readings(count);
    for (int i = 0; i < count; ++i)
        readings[i] = 1000 + (i * 37) % 400;
    if (count > 500)
        readings[reading] = 20000;
    feed(plot, readings, 6451);
    plot.updatePlotSlot();
    if (!zoom.isEmpty())
        gesture(plot, zoom);
    QVERIFY(plot.readoutText().isEmpty());

    const QString expected =
        QString("%1\n%2 cm").arg(timeText(arrivalOf(reading))).arg(readings.at(reading));
    moveMouse(plot, onReading(plot, reading, readings.at(reading)) + offset, Qt::NoButton);
    QCOMPARE(plot.readoutText(), expected);

    // Gone once the mouse leaves the chart.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view(plot)->viewport(), &leave);
    QVERIFY(plot.readoutText().isEmpty());
}

void TestPlotWidget::settingsRestoredAndStored_data()
{
    QTest::addColumn<QByteArray>("file"); // null: none
    QTest::addColumn<QString>("points");  // shown
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("yMin");
    QTest::addColumn<int>("yMax");
    QTest::addColumn<QStringList>("stored");  // before the operator's changes
    QTest::addColumn<QStringList>("changed"); // after the next count and a click on 自动

    QTest::newRow("no file: the defaults, written")
        << QByteArray() << "500" << true << 0 << 1000
        << QStringList{"plotPoints=500", "plotYAuto=true", "plotYMin=0", "plotYMax=1000"}
        << QStringList{"plotPoints=5000", "plotYAuto=false", "plotYMin=0", "plotYMax=1000"};
    QTest::newRow("the operator's choices")
        << QByteArray("[globalSetting]\nplotPoints=50000\nplotYAuto=false\nplotYMin=100\n"
                      "plotYMax=2500\n")
        << "50000" << false << 100 << 2500
        << QStringList{"plotPoints=50000", "plotYAuto=false", "plotYMin=100", "plotYMax=2500"}
        << QStringList{"plotPoints=600000", "plotYAuto=true", "plotYMin=100", "plotYMax=2500"};
    QTest::newRow("values the chart does not take: defaults, the file as it was")
        << QByteArray("[globalSetting]\nplotPoints=700\nplotYAuto=yes\nplotYMin=-5\n"
                      "plotYMax=1e3\n")
        << "500" << true << 0 << 1000
        << QStringList{"plotPoints=700", "plotYAuto=yes", "plotYMin=-5", "plotYMax=1e3"}
        << QStringList{"plotPoints=5000", "plotYAuto=false", "plotYMin=-5", "plotYMax=1e3"};
    QTest::newRow("ends the wrong way round: both defaults")
        << QByteArray("[globalSetting]\nplotYMin=3000\nplotYMax=2000\n") << "500" << true << 0
        << 1000 << QStringList{"plotPoints=500", "plotYAuto=true", "plotYMin=3000", "plotYMax=2000"}
        << QStringList{"plotPoints=5000", "plotYAuto=false", "plotYMin=3000", "plotYMax=2000"};
}

// The count shown and the Y axis come from setting.ini at start; the operator's changes go back
// into it at once.
void TestPlotWidget::settingsRestoredAndStored()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, points);
    QFETCH(bool, automatic);
    QFETCH(int, yMin);
    QFETCH(int, yMax);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, changed);

    if (!file.isNull()) {
        QFile ini("setting.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file);
    }
    PlotWidget plot;
    show(plot);
    auto *count = control<QComboBox>(plot, "pointsBox");
    auto *autoBox = control<QCheckBox>(plot, "yAxisAutoBox");
    QCOMPARE(count->currentText(), points);
    QCOMPARE(axis(plot, Qt::Horizontal)->max(), points.toDouble());
    QCOMPARE(autoBox->isChecked(), automatic);
    QCOMPARE(control<QSpinBox>(plot, "yAxisMinBox")->value(), yMin);
    QCOMPARE(control<QSpinBox>(plot, "yAxisMaxBox")->value(), yMax);
    QCOMPARE(control<QSpinBox>(plot, "yAxisMaxBox")->isEnabled(), !automatic);
    if (!automatic) {
        QCOMPARE(axis(plot, Qt::Vertical)->min(), double(yMin));
        QCOMPARE(axis(plot, Qt::Vertical)->max(), double(yMax));
    }
    QCOMPARE(storedChartKeys(), stored);

    count->setFocus();
    QTest::keyClick(count, Qt::Key_Down);
    WindowRig::clickIndicator(autoBox);
    QCOMPARE(storedChartKeys(), changed);
}

// In the running window with the simulated sensor: the paused chart keeps its picture while the
// count and the history take every reading; 继续 shows the newest.
void TestPlotWidget::pausedChartLetsTheRestGoOn()
{
    WindowRig rig;
    rig.startSimulator();
    rig.openWindow();
    rig.openLink();
    auto *plot = rig.window->findChild<PlotWidget *>();
    auto *history = rig.find<HistoryView>("resultHistory");
    rig.stream(ramp(600, 1000), 2000);
    QTRY_COMPARE(rig.counted(), 600);
    QTRY_COMPARE(plot->trace().points().value(499), QPointF(499, 1599));

    QTest::mouseClick(rig.button("pausePlotBtn"), Qt::LeftButton);
    const QVector<QPointF> frozen = plot->trace().points();
    rig.stream(ramp(400, 3000), 2000);
    QTRY_COMPARE(rig.counted(), 1000);
    QTRY_COMPARE(history->model()->rowCount(), 1000);
    QVERIFY(history->model()->index(999, 0).data().toString().endsWith(")     3399"));
    QCOMPARE(plot->trace().points(), frozen);

    QTest::mouseClick(rig.button("pausePlotBtn"), Qt::LeftButton);
    QCOMPARE(plot->trace().points().first(), QPointF(0, 1500));
    QCOMPARE(plot->trace().points().last(), QPointF(499, 3399));
    rig.closeLink();
}

// Readings that leave the picture as it is, a steady distance, do not repaint the chart; one that
// moves the line does.
void TestPlotWidget::steadyReadingsRepaintNothing()
{
    PlotWidget plot;
    show(plot);
    PaintCounter painted;
    view(plot)->viewport()->installEventFilter(&painted);
    feed(plot, Readings(500, 1234), 50);
    plot.updatePlotSlot();
    QTRY_VERIFY(painted.paints > 0);
    QApplication::processEvents();

    const int before = painted.paints;
    for (int redraw = 0; redraw < 3; ++redraw) {
        feed(plot, Readings(70, 1234), 7, 500 + 70 * redraw);
        plot.updatePlotSlot();
        // An update asked for is a posted event: it would be painted by now.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QCOMPARE(painted.paints, before);

    feed(plot, {1240}, 1, 710);
    plot.updatePlotSlot();
    QTRY_VERIFY(painted.paints > before);
}

namespace {
// 4-20mA from 600 to 700 cm, PNP from 650 to 900, NPN on with its window not known.
ConfirmedSetup twoWindows()
{
    ConfirmedSetup setup;
    setup.outputs[ConfirmedSetup::MA].min = 600;
    setup.outputs[ConfirmedSetup::MA].max = 700;
    setup.outputs[ConfirmedSetup::PNP].min = 650;
    setup.outputs[ConfirmedSetup::PNP].max = 900;
    setup.outputs[ConfirmedSetup::NPN].on = true;
    return setup;
}
} // namespace

void TestPlotWidget::bandsFollowTheYAxis_data()
{
    QTest::addColumn<QString>("gestures"); // separated by ';', "" for none
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("moved"); // the bands are not where they were before the gesture

    QTest::newRow("live, fitted to the readings") << "" << true << false;
    QTest::newRow("a fixed axis") << "" << false << false;
    QTest::newRow("paused and zoomed in") << "wheel 0.5 3" << true << true;
    QTest::newRow("paused, zoomed in and dragged") << "wheel 0.5 3;drag 0.5 0.9" << true << true;
    QTest::newRow("zoomed on a fixed axis") << "wheel 0.5 3" << false << false;
}

// The windows' bands lie where the Y axis puts their ends, whatever sets the axis; a window
// not known has none.
void TestPlotWidget::bandsFollowTheYAxis()
{
    QFETCH(QString, gestures);
    QFETCH(bool, automatic);
    QFETCH(bool, moved);

    PlotWidget plot;
    show(plot);
    if (!automatic) {
        WindowRig::clickIndicator(control<QCheckBox>(plot, "yAxisAutoBox"));
        control<QSpinBox>(plot, "yAxisMaxBox")->setValue(1200);
    }
    feed(plot, ramp(1000, 0), 100);
    plot.updatePlotSlot();
    plot.showSetup(twoWindows());
    const OutputBands &bands = plot.outputBands();
    const auto bandAt = [&plot](int min, int max) {
        const QRectF area = view(plot)->chart()->plotArea();
        return QRectF(QPointF(area.left(), plot.trace().position(0, max).y()),
                      QPointF(area.right(), plot.trace().position(0, min).y()))
            .intersected(area);
    };
    const QRectF before = bands.band(ConfirmedSetup::MA);
    for (const QString &what : gestures.split(';', Qt::SkipEmptyParts))
        gesture(plot, what);
    QCOMPARE(bands.band(ConfirmedSetup::MA), bandAt(600, 700));
    QCOMPARE(bands.band(ConfirmedSetup::PNP), bandAt(650, 900));
    QVERIFY(!bands.band(ConfirmedSetup::MA).isEmpty());
    QVERIFY(bands.band(ConfirmedSetup::NPN).isEmpty());
    QCOMPARE(bands.band(ConfirmedSetup::MA) != before, moved);
}

// With no window known the chart is drawn as it always was: the same pixels, and no repaint
// for a setup without windows.
void TestPlotWidget::noWindowKnownChangesNoPixel()
{
    PlotWidget plot;
    show(plot);
    feed(plot, cycling(500), 50);
    plot.updatePlotSlot();
    QApplication::processEvents();
    const QImage drawn = view(plot)->grab().toImage();
    PaintCounter painted;
    view(plot)->viewport()->installEventFilter(&painted);

    ConfirmedSetup noWindows;
    noWindows.outputs[ConfirmedSetup::PNP].on = true;
    noWindows.outputs[ConfirmedSetup::PNP].inverse = true;
    plot.showSetup(noWindows);
    QApplication::processEvents();
    QApplication::processEvents();
    QCOMPARE(painted.paints, 0);
    QCOMPARE(view(plot)->grab().toImage(), drawn);

    ConfirmedSetup window = noWindows;
    window.outputs[ConfirmedSetup::PNP].min = 1010;
    window.outputs[ConfirmedSetup::PNP].max = 1030;
    plot.showSetup(window);
    QTRY_VERIFY(painted.paints > 0);
    QVERIFY(view(plot)->grab().toImage() != drawn);
}

namespace {
// Readings spread over [centre - spread, centre + spread] by a fixed seed.
Readings noise(int count, int centre, int spread)
{
    Readings readings;
    quint32 state = 1;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        readings << centre - spread + int((state >> 8) % quint32(2 * spread + 1));
    }
    return readings;
}

// Where two pictures of the same size differ: how many pixels, by how much at most in a
// channel, and the difference itself (black where they agree, red to yellow the more they differ).
struct PictureDifference
{
    int pixels = 0;
    int largest = 0;
    QImage image;
};

PictureDifference difference(const QImage &one, const QImage &other)
{
    const QImage a = one.convertToFormat(QImage::Format_RGB32);
    const QImage b = other.convertToFormat(QImage::Format_RGB32);
    PictureDifference found;
    found.image = QImage(a.size(), QImage::Format_RGB32);
    found.image.fill(Qt::black);
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int delta = qMax(qMax(qAbs(qRed(lineA[x]) - qRed(lineB[x])),
                                        qAbs(qGreen(lineA[x]) - qGreen(lineB[x]))),
                                   qAbs(qBlue(lineA[x]) - qBlue(lineB[x])));
            if (delta == 0)
                continue;
            ++found.pixels;
            found.largest = qMax(found.largest, delta);
            found.image.setPixel(x, y, qRgb(255, qMin(255, 4 * delta), 0));
        }
    }
    return found;
}
} // namespace

void TestPlotWidget::lineLooksAsTheSeriesDrewIt_data()
{
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<int>("yMin"); // the fixed Y axis; yMin = yMax: 自动
    QTest::addColumn<int>("yMax");

    QTest::newRow("noise around 1000 cm") << noise(500, 1000, 50) << 0 << 0;
    Readings zigzag;
    for (int i = 0; i < 500; ++i)
        zigzag << (i % 2 ? 1100 : 900);
    QTest::newRow("a full-height zigzag") << zigzag << 0 << 0;
    QTest::newRow("a ramp") << ramp(500, 2000) << 0 << 0;
    // Spread so wide that the lowest and highest readings lie on the plot area's edges and the
    // line's pen reaches beyond them.
    QTest::newRow("noise between 16,000,000 and 16,700,000 cm")
        << noise(500, 16350000, 350000) << 0 << 0;
    QTest::newRow("noise just under 2^24 cm") << noise(500, 16777115, 100) << 0 << 0;
    // The line crosses the plot area's edges again and again.
    QTest::newRow("a fixed axis cutting the noise") << noise(500, 1000, 50) << 980 << 1020;
}

// The chart draws its own line over an empty series: the picture is the one the series drew of
// the same readings, in the same chart with the same axes and legend. Allowed: antialiasing noise
// in at most 10 pixels, none off by more than 32 of 255 in a channel; none differs today. Clipped
// to the plot area alone, where the chart lets its series reach a little beyond, the line near
// 2^24 differed in 443 pixels, by up to 195.
void TestPlotWidget::lineLooksAsTheSeriesDrewIt()
{
    QFETCH(Readings, readings);
    QFETCH(int, yMin);
    QFETCH(int, yMax);

    PlotWidget plot;
    show(plot);
    if (yMin < yMax) {
        WindowRig::clickIndicator(control<QCheckBox>(plot, "yAxisAutoBox"));
        control<QSpinBox>(plot, "yAxisMaxBox")->setValue(yMax);
        control<QSpinBox>(plot, "yAxisMinBox")->setValue(yMin);
    }
    feed(plot, readings, 50);
    plot.updatePlotSlot();
    QCOMPARE(plot.trace().points().size(), readings.size());
    const double low = axis(plot, Qt::Vertical)->min();
    const double high = axis(plot, Qt::Vertical)->max();
    if (yMin < yMax) {
        QCOMPARE(low, double(yMin));
        QCOMPARE(high, double(yMax));
    }
    const QImage drawn = view(plot)->grab().toImage();

    // The chart as it drew before: the series given the readings, nothing over it.
    for (QGraphicsItem *item : view(plot)->scene()->items())
        if (item == static_cast<const QGraphicsItem *>(&plot.trace()))
            item->hide();
    series(plot)->replace(plot.trace().points());
    QCOMPARE(axis(plot, Qt::Vertical)->min(), low);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), high);
    const QImage before = view(plot)->grab().toImage();
    QCOMPARE(drawn.size(), before.size());

    // Both show the line, not an empty chart each.
    const QRgb line = series(plot)->pen().color().rgb();
    for (const QImage &picture : {drawn, before}) {
        const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
        int inLineColour = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                inLineColour += pixels.pixel(x, y) == line;
        QVERIFY2(inLineColour > 500, qPrintable(QString::number(inLineColour)));
    }

    const PictureDifference found = difference(drawn, before);
    if (found.pixels > 10 || found.largest > 32) {
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString saved = QDir::temp().filePath("tst_plotwidget-" + tag);
        drawn.save(saved + "-drawn.png");
        before.save(saved + "-series.png");
        found.image.save(saved + "-difference.png");
        QFAIL(qPrintable(QStringLiteral("%1 pixels differ, by up to %2: %3-*.png")
                             .arg(found.pixels)
                             .arg(found.largest)
                             .arg(saved)));
    }
}

QTEST_MAIN(TestPlotWidget)
#include "tst_plotwidget.moc"
