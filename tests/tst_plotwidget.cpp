/*
 * Checks the distance chart by handing it readings, asking for a redraw and inspecting the axes
 * and the line series inside the widget. A curve is looked at only after updatePlotSlot has run,
 * so tests feed first and redraw second. The expected curve holds the latest 500 readings,
 * numbered from 0, with a vertical range from one below the smallest to one above the largest. The
 * image tests save into temporary folders, and the failure test uses the whole window, since that
 * is what shows the box.
 */
#include "results/plotwidget.h"
#include "testsupport.h"
#include "window/widget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <numeric>

using namespace QtCharts;
using Readings = QVector<int>;

namespace {
// Hands the readings to the chart in batches of batchSize, as the serial worker's arrivals.
void feed(PlotWidget &plot, const Readings &readings, int batchSize)
{
    // The last batch may be shorter: 500 readings at 499 arrive as 499 and 1. batchSize must be at
    // least 1, or the loop never advances.
    for (int start = 0; start < readings.size(); start += batchSize) {
        ReadingBatch batch;
        for (int reading : readings.mid(start, batchSize))
            batch.append({0, reading});
        plot.getDataSlot(batch);
    }
}

Readings cycling(int count)
{
    Readings readings;
    // Repeats 1000 to 1049, so 50 or more readings give a vertical range of 999 to 1050.
    for (int i = 0; i < count; ++i)
        readings << 1000 + i % 50;
    return readings;
}
} // namespace

// The distance chart: set-up, the 500-reading buffer, redraws, clear and the image save.
class TestPlotWidget : public QObject
{
    Q_OBJECT

private slots:
    void beforeTheFirstReading();
    void dragZoomsTheHorizontalRange();
    void redraw_data();
    void redraw();
    void emptyBufferKeepsTheCurve();
    void clearRestartsTheCurve();
    void saveImage_data();
    void saveImage();
    void failedSaveIsReported();

private:
    static QChartView *view(PlotWidget &plot) { return plot.findChild<QChartView *>(); }
    static QValueAxis *axis(PlotWidget &plot, Qt::Orientation orientation)
    {
        // value(0) gives null for an empty list, and the cast passes null on, so a missing axis
        // does not read past the end. The chart keeps ownership.
        return qobject_cast<QValueAxis *>(view(plot)->chart()->axes(orientation).value(0));
    }
    static QLineSeries *series(PlotWidget &plot)
    {
        return qobject_cast<QLineSeries *>(view(plot)->chart()->series().value(0));
    }
};

// What the operator sees before the first reading: both axes 0 to 500, the legend's name.
void TestPlotWidget::beforeTheFirstReading()
{
    PlotWidget plot;
    QCOMPARE(series(plot)->name(), QString("数据点"));
    QVERIFY(view(plot)->chart()->legend()->isVisible());
    QCOMPARE(axis(plot, Qt::Horizontal)->min(), 0.0);
    QCOMPARE(axis(plot, Qt::Horizontal)->max(), 500.0);
    QCOMPARE(axis(plot, Qt::Vertical)->min(), 0.0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 500.0);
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
    // With 501 readings, 499 gives batches of 499 and 2, the second running over the buffer's end.
    // The last size hands over everything at once, up to 1700 readings for a buffer of 500.
    for (int batchSize : {1, 7, 499, int(readings.size())}) {
        PlotWidget plot;
        feed(plot, readings, batchSize);
        plot.updatePlotSlot();

        QCOMPARE(axis(plot, Qt::Vertical)->min(), low);
        QCOMPARE(axis(plot, Qt::Vertical)->max(), high);
        const QVector<QPointF> drawn = series(plot)->pointsVector();
        QCOMPARE(drawn.size(), points);
        QCOMPARE(drawn.first(), first);
        QCOMPARE(drawn.last(), last);
        // x is the place in the buffer, not a running count, so it starts at 0 even after readings
        // have dropped out.
        for (int i = 0; i < drawn.size(); ++i)
            QCOMPARE(drawn.at(i).x(), double(i));
        QCOMPARE(axis(plot, Qt::Horizontal)->max(), 500.0);
        // The first batch size sets the reference that the other sizes are compared with.
        if (firstDrawn.isEmpty())
            firstDrawn = drawn;
        QCOMPARE(drawn, firstDrawn);

        // A second redraw with the same buffer draws the same curve.
        plot.updatePlotSlot();
        QCOMPARE(series(plot)->pointsVector(), drawn);
    }
}

void TestPlotWidget::emptyBufferKeepsTheCurve()
{
    PlotWidget plot;
    // With nothing to draw, the axis keeps its starting range instead of being computed from no
    // readings.
    plot.updatePlotSlot();
    QCOMPARE(series(plot)->count(), 0);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 500.0);
}

void TestPlotWidget::clearRestartsTheCurve()
{
    PlotWidget plot;
    feed(plot, {10, 20, 30}, 3);
    plot.updatePlotSlot();
    // Clearing empties the buffer but not the drawn curve: the three points and the upper end of
    // 31 stay until a new reading is drawn. A second clear on the empty buffer changes nothing.
    plot.clearPoints();
    plot.clearPoints();
    plot.updatePlotSlot();
    QCOMPARE(series(plot)->count(), 3);
    QCOMPARE(axis(plot, Qt::Vertical)->max(), 31.0);

    // The new reading stands alone at x = 0 with a range of 41 to 43, so nothing of 10, 20, 30 was
    // kept.
    feed(plot, {42}, 1);
    plot.updatePlotSlot();
    QCOMPARE(series(plot)->pointsVector(), QVector<QPointF>({QPointF(0, 42)}));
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

QTEST_MAIN(TestPlotWidget)
#include "tst_plotwidget.moc"
