// Soak run: the real window with its threads (offscreen), linked through its own open button to
// the simulator program on a pseudo-terminal at the line's top rate, the timed save on into a
// temporary folder. At the end: frames sent (the simulator's own count), readings counted (the
// window's), lines in the AutoSave files (each checked against the reading it must carry),
// resident memory along the way, the largest gap between two show ticks, and the CPU taken.
// Fails (exit 1) when a reading or a line is lost or wrong; the other figures are reported only.
//   bench_soak [seconds=60] [lx40k-sim=../tools/lx40k-sim] [rate=18432]
#include "benchsupport.h"
#include "historyview.h"
#include "savenaming.h"
#include "sensormodel.h"
#include "widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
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

struct FileCheck
{
    int files = 0;
    qint64 lines = 0;
    qint64 wrong = 0; // malformed, or not the reading the simulator sent at that place
    QString firstWrong;
};

// Reads AutoSave0.txt, AutoSave1.txt, ... in order; line i must carry the simulator's reading i.
FileCheck checkFiles(const QString &folder, const DistanceProfile &profile)
{
    FileCheck result;
    const QStringList series = savenaming::autoSaveSeries(folder);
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
            const int expected = profile.readingAt(result.lines);
            if (!match.hasMatch() || match.captured(1).toInt() != expected) {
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

} // namespace

int main(int argc, char *argv[])
{
    benchsupport::quietOffscreenDefaults();
    QApplication app(argc, argv);
    const int seconds = qMax(1, app.arguments().value(1, "60").toInt());
    // Resolved before the working directory changes.
    const QString simPath =
        QFileInfo(app.arguments().value(2, QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../tools/lx40k-sim")))
            .absoluteFilePath();
    const double rate = app.arguments().value(3, "18432").toDouble();
    const qint64 frames = qint64(rate * seconds);
    // Along the way: RSS and counts every so often; the warm-up ends at the first sample.
    const int sampleMs = seconds <= 120 ? qMax(1, seconds / 6) * 1000 : 60000;

    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    const QString saveFolder = workDir.filePath(QStringLiteral("autosave"));
    QDir().mkpath(saveFolder);
    // The window shows the folder from the settings file at start.
    QSettings(QStringLiteral("setting.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("globalSetting/autoSaveDir"), saveFolder);

    const DistanceProfile profile = soakProfile();
    QProcess sim;
    sim.setProgram(simPath);
    sim.setArguments({"--rate", QString::number(rate), "--frames", QString::number(frames),
                      "--profile", "noisy", "--distance", QString::number(profile.distance),
                      "--amplitude", QString::number(profile.amplitude), "--seed",
                      QString::number(profile.seed)});
    sim.start();
    if (!sim.waitForStarted(5000) ||
        !benchsupport::waitFor([&] { return sim.canReadLine(); }, 5000)) {
        std::fprintf(stderr, "soak: %s did not start: %s\n", qPrintable(simPath),
                     qPrintable(sim.errorString()));
        return 2;
    }
    const QString portName = QString::fromLocal8Bit(sim.readLine()).trimmed();
    qputenv("LX40K_EXTRA_PORTS", portName.toLocal8Bit());

    auto *window = new Widget;
    window->resize(1280, 900);
    window->show();
    auto *ports = window->findChild<QComboBox *>("serialPortInfoListBox");
    ports->setCurrentIndex(ports->findText(portName));
    auto *baud = window->findChild<QComboBox *>("baudRateBox");
    baud->setCurrentIndex(baud->findText("921600"));
    auto *closeButton = window->findChild<QPushButton *>("closePortBtn");
    auto *countLabel = window->findChild<QLabel *>("HistoryData");
    const QAbstractItemModel *box = window->findChild<HistoryView *>("resultHistory")->model();
    if (window->findChild<QLabel *>("saveHistPath")->text() != saveFolder) {
        std::fprintf(stderr, "soak: the window did not take the folder from setting.ini\n");
        return 2;
    }
    // Timed saving first, so every reading of the stream is collected from the first on.
    window->findChild<QCheckBox *>("TimingSaveBox")->setChecked(true);

    // Show ticks: each tick with new lines changes the box once (several change signals within
    // one event count as one tick). The probe timer shows how late the GUI thread's event loop
    // gets to any timer at all.
    // Figures are kept apart for the time the box fills and the time it is full (from then on it
    // drops a line for every line added).
    bool boxFull = false;
    QElapsedTimer sinceTick;
    qint64 largestGapNs[2] = {0, 0};
    qint64 ticks[2] = {0, 0};
    bool measuring = false;
    const auto boxChanged = [&] {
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
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QElapsedTimer sinceProbe;
    qint64 largestProbeNs[2] = {0, 0};
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        if (sinceProbe.isValid())
            largestProbeNs[boxFull] = qMax(largestProbeNs[boxFull], sinceProbe.nsecsElapsed());
        sinceProbe.start();
    });

    const qint64 rssBefore = benchsupport::residentBytes();
    const double cpuStart = processCpuSeconds();
    const double simCpuStart = childCpuSeconds(sim.processId());
    QElapsedTimer wall;
    wall.start();
    measuring = true;
    probe.start();
    window->findChild<QPushButton *>("openPortBtn")->click();
    if (!benchsupport::waitFor([&] { return closeButton->isEnabled(); }, 5000)) {
        std::fprintf(stderr, "soak: the window did not open %s\n", qPrintable(portName));
        return 2;
    }

    std::printf("soak, %d s at %.0f frames/s over %s, %s platform, timed save into %s\n", seconds,
                rate, qPrintable(portName), qPrintable(app.platformName()), qPrintable(saveFolder));
    std::printf("  %8s %12s %10s %10s %8s\n", "time/s", "readings", "box lines", "RSS/MB", "CPU/%");
    std::fflush(stdout);
    qint64 rssWarm = 0;
    double warmSeconds = 0;
    qint64 rssFull = 0;
    double fullSeconds = 0;
    // Resident memory sampled with the box full: the box's document keeps the text of dropped
    // lines until it compacts its buffer now and then, so it rises and falls.
    qint64 rssFullLow = 0;
    qint64 rssFullHigh = 0;
    double cpuAtSample = cpuStart;
    double wallAtSample = 0;
    auto sample = [&] {
        const double now = wall.nsecsElapsed() / 1e9;
        const double cpu = processCpuSeconds();
        const qint64 rss = benchsupport::residentBytes();
        // A share over less than a second says little (the last sample follows the previous one
        // closely).
        const QByteArray share =
            now - wallAtSample < 1
                ? QByteArray("-")
                : QByteArray::number(100 * (cpu - cpuAtSample) / (now - wallAtSample), 'f', 1);
        std::printf("  %8.0f %12s %10d %10.1f %8s\n", now, qPrintable(countLabel->text()),
                    box->rowCount(), megabytes(rss), share.constData());
        std::fflush(stdout);
        cpuAtSample = cpu;
        wallAtSample = now;
        if (rssWarm == 0) {
            rssWarm = rss;
            warmSeconds = now;
        }
        if (boxFull) {
            rssFullLow = rssFullLow ? qMin(rssFullLow, rss) : rss;
            rssFullHigh = qMax(rssFullHigh, rss);
        }
    };
    QTimer sampler;
    sampler.setInterval(sampleMs);
    QObject::connect(&sampler, &QTimer::timeout, &sampler, sample);
    sampler.start();
    // The first moment the box holds its full count.
    double cpuAtFull = 0;
    QObject::connect(box, &QAbstractItemModel::rowsInserted, box, [&] {
        if (!boxFull && box->rowCount() >= boxLimit) {
            boxFull = true;
            rssFull = benchsupport::residentBytes();
            fullSeconds = wall.nsecsElapsed() / 1e9;
            cpuAtFull = processCpuSeconds();
        }
    });

    // The stream ends after its frames; the count then settles.
    QString lastCount;
    QElapsedTimer sinceChange;
    sinceChange.start();
    benchsupport::waitFor(
        [&] {
            if (countLabel->text() != lastCount) {
                lastCount = countLabel->text();
                sinceChange.start();
            }
            return countLabel->text().toLongLong() >= frames ||
                   (wall.elapsed() > seconds * 1000 && sinceChange.elapsed() > 3000);
        },
        seconds * 2000 + 30000);
    sampler.stop();
    sample();
    measuring = false;
    probe.stop();
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const double cpuSeconds = processCpuSeconds() - cpuStart;
    const double simCpuSeconds = childCpuSeconds(sim.processId()) - simCpuStart;
    const qint64 rssEnd = benchsupport::residentBytes();
    const qint64 counted = countLabel->text().toLongLong();
    const int boxLines = box->rowCount();

    // Close the link as the operator would, then the window: its shutdown writes what still
    // waits for the timed save and lets the writer finish before its thread ends.
    closeButton->click();
    benchsupport::waitFor([&] { return !closeButton->isEnabled(); }, 5000);
    delete window;

    sim.terminate();
    sim.waitForFinished(5000);
    const QString simSummary = QString::fromLocal8Bit(sim.readAllStandardError());
    const QRegularExpressionMatch sentMatch =
        QRegularExpression(QStringLiteral("(\\d+) frames sent")).match(simSummary);
    const qint64 sent = sentMatch.hasMatch() ? sentMatch.captured(1).toLongLong() : -1;
    const FileCheck files = checkFiles(saveFolder, profile);

    std::printf("  frames sent %lld (simulator), readings counted %lld (window), lines in %d "
                "AutoSave files %lld, of them wrong %lld\n",
                sent, counted, files.files, files.lines, files.wrong);
    if (files.wrong > 0)
        std::printf("  first wrong %s\n", qPrintable(files.firstWrong));
    std::printf("  lost readings %lld, lost lines %lld\n", sent - counted, counted - files.lines);
    std::printf("  resident memory: %.1f MB before the stream, %.1f MB after warm-up (%.0f s), "
                "%.1f MB at the end: %+.1f %% since warm-up\n",
                megabytes(rssBefore), megabytes(rssWarm), warmSeconds, megabytes(rssEnd),
                100.0 * (rssEnd - rssWarm) / qMax<qint64>(1, rssWarm));
    if (rssFull > 0) {
        const double growth = 100.0 * (rssEnd - rssFull) / rssFull;
        std::printf("  history box full (%d lines) at %.0f s with %.1f MB: %+.1f %% since then "
                    "(target under %.0f %%: %s)\n",
                    boxLimit, fullSeconds, megabytes(rssFull), growth, growthTargetPercent,
                    growth < growthTargetPercent ? "met" : "MISSED");
        if (rssFullHigh > 0)
            std::printf(
                "  with the box full, samples between %.1f and %.1f MB (a spread of %.1f %% of the "
                "lower)\n",
                megabytes(rssFullLow), megabytes(rssFullHigh),
                100.0 * (rssFullHigh - rssFullLow) / rssFullLow);
    } else {
        std::printf("  history box not full (%d of %d lines): the growth includes the box's own\n",
                    boxLines, boxLimit);
    }
    const double gapMs = qMax(largestGapNs[0], largestGapNs[1]) / 1e6;
    std::printf("  show ticks with new lines (history box changes): %lld while the box filled, "
                "largest gap between two %.1f ms",
                ticks[0], largestGapNs[0] / 1e6);
    if (boxFull)
        std::printf("; %lld with the box full, largest gap %.1f ms", ticks[1],
                    largestGapNs[1] / 1e6);
    std::printf(" (target under %.0f ms: %s)\n", gapTargetMs,
                gapMs < gapTargetMs ? "met" : "MISSED");
    std::printf("  GUI event loop, largest interval of a 10 ms probe timer: %.1f ms while the box "
                "filled",
                largestProbeNs[0] / 1e6);
    if (boxFull)
        std::printf(", %.1f ms with the box full", largestProbeNs[1] / 1e6);
    std::printf("\n");
    if (boxFull)
        std::printf("  CPU of the window's process while the box filled %.1f %% of one core, with "
                    "the box full %.1f %%\n",
                    100 * (cpuAtFull - cpuStart) / fullSeconds,
                    100 * (cpuStart + cpuSeconds - cpuAtFull) / (wallSeconds - fullSeconds));
    std::printf("  CPU of the window's process %.1f %% of one core (%.1f s over %.1f s); "
                "simulator process %.1f %%\n",
                100 * cpuSeconds / wallSeconds, cpuSeconds, wallSeconds,
                100 * simCpuSeconds / wallSeconds);
    std::printf("  simulator: %s\n", qPrintable(simSummary.trimmed().split('\n').last()));

    const bool whole = sent > 0 && sent == counted && counted == files.lines && files.wrong == 0;
    std::printf("%s\n", whole ? "soak: no reading and no line lost"
                              : "soak: FAILED, readings or lines lost or wrong");
    return whole ? 0 : 1;
}
