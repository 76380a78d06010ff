// Soak run: the real window with its threads (offscreen), linked through its own open button to
// the simulator program on a pseudo-terminal at the line's top rate, the timed save on into a
// temporary folder. At the end: frames sent (the simulator's own count), readings counted (the
// window's), lines in the AutoSave files (each checked against the reading it must carry),
// resident memory along the way, the largest gap between two show ticks, the longest stall of the
// GUI thread, the CPU taken and the readings dropped under a flood. Fails (exit 1, with a line
// saying why) when a reading or a line is lost or wrong, when the simulator skipped frames after
// the link opened (a reader that stalled makes the line full; its frames are never sent, so they
// would not show as lost), when the memory added by the history misses its target (measured when
// the history filled, else projected from the memory added per reading held) and when the GUI
// thread stalled longer than the stall limit.
//   bench_soak [seconds=60] [lx40k-sim=../tools/lx40k-sim] [--rate frames/s=18432]
//              [--stall-limit ms=50] [--evaluation]
#include "benchsupport.h"
#include "recording/savenaming.h"
#include "results/historyview.h"
#include "sim/sensormodel.h"
#include "window/widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int boxLimit = 600000;
constexpr double gapTargetMs = 150;
constexpr double growthTargetPercent = 5;
// Resident memory the stream may add with the history full, and the longest the GUI thread may
// be kept from its event loop then.
constexpr double addedTargetMB = 40;
constexpr double stallTargetMs = 50;

// The window's total of readings dropped, from its debug line; other messages pass.
qint64 droppedReported = 0;
QtMessageHandler passMessage = nullptr;

void catchDropReports(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    static const QRegularExpression total(QStringLiteral("readings dropped so far: (\\d+)"));
    if (type == QtDebugMsg) {
        const QRegularExpressionMatch match = total.match(text);
        if (match.hasMatch())
            droppedReported = qMax(droppedReported, match.captured(1).toLongLong());
        return;
    }
    passMessage(type, context, text);
}

// The simulated distances: spread over most of the 24 bits (so that payload bytes take every
// value, 0x5A and 0x5C among them) and different from one frame to the next, so a lost, doubled
// or misplaced line shows.
DistanceProfile soakProfile()
{
    DistanceProfile profile;
    profile.kind = DistanceProfile::Noisy;
    profile.distance = 8000000;
    profile.amplitude = 7900000;
    profile.seed = 7;
    return profile;
}

double megabytes(qint64 bytes)
{
    return bytes / (1024.0 * 1024.0);
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of another process (the simulator), from /proc.
double childCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
           sysconf(_SC_CLK_TCK);
}

// CPU seconds of each thread of this process, by thread id, with its name, and the times it was
// woken from a wait (its voluntary context switches: each costs more than a little work).
struct ThreadCpu
{
    QString name;
    double seconds = 0;
    qint64 wakeups = 0;
};
QMap<int, ThreadCpu> threadCpuSeconds()
{
    QMap<int, ThreadCpu> threads;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        ThreadCpu &thread = threads[task.toInt()];
        thread.name = QString::fromLocal8Bit(line.mid(open + 1, close - open - 1));
        thread.seconds = double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
                         sysconf(_SC_CLK_TCK);
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (status.open(QIODevice::ReadOnly)) {
            static const QByteArray key("voluntary_ctxt_switches:");
            for (const QByteArray &entry : status.readAll().split('\n')) {
                if (entry.startsWith(key))
                    thread.wakeups = entry.mid(key.size()).trimmed().toLongLong();
            }
        }
    }
    return threads;
}

// The share of one core each thread took between two readings, and its wake-ups a second. The
// window starts its workers' threads (all named QThread) in the order serial, statistics, timed
// save.
void printThreadShares(const QMap<int, ThreadCpu> &from, const QMap<int, ThreadCpu> &to,
                       double wallSeconds)
{
    static const char *const workers[] = {"serial", "statistics", "timed save"};
    int worker = 0;
    QStringList shares;
    for (auto thread = to.cbegin(); thread != to.cend(); ++thread) {
        QString name = thread->name;
        if (thread.key() == int(getpid()))
            name = QStringLiteral("GUI");
        else if (name == QLatin1String("QThread") && worker < 3)
            name = QString::fromLatin1(workers[worker++]);
        const ThreadCpu before = from.value(thread.key());
        const double share = 100 * (thread->seconds - before.seconds) / wallSeconds;
        if (share >= 0.05)
            shares << QStringLiteral("%1 %2 % %3/s")
                          .arg(name)
                          .arg(share, 0, 'f', 1)
                          .arg((thread->wakeups - before.wakeups) / wallSeconds, 0, 'f', 0);
    }
    std::printf("%s", qPrintable(shares.join(QStringLiteral(", "))));
}

