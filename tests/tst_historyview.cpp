#include "results/historymodel.h"
#include "results/historyview.h"
#include "windowrig.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <numeric>

namespace {

const qint64 arrival = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)).toMSecsSinceEpoch();

// Readings from..from+count-1, each with its own number as the distance.
ReadingBatch readings(int from, int count)
{
    ReadingBatch batch;
    for (int n = from; n < from + count; ++n)
        batch.append({arrival, n});
    return batch;
}

QString lines(const QList<int> &numbers)
{
    QStringList text;
    for (int n : numbers)
        text << QStringLiteral("(2024-03-05 14:07:09)     %1").arg(n);
    return text.join(QLatin1Char('\n'));
}

// What the operator does: click a row (its number, or the row in the middle of the view), press
// a key, turn the mouse wheel (row: notches, up when positive) or empty the list (清空).
struct Action
{
    enum Kind { ClickRow, ClickMiddle, Key, Wheel, Clear } kind;
    int row = 0;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
using Actions = QVector<Action>;

Action click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Action::ClickRow, row, Qt::Key_unknown, modifiers};
}
const Action clickMiddle{Action::ClickMiddle};
Action key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Action::Key, 0, key, modifiers};
}
Action wheelUp(int notches)
{
    return {Action::Wheel, notches};
}
Action wheelDown(int notches)
{
    return {Action::Wheel, -notches};
}
const Action clear{Action::Clear};

// The view is at the bottom and shows the newest line.
bool showsNewest(const HistoryView &view)
{
    const QScrollBar *bar = view.verticalScrollBar();
    const int newest = view.model()->rowCount() - 1;
    return bar->value() == bar->maximum() &&
           view.viewport()->rect().contains(view.visualRect(view.model()->index(newest, 0)));
}

// A history list of its own window, about fifteen lines high (and `taller` pixels), filled with
// readings 1..filled.
struct ShownHistory
{
    ShownHistory(int capacity, int filled, int taller = 0) : view(capacity, nullptr)
    {
        view.resize(320, 15 * view.fontMetrics().lineSpacing() + taller);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.appendReadings(readings(1, filled));
        next = filled + 1;
        QCoreApplication::processEvents();
    }
    void perform(const Actions &actions)
    {
        for (const Action &action : actions) {
            switch (action.kind) {
            case Action::ClickRow:
                QTest::mouseClick(view.viewport(), Qt::LeftButton, action.modifiers,
                                  view.visualRect(view.model()->index(action.row, 0)).center());
                break;
            case Action::ClickMiddle:
                QTest::mouseClick(view.viewport(), Qt::LeftButton, action.modifiers,
                                  view.viewport()->rect().center());
                break;
            case Action::Key:
                QTest::keyClick(&view, action.key, action.modifiers);
                break;
            case Action::Wheel: {
                const QPoint at = view.viewport()->rect().center();
                QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(),
                                  QPoint(0, 120 * action.row), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(view.viewport(), &wheel);
                break;
            }
            case Action::Clear:
                view.clear();
                break;
            }
        }
    }
    void append(int count)
    {
        view.appendReadings(readings(next, count));
        next += count;
        QCoreApplication::processEvents();
    }
    QString copied()
    {
        QApplication::clipboard()->setText(QStringLiteral("nothing copied"));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text();
    }
    QString topLine() const { return view.indexAt(QPoint(2, 2)).data().toString(); }
    QString line(int row) const { return view.model()->index(row, 0).data().toString(); }
    // Readings are numbered from 1 and the history holds the newest: where reading n is.
    int readingAt(int row) const { return next - view.model()->rowCount() + row; }
    int rowOf(int reading) const { return reading - (next - view.model()->rowCount()); }
    bool showsNewest() const { return ::showsNewest(view); }

    HistoryView view;
    int next = 1;
};

// What a widget has painted since it was watched.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }
};

// Until the widget has painted all it is to paint: the event loop may lay a list out, and ask
// for a paint, in one pass and paint in the next.
void settle(QWidget *widget)
{
    for (int quietPasses = 0; quietPasses < 2;) {
        const PaintWatch watch(widget);
        QCoreApplication::processEvents();
        quietPasses = watch.painted.isEmpty() ? quietPasses + 1 : 0;
    }
}

