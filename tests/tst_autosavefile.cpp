#include "filesizelimit.h"
#include "recording/autosavefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <sys/stat.h>

// The writer on a thread of its own, as the window runs it; every call is waited for through
// the writer's own signals. The writer makes the lines from the readings in local time; the
// process runs in UTC unless a test says otherwise.
namespace {
enum class Fault {
    FolderMissing,
    DiskFull,
    DiskFillsMidWrite,
    DiskFillsNewFile,
    TargetIsFifo,
    TargetIsDevice
};

qint64 utcMs(const char *time)
{
    return QDateTime::fromString(QLatin1String(time), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// One reading per distance, all of them within 2024-05-06 07:08:09 UTC.
ReadingBatch readings(std::initializer_list<int> distances)
{
    const qint64 second = utcMs("2024-05-06T07:08:09.000Z");
    ReadingBatch batch;
    for (int distance : distances)
        batch.append({second + distance % 1000, distance});
    return batch;
}

// The lines of those readings as the file holds them.
QByteArray text(std::initializer_list<int> distances)
{
    QByteArray lines;
    for (int distance : distances)
        lines += "(2024-05-06 07:08:09)     " + QByteArray::number(distance) + '\n';
    return lines;
}

// The same lines of a CSV file.
const QByteArray csvHeader = "time,distance_cm\r\n";
QByteArray csv(std::initializer_list<int> distances)
{
    QByteArray lines;
    for (int distance : distances)
        lines += "2024-05-06T07:08:09." +
                 QByteArray::number(distance % 1000).rightJustified(3, '0') + ',' +
                 QByteArray::number(distance) + "\r\n";
    return lines;
}
} // namespace

Q_DECLARE_METATYPE(Fault)

class TestAutoSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void appendsInOrder();
    void linesAsTheyWere_data();
    void linesAsTheyWere();
    void csvHeaderOnce_data();
    void csvHeaderOnce();
    void failedWriteKeepsItsLines_data();
    void failedWriteKeepsItsLines();
    void eachWaitingLineInItsOwnFile();
    void fileThatStillFailsKeepsItsLines();
    void waitingLinesFollowANewFolder();
    void backlogIsBounded();
    void finishGivesWaitingLinesALastTry();

private:
    void start(int backlogLimit = AutoSaveFile::defaultBacklogLimit);
    // Sends one write and waits until the writer has answered; true when it succeeded.
    bool write(const QString &path, const ReadingBatch &readings);
    int finish();
    QString file(const QString &name) const { return dir->filePath(name); }
    static QByteArray contents(const QString &path);

    std::unique_ptr<QTemporaryDir> dir;
    QThread thread;
    AutoSaveFile *writer = nullptr;
    std::unique_ptr<QSignalSpy> done;
    std::unique_ptr<QSignalSpy> failed;
};

void TestAutoSaveFile::initTestCase()
{
    qputenv("TZ", "UTC0");
}

void TestAutoSaveFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestAutoSaveFile::cleanup()
{
    thread.quit();
    thread.wait();
    delete writer;
    writer = nullptr;
    done.reset();
    failed.reset();
    dir.reset();
    qputenv("TZ", "UTC0");
}

void TestAutoSaveFile::start(int backlogLimit)
{
    writer = new AutoSaveFile(nullptr, backlogLimit);
    writer->moveToThread(&thread);
    done = std::make_unique<QSignalSpy>(writer, &AutoSaveFile::saveDone_signal);
    failed = std::make_unique<QSignalSpy>(writer, &AutoSaveFile::saveFailed_signal);
    thread.start();
}

bool TestAutoSaveFile::write(const QString &path, const ReadingBatch &readings)
{
    const int before = done->count() + failed->count();
    const int doneBefore = done->count();
    QMetaObject::invokeMethod(writer, "sendSaveFileSlot", Qt::QueuedConnection,
                              Q_ARG(QString, path), Q_ARG(ReadingBatch, readings));
    if (!QTest::qWaitFor([&] { return done->count() + failed->count() > before; }, 5000))
        qFatal("the writer did not answer");
    // The rest of the call: the files that waited.
    QMetaObject::invokeMethod(
        writer, [] {}, Qt::BlockingQueuedConnection);
    return done->count() > doneBefore;
}

int TestAutoSaveFile::finish()
{
    int lost = -1;
    QMetaObject::invokeMethod(writer, "finishSlot", Qt::BlockingQueuedConnection,
                              Q_RETURN_ARG(int, lost));
    return lost;
}

QByteArray TestAutoSaveFile::contents(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void TestAutoSaveFile::appendsInOrder()
{
    start();
    const QString path = file("AutoSave0.txt");
    {
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("kept\n");
    }
    const qint64 second = utcMs("2024-05-06T07:08:09.000Z");
    QVERIFY(write(path, {{second, 1200}, {second + 999, 1201}}));
    QVERIFY(write(path, {}));
    QVERIFY(write(path, {{second + 1000, 1202}}));
    QCOMPARE(contents(path), QByteArray("kept\n"
                                        "(2024-05-06 07:08:09)     1200\n"
                                        "(2024-05-06 07:08:09)     1201\n"
                                        "(2024-05-06 07:08:10)     1202\n"));
    QCOMPARE(done->at(0).at(1).toInt(), 2);
    QCOMPARE(failed->count(), 0);

    // A second without readings still creates the file of the series.
    QVERIFY(write(file("AutoSave1.txt"), {}));
    QCOMPARE(contents(file("AutoSave1.txt")), QByteArray());
}

void TestAutoSaveFile::linesAsTheyWere_data()
{
    // The file's bytes, exactly as when the lines were made before the hand-over: the local time
    // of the reading's second, five spaces, the distance, a line end.
    QTest::addColumn<QByteArray>("timeZone");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("UTC") << QByteArray("UTC0")
                         << QByteArray("(2024-05-06 07:08:09)     1234\n"
                                       "(2024-05-06 07:08:09)     0\n"
                                       "(2024-05-06 07:08:10)     1235\n"
                                       "(2024-05-06 23:59:59)     2147483647\n"
                                       "(2024-05-07 00:00:00)     7\n"
                                       "(2024-05-06 07:08:09)     5\n"
                                       "(1969-12-31 23:59:59)     12\n");
    QTest::newRow("eight hours east") << QByteArray("CST-8")
                                      << QByteArray("(2024-05-06 15:08:09)     1234\n"
                                                    "(2024-05-06 15:08:09)     0\n"
                                                    "(2024-05-06 15:08:10)     1235\n"
                                                    "(2024-05-07 07:59:59)     2147483647\n"
                                                    "(2024-05-07 08:00:00)     7\n"
                                                    "(2024-05-06 15:08:09)     5\n"
                                                    "(1970-01-01 07:59:59)     12\n");
}

void TestAutoSaveFile::linesAsTheyWere()
{
    QFETCH(QByteArray, timeZone);
    QFETCH(QByteArray, expected);
    qputenv("TZ", timeZone);
    start();
    const QString path = file("AutoSave0.txt");
    QVERIFY(write(path, {{utcMs("2024-05-06T07:08:09.000Z"), 1234},
                         {utcMs("2024-05-06T07:08:09.999Z"), 0},
                         {utcMs("2024-05-06T07:08:10.000Z"), 1235}}));
    // A later second, the next day, then an earlier second again (the lines of a file that
    // waited) and one just before the epoch.
    QVERIFY(write(path, {{utcMs("2024-05-06T23:59:59.999Z"), 2147483647},
                         {utcMs("2024-05-07T00:00:00.000Z"), 7},
                         {utcMs("2024-05-06T07:08:09.500Z"), 5},
                         {-1, 12}}));
    QCOMPARE(contents(path), expected);
}

void TestAutoSaveFile::csvHeaderOnce_data()
{
    // What the file holds before the series writes to it.
    QTest::addColumn<QByteArray>("existing"); // null: no file
    QTest::newRow("new file") << QByteArray();
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("a record already") << QByteArray(csvHeader + csv({999}));
}

// A CSV file of the series: the header once on top, then a line a reading, each with CRLF; a
// second without readings adds nothing, and a new file gets its header even then.
void TestAutoSaveFile::csvHeaderOnce()
{
    QFETCH(QByteArray, existing);
    start();
    const QString path = file("AutoSave0.csv");
    if (!existing.isNull()) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(existing), qint64(existing.size()));
    }
    QVERIFY(write(path, readings({0, 1})));
    QVERIFY(write(path, {}));
    QVERIFY(write(path, readings({16777215})));
    const QByteArray top = existing.isEmpty() ? csvHeader : existing;
    QCOMPARE(contents(path), top + csv({0, 1, 16777215}));

