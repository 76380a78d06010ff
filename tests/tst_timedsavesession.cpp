/*
 * Checks TimedSaveSession in two ways. Steps written as data go one by one through Driver::run,
 * which calls the matching session method and turns what three signal spies caught into a line of
 * text; no writer is connected there, and time passes by calling tick. The last test connects the
 * session to an AutoSaveFile on a second thread, breaks the save folder between ticks and compares
 * the files on disk. The outcome of a write then comes back as a queued signal, so the session
 * learns of it when the QTRY macros run the event loop.
 */
#include "recording/autosavefile.h"
#include "recording/timedsavesession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

namespace {

// Must match the session's text character for character: warningName and the test with the real
// writer compare against it, and the form that tells lost lines begins with it.
const QString pathWarning = QStringLiteral("定时保存时路径存在问题，请检查路径！");

// One thing that happens to the session: the operator, the clock, the link or the writer.
struct Step
{
    // Driver::run has a case for each kind; a kind added here needs one there too, or its step
    // does nothing.
    enum Kind {
        Folder,
        Format,
        Start,
        Untick,
        Readings,
        Tick,
        LinkClosed,
        LinkOpened,
        Finish,
        WriteDone,
        WriteFailed,
        WarningClosed
    };
    Kind kind;
    int number = 0; // seconds per file, or lines written or dropped
    QString text; // the folder, the format's name, or the readings' distances, separated by spaces
};

// The makers from here on fill just the fields their kind uses, so that a script reads as a list
// of events.
Step folder(const QString &path)
{
    return {Step::Folder, 0, path};
}
Step format(const QString &name)
{
    return {Step::Format, 0, name};
}
Step start(int secondsPerFile)
{
    return {Step::Start, secondsPerFile, {}};
}
Step untick()
{
    return {Step::Untick, 0, {}};
}
Step readings(const QString &distances)
{
    return {Step::Readings, 0, distances};
}
// The seconds per file go in with the tick as well as with the start, as the setting may change
// while a series runs. The default matches the start(10) of most scripts.
Step tick(int secondsPerFile = 10)
{
    return {Step::Tick, secondsPerFile, {}};
}
Step linkClosed()
{
    return {Step::LinkClosed, 0, {}};
}
Step linkOpened()
{
    return {Step::LinkOpened, 0, {}};
}
Step finish()
{
    return {Step::Finish, 0, {}};
}
Step written(int lineCount)
{
    return {Step::WriteDone, lineCount, {}};
}
// Zero means that the write failed but its lines still wait with the writer; a higher number
// counts lines given up for good.
Step failed(int droppedLines)
{
    return {Step::WriteFailed, droppedLines, {}};
}
Step warningClosed()
{
    return {Step::WarningClosed, 0, {}};
}

// Each step with what it is to cause: the writes ("<path>:" and the distances), then "clock on" /
// "clock off", then "warning" (with ", <n> lost" when the text tells lost lines), joined by
// " | "; "refused" for a start that does not start.
using Script = QVector<QPair<Step, QString>>;

// Drives the session through the steps; what each step caused, as in a Script.
class Driver
{
public:
    // The spies are attached before the folder is set, so a signal from setFolder would show up in
    // the first step's effects. "/f" is just a name here: nothing opens it.
    Driver()
        : writes(&session, &TimedSaveSession::writeRequested),
          clock(&session, &TimedSaveSession::clockNeeded),
          warnings(&session, &TimedSaveSession::warningDue)
    {
        session.setFolder(QStringLiteral("/f"));
    }

