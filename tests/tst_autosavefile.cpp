#include "autosavefile.h"
#include "filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <sys/stat.h>

// The writer on a thread of its own, as the window runs it; every call is waited for through
// the writer's own signals.
namespace {
enum class Fault { FolderMissing, DiskFull, DiskFillsMidWrite, TargetIsFifo, TargetIsDevice };
} // namespace

Q_DECLARE_METATYPE(Fault)

class TestAutoSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void appendsInOrder();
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
    bool write(const QString &path, const QStringList &lines);
    int finish();
    QString file(const QString &name) const { return dir->filePath(name); }
    static QByteArray contents(const QString &path);

    std::unique_ptr<QTemporaryDir> dir;
    QThread thread;
    AutoSaveFile *writer = nullptr;
    std::unique_ptr<QSignalSpy> done;
    std::unique_ptr<QSignalSpy> failed;
};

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
}

void TestAutoSaveFile::start(int backlogLimit)
{
    writer = new AutoSaveFile(nullptr, backlogLimit);
    writer->moveToThread(&thread);
    done = std::make_unique<QSignalSpy>(writer, &AutoSaveFile::saveDone_signal);
    failed = std::make_unique<QSignalSpy>(writer, &AutoSaveFile::saveFailed_signal);
    thread.start();
}

bool TestAutoSaveFile::write(const QString &path, const QStringList &lines)
{
    const int before = done->count() + failed->count();
    const int doneBefore = done->count();
    QMetaObject::invokeMethod(writer, "sendSaveFileSlot", Qt::QueuedConnection,
                              Q_ARG(QString, path), Q_ARG(QStringList, lines));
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
    QVERIFY(write(path, {"(2024-05-06 07:08:09)     1200", "(2024-05-06 07:08:09)     1201"}));
    QVERIFY(write(path, {}));
    QVERIFY(write(path, {"(2024-05-06 07:08:10)     1202"}));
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

void TestAutoSaveFile::failedWriteKeepsItsLines_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("folder missing") << Fault::FolderMissing;
    QTest::newRow("disk full") << Fault::DiskFull;
    QTest::newRow("disk fills mid-write") << Fault::DiskFillsMidWrite;
    // Opening a FIFO for writing waits for a reader; a device takes the lines and loses them.
    QTest::newRow("target is a FIFO") << Fault::TargetIsFifo;
    QTest::newRow("target is a device") << Fault::TargetIsDevice;
}

void TestAutoSaveFile::failedWriteKeepsItsLines()
{
    QFETCH(Fault, fault);
    start();
    QString path = file("AutoSave0.txt");
    QByteArray before;
    std::unique_ptr<FileSizeLimit> limit;
    switch (fault) {
    case Fault::FolderMissing:
        path = file("gone/AutoSave0.txt");
        before = "<missing>";
        break;
    case Fault::DiskFull:
    case Fault::DiskFillsMidWrite:
        before = "0\n";
        QVERIFY(write(path, {"0"}));
        limit = std::make_unique<FileSizeLimit>(fault == Fault::DiskFull ? 2 : 5);
        break;
    case Fault::TargetIsFifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Fault::TargetIsDevice:
        QVERIFY(QFile::link("/dev/null", path));
        break;
    }

    QVERIFY(!write(path, {"a1", "a2"}));
    QVERIFY(!write(path, {"b1"}));
    QCOMPARE(failed->at(0).at(0).toString(), path);
    QCOMPARE(failed->at(0).at(1).toInt(), 0);
    QCOMPARE(failed->at(1).at(1).toInt(), 0);
    if (!before.isEmpty()) // a partly written tick is taken back
        QCOMPARE(contents(path), before);

    switch (fault) {
    case Fault::FolderMissing:
        QVERIFY(QDir(dir->path()).mkdir("gone"));
        break;
    case Fault::DiskFull:
    case Fault::DiskFillsMidWrite:
        limit.reset();
        break;
    case Fault::TargetIsFifo:
    case Fault::TargetIsDevice:
        QVERIFY(QFile::remove(path));
        break;
    }
    const QByteArray kept = before == "<missing>" ? QByteArray() : before;
    QVERIFY(write(path, {"c1"}));
    QCOMPARE(contents(path), kept + "a1\na2\nb1\nc1\n");
    // Nothing waits any more: the next write holds only its own lines.
    QVERIFY(write(path, {"d1"}));
    QCOMPARE(contents(path), kept + "a1\na2\nb1\nc1\nd1\n");
}