struct FileCheck
{
    int files = 0;
    qint64 lines = 0;
    qint64 wrong = 0;   // malformed, or not the reading the simulator sent at that place
    qint64 skipped = 0; // readings of the stream passed over between two lines
    QString firstWrong;
};

// Reads the files in order; line i must carry the simulator's reading first + i, or, with readings
// dropped, one of the next `mayPass` (noisy readings over 24 bits do not repeat that soon by
// chance).
FileCheck checkFiles(const QStringList &series, const DistanceProfile &profile, qint64 first,
                     qint64 mayPass)
{
    FileCheck result;
    result.files = series.size();
    const QRegularExpression shape(
        QStringLiteral("^\\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\)     (\\d+)$"));
    for (const QString &path : series) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        qint64 lineInFile = 0;
        while (!file.atEnd()) {
            ++lineInFile;
            QByteArray line = file.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            const QRegularExpressionMatch match = shape.match(QString::fromLatin1(line));
            const qint64 index = first + result.lines + result.skipped;
            const int expected = profile.readingAt(index);
            qint64 passed = 0;
            if (match.hasMatch()) {
                const int value = match.captured(1).toInt();
                while (passed < mayPass - result.skipped &&
                       profile.readingAt(index + passed) != value)
                    ++passed;
                if (profile.readingAt(index + passed) == value)
                    result.skipped += passed;
                else
                    passed = -1;
            }
            if (!match.hasMatch() || passed < 0) {
                if (result.wrong == 0)
                    result.firstWrong = QStringLiteral("line %1 (line %2 of %3): \"%4\", "
                                                       "expected reading %5")
                                            .arg(result.lines + 1)
                                            .arg(lineInFile)
                                            .arg(QFileInfo(path).fileName())
                                            .arg(QString::fromLatin1(line))
                                            .arg(expected);
                ++result.wrong;
            }
            ++result.lines;
        }
    }
    return result;
}

struct SoakOptions
{
    int seconds = 60;
    QString simPath;
    double rate = 18432;
    double stallLimitMs = stallTargetMs;
    // 评估 open beside the window, over every reading the history holds.
    bool evaluation = false;
    qint64 frames = 0;
    // Along the way: RSS and counts every so often; the warm-up ends at the first sample.
    int sampleMs = 0;
};

SoakOptions parseOptions(QApplication &app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument("seconds", "Length of the stream (60).");
    parser.addPositionalArgument("lx40k-sim", "The simulator program.");
    parser.addOption({"rate", "Frames a second (18432, the line rate).", "frames/s", "18432"});
    parser.addOption({"stall-limit",
                      "Fail when the GUI thread is kept from its event loop longer than this "
                      "(the target is 50).",
                      "ms", QString::number(stallTargetMs)});
    parser.addOption(
        {"evaluation", "Open 评估 beside the window, over every reading the history holds."});
    parser.process(app);
    SoakOptions options;
    options.seconds = qMax(1, parser.positionalArguments().value(0, "60").toInt());
    // Resolved before the working directory changes.
    options.simPath =
        QFileInfo(parser.positionalArguments().value(1, QCoreApplication::applicationDirPath() +
                                                            QStringLiteral("/../tools/lx40k-sim")))
            .absoluteFilePath();
    options.rate = parser.value("rate").toDouble();
    options.stallLimitMs = parser.value("stall-limit").toDouble();
    options.evaluation = parser.isSet("evaluation");
    options.frames = qint64(options.rate * options.seconds);
    options.sampleMs = options.seconds <= 120 ? qMax(1, options.seconds / 10) * 1000 : 60000;
    return options;
}

// One soak run, step by step: the folders, the simulator and the window; the measurements
// connected; the link opened and the stream followed to its end; the manual save; the link and
// the window closed and the simulator's counts read; then the report, each part adding the
// failures it finds.
class SoakRun
{
public:
    explicit SoakRun(const SoakOptions &options) : options(options) {}