// What the window shows of a widget (the offscreen platform's backing store, the X server's
// picture on a display), and the widget painted afresh.
QImage shownPicture(QWidget *widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
QImage freshPicture(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

enum class Place { Newest, Kept, Oldest };
enum class Clicked { Newest, Middle };

// First and last row of a signal, or nothing.
using Rows = QList<int>;
Rows rowsOf(const QSignalSpy &spy)
{
    if (spy.isEmpty())
        return {};
    const QList<QVariant> &last = spy.last();
    if (last.at(0).canConvert<QModelIndex>() && last.at(0).toModelIndex().isValid())
        return {last.at(0).toModelIndex().row(), last.at(1).toModelIndex().row()};
    return {last.at(1).toInt(), last.at(2).toInt()};
}

} // namespace

Q_DECLARE_METATYPE(Actions)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Clicked)

// The history list as the operator uses it: selecting and copying lines, scrolling back while
// readings keep coming.
class TestHistoryView : public QObject
{
    Q_OBJECT

private slots:
    void modelTellsEachAppend_data();
    void modelTellsEachAppend();
    void copiesTheSelectedLines_data();
    void copiesTheSelectedLines();
    void selectionStaysOnItsReadings_data();
    void selectionStaysOnItsReadings();
    void followsTheNewestUnlessScrolledUp_data();
    void followsTheNewestUnlessScrolledUp();
    void aClickedLineStaysWhileReadingsCome_data();
    void aClickedLineStaysWhileReadingsCome();
    void aClickedLineStaysInTheRunningWindow();
    void looksLikeATextBox();
    void paintsOnlyTheLinesThatComeIntoView_data();
    void paintsOnlyTheLinesThatComeIntoView();
    void paintsLinesAsTheStyleDoes_data();
    void paintsLinesAsTheStyleDoes();
};

void TestHistoryView::modelTellsEachAppend_data()
{
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("appended");
    QTest::addColumn<Rows>("inserted");
    QTest::addColumn<Rows>("changed");

    // A history of 10.
    QTest::newRow("filling") << 3 << 4 << Rows{3, 6} << Rows{};
    QTest::newRow("filling up exactly") << 6 << 4 << Rows{6, 9} << Rows{};
    QTest::newRow("filling up and beyond") << 8 << 5 << Rows{8, 9} << Rows{0, 9};
    QTest::newRow("full") << 10 << 3 << Rows{} << Rows{0, 9};
    QTest::newRow("an empty batch") << 5 << 0 << Rows{} << Rows{};
    QTest::newRow("a batch larger than the history") << 0 << 25 << Rows{0, 9} << Rows{0, 9};
}

