#include "results/historyview.h"
#include "results/resultpanel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The result labels and the history list with the texts the window's form starts them with.
struct ResultForm
{
    ResultForm()
    {
        auto *layout = new QVBoxLayout(&window);
        const QList<QWidget *> controls = {currentDistance, meanDistance, stdDistance,
                                           HistoryData,     DPS,          resultHistory};
        for (QWidget *control : controls)
            layout->addWidget(control);
    }
    ResultPanel::Controls controls() const
    {
        return {currentDistance, meanDistance, stdDistance, HistoryData, DPS, resultHistory};
    }
    QStringList labels() const
    {
        return {HistoryData->text(), currentDistance->text(), meanDistance->text(),
                stdDistance->text()};
    }

    QWidget window;
    QLabel *currentDistance = new QLabel(QStringLiteral("0.00"), &window);
    QLabel *meanDistance = new QLabel(QStringLiteral("0.00"), &window);
    QLabel *stdDistance = new QLabel(QStringLiteral("0.00"), &window);
    QLabel *HistoryData = new QLabel(QStringLiteral("0"), &window);
    QLabel *DPS = new QLabel(QStringLiteral("0"), &window);
    HistoryView *resultHistory = new HistoryView(&window);
};

const qint64 arrival = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)).toMSecsSinceEpoch();

// Readings from..from+count-1, each with its own number as the distance.
ReadingBatch readings(int from, int count)
{
    ReadingBatch batch;
    for (int i = from; i < from + count; ++i)
        batch.append({arrival, i});
    return batch;
}

QString line(int reading)
{
    return QStringLiteral("(2024-03-05 14:07:09)     %1").arg(reading);
}

QStringList numbered(int from, int count)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list << line(i);
    return list;
}

// One event of a script: what the statistics worker, the ticks, the link or the operator bring.
struct Step
{
    enum Kind { Results, Statistics, Tick, Pause, LinkClosed, Clear } kind;
    ReadingBatch batch = {};
    qint64 count = 0;
    int reading = 0;
    float mean = 0;
    float std = 0;
    int ms = 0;
};
using Script = QVector<Step>;

Step results(int from, int lines, qint64 count)
{
    return {Step::Results, readings(from, lines), count};
}
Step figures(int reading, float mean, float std)
{
    return {Step::Statistics, {}, 0, reading, mean, std};
}
const Step tick{Step::Tick};
Step pause(int ms)
{
    return {Step::Pause, {}, 0, 0, 0, 0, ms};
}
const Step linkClosed{Step::LinkClosed};
const Step clear{Step::Clear};

void run(ResultPanel &panel, const Script &script)
{
    for (const Step &step : script) {
        switch (step.kind) {
        case Step::Results:
            panel.addReadings(step.batch, step.count);
            break;
        case Step::Statistics:
            panel.setStatistics(step.reading, step.mean, step.std);
            break;
        case Step::Tick:
            panel.showTick();
            break;
        case Step::Pause:
            QTest::qWait(step.ms);
            break;
        case Step::LinkClosed:
            panel.linkClosed();
            break;
        case Step::Clear:
            panel.clear();
            break;
        }
    }
}

QString shownLine(const HistoryView &view, int row)
{
    return view.model()->index(row, 0).data().toString();
}

QStringList boxLines(const HistoryView &view)
{
    QStringList lines;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        lines << shownLine(view, row);
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Script)

// The result labels and the history list, driven as the statistics worker, the 70 ms ticks, the
// link and the clear button do.
class TestResultPanel : public QObject
{
    Q_OBJECT

private slots:
    void scripts_data();
    void scripts();
    void ticksFollowTheLink();
    void fullHistoryDropsItsOldestLines();
    void dropsFollowTheCount();
};

