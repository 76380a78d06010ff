#include "program/commandline.h"
#include "sim/simserver.h"
#include "testsupport.h"
#include "window/widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/stat.h>

namespace {
const QString storedFolder = QStringLiteral("/data/stored folder");

// The folder chosen in the dialog in an earlier run.
void storeFolder()
{
    QSettings settings(QStringLiteral("setting.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("globalSetting/autoSaveDir"), storedFolder);
}

// Whether the process waits in a file system that does not answer: the kernel names where it
// sleeps (a FUSE request), or, where it keeps that to itself, an uninterruptible sleep.
bool waitsInFileSystem(qint64 pid)
{
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    if (wchan.open(QIODevice::ReadOnly)) {
        const QByteArray where = wchan.readAll();
        if (where.startsWith("fuse"))
            return true;
        if (where != "0")
            return false;
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    return status.open(QIODevice::ReadOnly) && status.readAll().contains("State:\tD");
}

bool isFifo(const char *path)
{
    struct stat info;
    return ::lstat(path, &info) == 0 && S_ISFIFO(info.st_mode);
}
} // namespace

// Starting from the command line: the built program refusing, printing and starting with
// options, and the window doing what the options ask against the simulated sensor.
class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        startFolder = QDir::currentPath();
        work = std::make_unique<QTemporaryDir>();
        QVERIFY(work->isValid());
        QVERIFY(QDir::setCurrent(work->path()));
        folder = work->filePath(QStringLiteral("记录 1"));
        QVERIFY(QDir().mkdir(folder));
        qunsetenv("LX40K_EXTRA_PORTS");
    }
    void cleanup()
    {
        QDir::setCurrent(startFolder);
        work.reset();
    }

    void badArgumentsEndBeforeTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("withoutDisplay");
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << "Unknown option 'bogus'." << false;
        QTest::newRow("missing value")
            << QStringList{"--baud"} << "Missing value after '--baud'." << false;
        QTest::newRow("bad rate") << QStringList{"--port", "ttyS0", "--baud", "14400"}
                                  << "--baud takes one of" << false;
        QTest::newRow("connect without port")
            << QStringList{"--connect"} << "--connect needs --port" << false;
        QTest::newRow("folder missing")
            << QStringList{"--autosave", "nowhere"} << "--autosave: no folder 'nowhere'." << false;
        QTest::newRow("positional argument")
            << QStringList{"COM3"} << "Unexpected argument" << false;
        // A line PC or a script's shell: refused before the window system is asked for a screen.
        QTest::newRow("no display: unknown option")
            << QStringList{"--bogus"} << "Unknown option 'bogus'." << true;
        QTest::newRow("no display: bad rate after Qt's options")
            << QStringList{"-style", "fusion", "-reverse", "--baud", "14400"}
            << "--baud takes one of" << true;
    }
    // The window's construction writes setting.ini; none written means no window was built.
    void badArgumentsEndBeforeTheWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(bool, withoutDisplay);
        QProcess program;
        runProgram(program, arguments, withoutDisplay);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("lx40k-d: ") + message), qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("--help")), qPrintable(errors));
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        QVERIFY(!QFile::exists(QStringLiteral("setting.ini")));
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("withoutDisplay");
        const QString help = QStringLiteral("--port <name>.*--baud <rate>.*--connect.*--autosave");
        const QString version = QStringLiteral("^lx40k-d \\d+\\.\\d+\\.\\d+\\n$");
        QTest::newRow("help") << QStringList{"--help"} << help << false;
        QTest::newRow("version") << QStringList{"--version"} << version << false;
        QTest::newRow("no display: help") << QStringList{"--help"} << help << true;
        QTest::newRow("no display: version") << QStringList{"--version"} << version << true;
        // Qt's own options are let through, and stay out of the help.
        QTest::newRow("no display: help after Qt's options")
            << QStringList{"-platform", "xcb", "--style=fusion", "--help"}
            << "--lang <language>[^\\n]*\\n$" << true;
    }
    void helpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, pattern);
        QFETCH(bool, withoutDisplay);
        QProcess program;
        runProgram(program, arguments, withoutDisplay);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        QVERIFY2(output.contains(
                     QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)),
                 qPrintable(output));
        QVERIFY(!QFile::exists(QStringLiteral("setting.ini")));
    }

    // A line PC's start: the program connects to the sensor and logs into the folder on its
    // own, and ends in order on SIGTERM with the readings in the files.
    void programStartsLogging()
    {
        SimOptions options;
        options.rate = 500;
        options.distance = 1234;
        SimServer sim(options);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        storeFolder();

        QProcess program;
        program.setProgram(qEnvironmentVariable("LX40K_APP"));
        program.setArguments(
            {"--port", sim.portName(), "--baud", "921600", "--connect", "--autosave", folder});
        program.start();
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(savedReadings(folder).size() >= 500, 20000);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QVector<int> saved = savedReadings(folder);
        QVERIFY(saved.size() >= 500);
        QCOMPARE(saved.count(1234), saved.size());
        // The connect click stored the rate's place in the box; the folder stayed as it was.
        QSettings settings(QStringLiteral("setting.ini"), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("globalSetting/baudRate")).toString(),
                 QStringLiteral("7"));
        QCOMPARE(settings.value(QStringLiteral("globalSetting/autoSaveDir")).toString(),
                 storedFolder);
    }

    // A FIFO in setting.ini's place would hold the start in its first read for ever. The program
    // neither reads nor writes it, says so once, and runs with the defaults: the link opens at
    // the first rate of the box, and readings are saved until SIGTERM ends it in order.
    void settingsFileNotARegularFile()
    {
        SimOptions options;
        options.rate = 500;
        SimServer sim(options);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QCOMPARE(::mkfifo("setting.ini", 0644), 0);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "lx40k.serial.debug=true");
        program.setProcessEnvironment(environment);
        program.start(qEnvironmentVariable("LX40K_APP"),
                      {"--port", sim.portName(), "--connect", "--autosave", folder});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(savedReadings(folder).size() >= 100, 20000);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        const QString warning = QDir::current().absoluteFilePath("setting.ini") +
                                QStringLiteral(" is not a regular file");
        QVERIFY2(errors.count(warning) == 1, qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral(" baudRate: 9600")), qPrintable(errors));
        QVERIFY(isFifo("setting.ini"));
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 (QStringList{QStringLiteral("setting.ini"), QStringLiteral("记录 1")}));
    }

    // A start held up before the window is up, here by setting.ini on a share whose server has
    // gone: the signal ends it at once, as it ends a program that does not handle it. Nothing
    // is recorded yet.
    void signalEndsAStalledStart_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalEndsAStalledStart()
    {
        QFETCH(int, signal);
        const QString share = work->filePath(QStringLiteral("share"));
        QVERIFY(QDir().mkdir(share));
        QVERIFY(QFile::link(share + QStringLiteral("/setting.ini"), QStringLiteral("setting.ini")));

        QProcess program;
        program.start(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/lx40k-stalledstart"),
                      {share, qEnvironmentVariable("LX40K_APP")});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning ||
                                     waitsInFileSystem(program.processId()),
                                 20000);
        if (program.state() == QProcess::NotRunning && program.exitCode() == 5)
            QSKIP("no FUSE file system can be mounted here");
        QCOMPARE(program.state(), QProcess::Running);

        ::kill(pid_t(program.processId()), signal);
        // A program that does not end is killed when the QProcess goes.
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QCOMPARE(program.exitCode(), signal);
    }

    // The same options in a window the test can look into: what the operator sees, and every
    // reading counted and saved.
    void windowTakesTheOptions()
    {
        SimOptions simOptions;
        simOptions.rate = 0;
        SimServer sim(simOptions);
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        storeFolder();
        const CommandLine line = commandline::parse({"lx40k-d", "--port", sim.portName(), "--baud",
                                                     "921600", "--connect", "--autosave", folder});
        QCOMPARE(line.action, CommandLine::Start);

        MessageBoxCatcher boxes;
        Widget window;
        auto *ports = window.findChild<QComboBox *>("serialPortInfoListBox");
        auto *rates = window.findChild<QComboBox *>("baudRateBox");
        QStringList formRates;
        for (int i = 0; i < rates->count(); ++i)
            formRates << rates->itemText(i);
        QStringList acceptedRates;
        for (int rate : commandline::baudRates())
            acceptedRates << QString::number(rate);
        QCOMPARE(acceptedRates, formRates);

        window.applyStartOptions(line.options);
        window.show();
        QCOMPARE(ports->currentText(), sim.portName());
        QCOMPARE(rates->currentText(), QStringLiteral("921600"));
        QVERIFY(window.findChild<QCheckBox *>("TimingSaveBox")->isChecked());
        QCOMPARE(window.findChild<QLabel *>("saveHistPath")->text(), folder);
        QTRY_VERIFY(window.findChild<QPushButton *>("closePortBtn")->isEnabled());

        QVector<int> readings;
        for (int i = 0; i < 300; ++i)
            readings << 500 + i;
        QSignalSpy finished(&sim, &SimServer::streamFinished);
        sim.setReadingSequence(readings);
        sim.setRate(1000);
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(window.findChild<QLabel *>("HistoryData")->text(), QStringLiteral("300"));
        window.shutdown();
        QCOMPARE(savedReadings(folder), readings);
        QCOMPARE(boxes.boxes.size(), 0);
        QSettings settings(QStringLiteral("setting.ini"), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("globalSetting/autoSaveDir")).toString(),
                 storedFolder);
    }

    // A port named on the command line stays in the list when the operator scans again.
    void namedPortOutlivesAScan()
    {
        const QString port = QStringLiteral("/dev/lx40k-not-there");
        StartOptions options;
        options.port = port;
        Widget window;
        window.applyStartOptions(options);
        window.show();
        auto *ports = window.findChild<QComboBox *>("serialPortInfoListBox");
        QCOMPARE(ports->currentText(), port);
        QTest::mouseClick(window.findChild<QPushButton *>("portScanBtn"), Qt::LeftButton);
        QCOMPARE(ports->findText(port), ports->count() - 1);
    }

private:
    // withoutDisplay: as on a line PC with no desktop, or in a script's shell over ssh.
    void runProgram(QProcess &program, const QStringList &arguments, bool withoutDisplay = false)
    {
        if (withoutDisplay) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                environment.remove(QString::fromLatin1(name));
            program.setProcessEnvironment(environment);
        }
        program.start(qEnvironmentVariable("LX40K_APP"), arguments);
        QVERIFY(program.waitForStarted());
        QVERIFY(program.waitForFinished(10000));
    }

    QString startFolder;
    QString folder;
    std::unique_ptr<QTemporaryDir> work;
};

QTEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"
