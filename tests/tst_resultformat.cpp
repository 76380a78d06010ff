/*
 * Checks the text and number rules of the result display as plain functions and small objects,
 * without a window. Most tests are table driven: a _data function fills rows of input and expected
 * result, and Qt Test runs the function of the same name once for each row. The time stampers and
 * the rate object keep state from one call to the next, so their tests feed one object a whole
 * sequence, where the order of the values is part of the case.
 */
#include "format/lineformat.h"
#include "results/displayformat.h"
#include "results/plotimagename.h"
#include "results/statistics.h"

#include <QDir>
#include <QTest>

#include <algorithm>

// The plain rules behind the result display: history line and CSV line, label numbers, readings
// per second and the chart image name.
class TestResultFormat : public QObject
{
    Q_OBJECT

private slots:
    void historyLine_data();
    void historyLine();
    void timeStamperFollowsTheClock();
    void csvLines_data();
    void csvLines();
    void generalNumber_data();
    void generalNumber();
    void readingsPerSecond_data();
    void readingsPerSecond();
    void rateOverTheLastSecond_data();
    void rateOverTheLastSecond();
    void pngName_data();
    void pngName();
    void startDirectory();
};

void TestResultFormat::historyLine_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<int>("distance");
    QTest::addColumn<QString>("line");

    // Built as local time, which is also what the expected text shows, so the rows do not depend
    // on the time zone of the machine.
    const QDateTime march(QDate(2024, 3, 5), QTime(14, 7, 9));
    QTest::newRow("ordinary") << march << 1234 << "(2024-03-05 14:07:09)     1234";
    QTest::newRow("zero") << march << 0 << "(2024-03-05 14:07:09)     0";
    QTest::newRow("largest 24-bit") << march << 16777215 << "(2024-03-05 14:07:09)     16777215";
    // The year is padded to four digits, and the 999 milliseconds are cut off: rounding would give
    // 00:00:01.
    QTest::newRow("midnight, padded fields")
        << QDateTime(QDate(987, 1, 2), QTime(0, 0, 0, 999)) << 7 << "(0987-01-02 00:00:00)     7";
    QTest::newRow("end of the year") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << 42
                                     << "(2023-12-31 23:59:59)     42";
}

void TestResultFormat::historyLine()
{
    QFETCH(QDateTime, time);
    QFETCH(int, distance);
    QFETCH(QString, line);
    const QString built = lineformat::historyLine(time, distance);
    QCOMPARE(built, line);
    // The two encodings give the same bytes only if every character is ASCII, so this keeps any
    // other character out of the line.
    QCOMPARE(built.toLatin1(), built.toUtf8());
}

// The prefix is formatted once a second and reused: it must still be the prefix of the time
// it is asked for, across second, day and year boundaries and going back in time.
void TestResultFormat::timeStamperFollowsTheClock()
{
    const qint64 newYear = QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)).toMSecsSinceEpoch();
    lineformat::TimeStamper stamper;
    // The order matters, since each call meets what the one before left in the stamper: the same
    // time twice, a step over the second, a day ahead, then back. Below zero, -1 to -1000 all
    // belong to the second before 1970 and -1001 to the one before that; a division rounding
    // towards zero would put -1 in second 0.
    for (qint64 ms :
         {newYear - 1001, newYear - 1000, newYear - 1, newYear - 1, newYear, newYear + 999,
          newYear + 1000, newYear + 86400000, newYear - 500, 0LL, -1LL, -999LL, -1000LL, -1001LL}) {
        const QString expected = lineformat::timePrefix(QDateTime::fromMSecsSinceEpoch(ms));
        QCOMPARE(stamper.prefixAt(ms), expected);
    }
    // Compared with written-out text, because the loop above would not notice a mistake that
    // timePrefix() and the stamper share.
    QCOMPARE(stamper.prefixAt(newYear - 1), QString("(2023-12-31 23:59:59)  "));
    QCOMPARE(stamper.prefixAt(newYear), QString("(2024-01-01 00:00:00)  "));
}