// Rows are inserted while the history fills, each keeping its reading; once full the count stays
// and one change covers every row: a view repaints what it shows without laying out any row.
void TestHistoryView::modelTellsEachAppend()
{
    QFETCH(int, filled);
    QFETCH(int, appended);
    QFETCH(Rows, inserted);
    QFETCH(Rows, changed);

    HistoryModel model(10);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.append(readings(1, filled));
    QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.append(readings(filled + 1, appended));
    QCOMPARE(insertions.size(), inserted.isEmpty() ? 0 : 1);
    QCOMPARE(rowsOf(insertions), inserted);
    QCOMPARE(changes.size(), changed.isEmpty() ? 0 : 1);
    QCOMPARE(rowsOf(changes), changed);
    const int last = filled + appended;
    QCOMPARE(model.rowCount(), qMin(10, last));
    if (last > 0)
        QCOMPARE(model.index(model.rowCount() - 1, 0).data().toString(), lines({last}));

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.clear();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void TestHistoryView::copiesTheSelectedLines_data()
{
    QTest::addColumn<Actions>("actions");
    QTest::addColumn<QString>("copied");

    QTest::newRow("nothing selected") << Actions{} << "nothing copied";
    QTest::newRow("one line") << Actions{click(2)} << lines({3});
    QTest::newRow("a run") << Actions{click(1), click(4, Qt::ShiftModifier)} << lines({2, 3, 4, 5});
    QTest::newRow("a run picked upwards")
        << Actions{click(4), click(1, Qt::ShiftModifier)} << lines({2, 3, 4, 5});
    QTest::newRow("lines picked one by one, in order")
        << Actions{click(6), click(0, Qt::ControlModifier), click(3, Qt::ControlModifier)}
        << lines({1, 4, 7});
    QTest::newRow("a run and a line")
        << Actions{click(5), click(7, Qt::ShiftModifier), click(1, Qt::ControlModifier)}
        << lines({2, 6, 7, 8});
    QTest::newRow("by keyboard") << Actions{click(2), key(Qt::Key_Down, Qt::ShiftModifier),
                                            key(Qt::Key_Down, Qt::ShiftModifier)}
                                 << lines({3, 4, 5});
    QTest::newRow("everything") << Actions{key(Qt::Key_A, Qt::ControlModifier)}
                                << lines({1, 2, 3, 4, 5, 6, 7, 8});
}

void TestHistoryView::copiesTheSelectedLines()
{
    QFETCH(Actions, actions);
    QFETCH(QString, copied);
    ShownHistory history(100, 8);
    history.perform(actions);
    QCOMPARE(history.copied(), copied);
}

void TestHistoryView::selectionStaysOnItsReadings_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<Actions>("before");
    QTest::addColumn<int>("appended");
    QTest::addColumn<Actions>("after");
    QTest::addColumn<QString>("copied");

    // Ten readings; rows 3 to 5 hold readings 4 to 6 until newer readings push them up.
    const Actions fourToSix = {click(3), click(5, Qt::ShiftModifier)};
    QTest::newRow("while filling") << 20 << fourToSix << 5 << Actions{} << lines({4, 5, 6});
    QTest::newRow("full, moved up") << 10 << fourToSix << 3 << Actions{} << lines({4, 5, 6});
    QTest::newRow("partly pushed out") << 10 << fourToSix << 4 << Actions{} << lines({5, 6});
    QTest::newRow("pushed out") << 10 << fourToSix << 8 << Actions{} << "nothing copied";
    QTest::newRow("a batch larger than the history")
        << 10 << fourToSix << 25 << Actions{} << "nothing copied";
    // Reading 4 is clicked at row 3, and is at row 0 when the run is extended.
    QTest::newRow("a run extended by a click after the lines moved")
        << 10 << Actions{click(3)} << 3 << Actions{click(2, Qt::ShiftModifier)} << lines({4, 5, 6});
    QTest::newRow("a run extended by keys after the lines moved")
        << 10 << Actions{click(3)} << 3
        << Actions{key(Qt::Key_Down, Qt::ShiftModifier), key(Qt::Key_Down, Qt::ShiftModifier)}
        << lines({4, 5, 6});
}

void TestHistoryView::selectionStaysOnItsReadings()
{
    QFETCH(int, capacity);
    QFETCH(Actions, before);
    QFETCH(int, appended);
    QFETCH(Actions, after);
    QFETCH(QString, copied);
    ShownHistory history(capacity, 10);
    history.perform(before);
    history.append(appended);
    history.perform(after);
    QCOMPARE(history.copied(), copied);
}

void TestHistoryView::followsTheNewestUnlessScrolledUp_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("filled");
    QTest::addColumn<Actions>("actions");
    QTest::addColumn<int>("appended");
    QTest::addColumn<Place>("place");

    const Actions scrollUp = {clickMiddle, key(Qt::Key_PageUp), key(Qt::Key_PageUp)};
    QTest::newRow("at the bottom while filling") << 1000 << 100 << Actions{} << 20 << Place::Newest;
    QTest::newRow("at the bottom when full") << 50 << 60 << Actions{} << 20 << Place::Newest;
    // The clicked line stays where it is; the newest line clicked follows (below).
    QTest::newRow("a line clicked at the bottom")
        << 50 << 60 << Actions{clickMiddle} << 20 << Place::Kept;
    QTest::newRow("the newest line clicked after a line higher up")
        << 50 << 60 << Actions{clickMiddle, click(49)} << 20 << Place::Newest;
    QTest::newRow("the newest line made current by keys after a click")
        << 50 << 60 << Actions{clickMiddle, key(Qt::Key_End, Qt::ControlModifier)} << 20
        << Place::Newest;
    QTest::newRow("scrolled up while filling") << 1000 << 100 << scrollUp << 20 << Place::Kept;
    QTest::newRow("scrolled up when full") << 50 << 60 << scrollUp << 7 << Place::Kept;
    // The clicked line stays current and selected while it moves up, out of sight.
    QTest::newRow("wheeled up from a clicked line")
        << 50 << 60 << Actions{clickMiddle, wheelUp(8)} << 7 << Place::Kept;
    QTest::newRow("back at the bottom")
        << 50 << 60 << scrollUp + Actions{key(Qt::Key_End, Qt::ControlModifier)} << 7
        << Place::Newest;
    QTest::newRow("emptied while scrolled up")
        << 50 << 60 << scrollUp + Actions{clear} << 70 << Place::Newest;
    QTest::newRow("emptied after a click, fewer lines than the view holds")
        << 1000 << 5 << Actions{click(2), clear} << 70 << Place::Newest;
    // The lines it showed are gone: the view shows the oldest held.
    QTest::newRow("at the top when full")
        << 50 << 60 << Actions{key(Qt::Key_Home, Qt::ControlModifier)} << 7 << Place::Oldest;
    // Keys still take the view to the current line after a click.
    QTest::newRow("at the top by keys after a click")
        << 50 << 60 << Actions{clickMiddle, key(Qt::Key_Home, Qt::ControlModifier)} << 7
        << Place::Oldest;
}

