// lx40k record against the simulated sensor on a pseudo-terminal, at the line rate: every
// reading sent after the open is in the files, in both formats, whether the record ends by a
// signal, by its count or duration, or by a lost link; a link that comes back is followed; a full
// disk and an unusable folder are told with their exit status.
#include "cliprocess.h"
#include "filesizelimit.h"
#include "readingsdifference.h"
#include "sim/pty.h"
#include "sim/simserver.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <numeric>

namespace {

constexpr int lineRate = 18432;

// The readings of the series in folder, file by file in the order of their numbers: the number
// at the end of each text line, or the second field of each CSV line after the header. A line
// that is neither reads as -1.
QVector<int> recordedReadings(const QString &folder, const QString &suffix)
{
    QMap<int, QString> files;
    static const QRegularExpression name(QStringLiteral("^AutoSave(\\d+)\\.(\\w+)$"));
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch() && match.captured(2) == suffix)
            files.insert(match.captured(1).toInt(), QDir(folder).filePath(file));
    }
    QVector<int> readings;
    for (const QString &path : qAsConst(files)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {-1};
        QList<QByteArray> lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (suffix == QLatin1String("csv")) {
            if (lines.isEmpty() || lines.takeFirst() != "time,distance_cm\r")
                return {-1};
        }
        for (const QByteArray &line : qAsConst(lines)) {
            const QByteArray value = suffix == QLatin1String("csv")
                                         ? line.mid(line.indexOf(',') + 1).chopped(1)
                                         : line.mid(line.lastIndexOf(' ') + 1);
            bool ok = false;
            const int reading = value.toInt(&ok);
            readings << (ok ? reading : -1);
        }
    }
    return readings;
}

QVector<int> numbers(int from, int count)
{
    QVector<int> values(count);
    std::iota(values.begin(), values.end(), from);
    return values;
}

// The summary's counts: readings, files, dropped, not written.
QVector<qint64> summaryCounts(const QString &out)
{
    static const QRegularExpression summary(
        QStringLiteral("^(\\d+) readings recorded into (\\d+) file\\(s\\) in .*; (\\d+) dropped "
                       "on the way from the port; (\\d+) not written\\.\n$"));
    const QRegularExpressionMatch match = summary.match(out);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toLongLong(), match.captured(2).toLongLong(),
            match.captured(3).toLongLong(), match.captured(4).toLongLong()};
}

} // namespace

class TestCliRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyReadingUntilTerminated_data();
    void everyReadingUntilTerminated();
    void endsByItself_data();
    void endsByItself();
    void statusLineOnATerminal();
    void lostLinkEndsTheRecord();
    void reconnectFollowsTheSensor();
    void fullDisk();
    void unusableFolder_data();
    void unusableFolder();

private:
    // Starts lx40k record on the simulator's port and waits until it has opened the link and
    // begun its first file: a stream started then is all "sent after the open".
    bool startRecording(QProcess &process, const QStringList &more, const QString &suffix);
    QString firstFile(const QString &suffix) const
    {
        return folder->filePath(QStringLiteral("AutoSave0.") + suffix);
    }
    void stream(int from, int count)
    {
        sim->setReadingSequence(numbers(from, count));
        sim->setStreaming(true);
    }
    // Pulls the cable once the recorder has taken in every byte sent, and returns the frames
    // sent (-1 when it never took them in). What the pseudo-terminal still holds at the close
    // goes with the line; with nothing left there, a reading missing is the recorder's loss.
    qint64 loseTheLineWhenTakenIn();

    std::unique_ptr<SimServer> sim;
    std::unique_ptr<QTemporaryDir> folder;
    QString link;
};

void TestCliRecord::init()
{
    folder = std::make_unique<QTemporaryDir>();
    link = folder->filePath(QStringLiteral("sensor"));
    SimOptions options;
    options.rate = lineRate;
    options.linkPath = link; // the same name when the sensor comes back
    sim = std::make_unique<SimServer>(options);
    sim->setStreaming(false);
    QVERIFY2(sim->start(), qPrintable(sim->errorString()));
}

void TestCliRecord::cleanup()
{
    sim.reset();
    folder.reset();
}

qint64 TestCliRecord::loseTheLineWhenTakenIn()
{
    // The recorder reads every few milliseconds what has arrived.
    if (!QTest::qWaitFor([this] { return sim->bytesForTheReader() == 0; }, 30000))
        return -1;
    const qint64 sent = sim->framesSent();
    sim->vanish();
    return sent;
}

bool TestCliRecord::startRecording(QProcess &process, const QStringList &more,
                                   const QString &suffix)
{
    startCli(process, QStringList{QStringLiteral("record"), QStringLiteral("--port"), link,
                                  QStringLiteral("--out"), folder->path()} +
                          more);
    // The first tick after the open writes the first file, readings or not.
    (void)QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(firstFile(suffix)) || process.state() == QProcess::NotRunning;
        },
        30000);
    return QFileInfo::exists(firstFile(suffix));
}