void TestResultPanel::scripts_data()
{
    QTest::addColumn<Script>("script");
    // HistoryData, currentDistance, meanDistance, stdDistance
    QTest::addColumn<QStringList>("labels");
    // Always a figure of 0 or more; besides, "" checks nothing more, ">0" a positive figure.
    QTest::addColumn<QString>("dps");
    QTest::addColumn<QStringList>("box");
    QTest::addColumn<int>("clears");

    const QStringList formTexts = {"0", "0.00", "0.00", "0.00"};
    const Script opened = {tick, results(1, 3, 3), pause(20), tick};
    const Script shown30 = {results(1, 30, 30), figures(300, 300, 0), tick};

    QTest::newRow("results wait for the tick")
        << Script{results(1, 1, 1), figures(5, 5, 0)} << formTexts << "0" << QStringList() << 0;
    QTest::newRow("the tick shows them")
        << Script{results(1, 1, 1), figures(5, 5, 0), tick} << QStringList{"1", "5", "5", "0"}
        << "0" << numbered(1, 1) << 0;
    QTest::newRow("figures in the general format")
        << Script{results(1, 1, 1), results(2, 1, 2), results(3, 1, 3),
                  figures(1234, 1234.5678f, 2500000.0f), tick}
        << QStringList{"3", "1234", "1234.57", "2.5e+06"} << "" << numbered(1, 3) << 0;
    QTest::newRow("the next tick appends below")
        << Script{results(1, 3, 3), tick, results(4, 2, 5), tick} << QStringList{"5", "0", "0", "0"}
        << "" << numbered(1, 5) << 0;
    QTest::newRow("counts beyond 32 bits")
        << Script{results(1, 1, 3000000000LL), tick} << QStringList{"3000000000", "0", "0", "0"}
        << "" << numbered(1, 1) << 0;
    QTest::newRow("every reading between two ticks")
        << Script{results(1, 120, 120), tick} << QStringList{"120", "0", "0", "0"} << ""
        << numbered(1, 120) << 0;
    QTest::newRow("batches of any size, none dropped")
        << Script{results(1, 1, 1),
                  results(2, 2000, 2001),
                  tick,
                  tick,
                  results(2002, 1, 2002),
                  tick}
        << QStringList{"2002", "0", "0", "0"} << "" << numbered(1, 2002) << 0;
    QTest::newRow("a quiet tick shows no readings")
        << Script{results(1, 4, 4), figures(9, 7.5f, 1.25f), tick, pause(20), tick}
        << QStringList{"4", "9", "7.5", "1.25"} << "0" << numbered(1, 4) << 0;
    QTest::newRow("readings between ticks show a rate")
        << opened << QStringList{"3", "0", "0", "0"} << ">0" << numbered(1, 3) << 0;

    // No tick follows the end of the link: what waited shows at once, and results still on their
    // way from the statistics worker show as they come, until the link opens again.
    QTest::newRow("the link ends before any tick")
        << Script{results(1, 2, 2), linkClosed} << QStringList{"2", "0", "0", "0"} << "0"
        << numbered(1, 2) << 0;
    QTest::newRow("the link end shows 0, the count and every reading")
        << opened + Script{results(4, 2, 5), figures(5, 4.5f, 1.5f), linkClosed}
        << QStringList{"5", "5", "4.5", "1.5"} << "0" << numbered(1, 5) << 0;
    QTest::newRow("late results show at once")
        << opened + Script{results(4, 2, 5), linkClosed, results(6, 1, 6), figures(6, 5, 2)}
        << QStringList{"6", "6", "5", "2"} << "0" << numbered(1, 6) << 0;
    QTest::newRow("late results after a tick show at once too")
        << opened + Script{results(4, 2, 5), linkClosed, tick, results(6, 1, 6)}
        << QStringList{"6", "0", "0", "0"} << "0" << numbered(1, 6) << 0;

    // The clear empties the history and restarts the count; the labels change at the next tick.
    QTest::newRow("clear empties the history")
        << shown30 + Script{clear} << QStringList{"30", "300", "300", "0"} << "" << QStringList()
        << 1;
    QTest::newRow("the tick after a clear")
        << shown30 + Script{clear, clear, tick} << QStringList{"0", "300", "300", "0"} << ""
        << QStringList() << 2;
    QTest::newRow("lines after a clear")
        << shown30 + Script{clear, tick, results(1, 2, 2), tick}
        << QStringList{"2", "300", "300", "0"} << "" << numbered(1, 2) << 1;
    QTest::newRow("a clear keeps the lines not shown yet")
        << Script{results(1, 3, 3), clear, tick} << QStringList{"0", "0", "0", "0"} << ""
        << numbered(1, 3) << 1;
    // Lines the worker sent before it handled the reset arrive after the clear, then the count
    // restarts at 1: the readings-per-second figure must not go negative.
    const Script late = {results(1, 50, 5000), tick, clear, results(51, 3, 5003), pause(10), tick};
    QTest::newRow("late lines after a clear")
        << late << QStringList{"5003", "0", "0", "0"} << "" << numbered(51, 3) << 1;
    QTest::newRow("the count restarts after late lines")
        << late + Script{results(1, 2, 2), pause(10), tick} << QStringList{"2", "0", "0", "0"} << ""
        << numbered(51, 3) + numbered(1, 2) << 1;
}

