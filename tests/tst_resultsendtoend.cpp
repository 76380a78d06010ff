#include "results/displayformat.h"
#include "results/historyview.h"
#include "results/plottrace.h"
#include "results/plotwidget.h"
#include "results/statistics.h"
#include "sim/simserver.h"
#include "window/widget.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

// The simulated sensor streams a known sequence over a pseudo-terminal into the running window:
// the labels, the history list and the chart show it.
class TestResultsEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void knownSequenceReachesTheDisplay();
    void steadyRateShowsSteadily();
    void unconnectedTickSlots_data();
    void unconnectedTickSlots();

private:
    // Picks the simulator's port at 921600 baud and connects.
    static void connectTo(Widget &window, const SimServer &sim);
    QTemporaryDir workDir;
};

void TestResultsEndToEnd::initTestCase()
{
    QVERIFY(workDir.isValid());
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestResultsEndToEnd::connectTo(Widget &window, const SimServer &sim)
{
    auto *ports = window.findChild<QComboBox *>("serialPortInfoListBox");
    const int portIndex = ports->findText(sim.portName());
    QVERIFY2(portIndex >= 0, qPrintable(sim.portName()));
    ports->setCurrentIndex(portIndex);
    auto *baud = window.findChild<QComboBox *>("baudRateBox");
    baud->setCurrentIndex(baud->findText("921600"));
    window.findChild<QPushButton *>("openPortBtn")->click();
    QTRY_VERIFY(window.findChild<QPushButton *>("closePortBtn")->isEnabled());
}

void TestResultsEndToEnd::knownSequenceReachesTheDisplay()
{
    SimOptions options;
    options.rate = 0;
    SimServer sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    qputenv("LX40K_EXTRA_PORTS", sim.portName().toLocal8Bit());

    Widget window;
    window.show();
    connectTo(window, sim);
    auto *closeButton = window.findChild<QPushButton *>("closePortBtn");

    // 620 readings: more than the plot keeps, with both ends of the reading range in it.
    QVector<int> sequence;
    for (int i = 0; i < 620; ++i)
        sequence << 2000 + (i * 37) % 101;
    sequence[3] = 0;
    sequence[300] = 16777215;
    QSignalSpy finished(&sim, &SimServer::streamFinished);
    sim.setReadingSequence(sequence);
    sim.setRate(400);
    QVERIFY(finished.wait(10000));
    QCOMPARE(sim.framesSent(), qint64(sequence.size()));

    auto label = [&](const char *name) {
        return window.findChild<QLabel *>(name)->text();
    };
    QTRY_COMPARE(label("HistoryData"), QString::number(sequence.size()));
    QTRY_COMPARE(label("currentDistance"), QString::number(sequence.last()));

    const statistics::MeanStd expected =
        statistics::meanAndStd(sequence.constData(), sequence.size());
    QCOMPARE(label("meanDistance"), displayformat::generalNumber(double(expected.mean)));
    QCOMPARE(label("stdDistance"), displayformat::generalNumber(double(expected.std)));
    QVERIFY(label("DPS").toLongLong() >= 0);

    const QAbstractItemModel *history = window.findChild<HistoryView *>("resultHistory")->model();
    const auto historyLine = [history](int row) {
        return history->index(row, 0).data().toString();
    };
    QCOMPARE(history->rowCount(), sequence.size());
    const QRegularExpression shape(R"(^\(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\)     (\d+)$)");
    for (int row = 0; row < sequence.size(); ++row) {
        const QRegularExpressionMatch match = shape.match(historyLine(row));
        QVERIFY2(match.hasMatch(), qPrintable(historyLine(row)));
        QCOMPARE(match.captured(1).toInt(), sequence.at(row));
    }

    // The chart shows the newest 500 readings.
    auto *plot = window.findChild<PlotWidget *>();
    auto *view = plot->findChild<QChartView *>();
    auto *yAxis = qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Vertical).value(0));
    QTRY_COMPARE(plot->trace().points().size(), 500);
    const QVector<QPointF> points = plot->trace().points();
    for (int i = 0; i < 500; ++i)
        QCOMPARE(points.at(i), QPointF(i, sequence.at(120 + i)));
    QCOMPARE(yAxis->min(), 1999.0);
    QCOMPARE(yAxis->max(), 16777216.0);

    // The clear empties the history and the next reading is counted as the first.
    QTest::mouseClick(window.findChild<QPushButton *>("clearBtn"), Qt::LeftButton);
    QCOMPARE(history->rowCount(), 0);
    sim.setReadingSequence({4242});
    QVERIFY(finished.wait(5000));
    QTRY_COMPARE(label("HistoryData"), QString("1"));
    QTRY_COMPARE(label("currentDistance"), QString("4242"));
    QCOMPARE(label("meanDistance"), QString("0"));
    QCOMPARE(label("stdDistance"), QString("0"));
    QTRY_COMPARE(history->rowCount(), 1);
    QVERIFY(historyLine(0).endsWith(")     4242"));
    QTRY_COMPARE(plot->trace().points(), QVector<QPointF>({QPointF(0, 4242)}));

    window.findChild<QPushButton *>("closePortBtn")->click();
    QTRY_VERIFY(!closeButton->isEnabled());
}