void TestHistoryView::followsTheNewestUnlessScrolledUp()
{
    QFETCH(int, capacity);
    QFETCH(int, filled);
    QFETCH(Actions, actions);
    QFETCH(int, appended);
    QFETCH(Place, place);
    ShownHistory history(capacity, filled);
    QVERIFY(history.showsNewest());
    history.perform(actions);
    const QString topBefore = history.topLine();

    history.append(appended);
    switch (place) {
    case Place::Newest:
        QVERIFY(history.showsNewest());
        break;
    case Place::Kept:
        QVERIFY(!history.showsNewest());
        QCOMPARE(history.topLine(), topBefore);
        break;
    case Place::Oldest:
        QCOMPARE(history.topLine(), history.line(0));
        break;
    }
}

void TestHistoryView::aClickedLineStaysWhileReadingsCome_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("filled");
    QTest::addColumn<Actions>("before");
    QTest::addColumn<Clicked>("clicked");
    QTest::addColumn<Actions>("after");
    QTest::addColumn<Place>("place");
    QTest::addColumn<int>("taller");

    // A history of 300 is full from the start; one of 100,000 fills throughout. At the bottom
    // the view shows its top line but for a sliver; 5 pixels taller, a sliver of it.
    QTest::newRow("the newest line, full")
        << 300 << 400 << Actions{} << Clicked::Newest << Actions{} << Place::Newest << 0;
    QTest::newRow("the newest line, filling")
        << 100000 << 100 << Actions{} << Clicked::Newest << Actions{} << Place::Newest << 0;
    QTest::newRow("a line higher up, full")
        << 300 << 400 << Actions{} << Clicked::Middle << Actions{} << Place::Kept << 0;
    QTest::newRow("a line higher up, full, a sliver of the top line shown")
        << 300 << 400 << Actions{} << Clicked::Middle << Actions{} << Place::Kept << 5;
    QTest::newRow("a line higher up, filling")
        << 100000 << 100 << Actions{} << Clicked::Middle << Actions{} << Place::Kept << 0;
    QTest::newRow("a line after scrolling up, full")
        << 300 << 400 << Actions{wheelUp(5)} << Clicked::Middle << Actions{} << Place::Kept << 0;
    QTest::newRow("a line after scrolling up, filling")
        << 100000 << 100 << Actions{wheelUp(5)} << Clicked::Middle << Actions{} << Place::Kept << 0;
    // A turn of the wheel scrolls one page at most.
    const Actions wheelToTheBottom(4, wheelDown(5));
    QTest::newRow("a line higher up, then wheeled back to the bottom")
        << 300 << 400 << Actions{} << Clicked::Middle << wheelToTheBottom << Place::Newest << 0;
    QTest::newRow("a line higher up, then Ctrl+End")
        << 300 << 400 << Actions{} << Clicked::Middle
        << Actions{key(Qt::Key_End, Qt::ControlModifier)} << Place::Newest << 0;
}