    QVERIFY(write(file("AutoSave1.csv"), {}));
    QCOMPARE(contents(file("AutoSave1.csv")), csvHeader);
    QCOMPARE(failed->count(), 0);
}

void TestAutoSaveFile::failedWriteKeepsItsLines_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("csvFile");
    QTest::newRow("folder missing") << Fault::FolderMissing << false;
    QTest::newRow("disk full") << Fault::DiskFull << false;
    QTest::newRow("disk fills mid-write") << Fault::DiskFillsMidWrite << false;
    // Opening a FIFO for writing waits for a reader; a device takes the lines and loses them.
    QTest::newRow("target is a FIFO") << Fault::TargetIsFifo << false;
    QTest::newRow("target is a device") << Fault::TargetIsDevice << false;
    // A CSV file's header goes and comes back with the lines of a new file, and is not repeated
    // in one that has it.
    QTest::newRow("CSV, folder missing") << Fault::FolderMissing << true;
    QTest::newRow("CSV, disk fills mid-write") << Fault::DiskFillsMidWrite << true;
    QTest::newRow("CSV, disk fills in the header of a new file") << Fault::DiskFillsNewFile << true;
}

void TestAutoSaveFile::failedWriteKeepsItsLines()
{
    QFETCH(Fault, fault);
    QFETCH(bool, csvFile);
    const auto lines = [csvFile](std::initializer_list<int> distances) {
        return csvFile ? csv(distances) : text(distances);
    };
    start();
    const QString name = csvFile ? "AutoSave0.csv" : "AutoSave0.txt";
    QString path = file(name);
    QByteArray before; // null: not looked at
    std::unique_ptr<FileSizeLimit> limit;
    switch (fault) {
    case Fault::FolderMissing:
        path = file("gone/" + name);
        before = "<missing>";
        break;
    case Fault::DiskFull:
    case Fault::DiskFillsMidWrite:
        before = (csvFile ? csvHeader : QByteArray()) + lines({0});
        QVERIFY(write(path, readings({0})));
        // Full: not one byte more fits; filling: a few bytes of the next line do.
        limit = std::make_unique<FileSizeLimit>(before.size() + (fault == Fault::DiskFull ? 0 : 3));
        break;
    case Fault::DiskFillsNewFile:
        before = "";
        limit = std::make_unique<FileSizeLimit>(5);
        break;
    case Fault::TargetIsFifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Fault::TargetIsDevice:
        QVERIFY(QFile::link("/dev/null", path));
        break;
    }

    QVERIFY(!write(path, readings({11, 12})));
    QVERIFY(!write(path, readings({21})));
    QCOMPARE(failed->at(0).at(0).toString(), path);
    QCOMPARE(failed->at(0).at(1).toInt(), 0);
    QCOMPARE(failed->at(1).at(1).toInt(), 0);
    if (!before.isNull()) // a partly written tick is taken back
        QCOMPARE(contents(path), before);

    switch (fault) {
    case Fault::FolderMissing:
        QVERIFY(QDir(dir->path()).mkdir("gone"));
        break;
    case Fault::DiskFull:
    case Fault::DiskFillsMidWrite:
    case Fault::DiskFillsNewFile:
        limit.reset();
        break;
    case Fault::TargetIsFifo:
    case Fault::TargetIsDevice:
        QVERIFY(QFile::remove(path));
        break;
    }
    QByteArray kept = before == "<missing>" ? QByteArray() : before;
    if (csvFile && kept.isEmpty())
        kept = csvHeader;
    QVERIFY(write(path, readings({31})));
    QCOMPARE(contents(path), kept + lines({11, 12, 21, 31}));
    // Nothing waits any more: the next write holds only its own lines.
    QVERIFY(write(path, readings({41})));
    QCOMPARE(contents(path), kept + lines({11, 12, 21, 31, 41}));
}

