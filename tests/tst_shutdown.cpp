#include "recording/savenaming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {
qint64 savedLines(const QString &folder)
{
    qint64 lines = 0;
    const QStringList series = savenaming::autoSaveSeries(folder);
    for (const QString &path : series) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            lines += file.readAll().count('\n');
    }
    return lines;
}

// The "readings N" line of the helper: the readings its link delivered to the window.
qint64 deliveredReadings(const QByteArray &out)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^readings (\\d+)$"), QRegularExpression::MultilineOption)
            .match(QString::fromLatin1(out));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}
} // namespace

// The program ends in order with the link open: closed window, SIGTERM or SIGINT alike. Each run
// is the helper program in a process of its own, in a temporary working folder.
class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void endsInOrder_data();
    void endsInOrder();
    void signalUnderLoadSavesEveryReading();
    void stalledSaveFolderDoesNotHoldTheExit();
    void signalWithLinesNotWrittenAsksNothing();
    void signalWhileAskedEndsTheProgram();

private:
    void start(const QStringList &arguments,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    void waitForOutput(const QByteArray &text);
    QByteArray finish();

    std::unique_ptr<QTemporaryDir> workDir;
    std::unique_ptr<QProcess> program;
    QByteArray out;
};

void TestShutdown::init()
{
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    out.clear();
}

void TestShutdown::start(const QStringList &arguments, const QProcessEnvironment &environment)
{
    program = std::make_unique<QProcess>();
    program->setWorkingDirectory(workDir->path());
    program->setProcessEnvironment(environment);
    program->start(QCoreApplication::applicationDirPath() + "/lx40k-shutdownhelper", arguments);
    QVERIFY2(program->waitForStarted(), qPrintable(program->errorString()));
}

void TestShutdown::waitForOutput(const QByteArray &text)
{
    while (!out.contains(text) && program->waitForReadyRead(10000))
        out += program->readAllStandardOutput();
    QVERIFY2(out.contains(text), out.constData());
}

// Waits for the end (a program that hangs is killed) and returns its standard error.
QByteArray TestShutdown::finish()
{
    if (!program->waitForFinished(20000)) {
        program->kill();
        program->waitForFinished();
        out += program->readAllStandardOutput();
        qWarning("the program did not end: %s", out.constData());
        return "hung";
    }
    out += program->readAllStandardOutput();
    return program->readAllStandardError();
}

void TestShutdown::endsInOrder_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::newRow("window closed") << "close" << 0;
    QTest::newRow("SIGTERM") << "signal" << int(SIGTERM);
    QTest::newRow("SIGINT") << "signal" << int(SIGINT);
}

void TestShutdown::endsInOrder()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    start({how});
    if (signal) {
        waitForOutput("link open");
        ::kill(pid_t(program->processId()), signal);
    }
    const QByteArray errors = finish();
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QVERIFY2(program->exitCode() == 0, errors.constData());
    QVERIFY2(!errors.contains("QThread"), errors.constData());
    QVERIFY(QFile::exists(workDir->filePath("setting.ini")));
}

void TestShutdown::signalUnderLoadSavesEveryReading()
{
    // The link at its top rate with timed saving on: at the signal, readings are on their way
    // through the serial and statistics threads to the window. Every one of them is written.
    const QString folder = workDir->filePath("autosave");
    QVERIFY(QDir().mkpath(folder));
    start({"load", folder});
    waitForOutput("link open");
    QTRY_VERIFY_WITH_TIMEOUT(savedLines(folder) > 0, 10000);
    ::kill(pid_t(program->processId()), SIGTERM);
    const QByteArray errors = finish();
    QVERIFY2(program->exitCode() == 0, errors.constData());
    const qint64 delivered = deliveredReadings(out);
    QVERIFY2(delivered > 0, out.constData());
    QCOMPARE(savedLines(folder), delivered);
}

void TestShutdown::stalledSaveFolderDoesNotHoldTheExit()
{
    // The writer hangs in the file system of a share whose server has gone: the program still
    // ends, and says how many lines it could not write.
    const QString folder = workDir->filePath("share");
    QVERIFY(QDir().mkpath(folder));
    // The leak check of a sanitizer build stops every thread at exit, and a thread that waits in
    // the stalled file system cannot be stopped: it would wait for ever.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    start({"stalled", folder}, environment);
    const QByteArray errors = finish();
    if (program->exitCode() == 5)
        QSKIP("no FUSE file system can be mounted here");
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QVERIFY2(program->exitCode() == 0, errors.constData());
    QCOMPARE(deliveredReadings(out), qint64(500));
    QVERIFY2(errors.contains("lines of the timed save not written: 500"), errors.constData());
}

void TestShutdown::signalWithLinesNotWrittenAsksNothing()
{
    // The timed save's folder is not there: nothing is written. Closing the window would ask the
    // operator what to do with the lines; a signal ends the program without asking (nobody may be
    // there to answer) and says in the log how many lines it could not write.
    const QString folder = workDir->filePath("gone");
    start({"load", folder});
    waitForOutput("link open");
    ::kill(pid_t(program->processId()), SIGTERM);
    const QByteArray errors = finish();
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QVERIFY2(program->exitCode() == 0, errors.constData());
    const qint64 delivered = deliveredReadings(out);
    QVERIFY2(delivered > 0, out.constData());
    const QRegularExpressionMatch lost =
        QRegularExpression("lines of the timed save lost at exit: (\\d+)").match(errors);
    QVERIFY2(lost.hasMatch(), errors.constData());
    QCOMPARE(lost.captured(1).toLongLong(), delivered);
    QVERIFY(!QFileInfo::exists(folder));
}

void TestShutdown::signalWhileAskedEndsTheProgram()
{
    // The window is closed with lines not written, and the operator has the question in front of
    // them when a signal comes: the program ends, asks nothing more, and logs the lines as lost.
    const QString folder = workDir->filePath("gone");
    start({"asked", folder});
    waitForOutput("asked: ");
    ::kill(pid_t(program->processId()), SIGTERM);
    const QByteArray errors = finish();
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QVERIFY2(program->exitCode() == 0, errors.constData());
    QCOMPARE(out.count("asked: "), 1);
    const qint64 delivered = deliveredReadings(out);
    QVERIFY2(delivered > 0, out.constData());
    const QRegularExpressionMatch asked =
        QRegularExpression(QStringLiteral("^asked: 自动保存有 (\\d+) 行数据未能写入文件"),
                           QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(out));
    QVERIFY2(asked.hasMatch(), out.constData());
    QCOMPARE(asked.captured(1).toLongLong(), delivered);
    const QRegularExpressionMatch lost =
        QRegularExpression("lines of the timed save lost at exit: (\\d+)").match(errors);
    QVERIFY2(lost.hasMatch(), errors.constData());
    QCOMPARE(lost.captured(1).toLongLong(), delivered);
    QVERIFY(!errors.contains("discarded by the operator"));
}

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