    // The spies record during the call itself, so the effects are complete once the session method
    // returns.
    QString run(const Step &step)
    {
        QStringList effects;
        switch (step.kind) {
        case Step::Folder:
            session.setFolder(step.text);
            break;
        case Step::Format:
            // The result is dereferenced without a check, so a script must use a name that
            // recordFormatFromName knows.
            session.setFormat(*lineformat::recordFormatFromName(step.text));
            break;
        case Step::Start:
            if (!session.start(step.number))
                effects << QStringLiteral("refused");
            break;
        case Step::Untick:
            session.stop();
            break;
        case Step::Readings: {
            ReadingBatch batch;
            // Splitting an empty text gives one empty part, which toInt reads as distance 0;
            // readings("") would therefore add a reading of 0, not an empty batch.
            for (const QString &distance : step.text.split(QLatin1Char(' ')))
                batch.append({arrivalOf(distance.toInt()), distance.toInt()});
            session.addReadings(batch);
            break;
        }
        case Step::Tick:
            session.tick(step.number);
            break;
        case Step::LinkClosed:
            session.linkClosed();
            break;
        case Step::LinkOpened:
            session.linkOpened();
            break;
        case Step::Finish:
            session.finish();
            break;
        case Step::WriteDone:
            // The path is the same whatever file the script has reached; what varies between steps
            // is the line count.
            session.writeDone(QStringLiteral("/f/AutoSave0.txt"), step.number);
            break;
        case Step::WriteFailed:
            session.writeFailed(QStringLiteral("/f/AutoSave0.txt"), step.number);
            break;
        case Step::WarningClosed:
            session.warningClosed();
            break;
        }
        // Effects are grouped by signal, not by the time they were sent: "clock off" stands after
        // a write even if the session sent it first. A script cannot check the order between the
        // two.
        for (const QList<QVariant> &write : qAsConst(writes)) {
            QString written = write.at(0).toString() + QLatin1Char(':');
            for (const Reading &reading : write.at(1).value<ReadingBatch>())
                written += QLatin1Char(' ') + readingName(reading);
            // A write without readings stays visible as the bare path and colon,
            // "/f/AutoSave0.txt:", which differs from no write at all.
            effects << written;
        }
        for (const QList<QVariant> &running : qAsConst(clock))
            effects << (running.at(0).toBool() ? QStringLiteral("clock on")
                                               : QStringLiteral("clock off"));
        for (const QList<QVariant> &warning : qAsConst(warnings))
            effects << warningName(warning.at(0).toString());
        // Emptied so that the next step reports its own effects and not these again.
        writes.clear();
        clock.clear();
        warnings.clear();
        return effects.join(QStringLiteral(" | "));
    }

    TimedSaveSession session;

private:
    // Each reading arrives at a time of its own, which must reach the writer with it.
    static qint64 arrivalOf(int distance) { return 1714979289000 + 250 * distance; }
    // The distance; a reading whose time was lost on the way says so.
    static QString readingName(const Reading &reading)
    {
        // Distance 2 is due at 1714979289500 and then reads "2"; had its time become 0 on the way,
        // it would read "2 at 0" and fail the comparison.
        const QString distance = QString::number(reading.distance);
        return reading.arrivalMs == arrivalOf(reading.distance)
                   ? distance
                   : distance + QStringLiteral(" at ") + QString::number(reading.arrivalMs);
    }
    // Finds the number of lost lines by building the text for each count from 1 to 999 and
    // comparing. A text that fits none comes back unchanged, so the failed comparison shows it in
    // full.
    static QString warningName(const QString &text)
    {
        if (text == pathWarning)
            return QStringLiteral("warning");
        const QString lost = QStringLiteral("\n待写入的数据过多，已丢失最早的 %1 行");
        for (int count = 1; count < 1000; ++count)
            if (text == pathWarning + lost.arg(count))
                return QStringLiteral("warning, %1 lost").arg(count);
        return text;
    }

    // The spies are declared after the session because members are built in that order and the
    // spies need a finished session to attach to; they are also destroyed before it.
    QSignalSpy writes;
    QSignalSpy clock;
    QSignalSpy warnings;
};

// Readings within 2024-05-06 07:08:09 UTC, and their lines as the files hold them.
ReadingBatch readingsOf(const QVector<int> &distances)
{
    // The distance modulo 1000 is added as milliseconds, so a distance of 0 or more stays within
    // this second: 4 arrives at 07:08:09.004 and its line still says 07:08:09.
    const qint64 second = QDateTime::fromString(QStringLiteral("2024-05-06T07:08:09Z"), Qt::ISODate)
                              .toMSecsSinceEpoch();
    ReadingBatch batch;
    for (int distance : distances)
        batch.append({second + distance % 1000, distance});
    return batch;
}

// Builds the expected bytes by hand rather than with the program's own formatter, so a change in
// the line's shape makes the comparison fail.
QByteArray linesText(const QVector<int> &distances)
{
    QByteArray text;
    for (int distance : distances)
        text += "(2024-05-06 07:08:09)     " + QByteArray::number(distance) + '\n';
    return text;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which gives an empty
    // array.
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// MovedAway keeps the lines already written and brings them back later, Removed deletes them with
// the folder, and FileIsFifo leaves the folder but puts a pipe in place of the series' file.
enum class Fault { MovedAway, Removed, FileIsFifo };

} // namespace

// Test columns are stored as QVariant, which needs these types declared, and the macro has to
// stand outside the unnamed namespace. The alias Script is needed as well: the comma in its full
// type would split the macro's argument.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(QVector<Step>)
Q_DECLARE_METATYPE(Fault)

// The timed save's state, driven step by step as the window, its clock, the link and the writer
// would; and together with the real writer on its thread, in real folders.
class TestTimedSaveSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void script_data();
    void script();
    void rotation_data();
    void rotation();
    void linesWithWriter_data();
    void linesWithWriter();
    void folderVanishesAndComesBack_data();
    void folderVanishesAndComesBack();
};