void TestAutoSaveFile::eachWaitingLineInItsOwnFile()
{
    // The folder is gone while the series moves on over several files; once it is back, every
    // file holds the lines of its own seconds, in order, the lines that waited before the new.
    start();
    const auto series = [this](int n) {
        return file(QString("gone/AutoSave%1.txt").arg(n));
    };
    QVERIFY(!write(series(0), {"a1", "a2"}));
    QVERIFY(!write(series(0), {"a3"}));
    QVERIFY(!write(series(1), {})); // a second without readings
    QVERIFY(!write(series(2), {"c1"}));
    QVERIFY(!write(series(3), {"d1"}));
    QVERIFY(QDir(dir->path()).mkdir("gone"));
    QVERIFY(write(series(3), {"d2"}));
    QCOMPARE(contents(series(0)), QByteArray("a1\na2\na3\n"));
    QCOMPARE(contents(series(2)), QByteArray("c1\n"));
    QCOMPARE(contents(series(3)), QByteArray("d1\nd2\n"));
    QCOMPARE(failed->count(), 5);
    QVERIFY(write(series(4), {"e1"}));
    QCOMPARE(contents(series(4)), QByteArray("e1\n"));
    QCOMPARE(contents(series(0)), QByteArray("a1\na2\na3\n"));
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
    QVERIFY(!write(first, {"a1"}));
    QVERIFY(QDir(dir->path()).mkdir("gone"));
    QVERIFY(QFile::link("/dev/null", first));
    QVERIFY(write(second, {"b1"}));
    QCOMPARE(failed->count(), 2);
    QCOMPARE(failed->at(1).at(0).toString(), first);
    QCOMPARE(contents(second), QByteArray("b1\n"));
    QVERIFY(QFile::remove(first));
    QVERIFY(write(second, {"b2"}));
    QCOMPARE(contents(first), QByteArray("a1\n"));
    QCOMPARE(contents(second), QByteArray("b1\nb2\n"));
    QCOMPARE(failed->count(), 2);
}

void TestAutoSaveFile::waitingLinesFollowANewFolder()
{
    // The operator has chosen another folder for a series whose folder has gone: the waiting
    // lines go to their file of the series there.
    start();
    QVERIFY(!write(file("gone/AutoSave4.txt"), {"x1", "x2"}));
    QVERIFY(write(file("AutoSave5.txt"), {"y1"}));
    QCOMPARE(contents(file("AutoSave4.txt")), QByteArray("x1\nx2\n"));
    QCOMPARE(contents(file("AutoSave5.txt")), QByteArray("y1\n"));
    QVERIFY(!QFile::exists(file("gone")));
}

void TestAutoSaveFile::backlogIsBounded()
{
    start(4);
    const QString path = file("gone/AutoSave0.txt");
    QVERIFY(!write(path, {"1", "2", "3"}));
    QVERIFY(!write(path, {"4", "5", "6"}));
    QCOMPARE(failed->at(0).at(1).toInt(), 0);
    QCOMPARE(failed->at(1).at(1).toInt(), 2);
    QVERIFY(QDir(dir->path()).mkdir("gone"));
    QVERIFY(write(path, {"7"}));
    // The newest lines were kept; the lines of the write that succeeds are never dropped.
    QCOMPARE(contents(path), QByteArray("3\n4\n5\n6\n7\n"));
}

void TestAutoSaveFile::finishGivesWaitingLinesALastTry()
{
    start();
    QCOMPARE(finish(), 0);

    const QString path = file("gone/AutoSave2.txt");
    const QString next = file("gone/AutoSave3.txt");
    QVERIFY(!write(path, {"e1", "e2"}));
    QVERIFY(!write(next, {"f1"}));
    QCOMPARE(finish(), 3);
    QVERIFY(QDir(dir->path()).mkdir("gone"));
    QCOMPARE(finish(), 0);
    QCOMPARE(contents(path), QByteArray("e1\ne2\n"));
    QCOMPARE(contents(next), QByteArray("f1\n"));
    QCOMPARE(finish(), 0);
    QCOMPARE(contents(path), QByteArray("e1\ne2\n"));
}

QTEST_GUILESS_MAIN(TestAutoSaveFile)
#include "tst_autosavefile.moc"