void TestResultFormat::csvLines_data()
{
    // Readings in the order they come, each at its time (local, as the stamper is asked in
    // milliseconds since the epoch); every line must be the plain formatting of its own time.
    QTest::addColumn<QVector<QDateTime>>("times");
    QTest::addColumn<int>("distance");

    const auto at = [](int year, int month, int day, int h, int m, int s, int ms) {
        return QDateTime(QDate(year, month, day), QTime(h, m, s, ms));
    };
    // The second stays the same while the milliseconds change, and they must keep three digits: 7
    // is written as .007.
    QTest::newRow("milliseconds 000 to 999 within one second")
        << QVector<QDateTime>{at(2026, 12, 18, 6, 20, 24, 0), at(2026, 12, 18, 6, 20, 24, 7),
                              at(2026, 12, 18, 6, 20, 24, 123), at(2026, 12, 18, 6, 20, 24, 999)}
        << 1234;
    QTest::newRow("across midnight and the year")
        << QVector<QDateTime>{at(2027, 12, 31, 23, 59, 59, 999), at(2028, 1, 1, 0, 0, 0, 0),
                              at(2028, 1, 1, 0, 0, 0, 1)}
        << 0;
    QTest::newRow("leap day") << QVector<QDateTime>{at(2028, 2, 28, 23, 59, 59, 500),
                                                    at(2028, 2, 29, 0, 0, 0, 0),
                                                    at(2028, 2, 29, 23, 59, 59, 999),
                                                    at(2028, 3, 1, 0, 0, 0, 0)}
                              << 16777215;
    // The time goes back but the second does not change, so a stamper that looks only at the
    // second must still write the new milliseconds.
    QTest::newRow("clock set back within the second")
        << QVector<QDateTime>{at(2026, 12, 18, 6, 20, 24, 900), at(2026, 12, 18, 6, 20, 24, 100),
                              at(2026, 12, 18, 6, 20, 24, 0)}
        << 42;
    QTest::newRow("clock set back across seconds")
        << QVector<QDateTime>{at(2026, 12, 18, 6, 20, 24, 500), at(2026, 12, 18, 6, 20, 23, 500),
                              at(2026, 12, 18, 5, 20, 24, 999), at(2026, 12, 18, 6, 20, 24, 500)}
        << 42;
    // In C++ the remainder of -1001 by 1000 is -1, yet the line must end in .999 of the second
    // before; the same goes for -1.
    QTest::newRow("before 1970") << QVector<QDateTime>{QDateTime::fromMSecsSinceEpoch(-1001),
                                                       QDateTime::fromMSecsSinceEpoch(-1),
                                                       QDateTime::fromMSecsSinceEpoch(0)}
                                 << 7;
}

void TestResultFormat::csvLines()
{
    QFETCH(QVector<QDateTime>, times);
    QFETCH(int, distance);
    // One stamper serves all times of the row, so each line is also a check that nothing of the
    // previous time is left in it.
    lineformat::CsvTimeStamper stamper;
    for (const QDateTime &time : times) {
        // The quotes make the T a literal character in Qt's date format. This slow formatting is
        // the reference for both forms of csvLine() below.
        const QString plain = time.toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss.zzz")) + ',' +
                              QString::number(distance);
        QCOMPARE(lineformat::csvLine(stamper.timeAt(time.toMSecsSinceEpoch()), distance), plain);
        QCOMPARE(lineformat::csvLine(time, distance), plain);
    }
}

void TestResultFormat::generalNumber_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    // The rows follow the general format with six significant digits: trailing zeros go, and the
    // exponent form starts at 1e+06 and below 0.0001. So 2500000 becomes 2.5e+06, while 0.0001234
    // is still written out.
    QTest::newRow("rounded to 6 digits") << 1234.5678f << "1234.57";
    QTest::newRow("five integer digits") << 12345.67f << "12345.7";
    QTest::newRow("short fraction") << 2.5f << "2.5";
    QTest::newRow("zero") << 0.0f << "0";
    QTest::newRow("exponent form") << 2500000.0f << "2.5e+06";
    QTest::newRow("sqrt 8") << 2.828427f << "2.82843";
    QTest::newRow("whole number") << 102.0f << "102";
    QTest::newRow("largest reading") << 16777215.0f << "1.67772e+07";
    QTest::newRow("small deviation") << 0.0001234f << "0.0001234";
}

void TestResultFormat::generalNumber()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    // The float is widened to double first; the digits this adds lie beyond the sixth and do not
    // show.
    QCOMPARE(displayformat::generalNumber(double(value)), text);
}