void TestCliRecord::everyReadingUntilTerminated_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("stopSignal");
    QTest::newRow("text") << "text" << SIGTERM;
    QTest::newRow("csv") << "csv" << SIGTERM;
    QTest::newRow("text, SIGINT") << "text" << SIGINT; // Ctrl+C on a terminal
}

// Ten seconds at the line rate, SIGTERM (or SIGINT) as the last reading is sent: the files hold
// every one, in order, once; the rotation made several files.
void TestCliRecord::everyReadingUntilTerminated()
{
    QFETCH(QString, format);
    QFETCH(int, stopSignal);
    const QString suffix =
        format == QLatin1String("csv") ? QStringLiteral("csv") : QStringLiteral("txt");
    QProcess process;
    QVERIFY(startRecording(process,
                           {QStringLiteral("--format"), format,
                            QStringLiteral("--seconds-per-file"), QStringLiteral("3")},
                           suffix));
    const int sent = 10 * lineRate;
    QSignalSpy finished(sim.get(), &SimServer::streamFinished);
    stream(0, sent);
    QVERIFY(finished.wait(120000));
    ::kill(pid_t(process.processId()), stopSignal);
    const CliRun run = finishCli(process);
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QVector<qint64> counts = summaryCounts(run.out);
    QVERIFY2(!counts.isEmpty(), qPrintable(run.out));
    QCOMPARE(counts.at(0), qint64(sent));
    QVERIFY2(counts.at(1) >= 3, qPrintable(run.out));
    QCOMPARE(counts.at(2), 0);
    QCOMPARE(counts.at(3), 0);
    COMPARE_READINGS(recordedReadings(folder->path(), suffix), numbers(0, sent));
}

void TestCliRecord::endsByItself_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("expected"); // readings in the files; -1: all the summary counts
    QTest::newRow("count") << QStringList{QStringLiteral("--count"), QStringLiteral("50000")}
                           << 50000;
    QTest::newRow("duration, one file")
        << QStringList{QStringLiteral("--duration"), QStringLiteral("3"),
                       QStringLiteral("--seconds-per-file"), QStringLiteral("0")}
        << -1;
}

// --count and --duration end the record with 0 and everything received written.
void TestCliRecord::endsByItself()
{
    QFETCH(QStringList, options);
    QFETCH(int, expected);
    QProcess process;
    QVERIFY(startRecording(process, options, QStringLiteral("txt")));
    stream(0, 100 * lineRate);
    const CliRun run = finishCli(process);
    QCOMPARE(run.exitCode, 0);
    const QVector<qint64> counts = summaryCounts(run.out);
    QVERIFY2(!counts.isEmpty(), qPrintable(run.out));
    const QVector<int> readings = recordedReadings(folder->path(), QStringLiteral("txt"));
    if (expected > 0)
        QCOMPARE(counts.at(0), qint64(expected));
    else
        QCOMPARE(counts.at(1), 1);
    QVERIFY(counts.at(0) > 0);
    COMPARE_READINGS(readings, numbers(0, int(counts.at(0))));
}

// On a terminal the status line comes once a second on stderr, rewritten in place: readings,
// rate, drops, the current file. (Off a terminal stderr stays empty: the tests above.)
void TestCliRecord::statusLineOnATerminal()
{
    PtyMaster terminal;
    QVERIFY2(terminal.open(), qPrintable(terminal.errorString()));
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"),
                          QStringLiteral("exec \"$0\" \"$@\" 2>\"%1\"").arg(terminal.slavePath()),
                          cliProgram(), QStringLiteral("record"), QStringLiteral("--port"), link,
                          QStringLiteral("--out"), folder->path()});
    process.start();
    stream(0, 10 * lineRate);
    QByteArray shown;
    static const QRegularExpression status(
        QStringLiteral(R"(\r\x1b\[K[1-9]\d* readings, \d+/s, 0 dropped, AutoSave0\.txt\r)"));
    QTRY_VERIFY_WITH_TIMEOUT(
        status.match(QString::fromLatin1(shown += terminal.readAvailable())).hasMatch(), 30000);
    ::kill(pid_t(process.processId()), SIGTERM);
    const CliRun run = finishCli(process);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!summaryCounts(run.out).isEmpty());
}

// Without --reconnect a lost link ends the record with 3, what was received written: every
// frame that reached the port before the line went.
void TestCliRecord::lostLinkEndsTheRecord()
{
    QProcess process;
    QVERIFY(startRecording(process, {}, QStringLiteral("txt")));
    QSignalSpy finished(sim.get(), &SimServer::streamFinished);
    stream(0, 2 * lineRate);
    QVERIFY(finished.wait(60000));
    const qint64 sent = loseTheLineWhenTakenIn();
    QVERIFY(sent > 0);
    const CliRun run = finishCli(process);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.err, QStringLiteral("lx40k: the link to %1 was lost.\n").arg(link));
    const QVector<qint64> counts = summaryCounts(run.out);
    QVERIFY2(!counts.isEmpty(), qPrintable(run.out));
    QCOMPARE(counts.at(0), sent);
    COMPARE_READINGS(recordedReadings(folder->path(), QStringLiteral("txt")),
                     numbers(0, int(sent)));
}