    void prepareFolders();
    // Each false ends the run with exit status 2, after a line on stderr.
    bool startSimulator();
    bool openWindow();
    void closeDropWarnings();
    void watchTicksAndStalls();
    bool openLink();
    void sampleAlongTheWay();
    void streamToTheEnd();
    void saveByHand();
    void closeAndCount();

    void reportReadings();
    void reportHistory();
    void reportSimulatorSkips();
    void reportMemory();
    void reportTicksAndStalls();
    void reportCpu();
    // The closing line; the exit status.
    int conclude() const;

private:
    struct Sample
    {
        int rows = 0;
        qint64 rss = 0;
    };

    void sample();

    const SoakOptions options;
    const DistanceProfile profile = soakProfile();
    QTemporaryDir workDir;
    QString saveFolder;
    QString manualFile;
    QProcess sim;
    QString portName;
    Widget *window = nullptr;
    QPushButton *closeButton = nullptr;
    QLabel *countLabel = nullptr;
    const QAbstractItemModel *box = nullptr;

    // The warning the window shows once when it drops readings.
    QString dropWarning;
    QTimer closeWarnings;

    // Show ticks and the probe; figures kept apart for the time the box fills and the time it
    // is full (from then on it drops a line for every line added).
    bool boxFull = false;
    QElapsedTimer sinceTick;
    qint64 largestGapNs[2] = {0, 0};
    qint64 ticks[2] = {0, 0};
    bool measuring = false;
    QTimer probe;
    QElapsedTimer sinceProbe;
    qint64 largestProbeNs[2] = {0, 0};

    // From the link's opening on.
    qint64 rssBefore = 0;
    double cpuStart = 0;
    double simCpuStart = 0;
    QMap<int, ThreadCpu> threadsAtStart;
    QMap<int, ThreadCpu> threadsAtFull;
    QElapsedTimer wall;

    // Along the way.
    QTimer sampler;
    Sample warm;
    double warmSeconds = 0;
    qint64 rssFull = 0;
    double fullSeconds = 0;
    // Resident memory sampled with the box full.
    qint64 rssFullLow = 0;
    qint64 rssFullHigh = 0;
    double cpuAtSample = 0;
    double wallAtSample = 0;
    double cpuAtFull = 0;

    // At the end of the stream.
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double simCpuSeconds = 0;
    QMap<int, ThreadCpu> threadsAtEnd;
    qint64 rssEnd = 0;
    Sample end;
    qint64 counted = 0;
    double saveMs = 0;
    int rowsAfterSave = 0;

    // Once the link, the window and the simulator have ended.
    qint64 dropped = 0;
    QString simSummary;
    qint64 sent = -1;
    qint64 skippedBefore = -1;
    qint64 skippedAfter = -1;
    FileCheck files;
    FileCheck manual;

    QStringList failures;
};