// A line clicked while readings stream in, as at the window's tick. The item view scrolls to a
// pressed line once the double-click interval and 100 ms have passed: by then newer readings
// have moved it up. Kept: the clicked reading is where it was clicked on screen, give or take
// half a line.
void TestHistoryView::aClickedLineStaysWhileReadingsCome()
{
    QFETCH(int, capacity);
    QFETCH(int, filled);
    QFETCH(Actions, before);
    QFETCH(Clicked, clicked);
    QFETCH(Actions, after);
    QFETCH(Place, place);
    QFETCH(int, taller);
    ShownHistory history(capacity, filled, taller);
    HistoryView &view = history.view;
    history.perform(before);
    int ticks = 0;
    QTimer stream;
    connect(&stream, &QTimer::timeout, [&] {
        view.appendReadings(readings(history.next, 5));
        history.next += 5;
        ++ticks;
    });
    stream.start(70);
    QTRY_VERIFY(ticks >= 2);

    const int row = clicked == Clicked::Newest
                        ? view.model()->rowCount() - 1
                        : view.indexAt(view.viewport()->rect().center()).row();
    const QRect clickedAt = view.visualRect(view.model()->index(row, 0));
    const int reading = history.readingAt(row);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, clickedAt.center());
    QElapsedTimer sinceClick;
    sinceClick.start();
    const int ticksAtClick = ticks;
    QTRY_VERIFY(ticks >= ticksAtClick + 3);
    history.perform(after);
    // The fault is the item view's timer: waiting past it is the point. One tick more, and that
    // timer, due earlier, has fired.
    const int pastTheDelayedScroll = QApplication::doubleClickInterval() + 100 + 400;
    QTRY_VERIFY_WITH_TIMEOUT(sinceClick.elapsed() > pastTheDelayedScroll, 30000);
    const int ticksPast = ticks;
    QTRY_VERIFY(ticks > ticksPast);
    stream.stop();
    QCoreApplication::processEvents();

    switch (place) {
    case Place::Newest:
        QVERIFY(history.showsNewest());
        break;
    case Place::Kept: {
        QVERIFY(!history.showsNewest());
        // Held at the bottom, where the view may cut its top line, it starts at a line's top edge
        // from the next tick on: the lines may move by half a line, no more.
        const QRect now = view.visualRect(view.model()->index(history.rowOf(reading), 0));
        QVERIFY2(qAbs(now.top() - clickedAt.top()) <= clickedAt.height() / 2,
                 qPrintable(QStringLiteral("clicked at y %1, now at y %2")
                                .arg(clickedAt.top())
                                .arg(now.top())));
        break;
    }
    case Place::Oldest:
        QFAIL("not a case here");
    }
}

