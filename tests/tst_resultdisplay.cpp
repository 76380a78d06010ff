/*
 * Checks what the main window shows by calling its slots by name and reading back child widgets
 * found by object name. Results go in through lines() and stats(), become visible with showTick(),
 * and are read through label() and box(); the plot is fed directly and redrawn by its own tick.
 * The slots run at once in the test's thread, so the labels and the box can be compared right
 * after a call. Each test gets a new window, while the working directory, and with it the settings
 * file, is shared by all of them.
 */
#include "plotwidget.h"
#include "testsupport.h"
#include "widget.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

// The main window's result display, driven through its slots as the statistics worker and the
// timers would: buffered lines, the 70 ms show tick, the plot tick and the clear button.
class TestResultDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void labelsBeforeAndAfterTheFirstTick();
    void tickShowsLinesAndLabels();
    void atMostFiftyLinesPerTick();
    void quietTickShowsNoReadings();
    void updateTickRedrawsThePlot();
    void clearEmptiesAndRestarts();
    void lateLinesAfterClearStayNonNegative();
    void linkEndShowsTheFinalCount_data();
    void linkEndShowsTheFinalCount();
    void fullBoxDropsItsFirstLine();

private:
    // Finds a label by its object name in the form. A name that is not there gives null, which the
    // callers use without a check.
    QLabel *label(const char *name) { return window->findChild<QLabel *>(name); }
    QPlainTextEdit *box() { return window->findChild<QPlainTextEdit *>("resultHistory"); }
    void lines(const QStringList &lines, qint64 count);
    void stats(int reading, float mean, float std);
    // A failed QVERIFY in a helper returns from the helper only: the failure is recorded, but the
    // calling test goes on to its next line.
    void showTick() { QVERIFY(QMetaObject::invokeMethod(window, "showTimerSlot")); }
    static QStringList numbered(int from, int count);

    // A member, so that the directory outlives every window of the run; it is removed when the
    // test object is destroyed.
    QTemporaryDir workDir;
    Widget *window = nullptr;
};