void TestResultPanel::scripts()
{
    QFETCH(Script, script);
    QFETCH(QStringList, labels);
    QFETCH(QString, dps);
    QFETCH(QStringList, box);
    QFETCH(int, clears);

    ResultForm form;
    ResultPanel panel(form.controls());
    QSignalSpy cleared(&panel, &ResultPanel::cleared);
    run(panel, script);

    QCOMPARE(form.labels(), labels);
    bool isFigure = false;
    const qint64 rate = form.DPS->text().toLongLong(&isFigure);
    QVERIFY2(isFigure && rate >= 0, qPrintable(form.DPS->text()));
    if (dps == QLatin1String(">0"))
        QVERIFY2(rate > 0, qPrintable(form.DPS->text()));
    else if (!dps.isEmpty())
        QCOMPARE(form.DPS->text(), dps);
    QCOMPARE(boxLines(*form.resultHistory), box);
    QCOMPARE(form.resultHistory->log().capacity(), 600000);
    QCOMPARE(cleared.count(), clears);
}

// The ticks run only while the link is open: both every 70 ms, the update tick asking for a
// plot redraw.
void TestResultPanel::ticksFollowTheLink()
{
    ResultForm form;
    ResultPanel panel(form.controls());
    QSignalSpy redraws(&panel, &ResultPanel::plotRedrawDue);
    panel.addReadings(readings(1, 2), 2);
    // The ticks are timers: with none to wait for, some of their intervals pass.
    QTest::qWait(200);
    QVERIFY(!panel.isShowing());
    QCOMPARE(redraws.count(), 0);
    QCOMPARE(form.HistoryData->text(), QStringLiteral("0"));

    QElapsedTimer clock;
    clock.start();
    panel.linkOpened();
    QVERIFY(panel.isShowing());
    QTRY_COMPARE(boxLines(*form.resultHistory), numbered(1, 2));
    QCOMPARE(form.HistoryData->text(), QStringLiteral("2"));
    QTRY_VERIFY(redraws.count() >= 10);
    // A tick may come a little early, never a whole interval.
    QVERIFY2(clock.elapsed() >= 10 * 60, qPrintable(QString::number(clock.elapsed())));

    // The end redraws the chart once; lines that come while the link is closed show at once.
    redraws.clear();
    panel.linkClosed();
    QVERIFY(!panel.isShowing());
    QCOMPARE(redraws.count(), 1);
    panel.addReadings(readings(3, 1), 3);
    QCOMPARE(boxLines(*form.resultHistory), numbered(1, 3));
    QCOMPARE(form.HistoryData->text(), QStringLiteral("3"));
    QTest::qWait(200);
    QCOMPARE(redraws.count(), 1);

    // Opened again, lines wait for the ticks.
    panel.linkOpened();
    QVERIFY(panel.isShowing());
    panel.addReadings(readings(4, 1), 4);
    QCOMPARE(boxLines(*form.resultHistory), numbered(1, 3));
    QTRY_COMPARE(boxLines(*form.resultHistory), numbered(1, 4));
    QTRY_VERIFY(redraws.count() > 1);
}