void TestTimedSaveSession::initTestCase()
{
    // The writer makes the lines in local time.
    qputenv("TZ", "UTC0");
}

void TestTimedSaveSession::script_data()
{
    QTest::addColumn<Script>("script");

    QTest::newRow("ticks hand over what was collected, an empty second too") << Script{
        {start(10), "clock on"},
        {readings("1 2"), ""},
        {tick(), "/f/AutoSave0.txt: 1 2"},
        {tick(), "/f/AutoSave0.txt:"},
    };
    // File 0 was begun with 2 and takes two ticks although they pass 3. File 1 is begun by the
    // third tick with 3, so it takes that one and the next two, although those pass 1; the last
    // tick begins file 2.
    QTest::newRow("seconds per file are read when a file is begun") << Script{
        {start(2), "clock on"},         {tick(3), "/f/AutoSave0.txt:"},
        {tick(3), "/f/AutoSave0.txt:"}, {tick(3), "/f/AutoSave1.txt:"},
        {tick(1), "/f/AutoSave1.txt:"}, {tick(1), "/f/AutoSave1.txt:"},
        {tick(1), "/f/AutoSave2.txt:"},
    };
    // Reading 7 came before the start and is missing from the first write. The untick hands over
    // an empty batch, while the ticks outside a run cause nothing.
    QTest::newRow("lines while unticked are not kept") << Script{
        {readings("7"), ""},
        {tick(), ""},
        {start(10), "clock on"},
        {tick(), "/f/AutoSave0.txt:"},
        {untick(), "/f/AutoSave0.txt: | clock off"},
        {readings("8"), ""},
        {tick(), ""},
    };
    QTest::newRow("untick writes what was collected, a new tick appends") << Script{
        {start(10), "clock on"},
        {readings("11 12"), ""},
        {tick(), "/f/AutoSave0.txt: 11 12"},
        {readings("21"), ""},
        {untick(), "/f/AutoSave0.txt: 21 | clock off"},
        {readings("99"), ""},
        {tick(), ""},
        {start(10), "clock on"},
        {readings("31"), ""},
        {tick(), "/f/AutoSave0.txt: 31"},
    };
    // With one second per file, file 1 has had its full time at the second tick, yet reading 9
    // still goes there: an untick begins no new file. The next start counts from 0 again.
    QTest::newRow("ticked again: the series begins anew") << Script{
        {start(1), "clock on"},
        {tick(1), "/f/AutoSave0.txt:"},
        {tick(1), "/f/AutoSave1.txt:"},
        {readings("9"), ""},
        {untick(), "/f/AutoSave1.txt: 9 | clock off"},
        {start(1), "clock on"},
        {tick(1), "/f/AutoSave0.txt:"},
    };
    QTest::newRow("quick tick and untick lose nothing") << Script{
        {start(10), "clock on"},
        {readings("40"), ""},
        {untick(), "/f/AutoSave0.txt: 40 | clock off"},
        {start(10), "clock on"},
        {readings("41"), ""},
        {tick(), "/f/AutoSave0.txt: 41"},
        {untick(), "/f/AutoSave0.txt: | clock off"},
        {start(10), "clock on"},
        {readings("42"), ""},
        {untick(), "/f/AutoSave0.txt: 42 | clock off"},
    };
    // The untick after a refused start stops the clock but writes nothing, unlike one that ends a
    // running save.
    QTest::newRow("without a folder nothing starts") << Script{
        {folder(""), ""},
        {start(10), "refused"},
        {readings("1"), ""},
        {tick(), ""},
        {untick(), "clock off"},
        {folder("/f"), ""},
        {start(10), "clock on"},
        {readings("2"), ""},
        {tick(), "/f/AutoSave0.txt: 2"},
    };
    // The change of folder keeps the place in the series: the second tick still belongs to file 0,
    // now under /g.
    QTest::newRow("another folder from the next write on") << Script{
        {start(10), "clock on"}, {readings("1"), ""}, {tick(), "/f/AutoSave0.txt: 1"},
        {folder("/g"), ""},      {readings("2"), ""}, {tick(), "/g/AutoSave0.txt: 2"},
    };
    // The format is fixed when a file is begun. File 0 stays csv through the change to text and
    // the link's close, file 1 is begun as txt and keeps that to the untick, and the new series
    // takes up csv, the last format set.
    QTest::newRow("another format from the next file of the series on") << Script{
        {format("csv"), ""},
        {start(2), "clock on"},
        {readings("1"), ""},
        {tick(2), "/f/AutoSave0.csv: 1"},
        {format("text"), ""},
        {readings("2"), ""},
        {tick(2), "/f/AutoSave0.csv: 2"},
        {readings("3"), ""},
        {linkClosed(), "/f/AutoSave0.csv: 3 | clock off"},
        {linkOpened(), "clock on"},
        {tick(2), "/f/AutoSave1.txt:"},
        {format("csv"), ""},
        {format("text"), ""},
        {tick(2), "/f/AutoSave1.txt:"},
        {format("csv"), ""},
        {readings("4"), ""},
        {untick(), "/f/AutoSave1.txt: 4 | clock off"},
        {start(2), "clock on"},
        {tick(2), "/f/AutoSave0.csv:"},
    };
    // Reading 66 arrives while the link is closed but the save is still on, so it is kept for the
    // first tick after the opening. That tick goes to file 1, as file 0 had used up its one
    // second.
    QTest::newRow("link closed: written at once; opened: the series goes on") << Script{
        {start(1), "clock on"},
        {readings("1"), ""},
        {tick(1), "/f/AutoSave0.txt: 1"},
        {readings("55"), ""},
        {linkClosed(), "/f/AutoSave0.txt: 55 | clock off"},
        {readings("66"), ""},
        {linkOpened(), "clock on"},
        {tick(1), "/f/AutoSave1.txt: 66"},
    };
    // The untick has nothing left to hand over but still writes an empty batch. It also ends the
    // save, so the opening has nothing to resume.
    QTest::newRow("unticked while the link was closed: opening starts nothing") << Script{
        {start(10), "clock on"},
        {linkClosed(), "/f/AutoSave0.txt: | clock off"},
        {untick(), "/f/AutoSave0.txt: | clock off"},
        {linkOpened(), ""},
        {tick(), ""},
    };
    QTest::newRow("ticked while the link is closed: the clock runs") << Script{
        {linkClosed(), "clock off"},
        {start(10), "clock on"},
        {tick(), "/f/AutoSave0.txt:"},
        {linkOpened(), "clock on"},
    };
    QTest::newRow("the program ends: what was collected is written") << Script{
        {start(10), "clock on"},
        {readings("1"), ""},
        {tick(), "/f/AutoSave0.txt: 1"},
        {readings("2 3"), ""},
        {finish(), "/f/AutoSave0.txt: 2 3 | clock off"},
    };
    QTest::newRow("the program ends unticked: nothing to write") << Script{
        {readings("1"), ""},
        {finish(), "clock off"},
    };
    // The box stays open from the first failure on, so the next three show nothing and their
    // losses add up: 0 + 4 + 3 = 7. Closing it opens a second box with that sum, and closing that
    // one finds nothing more to tell.
    QTest::newRow("one warning at a time; closed, it tells the lines lost meanwhile") << Script{
        {failed(0), "warning"},
        {failed(0), ""},
        {failed(4), ""},
        {failed(3), ""},
        {warningClosed(), "warning, 7 lost"},
        {warningClosed(), ""},
    };
    QTest::newRow("closed with no line lost: the next failure warns again") << Script{
        {failed(0), "warning"},
        {failed(0), ""},
        {warningClosed(), ""},
        {failed(0), "warning"},
    };
    // A loss that has been told is not counted again: after the 5 the next warning says 2, not 7.
    QTest::newRow("lines lost in the first failure are told at once") << Script{
        {failed(5), "warning, 5 lost"},
        {warningClosed(), ""},
        {failed(2), "warning, 2 lost"},
    };
}