void SoakRun::prepareFolders()
{
    QDir::setCurrent(workDir.path());
    saveFolder = workDir.filePath(QStringLiteral("autosave"));
    manualFile = workDir.filePath(QStringLiteral("manual.txt"));
    QDir().mkpath(saveFolder);
    // The window shows the folder and the manual file from the settings file at start.
    QSettings settings(QStringLiteral("setting.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("globalSetting/autoSaveDir"), saveFolder);
    settings.setValue(QStringLiteral("globalSetting/manualFileSavePath"), manualFile);
    if (options.evaluation)
        settings.setValue(QStringLiteral("globalSetting/evaluationSpan"), QStringLiteral("all"));
}

bool SoakRun::startSimulator()
{
    sim.setProgram(options.simPath);
    // The stream starts before the window reads: frames the full line skips until then are not
    // the window's loss. The mark, once the link is open, starts the count that is.
    sim.setArguments({"--rate", QString::number(options.rate), "--frames",
                      QString::number(options.frames), "--profile", "noisy", "--distance",
                      QString::number(profile.distance), "--amplitude",
                      QString::number(profile.amplitude), "--seed", QString::number(profile.seed),
                      "--mark-on-input"});
    sim.start();
    if (!sim.waitForStarted(5000) ||
        !benchsupport::waitFor([&] { return sim.canReadLine(); }, 5000)) {
        std::fprintf(stderr, "soak: %s did not start: %s\n", qPrintable(options.simPath),
                     qPrintable(sim.errorString()));
        return false;
    }
    portName = QString::fromLocal8Bit(sim.readLine()).trimmed();
    qputenv("LX40K_EXTRA_PORTS", portName.toLocal8Bit());
    return true;
}

bool SoakRun::openWindow()
{
    window = new Widget;
    window->resize(1280, 900);
    window->show();
    auto *ports = window->findChild<QComboBox *>("serialPortInfoListBox");
    ports->setCurrentIndex(ports->findText(portName));
    auto *baud = window->findChild<QComboBox *>("baudRateBox");
    baud->setCurrentIndex(baud->findText("921600"));
    closeButton = window->findChild<QPushButton *>("closePortBtn");
    countLabel = window->findChild<QLabel *>("HistoryData");
    box = window->findChild<HistoryView *>("resultHistory")->model();
    if (window->findChild<QLabel *>("saveHistPath")->text() != saveFolder) {
        std::fprintf(stderr, "soak: the window did not take the folder from setting.ini\n");
        return false;
    }
    // Timed saving first, so every reading of the stream is collected from the first on.
    window->findChild<QCheckBox *>("TimingSaveBox")->setChecked(true);
    if (options.evaluation)
        window->findChild<QPushButton *>("evaluationBtn")->click();
    return true;
}

// The warning the window shows once when it drops readings is modal: note it and close it, as an
// operator would.
void SoakRun::closeDropWarnings()
{
    closeWarnings.setInterval(100);
    QObject::connect(&closeWarnings, &QTimer::timeout, &closeWarnings, [this] {
        if (auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            dropWarning = message->text();
            message->done(QMessageBox::Ok);
        }
    });
    closeWarnings.start();
}

// Show ticks: each tick with new lines changes the box once (several change signals within one
// event count as one tick). The probe timer shows how late the GUI thread's event loop gets to
// any timer at all.
void SoakRun::watchTicksAndStalls()
{
    const auto boxChanged = [this] {
        if (!measuring)
            return;
        if (sinceTick.isValid()) {
            const qint64 gap = sinceTick.nsecsElapsed();
            if (gap < 5000000)
                return;
            largestGapNs[boxFull] = qMax(largestGapNs[boxFull], gap);
        }
        sinceTick.start();
        ++ticks[boxFull];
    };
    // Rows are added while the box fills; once full, its rows change.
    QObject::connect(box, &QAbstractItemModel::rowsInserted, box, boxChanged);
    QObject::connect(box, &QAbstractItemModel::dataChanged, box, boxChanged);
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, &probe, [this] {
        if (sinceProbe.isValid())
            largestProbeNs[boxFull] = qMax(largestProbeNs[boxFull], sinceProbe.nsecsElapsed());
        sinceProbe.start();
    });
}

bool SoakRun::openLink()
{
    rssBefore = benchsupport::residentBytes();
    cpuStart = processCpuSeconds();
    cpuAtSample = cpuStart;
    simCpuStart = childCpuSeconds(sim.processId());
    threadsAtStart = threadCpuSeconds();
    wall.start();
    window->findChild<QPushButton *>("openPortBtn")->click();
    if (!benchsupport::waitFor([&] { return closeButton->isEnabled(); }, 5000)) {
        std::fprintf(stderr, "soak: the window did not open %s\n", qPrintable(portName));
        return false;
    }
    sim.write("\n");
    measuring = true;
    probe.start();

    std::printf("soak, %d s at %.0f frames/s over %s, %s platform, timed save into %s\n",
                options.seconds, options.rate, qPrintable(portName),
                qPrintable(QGuiApplication::platformName()), qPrintable(saveFolder));
    std::printf("  %8s %12s %10s %10s %8s %10s\n", "time/s", "readings", "history", "RSS/MB",
                "CPU/%", "dropped");
    std::fflush(stdout);
    return true;
}

void SoakRun::sample()
{
    const double now = wall.nsecsElapsed() / 1e9;
    const double cpu = processCpuSeconds();
    const qint64 rss = benchsupport::residentBytes();
    // A share over less than a second says little (the last sample follows the previous one
    // closely).
    const QByteArray share =
        now - wallAtSample < 0.5
            ? QByteArray("-")
            : QByteArray::number(100 * (cpu - cpuAtSample) / (now - wallAtSample), 'f', 1);
    std::printf("  %8.0f %12s %10d %10.1f %8s %10lld\n", now, qPrintable(countLabel->text()),
                box->rowCount(), megabytes(rss), share.constData(), droppedReported);
    std::fflush(stdout);
    cpuAtSample = cpu;
    wallAtSample = now;
    if (warm.rss == 0) {
        warm = {box->rowCount(), rss};
        warmSeconds = now;
    }
    if (boxFull) {
        rssFullLow = rssFullLow ? qMin(rssFullLow, rss) : rss;
        rssFullHigh = qMax(rssFullHigh, rss);
    }
}

// Every so often a sample; the first moment the box holds its full count noted apart.
void SoakRun::sampleAlongTheWay()
{
    sampler.setInterval(options.sampleMs);
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [this] { sample(); });
    sampler.start();
    QObject::connect(box, &QAbstractItemModel::rowsInserted, box, [this] {
        if (!boxFull && box->rowCount() >= boxLimit) {
            boxFull = true;
            rssFull = benchsupport::residentBytes();
            rssFullHigh = rssFull;
            fullSeconds = wall.nsecsElapsed() / 1e9;
            cpuAtFull = processCpuSeconds();
            threadsAtFull = threadCpuSeconds();
        }
    });
}