void TestAutoSaveFile::eachWaitingLineInItsOwnFile()
{
    // The folder is gone while the series moves on over several files; once it is back, every
    // file holds the lines of its own seconds, in order, the lines that waited before the new.
    start();
    const auto series = [this](int n) {
        return file(QString("gone/AutoSave%1.txt").arg(n));
    };
    QVERIFY(!write(series(0), readings({11, 12})));
    QVERIFY(!write(series(0), readings({13})));
    QVERIFY(!write(series(1), readings({}))); // a second without readings
    QVERIFY(!write(series(2), readings({31})));
    QVERIFY(!write(series(3), readings({41})));
    QVERIFY(QDir(dir->path()).mkdir("gone"));
    QVERIFY(write(series(3), readings({42})));
    QCOMPARE(contents(series(0)), text({11, 12, 13}));
    QCOMPARE(contents(series(2)), text({31}));
    QCOMPARE(contents(series(3)), text({41, 42}));
    QCOMPARE(failed->count(), 5);
    QVERIFY(write(series(4), readings({51})));
    QCOMPARE(contents(series(4)), text({51}));
    QCOMPARE(contents(series(0)), text({11, 12, 13}));
    // What reached each file, as the window counts it.
    int written = 0;
    for (const QList<QVariant> &call : qAsConst(*done))
        written += call.at(1).toInt();
    QCOMPARE(written, 7);
}