// The window's own list with the simulated sensor streaming numbered readings, its history of
// 600,000 full and turning at every tick. A click on the newest line keeps the list following; a
// click on a line above it holds that reading where it was clicked, past the item view's delayed
// scroll and while the readings go on coming.
void TestHistoryView::aClickedLineStaysInTheRunningWindow()
{
    WindowRig rig;
    rig.startSimulator();
    rig.openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    rig.openLink();
    auto *view = rig.find<HistoryView>("resultHistory");
    QVERIFY(view->isVisible());
    const HistoryLog &log = view->log();
    QCOMPARE(log.capacity(), 600000);

    // Filled at five times the line rate, which the window keeps up with; the clicks come at the
    // line rate. Readings numbered from 1, more than the test takes: a reading dropped on a busy
    // machine leaves a gap in the numbers, which stay in order.
    constexpr double lineRate = 18432;
    QVector<int> numbered(3000000);
    std::iota(numbered.begin(), numbered.end(), 1);
    rig.sim->setReadingSequence(numbered);
    rig.sim->setRate(5 * lineRate);
    QTRY_VERIFY_WITH_TIMEOUT(log.isFull(), 120000);
    rig.sim->setRate(lineRate);

    const auto newest = [&log] {
        return log.at(log.size() - 1).distance;
    };
    const auto rowOf = [&log](int reading) {
        int low = 0;
        int high = log.size();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (log.at(middle).distance < reading)
                low = middle + 1;
            else
                high = middle;
        }
        return low < log.size() && log.at(low).distance == reading ? low : -1;
    };
    // Until the window's tick has put newer readings into the history.
    const auto nextTick = [&] {
        const int before = newest();
        QTRY_VERIFY_WITH_TIMEOUT(newest() != before, 30000);
    };
    // The item view scrolls to a pressed line once the double-click interval and 100 ms have
    // passed: waiting past that timer is the point.
    const auto pastTheDelayedScroll = [&] {
        QElapsedTimer sinceClick;
        sinceClick.start();
        const int delay = QApplication::doubleClickInterval() + 100 + 400;
        QTRY_VERIFY_WITH_TIMEOUT(sinceClick.elapsed() > delay, 30000);
    };
    nextTick();
    QVERIFY(showsNewest(*view));

    // The newest line.
    const QRect newestAt = view->visualRect(view->model()->index(log.size() - 1, 0));
    QVERIFY(view->viewport()->rect().contains(newestAt));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, newestAt.center());
    pastTheDelayedScroll();
    for (int tick = 0; tick < 3; ++tick) {
        nextTick();
        QVERIFY2(showsNewest(*view), qPrintable(QStringLiteral("tick %1").arg(tick)));
    }

    // A line higher up, in the middle of the list.
    const int row = view->indexAt(view->viewport()->rect().center()).row();
    QVERIFY(row >= 0 && row < log.size() - 1);
    const int reading = log.at(row).distance;
    const QRect clickedAt = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, clickedAt.center());
    pastTheDelayedScroll();
    for (int tick = 0; tick < 3; ++tick) {
        nextTick();
        QVERIFY(!showsNewest(*view));
        const int now = rowOf(reading);
        QVERIFY2(now >= 0, qPrintable(QStringLiteral("reading %1 gone").arg(reading)));
        QVERIFY(view->selectionModel()->isRowSelected(now, QModelIndex()));
        const QRect nowAt = view->visualRect(view->model()->index(now, 0));
        // Held at the bottom, where the view may cut its top line, it starts at a line's top edge
        // from the next tick on: the lines may move by half a line, no more.
        QVERIFY2(qAbs(nowAt.top() - clickedAt.top()) <= clickedAt.height() / 2,
                 qPrintable(QStringLiteral("tick %1: clicked at y %2, now at y %3")
                                .arg(tick)
                                .arg(clickedAt.top())
                                .arg(nowAt.top())));
    }
    rig.sim->setStreaming(false);
    rig.closeLink();
}

void TestHistoryView::paintsOnlyTheLinesThatComeIntoView_data()
{
    QTest::addColumn<int>("filled");
    QTest::addColumn<Actions>("actions");
    QTest::addColumn<int>("appended");
    QTest::addColumn<int>("paintedLines"); // at most; -1: the whole list
    QTest::addColumn<int>("taller");

    // A full history of 50 lines, about fifteen shown.
    const Actions none;
    QTest::newRow("following, fewer new lines than shown") << 60 << none << 3 << 3 << 0;
    QTest::newRow("following, fewer new lines than shown, a sliver of a line shown")
        << 60 << none << 3 << 4 << 5;
    QTest::newRow("following, as many new lines as shown") << 60 << none << 20 << -1 << 0;
    QTest::newRow("following, lines selected")
        << 60
        << Actions{click(49), key(Qt::Key_Up, Qt::ShiftModifier),
                   key(Qt::Key_Up, Qt::ShiftModifier)}
        << 3 << 3 << 0;
    QTest::newRow("scrolled up") << 60 << Actions{wheelUp(5)} << 3 << 0 << 0;
    // At the bottom the list shows its top line cut; held, it starts at a line's edge.
    QTest::newRow("a line clicked") << 60 << Actions{clickMiddle} << 3 << 1 << 0;
    QTest::newRow("a line clicked, a sliver of a line shown")
        << 60 << Actions{clickMiddle} << 3 << 1 << 5;
    // The oldest lines shown go: the others move up.
    QTest::newRow("at the top") << 60 << Actions{key(Qt::Key_Home, Qt::ControlModifier)} << 3 << 3
                                << 0;
    QTest::newRow("filling up") << 40 << none << 3 << -1 << 0;
}

