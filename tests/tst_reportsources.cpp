#include "commissioning/reportsources.h"
#include "evaluation/evaluationwindow.h"
#include "results/historylog.h"
#include "results/plotwidget.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChartView>

#include <cmath>
#include <memory>

// What a report made in the window prints as its statistics and its chart: the figures of 评估
// while it shows some, else those of the last 1000 readings (the labels' window), and the chart
// view as drawn.
class TestReportSources : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statistics_data();
    void statistics();
    void chartIsTheViewAsDrawn();

private:
    std::unique_ptr<QTemporaryDir> work; // setting.ini of the evaluation window
};

void TestReportSources::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    QVERIFY(QDir::setCurrent(work->path()));
}

void TestReportSources::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
    work.reset();
}

void TestReportSources::statistics_data()
{
    QTest::addColumn<int>("held");           // readings 1, 2, ... held by the history
    QTest::addColumn<QString>("evaluation"); // "shown", "hidden" or "empty" (shown, no figures)
    QTest::addColumn<QString>("span");       // empty: no snapshot
    QTest::addColumn<int>("first");          // the readings the figures are of: first to last
    QTest::addColumn<int>("last");

    QTest::newRow("no readings") << 0 << "hidden" << QString() << 0 << 0;
    QTest::newRow("fewer than 1000") << 10 << "hidden"
                                     << "最近 10 个读数" << 1 << 10;
    QTest::newRow("the last 1000") << 1500 << "hidden"
                                   << "最近 1000 个读数" << 501 << 1500;
    QTest::newRow("评估 open, no figures yet") << 1500 << "empty"
                                               << "最近 1000 个读数" << 501 << 1500;
    // 评估's figures below: 42 readings, 3 to 12 cm.
    QTest::newRow("评估 open") << 1500 << "shown"
                               << "最近 1,000 个读数" << 0 << 0;
}

void TestReportSources::statistics()
{
    QFETCH(int, held);
    QFETCH(QString, evaluation);
    QFETCH(QString, span);
    QFETCH(int, first);
    QFETCH(int, last);

    HistoryLog history;
    ReadingBatch readings;
    for (int distance = 1; distance <= held; ++distance)
        readings << Reading{0, distance};
    history.append(readings);
    EvaluationWindow window;
    if (evaluation != QLatin1String("hidden")) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    EvaluationResult figures;
    figures.statistics.count = 42;
    figures.statistics.mean = 7.5;
    figures.statistics.standardDeviation = 1.25;
    figures.statistics.minimum = 3;
    figures.statistics.maximum = 12;
    figures.readingsPerSecond = 199.5;
    if (evaluation != QLatin1String("empty"))
        window.showResult(figures);

    const auto snapshot = reportsources::statistics(&window, history, 200);

    QCOMPARE(snapshot.has_value(), !span.isEmpty());
    if (!snapshot)
        return;
    QCOMPARE(snapshot->span, span);
    if (first == 0) {
        QCOMPARE(snapshot->count, qint64(42));
        QCOMPARE(snapshot->mean, 7.5);
        QCOMPARE(snapshot->deviation, 1.25);
        QCOMPARE(snapshot->minimum, 3);
        QCOMPARE(snapshot->maximum, 12);
        QCOMPARE(snapshot->ratePerSecond, 199.5);
        return;
    }
    // Whole numbers first to last: mean (first + last) / 2, sample variance n (n + 1) / 12.
    const int count = last - first + 1;
    QCOMPARE(snapshot->count, qint64(count));
    QCOMPARE(snapshot->mean, (first + last) / 2.0);
    QVERIFY(qFuzzyCompare(snapshot->deviation, std::sqrt(count * (count + 1) / 12.0)));
    QCOMPARE(snapshot->minimum, first);
    QCOMPARE(snapshot->maximum, last);
    QCOMPARE(snapshot->ratePerSecond, 200.0);
}

void TestReportSources::chartIsTheViewAsDrawn()
{
    PlotWidget plot;
    plot.resize(600, 400);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    auto *view = plot.findChild<QtCharts::QChartView *>();
    QVERIFY(view);

    const QImage chart = reportsources::chart(plot);

    QVERIFY(!chart.isNull());
    QCOMPARE(chart.size(), view->size() * view->devicePixelRatioF());
    QCOMPARE(chart, view->grab().toImage());
}

QTEST_MAIN(TestReportSources)
#include "tst_reportsources.moc"