// With --reconnect the sensor that goes and comes back under the same name is followed: every
// reading sent after its return is recorded, and so is every one that reached the port before
// the loss.
void TestCliRecord::reconnectFollowsTheSensor()
{
    QProcess process;
    QVERIFY(startRecording(process, {QStringLiteral("--reconnect")}, QStringLiteral("txt")));
    QSignalSpy finished(sim.get(), &SimServer::streamFinished);
    const int before = 2 * lineRate;
    stream(0, before);
    QVERIFY(finished.wait(60000));
    const qint64 sent = loseTheLineWhenTakenIn();
    QVERIFY(sent > 0);
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("was lost"), 30000);
    sim->setStreaming(false);
    sim->comeBack();
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("is back"), 30000);
    const int after = 3 * lineRate;
    stream(before, after);
    QVERIFY(finished.wait(60000));
    ::kill(pid_t(process.processId()), SIGTERM);
    const CliRun run = finishCli(process);
    QCOMPARE(run.exitCode, 0);
    const QVector<int> readings = recordedReadings(folder->path(), QStringLiteral("txt"));
    QVERIFY(readings.size() >= after);
    COMPARE_READINGS(readings.mid(readings.size() - after), numbers(before, after));
    COMPARE_READINGS(readings.mid(0, readings.size() - after), numbers(0, int(sent)));
}

// Files that stop growing (as on a full disk): the lines that fit are written whole and in
// order, the rest are counted as not written, told on stderr, and the status is 4.
void TestCliRecord::fullDisk()
{
    QProcess process;
    {
        // The child keeps the limit (and the ignored signal) it started with.
        // About 1.8 s of lines: the first second's write fits, a later one does not.
        const FileSizeLimit limit(1000 * 1000);
        startCli(process, QStringList{QStringLiteral("record"), QStringLiteral("--port"), link,
                                      QStringLiteral("--out"), folder->path(),
                                      QStringLiteral("--seconds-per-file"), QStringLiteral("0")});
        QVERIFY(process.waitForStarted());
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(firstFile(QStringLiteral("txt"))), 30000);
    QSignalSpy finished(sim.get(), &SimServer::streamFinished);
    stream(0, 3 * lineRate);
    QVERIFY(finished.wait(60000));
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("Check the path"),
                             30000);
    ::kill(pid_t(process.processId()), SIGTERM);
    const CliRun run = finishCli(process);
    QCOMPARE(run.exitCode, 4);
    const QVector<qint64> counts = summaryCounts(run.out);
    QVERIFY2(!counts.isEmpty(), qPrintable(run.out));
    const QVector<int> readings = recordedReadings(folder->path(), QStringLiteral("txt"));
    QCOMPARE(counts.at(0), qint64(3 * lineRate));
    QVERIFY(!readings.isEmpty());
    QCOMPARE(counts.at(3), counts.at(0) - readings.size());
    COMPARE_READINGS(readings, numbers(0, readings.size()));
    err += run.err.toUtf8();
    QVERIFY2(err.contains("readings received could not be written"), err.constData());
}

void TestCliRecord::unusableFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // a pattern; %1 the folder
    QTest::newRow("a file") << "file"
                            << R"(^lx40k: --out %1 is not a folder\.\n$)";
    QTest::newRow("below a file") << "below"
                                  << R"(^lx40k: --out %1: the folder cannot be made\.\n$)";
    // Root writes through permissions; a process's folder in /proc takes no file from anyone.
    QTest::newRow("a folder that takes no file") << "unwritable"
                                                 << R"(^lx40k: --out %1: cannot write there )"
                                                    R"(\(.+\)\.\n$)";
}

// Refused with 2 before the link opens: nothing reaches the sensor, no file is made.
void TestCliRecord::unusableFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString file = folder->filePath(QStringLiteral("plain"));
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QString out = kind == QLatin1String("file") ? file : file + QStringLiteral("/sub");
    if (kind == QLatin1String("unwritable")) {
        out = QStringLiteral("/proc/self");
        if (!QFileInfo(out).isDir())
            QSKIP("No /proc/self folder on this system to stand for a folder that cannot be "
                  "written");
    }
    QSignalSpy commands(sim.get(), &SimServer::commandReceived);
    const CliRun run = runCli(
        {QStringLiteral("record"), QStringLiteral("--port"), link, QStringLiteral("--out"), out});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(
        QRegularExpression(error.arg(QRegularExpression::escape(out))).match(run.err).hasMatch(),
        qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(commands.count(), 0);
}

QTEST_GUILESS_MAIN(TestCliRecord)
#include "tst_clirecord.moc"