// The stream ends after its frames; the count then settles.
void SoakRun::streamToTheEnd()
{
    QString lastCount;
    QElapsedTimer sinceChange;
    sinceChange.start();
    benchsupport::waitFor(
        [&] {
            if (countLabel->text() != lastCount) {
                lastCount = countLabel->text();
                sinceChange.start();
            }
            return countLabel->text().toLongLong() >= options.frames ||
                   (wall.elapsed() > options.seconds * 1000 && sinceChange.elapsed() > 3000);
        },
        options.seconds * 2000 + 30000);
    sampler.stop();
    sample();
    measuring = false;
    probe.stop();
    wallSeconds = wall.nsecsElapsed() / 1e9;
    cpuSeconds = processCpuSeconds() - cpuStart;
    simCpuSeconds = childCpuSeconds(sim.processId()) - simCpuStart;
    threadsAtEnd = threadCpuSeconds();
    rssEnd = benchsupport::residentBytes();
    end = {box->rowCount(), rssEnd};
    counted = countLabel->text().toLongLong();
}

// The manual save, as the operator clicks it with the stream over: every reading held goes into
// the file, and the history empties.
void SoakRun::saveByHand()
{
    QElapsedTimer saving;
    saving.start();
    window->findChild<QPushButton *>("saveBtn")->click();
    saveMs = saving.nsecsElapsed() / 1e6;
    rowsAfterSave = box->rowCount();
}

// Close the link as the operator would, then the window: its shutdown writes what still waits for
// the timed save and lets the writer finish before its thread ends. The serial worker tells its
// last drop count as the link ends. Then the simulator's own counts, and the files against them.
void SoakRun::closeAndCount()
{
    closeButton->click();
    benchsupport::waitFor([&] { return !closeButton->isEnabled(); }, 5000);
    benchsupport::waitFor([] { return false; }, 300);
    delete window;
    window = nullptr;
    dropped = droppedReported;

    sim.terminate();
    sim.waitForFinished(5000);
    const QString simOutput = QString::fromLocal8Bit(sim.readAllStandardError()).trimmed();
    simSummary = simOutput.split('\n').last();
    const auto figure = [](const QString &text, const char *pattern, int group = 1) {
        const QRegularExpressionMatch match =
            QRegularExpression(QString::fromLatin1(pattern)).match(text);
        return match.hasMatch() ? match.captured(group).toLongLong() : -1;
    };
    sent = figure(simSummary, "(\\d+) frames sent in");
    skippedBefore = figure(simOutput, "mark at \\d+ frames sent, (\\d+) skipped");
    skippedAfter = figure(simSummary, "(\\d+) skipped since the mark");
    files = checkFiles(savenaming::autoSaveSeries(saveFolder), profile, 0, dropped);
    // The manual save holds the newest readings the window got.
    manual = checkFiles({manualFile}, profile, qMax<qint64>(0, sent - end.rows - dropped), dropped);
}