// A steady 20 readings a second bring one or two readings per 70 ms tick; once the first second
// has passed, every tick shows the rate within 10 %. The end of the link shows 0.
void TestResultsEndToEnd::steadyRateShowsSteadily()
{
    SimOptions options;
    options.rate = 20;
    SimServer sim(options);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    qputenv("LX40K_EXTRA_PORTS", sim.portName().toLocal8Bit());

    Widget window;
    window.show();
    connectTo(window, sim);
    auto *count = window.findChild<QLabel *>("HistoryData");
    auto *dps = window.findChild<QLabel *>("DPS");
    // The first second has passed once a second's readings more than the first have come.
    QTRY_VERIFY(count->text().toLongLong() > 0);
    const qint64 first = count->text().toLongLong();
    QTRY_VERIFY_WITH_TIMEOUT(count->text().toLongLong() >= first + 22, 30000);

    // Read at the pace of the ticks, a second's worth: whatever tick came last, its figure is
    // steady.
    QStringList shown;
    QTimer reader;
    connect(&reader, &QTimer::timeout, this, [&shown, dps] { shown << dps->text(); });
    reader.start(70);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 14, 30000);
    reader.stop();
    for (const QString &figure : qAsConst(shown))
        QVERIFY2(figure.toInt() >= 18 && figure.toInt() <= 22, qPrintable(shown.join(' ')));

    window.findChild<QPushButton *>("closePortBtn")->click();
    QTRY_VERIFY(window.findChild<QPushButton *>("openPortBtn")->isEnabled());
    QCOMPARE(dps->text(), QString("0"));
}

void TestResultsEndToEnd::unconnectedTickSlots_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<bool>("panelShows");
    QTest::addColumn<bool>("chartDraws");

    QTest::newRow("showTimerSlot: the result panel's show tick")
        << QByteArray("showTimerSlot") << true << false;
    QTest::newRow("updateTimerSlot: the chart's redraw")
        << QByteArray("updateTimerSlot") << false << true;
}

// The window's tick slots are in no connection of their own, yet each does what its name says,
// and only that. Before a link has opened no tick runs: what the statistics worker and the serial
// worker hand over waits for the slot.
void TestResultsEndToEnd::unconnectedTickSlots()
{
    QFETCH(QByteArray, slot);
    QFETCH(bool, panelShows);
    QFETCH(bool, chartDraws);
    Widget window;
    window.show();
    auto label = [&](const char *name) {
        return window.findChild<QLabel *>(name)->text();
    };
    const QAbstractItemModel *history = window.findChild<HistoryView *>("resultHistory")->model();
    auto *plot = window.findChild<PlotWidget *>();
    const QString countedBefore = label("HistoryData");
    const QString currentBefore = label("currentDistance");

    const ReadingBatch batch = {{1000, 1234}, {1010, 1235}, {1020, 1236}};
    QVERIFY(QMetaObject::invokeMethod(&window, "showResultMsgSlot", Q_ARG(ReadingBatch, batch),
                                      Q_ARG(qint64, 3)));
    QVERIFY(QMetaObject::invokeMethod(&window, "dealedDataSlot", Q_ARG(int, 1236),
                                      Q_ARG(float, 1235.0f), Q_ARG(float, 0.8165f)));
    plot->getDataSlot(batch);
    QCoreApplication::processEvents();
    QCOMPARE(history->rowCount(), 0);
    QCOMPARE(plot->trace().points(), QVector<QPointF>());

    QVERIFY(QMetaObject::invokeMethod(&window, slot.constData()));
    if (panelShows) {
        QCOMPARE(history->rowCount(), 3);
        QVERIFY(history->index(2, 0).data().toString().endsWith(")     1236"));
        QCOMPARE(label("HistoryData"), QStringLiteral("3"));
        QCOMPARE(label("currentDistance"), QStringLiteral("1236"));
    } else {
        QCOMPARE(history->rowCount(), 0);
        QCOMPARE(label("HistoryData"), countedBefore);
        QCOMPARE(label("currentDistance"), currentBefore);
    }
    const QVector<QPointF> drawn = {{0, 1234}, {1, 1235}, {2, 1236}};
    QCOMPARE(plot->trace().points(), chartDraws ? drawn : QVector<QPointF>());
}

QTEST_MAIN(TestResultsEndToEnd)
#include "tst_resultsendtoend.moc"