void TestAutoSaveFile::fileThatStillFailsKeepsItsLines()
{
    // An older file of the series that still cannot be written keeps its lines, and says so,
    // while the newer files are written.
    start();
    const QString first = file("gone/AutoSave0.txt");
    const QString second = file("gone/AutoSave1.txt");
    QVERIFY(!write(first, readings({11})));
    QVERIFY(QDir(dir->path()).mkdir("gone"));
    QVERIFY(QFile::link("/dev/null", first));
    QVERIFY(write(second, readings({21})));
    QCOMPARE(failed->count(), 2);
    QCOMPARE(failed->at(1).at(0).toString(), first);
    QCOMPARE(contents(second), text({21}));
    QVERIFY(QFile::remove(first));
    QVERIFY(write(second, readings({22})));
    QCOMPARE(contents(first), text({11}));
    QCOMPARE(contents(second), text({21, 22}));
    QCOMPARE(failed->count(), 2);
}

void TestAutoSaveFile::waitingLinesFollowANewFolder()
{
    // The operator has chosen another folder for a series whose folder has gone: the waiting
    // lines go to their file of the series there.
    start();
    QVERIFY(!write(file("gone/AutoSave4.txt"), readings({81, 82})));
    QVERIFY(write(file("AutoSave5.txt"), readings({91})));
    QCOMPARE(contents(file("AutoSave4.txt")), text({81, 82}));
    QCOMPARE(contents(file("AutoSave5.txt")), text({91}));
    QVERIFY(!QFile::exists(file("gone")));
}

void TestAutoSaveFile::backlogIsBounded()
{
    start(4);
    const QString path = file("gone/AutoSave0.txt");
    QVERIFY(!write(path, readings({1, 2, 3})));
    QVERIFY(!write(path, readings({4, 5, 6})));
    QCOMPARE(failed->at(0).at(1).toInt(), 0);
    QCOMPARE(failed->at(1).at(1).toInt(), 2);
    QVERIFY(QDir(dir->path()).mkdir("gone"));
    QVERIFY(write(path, readings({7})));
    // The newest lines were kept; the lines of the write that succeeds are never dropped.
    QCOMPARE(contents(path), text({3, 4, 5, 6, 7}));
}

void TestAutoSaveFile::finishGivesWaitingLinesALastTry()
{
    start();
    QCOMPARE(finish(), 0);

    const QString path = file("gone/AutoSave2.txt");
    const QString next = file("gone/AutoSave3.txt");
    QVERIFY(!write(path, readings({51, 52})));
    QVERIFY(!write(next, readings({61})));
    QCOMPARE(finish(), 3);
    QVERIFY(QDir(dir->path()).mkdir("gone"));
    QCOMPARE(finish(), 0);
    QCOMPARE(contents(path), text({51, 52}));
    QCOMPARE(contents(next), text({61}));
    QCOMPARE(finish(), 0);
    QCOMPARE(contents(path), text({51, 52}));
}

QTEST_GUILESS_MAIN(TestAutoSaveFile)
#include "tst_autosavefile.moc"