void TestTimedSaveSession::script()
{
    QFETCH(Script, script);
    Driver driver;
    QStringList caused;
    QStringList expected;
    // One driver runs the whole script, so a step builds on those before it. The lists are
    // compared at the end, where the index of the first difference names the step that went wrong.
    for (const auto &[step, effects] : script) {
        caused << driver.run(step);
        expected << effects;
    }
    QCOMPARE(caused, expected);
}

void TestTimedSaveSession::rotation_data()
{
    QTest::addColumn<int>("secondsPerFile");
    QTest::addColumn<int>("ticks");
    QTest::newRow("one second") << 1 << 5;
    // 23 ticks fill files 0 and 1 and put three ticks into file 2.
    QTest::newRow("ten seconds") << 10 << 23;
}

void TestTimedSaveSession::rotation()
{
    QFETCH(int, secondsPerFile);
    QFETCH(int, ticks);
    Driver driver;
    QCOMPARE(driver.run(start(secondsPerFile)), QStringLiteral("clock on"));
    for (int t = 0; t < ticks; ++t) {
        const QString distance = QString::number(100 + t);
        driver.run(readings(distance));
        // Exactly one write is expected per tick, with no clock signal beside it. At ten seconds
        // per file, tick 22 must give "/f/AutoSave2.txt: 122".
        QCOMPARE(driver.run(tick(secondsPerFile)),
                 QStringLiteral("/f/AutoSave%1.txt: %2").arg(t / secondsPerFile).arg(distance));
    }
}