// The drops the serial worker reports for each link add up over the same span as the count: from
// the clear, across links, shown after the link ends.
void TestResultPanel::dropsFollowTheCount()
{
    ResultForm form;
    QLabel dropped(&form.window);
    ResultPanel::Controls controls = form.controls();
    controls.droppedReadings = &dropped;
    ResultPanel panel(controls);
    form.window.show();
    const auto shown = [&dropped] {
        return dropped.isVisible() ? dropped.text() : QString();
    };
    QCOMPARE(shown(), QString());

    panel.linkOpened();
    panel.setLinkDrops(523);
    QCOMPARE(shown(), QStringLiteral("已丢弃 523"));
    panel.setLinkDrops(364894); // the worker's total for the link, not an increment
    QCOMPARE(shown(), QStringLiteral("已丢弃 364894"));
    panel.linkClosed();
    QCOMPARE(shown(), QStringLiteral("已丢弃 364894"));

    // The next link's worker counts from zero again.
    panel.linkOpened();
    QCOMPARE(shown(), QStringLiteral("已丢弃 364894"));
    panel.setLinkDrops(6);
    QCOMPARE(shown(), QStringLiteral("已丢弃 364900"));

    // The clear restarts it with the count, also in the middle of a link.
    panel.clear();
    QCOMPARE(shown(), QString());
    panel.setLinkDrops(10);
    QCOMPARE(shown(), QStringLiteral("已丢弃 4"));
    panel.linkClosed();
    panel.linkOpened();
    panel.setLinkDrops(1);
    QCOMPARE(shown(), QStringLiteral("已丢弃 5"));
    QCOMPARE(panel.droppedTotal(), qint64(5));
}

void TestResultPanel::fullHistoryDropsItsOldestLines()
{
    ResultForm form;
    ResultPanel panel(form.controls());
    const HistoryView &view = *form.resultHistory;
    const QAbstractItemModel &shown = *view.model();

    run(panel, {results(1, 600000, 600000), tick});
    QCOMPARE(shown.rowCount(), 600000);
    QCOMPARE(shownLine(view, 0), line(1));
    QCOMPARE(shownLine(view, 599999), line(600000));

    run(panel, {results(600001, 1, 600001), tick});
    QCOMPARE(shown.rowCount(), 600000);
    QCOMPARE(shownLine(view, 0), line(2));
    QCOMPARE(shownLine(view, 599999), line(600001));

    run(panel, {results(600002, 70, 600071), tick});
    QCOMPARE(shown.rowCount(), 600000);
    QCOMPARE(shownLine(view, 0), line(72));
    QCOMPARE(shownLine(view, 599999), line(600071));

    // Nearly full: only what goes beyond the limit is dropped; the view follows the newest.
    run(panel, {clear, results(1, 599990, 599990), tick});
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    const QScrollBar *bar = view.verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());
    run(panel, {results(599991, 50, 600040), tick});
    QCOMPARE(shown.rowCount(), 600000);
    QCOMPARE(shownLine(view, 0), line(41));
    QCOMPARE(shownLine(view, 599949), line(599990));
    QCOMPARE(shownLine(view, 599950), line(599991));
    QCOMPARE(shownLine(view, 599999), line(600040));
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(view.viewport()->rect().contains(view.visualRect(shown.index(599999, 0))));
}

QTEST_MAIN(TestResultPanel)
#include "tst_resultpanel.moc"