void TestResultFormat::readingsPerSecond_data()
{
    QTest::addColumn<qint64>("previous");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("dt");
    QTest::addColumn<bool>("hasFigure");
    QTest::addColumn<qint64>("figure");

    // The figure is new readings * 1000 / dt, cut to a whole number: 1000 / 70 = 14.28 gives 14,
    // and in the next row 2000 / 70 = 28.57 gives 28, not 29.
    QTest::newRow("one per 70 ms tick") << 10LL << 11LL << 70LL << true << 14LL;
    QTest::newRow("two per 70 ms tick") << 10LL << 12LL << 70LL << true << 28LL;
    QTest::newRow("nothing new") << 10LL << 10LL << 70LL << true << 0LL;
    QTest::newRow("late tick still counts") << 0LL << 2600LL << 1300LL << true << 2000LL;
    QTest::newRow("top rate") << 1000LL << 2290LL << 70LL << true << 18428LL;
    // The previous count is 2 to the power of 32. The 1290 new readings must give the same 18428
    // as in the row above.
    QTest::newRow("beyond 32 bits") << 4294967296LL << 4294968586LL << 70LL << true << 18428LL;
    // With no time passed, or a negative one, there is no figure at all, which differs from the 0
    // of a tick without readings.
    QTest::newRow("no time passed") << 10LL << 20LL << 0LL << false << 0LL;
    QTest::newRow("clock set back") << 10LL << 20LL << -3600000LL << false << 0LL;
    // A count below the previous one has restarted from 0, so all 14 readings are new: 14 * 1000 /
    // 70 = 200.
    QTest::newRow("count restarted by a clear") << 5000LL << 14LL << 70LL << true << 200LL;
}

void TestResultFormat::readingsPerSecond()
{
    QFETCH(qint64, previous);
    QFETCH(qint64, count);
    QFETCH(qint64, dt);
    QFETCH(bool, hasFigure);
    QFETCH(qint64, figure);
    const auto rate = displayformat::readingsPerSecond(previous, count, dt);
    QCOMPARE(rate.has_value(), hasFigure);
    // Reading an empty optional is undefined, so the value is compared only where the row expects
    // one; the check above has then made sure that it is there.
    if (hasFigure)
        QCOMPARE(*rate, figure);
}

namespace {
// Show ticks every tickMs (alternating with tickMs + jitterMs) until untilMs, with the count of a
// steady stream of perSecond readings that started phaseMs before the first tick.
void steadyTicks(QVector<qint64> &ms, QVector<qint64> &counts, qint64 untilMs, int tickMs,
                 int jitterMs, qint64 perSecond, qint64 phaseMs = 0)
{
    // Lists that already hold ticks are continued one interval after the last; empty ones start at
    // 0.
    qint64 t = ms.isEmpty() ? 0 : ms.last() + tickMs;
    for (int i = 0; t <= untilMs; ++i) {
        ms << t;
        // The division cuts to whole readings, as a real count would: at 20 a second the ticks at
        // 70, 140 and 210 ms see 1, 2 and 4, so a tick brings one or two.
        counts << (t + phaseMs) * perSecond / 1000;
        // Every second interval is longer: 60 and 20 give steps of 60, 80, 60, 80 ms.
        t += tickMs + (i % 2 ? jitterMs : 0);
    }
}

// Index of the first tick at or after atMs.
int firstTickAt(const QVector<qint64> &ms, qint64 atMs)
{
    // Gives the size of the list if no tick is that late; the test rejects such a row before it
    // uses the index.
    return int(std::find_if(ms.begin(), ms.end(), [atMs](qint64 t) { return t >= atMs; }) -
               ms.begin());
}
} // namespace

