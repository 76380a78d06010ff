#include "format/lineformat.h"
#include "results/historylog.h"

#include <QDateTime>
#include <QTest>

namespace {

// Reading n (counted from 1 over the whole run) has the distance n and arrives n ms after a fixed
// second, so both fields say which reading a slot holds.
const qint64 base = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toMSecsSinceEpoch();

ReadingBatch numbered(int from, int count)
{
    ReadingBatch batch;
    for (int n = from; n < from + count; ++n)
        batch.append({base + n, n});
    return batch;
}

QList<int> heldDistances(const HistoryLog &log)
{
    QList<int> distances;
    for (int i = 0; i < log.size(); ++i) {
        const Reading &reading = log.at(i);
        if (reading.arrivalMs != base + reading.distance)
            return {-1}; // the two fields of a slot came from different readings
        distances << reading.distance;
    }
    return distances;
}

QList<int> range(int from, int to)
{
    QList<int> list;
    for (int n = from; n <= to; ++n)
        list << n;
    return list;
}

constexpr int clearStep = -1;

} // namespace

// The ring behind the history: what it holds after batches of every size, and the text of its
// lines, made on demand.
class TestHistoryLog : public QObject
{
    Q_OBJECT

private slots:
    void holdsTheNewest_data();
    void holdsTheNewest();
    void linesInAnyOrder_data();
    void linesInAnyOrder();
    void holdsSixHundredThousandByDefault();
};

void TestHistoryLog::holdsTheNewest_data()
{
    QTest::addColumn<int>("capacity");
    // Batch sizes in turn; clearStep empties the log there.
    QTest::addColumn<QList<int>>("steps");
    // What each append reports as gone out at the top (clears report nothing).
    QTest::addColumn<QList<int>>("dropped");
    QTest::addColumn<QList<int>>("held");

    QTest::newRow("empty") << 5 << QList<int>{} << QList<int>{} << QList<int>{};
    QTest::newRow("below capacity") << 5 << QList<int>{3} << QList<int>{0} << range(1, 3);
    QTest::newRow("an empty batch") << 5 << QList<int>{3, 0} << QList<int>{0, 0} << range(1, 3);
    QTest::newRow("exactly full") << 5 << QList<int>{2, 3} << QList<int>{0, 0} << range(1, 5);
    QTest::newRow("one past full") << 5 << QList<int>{5, 1} << QList<int>{0, 1} << range(2, 6);
    QTest::newRow("filling and wrapping in one batch")
        << 5 << QList<int>{3, 4} << QList<int>{0, 2} << range(3, 7);
    QTest::newRow("round the ring several times")
        << 5 << QList<int>{3, 4, 4, 4, 1} << QList<int>{0, 2, 4, 4, 1} << range(12, 16);
    QTest::newRow("ends exactly at the end of the ring")
        << 5 << QList<int>{5, 5} << QList<int>{0, 5} << range(6, 10);
    QTest::newRow("a batch larger than the log")
        << 5 << QList<int>{12} << QList<int>{7} << range(8, 12);
    QTest::newRow("a larger batch into a wrapped log")
        << 5 << QList<int>{3, 4, 11} << QList<int>{0, 2, 11} << range(14, 18);
    QTest::newRow("capacity one") << 1 << QList<int>{1, 2, 1} << QList<int>{0, 2, 1} << range(4, 4);
    QTest::newRow("clear") << 5 << QList<int>{4, clearStep} << QList<int>{0} << QList<int>{};
    QTest::newRow("clear of a wrapped log, then filled again")
        << 4 << QList<int>{6, clearStep, 5} << QList<int>{2, 1} << range(8, 11);
}

void TestHistoryLog::holdsTheNewest()
{
    QFETCH(int, capacity);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, dropped);
    QFETCH(QList<int>, held);

    HistoryLog log(capacity);
    QCOMPARE(log.capacity(), capacity);
    QList<int> reported;
    int next = 1;
    for (int step : steps) {
        if (step == clearStep) {
            log.clear();
            continue;
        }
        reported << log.append(numbered(next, step));
        next += step;
    }
    QCOMPARE(reported, dropped);
    QCOMPARE(log.size(), held.size());
    QCOMPARE(log.isFull(), held.size() == capacity);
    QCOMPARE(heldDistances(log), held);
}

void TestHistoryLog::linesInAnyOrder_data()
{
    QTest::addColumn<QList<qint64>>("arrivals");
    QTest::addColumn<QList<int>>("order");

    const qint64 newYear = QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)).toMSecsSinceEpoch();
    const QList<qint64> acrossSeconds = {base - 1,    base,        base + 999,
                                         base + 1000, base + 1001, base + 61000};
    QTest::newRow("in order") << acrossSeconds << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("backwards") << acrossSeconds << QList<int>{5, 4, 3, 2, 1, 0};
    QTest::newRow("to and fro") << acrossSeconds << QList<int>{2, 0, 3, 1, 5, 2, 2, 4, 0};
    QTest::newRow("across the year")
        << QList<qint64>{newYear - 1, newYear, newYear - 1000, newYear + 86400000}
        << QList<int>{1, 0, 3, 2, 0, 1};
}

// Each line carries the second of its own reading, whatever line was made before it, also where
// the ring has gone round (the oldest reading then sits in the middle of the ring).
void TestHistoryLog::linesInAnyOrder()
{
    QFETCH(QList<qint64>, arrivals);
    QFETCH(QList<int>, order);

    ReadingBatch batch;
    for (int i = 0; i < arrivals.size(); ++i)
        batch.append({arrivals.at(i), 100 + i});
    for (int wrapped : {0, 3}) {
        HistoryLog log(arrivals.size());
        log.append(numbered(1, wrapped));
        log.append(batch);
        for (int i : order) {
            const QString expected =
                lineformat::historyLine(QDateTime::fromMSecsSinceEpoch(arrivals.at(i)), 100 + i);
            QCOMPARE(log.line(i), expected);
        }
    }
}

void TestHistoryLog::holdsSixHundredThousandByDefault()
{
    HistoryLog log;
    QCOMPARE(log.capacity(), 600000);
    log.append(numbered(1, 600001));
    QCOMPARE(log.size(), 600000);
    QCOMPARE(log.at(0).distance, 2);
    QCOMPARE(log.line(599999), QStringLiteral("(2024-03-05 14:17:09)     600001"));
}

QTEST_MAIN(TestHistoryLog)
#include "tst_historylog.moc"