// The count rises by the lines handed over and falls by those reported written or dropped; lines
// still collected in the session are not part of it.
void TestTimedSaveSession::linesWithWriter_data()
{
    QTest::addColumn<QVector<Step>>("steps");
    QTest::addColumn<qint64>("withWriter");
    QTest::newRow("nothing handed over") << QVector<Step>{start(10), readings("1")} << qint64(0);
    QTest::newRow("handed over by ticks and the untick")
        << QVector<Step>{start(10), readings("1 2"), tick(), readings("3"), untick()} << qint64(3);
    QTest::newRow("written") << QVector<Step>{start(10), readings("1 2 3"), tick(), written(3)}
                             << qint64(0);
    // 4 handed over, 1 dropped and 2 written leave 4 - 1 - 2 = 1.
    QTest::newRow("some written, some dropped by the bound")
        << QVector<Step>{start(10), readings("1 2 3 4"), tick(), failed(1), written(2)}
        << qint64(1);
    // The link's close hands over two lines and the finish the one that came after it.
    QTest::newRow("handed over at the end")
        << QVector<Step>{start(10), readings("1 2"), linkClosed(), readings("3"), finish()}
        << qint64(3);
}

void TestTimedSaveSession::linesWithWriter()
{
    QFETCH(QVector<Step>, steps);
    QFETCH(qint64, withWriter);
    Driver driver;
    for (const Step &step : qAsConst(steps))
        driver.run(step);
    QCOMPARE(driver.session.linesWithWriter(), withWriter);
}

void TestTimedSaveSession::folderVanishesAndComesBack_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("secondsPerFile");
    QTest::newRow("moved away and back") << Fault::MovedAway << 10;
    QTest::newRow("removed and recreated") << Fault::Removed << 10;
    QTest::newRow("moved away and back, a file a second") << Fault::MovedAway << 1;
    QTest::newRow("removed and recreated, a file a second") << Fault::Removed << 1;
    // A FIFO would hold the writer until someone reads it.
    QTest::newRow("file replaced by a FIFO") << Fault::FileIsFifo << 10;
}