void TestResultDisplay::initTestCase()
{
    // The window reads and writes setting.ini in the working directory.
    QVERIFY(workDir.isValid());
    // Has to come before the first window is built. Qt Test runs initTestCase() once, ahead of the
    // first init().
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestResultDisplay::init()
{
    window = new Widget;
}

void TestResultDisplay::cleanup()
{
    // Qt Test calls cleanup() after a failed test too, so no window is left over to affect the
    // next one.
    delete window;
    window = nullptr;
}

void TestResultDisplay::lines(const QStringList &list, qint64 count)
{
    // The call is matched by slot name and argument type names at run time, so a changed signature
    // fails here and not in the build. The count is the running total and need not match the
    // length of the list.
    QVERIFY(QMetaObject::invokeMethod(window, "showResultMsgSlot", Q_ARG(QStringList, list),
                                      Q_ARG(qint64, count)));
}

void TestResultDisplay::stats(int reading, float mean, float std)
{
    QVERIFY(QMetaObject::invokeMethod(window, "dealedDataSlot", Q_ARG(int, reading),
                                      Q_ARG(float, mean), Q_ARG(float, std)));
}

QStringList TestResultDisplay::numbered(int from, int count)
{
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list << QString("(2024-03-05 14:07:09)     %1").arg(i);
    return list;
}

void TestResultDisplay::labelsBeforeAndAfterTheFirstTick()
{
    lines(numbered(1, 1), 1);
    stats(5, 5, 0);
    // The form's texts until the first tick.
    QCOMPARE(label("HistoryData")->text(), QString("0"));
    QCOMPARE(label("meanDistance")->text(), QString("0.00"));
    QCOMPARE(label("stdDistance")->text(), QString("0.00"));
    // An empty document still has one block, so a count of 1 fits both no line and one line; the
    // text check below tells them apart.
    QCOMPARE(box()->blockCount(), 1);
    QVERIFY(box()->toPlainText().isEmpty());

    showTick();
    QCOMPARE(label("HistoryData")->text(), QString("1"));
    QCOMPARE(label("currentDistance")->text(), QString("5"));
    QCOMPARE(label("meanDistance")->text(), QString("5"));
    QCOMPARE(label("stdDistance")->text(), QString("0"));
}

void TestResultDisplay::tickShowsLinesAndLabels()
{
    lines(numbered(1, 1), 1);
    lines(numbered(2, 1), 2);
    lines(numbered(3, 1), 3);
    // Chosen for the number format of six significant digits: 1234.5678 is cut to 1234.57, and
    // 2500000 needs seven digits before the point and so turns into 2.5e+06.
    stats(1234, 1234.5678f, 2500000.0f);
    showTick();

    QCOMPARE(box()->toPlainText(), numbered(1, 3).join('\n'));
    QCOMPARE(box()->blockCount(), 3);
    QCOMPARE(label("HistoryData")->text(), QString("3"));
    QCOMPARE(label("currentDistance")->text(), QString("1234"));
    QCOMPARE(label("meanDistance")->text(), QString("1234.57"));
    QCOMPARE(label("stdDistance")->text(), QString("2.5e+06"));

    // The next tick appends below what is shown.
    lines(numbered(4, 2), 5);
    showTick();
    QCOMPARE(box()->toPlainText(), numbered(1, 5).join('\n'));
    QCOMPARE(label("HistoryData")->text(), QString("5"));

    // Counts beyond 32 bits are shown as they are.
    lines(numbered(6, 1), 3000000000LL);
    // 3000000000 is above 2147483647, the largest signed 32-bit number, so a count narrowed to int
    // on the way would show as negative.
    showTick();
    QCOMPARE(label("HistoryData")->text(), QString("3000000000"));
    // Only the sign is checked, because the figure depends on how much real time passed between
    // the two ticks.
    QVERIFY(label("DPS")->text().toLongLong() >= 0);
}

void TestResultDisplay::atMostFiftyLinesPerTick()
{
    lines(numbered(1, 120), 120);
    showTick();
    QCOMPARE(box()->blockCount(), 50);
    QCOMPARE(box()->document()->firstBlock().text(), numbered(1, 1).first());
    QCOMPARE(box()->document()->lastBlock().text(), numbered(50, 1).first());
    QCOMPARE(label("HistoryData")->text(), QString("120"));

    // The rest was dropped, not carried over.
    showTick();
    // Had the other 70 lines been kept, this tick would have added fifty of them and the box would
    // hold 100.
    QCOMPARE(box()->blockCount(), 50);
    lines(numbered(121, 1), 121);
    showTick();
    QCOMPARE(box()->blockCount(), 51);
    QCOMPARE(box()->document()->lastBlock().text(), numbered(121, 1).first());
}

void TestResultDisplay::quietTickShowsNoReadings()
{
    lines(numbered(1, 4), 4);
    stats(9, 7.5f, 1.25f);
    showTick();
    // Lets the clock move on between the ticks, so that the 0 expected below stands for no new
    // readings and not for no elapsed time.
    QTest::qWait(20);
    showTick();
    QCOMPARE(label("DPS")->text(), QString("0"));
    QCOMPARE(label("HistoryData")->text(), QString("4"));
    QCOMPARE(label("currentDistance")->text(), QString("9"));
    QCOMPARE(label("meanDistance")->text(), QString("7.5"));
    QCOMPARE(label("stdDistance")->text(), QString("1.25"));
}

void TestResultDisplay::updateTickRedrawsThePlot()
{
    auto *plot = window->findChild<PlotWidget *>();
    QVERIFY(plot);
    auto *series = qobject_cast<QtCharts::QLineSeries *>(
        plot->findChild<QtCharts::QChartView *>()->chart()->series().value(0));
    QVERIFY(series);
    plot->getDataSlot(300);
    plot->getDataSlot(310);
    QCOMPARE(series->count(), 0);
    QVERIFY(QMetaObject::invokeMethod(window, "updateTimerSlot"));
    // The x value is the reading's position in the buffer, starting at 0, and the y value is its
    // distance.
    QCOMPARE(series->pointsVector(), QVector<QPointF>({QPointF(0, 300), QPointF(1, 310)}));
}

void TestResultDisplay::clearEmptiesAndRestarts()
{
    auto *plot = window->findChild<PlotWidget *>();
    auto *series = qobject_cast<QtCharts::QLineSeries *>(
        plot->findChild<QtCharts::QChartView *>()->chart()->series().value(0));
    plot->getDataSlot(300);
    lines(numbered(1, 30), 30);
    stats(300, 300, 0);
    showTick();
    QVERIFY(QMetaObject::invokeMethod(window, "updateTimerSlot"));

    auto *clear = window->findChild<QPushButton *>("clearBtn");
    QVERIFY(clear);
    clear->click();
    QVERIFY(box()->toPlainText().isEmpty());
    // Emptying the box must leave its line limit in place, or the history would grow without bound
    // after a clear.
    QCOMPARE(box()->document()->maximumBlockCount(), 600000);
    // Labels change only at the next tick.
    QCOMPARE(label("HistoryData")->text(), QString("30"));
    clear->click();

    showTick();
    QCOMPARE(label("HistoryData")->text(), QString("0"));
    QCOMPARE(label("currentDistance")->text(), QString("300"));
    // The plot buffer is empty: the drawn curve stays until a reading arrives.
    QVERIFY(QMetaObject::invokeMethod(window, "updateTimerSlot"));
    QCOMPARE(series->count(), 1);
    plot->getDataSlot(77);
    QVERIFY(QMetaObject::invokeMethod(window, "updateTimerSlot"));
    // The new reading sits at x = 0. If the clear had left the buffer filled, the curve would be
    // (0, 300), (1, 77).
    QCOMPARE(series->pointsVector(), QVector<QPointF>({QPointF(0, 77)}));

    lines(numbered(1, 2), 2);
    showTick();
    QCOMPARE(box()->blockCount(), 2);
    QCOMPARE(label("HistoryData")->text(), QString("2"));
}

// Lines the worker sent before it handled the reset arrive after the clear, then the count
// restarts at 1: the readings-per-second figure must not go negative.
void TestResultDisplay::lateLinesAfterClearStayNonNegative()
{
    lines(numbered(1, 50), 5000);
    showTick();
    window->findChild<QPushButton *>("clearBtn")->click();
    lines(numbered(51, 3), 5003);
    QTest::qWait(10);
    showTick();
    QCOMPARE(label("HistoryData")->text(), QString("5003"));
    // The count falls from 5003 to 2, so a plain difference would give -5001 readings for this
    // tick.
    lines(numbered(1, 2), 2);
    QTest::qWait(10);
    showTick();
    QCOMPARE(label("HistoryData")->text(), QString("2"));
    // toLongLong() returns 0 for text that is not a number, which would pass the check for 0 or
    // more; ok rules that out.
    bool ok = false;
    const qint64 rate = label("DPS")->text().toLongLong(&ok);
    QVERIFY(ok);
    QVERIFY2(rate >= 0, qPrintable(label("DPS")->text()));
}

void TestResultDisplay::linkEndShowsTheFinalCount_data()
{
    QTest::addColumn<bool>("lost");
    QTest::newRow("link closed") << false;
    QTest::newRow("link lost") << true;
}

// No tick follows the end of the link: the labels show it at once, and results still on their
// way from the statistics worker complete the count.
void TestResultDisplay::linkEndShowsTheFinalCount()
{
    QFETCH(bool, lost);
    // Set up before any slot runs, because the last check counts the boxes it has caught since
    // then.
    MessageBoxCatcher boxes;
    QVERIFY(QMetaObject::invokeMethod(window, "sendLinkResSlot", Q_ARG(QString, "open"),
                                      Q_ARG(bool, true)));
    // Gives the rate a starting point with no readings. The three readings and the 20 ms that
    // follow then make a figure above 0, so the 0 after the link ends is a real change.
    showTick();
    lines(numbered(1, 3), 3);
    QTest::qWait(20);
    showTick();
    QCOMPARE(label("HistoryData")->text(), QString("3"));
    QVERIFY(label("DPS")->text() != QString("0"));

    lines(numbered(4, 2), 5); // after the last tick
    // The branches need no braces: QVERIFY expands to a single do-while statement, so the else
    // still belongs to this if.
    if (lost)
        QVERIFY(QMetaObject::invokeMethod(window, "linkLostSlot"));
    else
        QVERIFY(QMetaObject::invokeMethod(window, "sendLinkResSlot", Q_ARG(QString, "close"),
                                          Q_ARG(bool, true)));
    QCOMPARE(label("DPS")->text(), QString("0"));
    QCOMPARE(label("HistoryData")->text(), QString("5"));
    // No tick comes after this call either: with the link ended, the slot itself has to update the
    // count, and the rate has to stay at 0.
    lines(numbered(6, 1), 6);
    QCOMPARE(label("HistoryData")->text(), QString("6"));
    QCOMPARE(label("DPS")->text(), QString("0"));
    QCOMPARE(boxes.boxes.size(), lost ? 1 : 0);
}

void TestResultDisplay::fullBoxDropsItsFirstLine()
{
    QStringList full;
    full.reserve(600000);
    for (int i = 0; i < 600000; ++i)
        full << QString::number(i);
    // Filled directly, since at fifty lines a tick it would take 12000 ticks to reach the limit.
    // Each line holds its own index, so the text of the first block tells how many were dropped.
    box()->setPlainText(full.join('\n'));
    QCOMPARE(box()->blockCount(), 600000);

    lines(numbered(1, 1), 1);
    showTick();
    QCOMPARE(box()->blockCount(), 600000);
    QCOMPARE(box()->document()->firstBlock().text(), QString("1"));
    QCOMPARE(box()->document()->lastBlock().text(), numbered(1, 1).first());

    lines(numbered(2, 70), 71);
    showTick();
    QCOMPARE(box()->blockCount(), 600000);
    // Of the 70 lines, fifty are added, numbered 2 to 51. With the one before, 51 old lines (0 to
    // 50) have gone, which leaves 51 at the top.
    QCOMPARE(box()->document()->firstBlock().text(), QString("51"));
    QCOMPARE(box()->document()->lastBlock().text(), numbered(51, 1).first());

    // Nearly full: only what goes beyond the limit is dropped; the view follows the newest.
    full = full.mid(0, 599990);
    box()->setPlainText(full.join('\n'));
    window->show();
    // The view starts at its end, the position from which it is expected to follow new lines.
    box()->verticalScrollBar()->setValue(box()->verticalScrollBar()->maximum());
    lines(numbered(1, 50), 50);
    showTick();
    QCOMPARE(box()->blockCount(), 600000);
    QCOMPARE(box()->document()->firstBlock().text(), QString("40"));
    QCOMPARE(box()->document()->findBlockByNumber(599949).text(), QString("599989"));
    QCOMPARE(box()->document()->findBlockByNumber(599950).text(), numbered(1, 1).first());
    QCOMPARE(box()->document()->lastBlock().text(), numbered(50, 1).first());
    QCOMPARE(box()->verticalScrollBar()->value(), box()->verticalScrollBar()->maximum());
}

QTEST_MAIN(TestResultDisplay)
#include "tst_resultdisplay.moc"