void TestResultFormat::rateOverTheLastSecond_data()
{
    QTest::addColumn<QVector<qint64>>("ms");
    QTest::addColumn<QVector<qint64>>("counts");
    QTest::addColumn<int>("from");   // the figures of the ticks from this one on ...
    QTest::addColumn<qint64>("low"); // ... lie in [low, high]
    QTest::addColumn<qint64>("high");

    const struct
    {
        const char *name;
        int tickMs, jitterMs;
        qint64 perSecond, phaseMs;
    } steady[] = {
        {"20/s, one or two readings per 70 ms tick", 70, 0, 20, 0},
        {"20/s, ticks 60 or 80 ms apart", 60, 20, 20, 37},
        {"700/s", 70, 3, 700, 0},
        {"counts beyond 32 bits", 70, 0, 1000000000, 0},
    };
    // The bounds are 9/10 and 11/10 of the true rate, so 18 to 22 for 20 a second. With ticks 70
    // ms apart, checking starts at the one at 1050 ms, the first after a full second.
    for (const auto &row : steady) {
        QVector<qint64> ms, counts;
        steadyTicks(ms, counts, 3000, row.tickMs, row.jitterMs, row.perSecond, row.phaseMs);
        // Within 10 % once a second has passed.
        QTest::newRow(row.name) << ms << counts << firstTickAt(ms, 1000) << row.perSecond * 9 / 10
                                << row.perSecond * 11 / 10;
    }

    QVector<qint64> ms, counts;
    steadyTicks(ms, counts, 2000, 70, 0, 20);
    // The last steady tick is at 1960 ms, so this one comes at 3160 ms, more than a second later.
    // Its figure has to be 0 although five readings came in between.
    ms << ms.last() + 1200;
    counts << counts.last() + 5;
    QTest::newRow("tick after a pause over a second")
        << ms << counts << int(ms.size() - 1) << 0LL << 0LL;
    const qint64 stoppedAt = ms.last();
    // Twenty ticks with an unchanged count reach 1400 ms past the stop. From the one at 1050 ms
    // on, no reading lies within the last second and the figure must be 0.
    for (int i = 1; i <= 20; ++i) {
        ms << stoppedAt + 70 * i;
        counts << counts.last();
    }
    QTest::newRow("a second after the readings stopped")
        << ms << counts << firstTickAt(ms, stoppedAt + 1000) << 0LL << 0LL;

    // Three readings in no time have no rate: the second tick must give 0 and not divide by zero.
    QTest::newRow("first ticks at the same time")
        << QVector<qint64>{5, 5} << QVector<qint64>{0, 3} << 1 << 0LL << 0LL;
    QTest::newRow("clock set back")
        << QVector<qint64>{0, 70, 140, -3600000} << QVector<qint64>{0, 1, 2, 3} << 3 << 0LL << 0LL;
    // The readings since the restart over the last tick.
    QTest::newRow("count restarted by a clear")
        << QVector<qint64>{0, 70, 140} << QVector<qint64>{4990, 5000, 14} << 2 << 200LL << 200LL;
    // Both ticks from the restart on are checked: the drop from 5000 to 0 and the quiet tick after
    // it must each give 0.
    QTest::newRow("cleared, nothing since")
        << QVector<qint64>{0, 70, 140, 210} << QVector<qint64>{4990, 5000, 0, 0} << 2 << 0LL << 0LL;
}

void TestResultFormat::rateOverTheLastSecond()
{
    QFETCH(QVector<qint64>, ms);
    QFETCH(QVector<qint64>, counts);
    QFETCH(int, from);
    QFETCH(qint64, low);
    QFETCH(qint64, high);
    QVERIFY(from < ms.size());
    // One object takes all ticks of the row in order, since a figure depends on the ticks before
    // it.
    displayformat::ReadingRate rate;
    for (int i = 0; i < ms.size(); ++i) {
        const qint64 figure = rate.tick(ms[i], counts[i]);
        const QString where = QString("%1 at %2 ms").arg(figure).arg(ms[i]);
        // Holds for every tick, also for those before from, whose size is not checked.
        QVERIFY2(figure >= 0, qPrintable(where));
        if (i >= from)
            QVERIFY2(figure >= low && figure <= high, qPrintable(where));
    }

    // Forgotten: the next tick starts afresh.
    rate.reset();
    // Measured against the tick before, 100 readings in 70 ms would give 1428; 0 shows that
    // reset() left nothing to measure from.
    QCOMPARE(rate.tick(ms.last() + 70, counts.last() + 100), 0LL);
}

void TestResultFormat::pngName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");

    // The suffix is added only if the name does not end in .png, whatever the case, and a suffix
    // already there keeps its spelling. Another suffix is not replaced, so plot.jpg becomes
    // plot.jpg.png, and png without its dot does not count.
    QTest::newRow("plain name") << "/tmp/plot"
                                << "/tmp/plot.png";
    QTest::newRow("already .png") << "/tmp/plot.png"
                                  << "/tmp/plot.png";
    QTest::newRow("upper case .PNG") << "/tmp/plot.PNG"
                                     << "/tmp/plot.PNG";
    QTest::newRow("mixed case .Png") << "/tmp/plot.Png"
                                     << "/tmp/plot.Png";
    QTest::newRow("other suffix") << "/tmp/plot.jpg"
                                  << "/tmp/plot.jpg.png";
    QTest::newRow("png without dot") << "/tmp/plotpng"
                                     << "/tmp/plotpng.png";
    QTest::newRow("chinese name") << "/tmp/截图"
                                  << "/tmp/截图.png";
}

void TestResultFormat::pngName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QCOMPARE(plotimagename::withPngSuffix(chosen), saved);
}

void TestResultFormat::startDirectory()
{
    // Without an earlier image the dialog path falls back to the current directory; otherwise it
    // is the directory part of the earlier file's path.
    QCOMPARE(plotimagename::startDirectory(QString()), QDir::currentPath());
    QCOMPARE(plotimagename::startDirectory("/tmp/shots/plot.png"), QString("/tmp/shots"));
}

// Runs without an application object, so a rule tested here must not come to need widgets or an
// event loop.
QTEST_APPLESS_MAIN(TestResultFormat)
#include "tst_resultformat.moc"