// With the real writer on its thread, as the window wires them; each warning is closed at once.
void TestTimedSaveSession::folderVanishesAndComesBack()
{
    QFETCH(Fault, fault);
    QFETCH(int, secondsPerFile);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString folder = work.filePath(QStringLiteral("自动 保存"));
    QVERIFY(QDir().mkdir(folder));
    const auto series = [&folder](int index) {
        return folder + QStringLiteral("/AutoSave%1.txt").arg(index);
    };

    TimedSaveSession session;
    QThread thread;
    // Created without a parent, since an object with a parent cannot be moved to another thread;
    // the thread's finished signal deletes it instead.
    auto *writer = new AutoSaveFile;
    writer->moveToThread(&thread);
    connect(&thread, &QThread::finished, writer, &QObject::deleteLater);
    connect(&session, &TimedSaveSession::writeRequested, writer, &AutoSaveFile::sendSaveFileSlot);
    connect(writer, &AutoSaveFile::saveDone_signal, &session, &TimedSaveSession::writeDone);
    connect(writer, &AutoSaveFile::saveFailed_signal, &session, &TimedSaveSession::writeFailed);
    QStringList warnings;
    // Closing the warning at once lets the next failure warn again, which makes the warnings
    // countable, one per failed tick. The session is thus called back while it is still sending
    // its signal.
    connect(&session, &TimedSaveSession::warningDue, this, [&](const QString &text) {
        warnings << text;
        session.warningClosed();
    });
    thread.start();
    // A failed check returns from the test early, and destroying a QThread that still runs aborts
    // the program. Declared after the thread, this guard runs before the thread, the session and
    // the list of warnings are destroyed.
    const auto stopWriter = qScopeGuard([&thread] {
        thread.quit();
        thread.wait();
    });

    session.setFolder(folder);
    QVERIFY(session.start(secondsPerFile));
    // The readings of each tick; tick t belongs to file t / secondsPerFile.
    const QList<QVector<int>> ticks = {{1}, {2, 3}, {}, {4}, {5}, {6}};
    // The fault is in place for ticks 1 to 3: one with two readings, one with none and one with a
    // single reading. Tick 4 is the first after the repair.
    const int faultFrom = 1;
    const int faultUntil = 4;
    const QString away = work.filePath(QStringLiteral("away"));
    for (int t = 0; t < ticks.size(); ++t) {
        if (t == faultFrom) {
            // Waits until the first line is on disk, so that the fault cannot hit the write of
            // tick 0 and add a warning.
            QTRY_COMPARE(contents(series(0)), linesText({1}));
            switch (fault) {
            case Fault::MovedAway:
                QVERIFY(QDir().rename(folder, away));
                break;
            case Fault::Removed:
                QVERIFY(QDir(folder).removeRecursively());
                break;
            case Fault::FileIsFifo:
                QVERIFY(QFile::remove(series(0)));
                // mkfifo takes the name as bytes, and the folder's name is not ASCII, so it goes
                // through the same encoding that QFile uses.
                QCOMPARE(::mkfifo(QFile::encodeName(series(0)).constData(), 0600), 0);
                break;
            }
        }
        if (t == faultUntil) {
            switch (fault) {
            case Fault::MovedAway:
                QVERIFY(QDir().rename(away, folder));
                break;
            case Fault::Removed:
                QVERIFY(QDir().mkdir(folder));
                break;
            case Fault::FileIsFifo:
                QVERIFY(QFile::remove(series(0)));
                break;
            }
        }
        session.addReadings(readingsOf(ticks[t]));
        session.tick(secondsPerFile);
        // Waiting for the warning before the next tick ties one failure to one tick and makes sure
        // the writer met the fault before it is repaired.
        if (t >= faultFrom && t < faultUntil) // a second without readings fails too
            QTRY_COMPARE(warnings.size(), t - faultFrom + 1);
    }

    // Every file holds the lines of its own seconds, those that waited included.
    QMap<int, QByteArray> expected;
    for (int t = 0; t < ticks.size(); ++t)
        if (!ticks[t].isEmpty() && (t >= faultFrom || fault == Fault::MovedAway))
            expected[t / secondsPerFile] += linesText(ticks[t]);
    // The last file gets its line from the last tick, so once it is complete the others are
    // compared without waiting.
    QTRY_COMPARE(contents(series(expected.lastKey())), expected.last());
    QStringList names;
    for (auto file = expected.cbegin(); file != expected.cend(); ++file) {
        QCOMPARE(contents(series(file.key())), file.value());
        names << QStringLiteral("AutoSave%1.txt").arg(file.key());
    }
    names.sort();
    // Comparing the whole listing also catches a file too many, such as an empty one for the
    // second without readings.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), names);
    // Three failed ticks give three warnings, and the plain text shows that none of them told of
    // lost lines.
    QCOMPARE(warnings, QVector<QString>(faultUntil - faultFrom, pathWarning).toList());
    // Every reading handed over is accounted for: written, none dropped.
    QTRY_COMPARE(session.linesWithWriter(), qint64(0));
}

// No widgets are used, so the test runs without a display; the core application still provides the
// event loop for the writer's queued signals.
QTEST_GUILESS_MAIN(TestTimedSaveSession)
#include "tst_timedsavesession.moc"