void SoakRun::reportReadings()
{
    std::printf("  frames sent %lld (simulator), readings counted %lld (window), dropped %lld "
                "(window), lines in %d AutoSave files %lld, of them wrong %lld\n",
                sent, counted, dropped, files.files, files.lines, files.wrong);
    if (files.wrong > 0)
        std::printf("  first wrong %s\n", qPrintable(files.firstWrong));
    std::printf("  lost readings %lld, lost lines %lld\n", sent - counted - dropped,
                counted - files.lines);
    if (sent <= 0 || sent != counted + dropped || counted != files.lines || files.wrong > 0 ||
        files.skipped != dropped)
        failures << QStringLiteral("readings or lines lost or wrong");
    if (!dropWarning.isEmpty())
        std::printf("  the window warned: %s\n", qPrintable(dropWarning));
    if (dropped > 0 && dropWarning.isEmpty())
        failures << QStringLiteral("readings dropped without a warning");
}

void SoakRun::reportHistory()
{
    const qint64 shouldHold = qMin<qint64>(counted, boxLimit);
    std::printf("  history held %d readings at the end (%.1f %% of the %lld it should); manual "
                "save of them in %.0f ms: %lld lines, of them wrong %lld, history then %d\n",
                end.rows, 100.0 * end.rows / qMax<qint64>(1, shouldHold), shouldHold, saveMs,
                manual.lines, manual.wrong, rowsAfterSave);
    if (manual.wrong > 0)
        std::printf("  first wrong in the manual save %s\n", qPrintable(manual.firstWrong));
    if (end.rows != shouldHold || manual.lines != end.rows || manual.wrong > 0 ||
        rowsAfterSave != 0)
        failures << QStringLiteral("the history or its manual save does not hold every reading");
}

void SoakRun::reportSimulatorSkips()
{
    std::printf("  simulator: %lld frames skipped by the full line before the link opened, %lld "
                "after\n",
                skippedBefore, skippedAfter);
    if (skippedAfter != 0)
        failures << (skippedAfter < 0
                         ? QStringLiteral("the simulator did not tell its skipped frames")
                         : QStringLiteral("the simulator skipped %1 frames after the link opened: "
                                          "the window did not read the line in time")
                               .arg(skippedAfter));
}

void SoakRun::reportMemory()
{
    std::printf("  resident memory: %.1f MB before the stream, %.1f MB after warm-up (%.0f s), "
                "%.1f MB at the end: %+.1f %% since warm-up\n",
                megabytes(rssBefore), megabytes(warm.rss), warmSeconds, megabytes(rssEnd),
                100.0 * (rssEnd - warm.rss) / qMax<qint64>(1, warm.rss));
    // What the stream adds counts against the history: the timed save's backlog, the threads'
    // buffers and the chart are in it too.
    double addedMB = 0;
    if (boxFull) {
        const double growth = 100.0 * (rssEnd - rssFull) / rssFull;
        std::printf("  history full (%d readings) at %.0f s with %.1f MB: %+.1f %% since then "
                    "(target under %.0f %%: %s)\n",
                    boxLimit, fullSeconds, megabytes(rssFull), growth, growthTargetPercent,
                    growth < growthTargetPercent ? "met" : "MISSED");
        std::printf("  with the history full, samples between %.1f and %.1f MB\n",
                    megabytes(rssFullLow ? rssFullLow : rssFull), megabytes(rssFullHigh));
        addedMB = megabytes(rssFullHigh - rssBefore);
        std::printf("  resident memory added by the stream with the history full: %.1f MB, the "
                    "most sampled (target %.0f MB: %s)\n",
                    addedMB, addedTargetMB, addedMB <= addedTargetMB ? "met" : "MISSED");
    } else {
        // Not full: what a reading held adds, from warm-up to the end, carried on to a full
        // history on top of what the stream has added so far.
        const double perReading =
            end.rows > warm.rows ? double(end.rss - warm.rss) / (end.rows - warm.rows) : 0;
        addedMB = megabytes(rssEnd - rssBefore + qint64(perReading * (boxLimit - end.rows)));
        std::printf("  history not full (%d of %d readings): %.1f MB added so far, %.1f bytes a "
                    "reading held since warm-up; projected for a full history %.1f MB (target "
                    "%.0f MB: %s)\n",
                    end.rows, boxLimit, megabytes(rssEnd - rssBefore), perReading, addedMB,
                    addedTargetMB, addedMB <= addedTargetMB ? "met" : "MISSED");
    }
    if (addedMB > addedTargetMB)
        failures << QStringLiteral("the memory added with the history full is %1 MB, over %2 MB")
                        .arg(addedMB, 0, 'f', 1)
                        .arg(addedTargetMB);
}