// With the history full every line moves up as readings come. The list moves what it shows on
// screen with them and paints only the lines that come into view (none when it holds its place),
// and shows what it would show painted afresh.
void TestHistoryView::paintsOnlyTheLinesThatComeIntoView()
{
    QFETCH(int, filled);
    QFETCH(Actions, actions);
    QFETCH(int, appended);
    QFETCH(int, paintedLines);
    QFETCH(int, taller);
    ShownHistory history(50, filled, taller);
    HistoryView &view = history.view;
    history.perform(actions);

    settle(view.viewport());
    const PaintWatch watch(view.viewport());
    history.append(appended);
    settle(view.viewport());
    const int paintedHeight = watch.painted.boundingRect().height();
    if (paintedLines >= 0)
        QVERIFY2(paintedHeight <= paintedLines * view.rowHeight(0),
                 qPrintable(QStringLiteral("%1 pixels high painted").arg(paintedHeight)));
    QCOMPARE(shownPicture(view.viewport()), freshPicture(view.viewport()));
}

// One plain line per reading: no grid, no headers, rows one text line high, not editable.
void TestHistoryView::looksLikeATextBox()
{
    ShownHistory history(100, 3);
    const HistoryView &view = history.view;
    QVERIFY(!view.showGrid());
    QVERIFY(view.horizontalHeader()->isHidden());
    QVERIFY(view.verticalHeader()->isHidden());
    QCOMPARE(view.rowHeight(0), view.fontMetrics().lineSpacing());
    QCOMPARE(view.columnWidth(0), view.viewport()->width());
    QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// The list paints its lines itself, faster than the style; each shows as the style paints it,
// pixel for pixel, whatever the readings, the font, the width, the selection, the focus, the
// mouse or the state of the list and its window. The text has a colour of its own for each state.
void TestHistoryView::paintsLinesAsTheStyleDoes_data()
{
    QTest::addColumn<int>("firstReading");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pointSize"); // 0: the list's own
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("active"); // the list's window, else another one
    QTest::addColumn<Actions>("actions");
    QTest::addColumn<bool>("hover");

    const Actions none;
    QTest::newRow("short readings") << 1 << 320 << 0 << false << true << true << none << false;
    QTest::newRow("eight digits") << 16777170 << 320 << 0 << false << true << true << none << false;
    QTest::newRow("a narrow list elides its lines")
        << 16777170 << 120 << 0 << false << true << true << none << false;
    QTest::newRow("a large bold font")
        << 1234560 << 420 << 15 << true << true << true << none << false;
    QTest::newRow("a small font") << 1234560 << 320 << 7 << false << true << true << none << false;
    QTest::newRow("selected lines, the focused one among them")
        << 1 << 320 << 0 << false << true << true
        << Actions{click(22), click(25, Qt::ShiftModifier)} << false;
    QTest::newRow("the focused line not selected")
        << 1 << 320 << 0 << false << true << true
        << Actions{click(22), click(22, Qt::ControlModifier)} << false;
    QTest::newRow("another window active")
        << 1 << 320 << 0 << false << true << false << Actions{click(22)} << false;
    QTest::newRow("a disabled list") << 1 << 320 << 0 << false << false << true << none << false;
    QTest::newRow("the mouse over a line")
        << 1 << 320 << 0 << false << true << true << none << true;
}

void TestHistoryView::paintsLinesAsTheStyleDoes()
{
    QFETCH(int, firstReading);
    QFETCH(int, width);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(bool, enabled);
    QFETCH(bool, active);
    QFETCH(Actions, actions);
    QFETCH(bool, hover);

    ShownHistory history(100, 0);
    HistoryView &view = history.view;
    QFont font = view.font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(bold);
    view.setFont(font);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Active, QPalette::Text, Qt::darkBlue);
    palette.setColor(QPalette::Inactive, QPalette::Text, Qt::darkGreen);
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::darkRed);
    view.setPalette(palette);
    view.resize(width, view.height());
    view.appendReadings(readings(firstReading, 30));
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    history.perform(actions);
    // The style frames the focused line once focus has moved by the keyboard.
    view.setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget other;
    if (!active) {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    view.setEnabled(enabled);
    if (hover)
        QTest::mouseMove(view.viewport(), view.visualRect(view.model()->index(25, 0)).center());
    QCoreApplication::processEvents();

    const QImage own = view.viewport()->grab().toImage();
    view.setItemDelegate(new QStyledItemDelegate(&view));
    const QImage styled = view.viewport()->grab().toImage();
    QCOMPARE(own, styled);
}

QTEST_MAIN(TestHistoryView)
#include "tst_historyview.moc"