void SoakRun::reportTicksAndStalls()
{
    const double gapMs = qMax(largestGapNs[0], largestGapNs[1]) / 1e6;
    std::printf("  show ticks with new lines (history changes): %lld while the history filled, "
                "largest gap between two %.1f ms",
                ticks[0], largestGapNs[0] / 1e6);
    if (boxFull)
        std::printf("; %lld with the history full, largest gap %.1f ms", ticks[1],
                    largestGapNs[1] / 1e6);
    std::printf(" (target under %.0f ms: %s)\n", gapTargetMs,
                gapMs < gapTargetMs ? "met" : "MISSED");
    // The stall that counts is that with the history full; a run too short to fill it counts
    // the stalls while it fills.
    const double stallMs = largestProbeNs[boxFull] / 1e6;
    std::printf("  GUI event loop, largest interval of a 10 ms probe timer since the link opened: "
                "%.1f ms while the history filled",
                largestProbeNs[0] / 1e6);
    if (boxFull)
        std::printf(", %.1f ms with the history full", largestProbeNs[1] / 1e6);
    std::printf(" (target %.0f ms: %s; fails above %.0f ms)\n", stallTargetMs,
                stallMs <= stallTargetMs ? "met" : "MISSED", options.stallLimitMs);
    if (stallMs > options.stallLimitMs)
        failures << QStringLiteral("the GUI thread stalled %1 ms %2, over %3 ms")
                        .arg(stallMs, 0, 'f', 1)
                        .arg(boxFull ? QStringLiteral("with the history full")
                                     : QStringLiteral("while the history filled"))
                        .arg(options.stallLimitMs);
}

void SoakRun::reportCpu()
{
    if (boxFull) {
        std::printf("  CPU of the window's process while the history filled %.1f %% of one core, "
                    "with the history full %.1f %% (by thread, with its wake-ups a second: ",
                    100 * (cpuAtFull - cpuStart) / fullSeconds,
                    100 * (cpuStart + cpuSeconds - cpuAtFull) / (wallSeconds - fullSeconds));
        printThreadShares(threadsAtFull, threadsAtEnd, wallSeconds - fullSeconds);
        std::printf(")\n");
    }
    std::printf("  CPU of the window's process %.1f %% of one core (%.1f s over %.1f s: ",
                100 * cpuSeconds / wallSeconds, cpuSeconds, wallSeconds);
    printThreadShares(threadsAtStart, threadsAtEnd, wallSeconds);
    std::printf("); simulator process %.1f %%\n", 100 * simCpuSeconds / wallSeconds);
    std::printf("  %s\n", qPrintable(simSummary));
}

int SoakRun::conclude() const
{
    for (const QString &failure : failures)
        std::printf("soak: FAILED, %s\n", qPrintable(failure));
    if (failures.isEmpty())
        std::printf("soak: no reading and no line lost, no frame skipped, memory and stall "
                    "within bounds\n");
    return failures.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The window tells its drop count in a debug line of the serial category; the worker's
    // per-frame lines have a category of their own and stay off.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "lx40k.*.debug=false;lx40k.serial.debug=true");
    benchsupport::quietOffscreenDefaults();
    QApplication app(argc, argv);
    passMessage = qInstallMessageHandler(catchDropReports);

    SoakRun run(parseOptions(app));
    run.prepareFolders();
    if (!run.startSimulator() || !run.openWindow())
        return 2;
    run.closeDropWarnings();
    run.watchTicksAndStalls();
    if (!run.openLink())
        return 2;
    run.sampleAlongTheWay();
    run.streamToTheEnd();
    run.saveByHand();
    run.closeAndCount();

    run.reportReadings();
    run.reportHistory();
    run.reportSimulatorSkips();
    run.reportMemory();
    run.reportTicksAndStalls();
    run.reportCpu();
    return run.conclude();
}
