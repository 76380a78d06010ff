// The window's whole 70 ms tick as the operator waits for it: the real window (1280x900) with a
// full history of 600,000 readings, fed noisy readings at a given rate (the soak's profile, spread
// over most of the 24 bits). Between two ticks the tick's readings arrive as the statistics
// worker hands them on, in batches of the serial worker's gathering time: the window's slots
// and the chart's take them (timed as "arrivals"). The tick itself is timed from its start (what
// the window's 70 ms timers call) until the window has painted what changed and the X server has
// the picture: the event loop is run until a pass delivers no event (the chart's scene updates
// and the paints they ask for are queued), then QCursor::pos() makes a round trip on the
// program's own X connection (a QueryPointer request with its reply), which the server answers
// only once it has taken the image flushed before it. The paint events are timed by widget
// (history, chart, labels, the rest) with the pixels they covered. Scenarios: the line rate with
// the history following its newest line; 200 readings a second (fewer new lines a tick than the
// list shows); the line rate with the list scrolled up (the operator reading a line); the line
// rate with the other tab shown (the result labels hidden); and the window hidden, the floor
// without any painting.
//   bench_tick [--ticks 200]                      this build's figures
//   bench_tick --against OTHER [--rounds 3]       OTHER (a bench_tick built from another tree)
//                                                 and this build, in turns, side by side
// Run it on an X display (xvfb-run -a -s "-screen 0 1920x1080x24" ..., QT_QPA_PLATFORM=xcb);
// without one it runs offscreen, where no picture goes anywhere.
#include "benchsupport.h"
#include "results/historyview.h"
#include "results/plotwidget.h"
#include "results/resultpanel.h"
#include "serial/serialmsg.h"
#include "sim/sensormodel.h"
#include "window/widget.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int tickMs = 70;
constexpr int historyLimit = 600000;

// Where a paint went.
enum Part { History, Chart, Labels, Rest, partCount };
const char *const partNames[partCount] = {"history", "chart", "labels", "rest"};

// Counts every event the GUI thread delivers, and times the paint events by part.
class TickApplication : public QApplication
{
public:
    using QApplication::QApplication;

    QWidget *historyView = nullptr;
    QWidget *chart = nullptr;
    qint64 delivered = 0;
    bool timing = false;
    qint64 paintNs[partCount] = {};
    qint64 paintedPixels[partCount] = {};

    bool notify(QObject *receiver, QEvent *event) override
    {
        ++delivered;
        if (!timing || event->type() != QEvent::Paint)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        const Part part = partOf(receiver);
        paintNs[part] += clock.nsecsElapsed();
        for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
            paintedPixels[part] += qint64(rect.width()) * rect.height();
        return handled;
    }

private:
    Part partOf(QObject *receiver)
    {
        const auto known = parts.constFind(receiver);
        if (known != parts.constEnd())
            return *known;
        Part part = qobject_cast<QLabel *>(receiver) ? Labels : Rest;
        for (QObject *up = receiver; up && part == Rest; up = up->parent())
            part = up == historyView ? History : up == chart ? Chart : Rest;
        parts.insert(receiver, part);
        return part;
    }
    QHash<QObject *, Part> parts;
};

// Noisy readings as the soak's simulator sends them, stamped at the rate from now on.
class Feeder
{
public:
    ReadingBatch next(int count, double rate)
    {
        ReadingBatch batch;
        batch.reserve(count);
        for (int i = 0; i < count; ++i) {
            clockMs += 1000.0 / rate;
            batch.append({startMs + qint64(clockMs), profile.readingAt(readings++)});
        }
        return batch;
    }
    qint64 readings = 0;

private:
    static DistanceProfile soakProfile()
    {
        DistanceProfile profile;
        profile.kind = DistanceProfile::Noisy;
        profile.distance = 8000000;
        profile.amplitude = 7900000;
        profile.seed = 7;
        return profile;
    }
    const DistanceProfile profile = soakProfile();
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    double clockMs = 0;
};

struct Scenario
{
    const char *name;
    double rate;
    int tab;       // the tab of the tab widget shown
    bool scrolled; // the history scrolled up to its middle, as to read a line, else following
    bool hidden = false;
};
const Scenario scenarios[] = {
    {"line rate (18,432/s)", 18432, 0, false},
    {"200/s", 200, 0, false},
    {"line rate, history scrolled up", 18432, 0, true},
    {"line rate, tab 2 shown", 18432, 1, false},
    {"line rate, window hidden", 18432, 0, false, true},
};

// One scenario's figures, in milliseconds a tick.
struct Result
{
    double arrivals = 0;
    double mean = 0;
    double median = 0;
    double p99 = 0;
    double longest = 0;
    double paint[partCount] = {};
    double kilopixels = 0;

    // The share of one core the window's thread spends on the readings at this rate.
    double coreShare() const { return 100 * (arrivals + mean) / tickMs; }
};

class TickRun
{
public:
    TickRun(TickApplication &app, int ticks) : app(app), ticks(ticks) {}

    bool open()
    {
        QDir::setCurrent(workDir.path());
        window = new Widget;
        window->resize(1280, 900);
        window->show();
        panel = window->findChild<ResultPanel *>();
        plot = window->findChild<PlotWidget *>();
        tabs = window->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        history = window->findChild<HistoryView *>(QStringLiteral("resultHistory"));
        app.historyView = history;
        app.chart = plot;
        if (!panel || !plot || !tabs || !history)
            return false;
        benchsupport::waitFor([&] { return window->isVisible(); }, 5000);
        settle();
        // The history full, as it is after half a minute at the line rate.
        arrive(feeder.next(historyLimit, scenarios[0].rate));
        tick();
        settle();
        return true;
    }

    Result run(const Scenario &scenario)
    {
        window->setVisible(!scenario.hidden);
        tabs->setCurrentIndex(scenario.tab);
        QScrollBar *bar = history->verticalScrollBar();
        bar->setValue(scenario.scrolled ? bar->maximum() / 2 : bar->maximum());
        settle();
        const int perTick = qMax(1, qRound(scenario.rate * tickMs / 1000));
        const int batches = qMax(1, tickMs / SerialMsg::handOverMs);
        std::vector<double> tickMsList;
        double arrivalNs = 0;
        std::fill(std::begin(app.paintNs), std::end(app.paintNs), 0);
        std::fill(std::begin(app.paintedPixels), std::end(app.paintedPixels), 0);
        const int warmUp = 20;
        QElapsedTimer clock;
        for (int i = 0; i < warmUp + ticks; ++i) {
            const bool measured = i >= warmUp;
            clock.start();
            for (int b = 0; b < batches; ++b) {
                const int count = perTick * (b + 1) / batches - perTick * b / batches;
                if (count > 0)
                    arrive(feeder.next(count, scenario.rate));
            }
            if (measured)
                arrivalNs += clock.nsecsElapsed();
            app.timing = measured;
            clock.start();
            tick();
            settle();
            if (measured)
                tickMsList.push_back(clock.nsecsElapsed() / 1e6);
            app.timing = false;
        }
        Result result;
        result.arrivals = arrivalNs / 1e6 / ticks;
        std::sort(tickMsList.begin(), tickMsList.end());
        for (double ms : tickMsList)
            result.mean += ms / ticks;
        result.median = tickMsList[tickMsList.size() / 2];
        result.p99 = tickMsList[tickMsList.size() * 99 / 100];
        result.longest = tickMsList.back();
        qint64 pixels = 0;
        for (int part = 0; part < partCount; ++part) {
            result.paint[part] = app.paintNs[part] / 1e6 / ticks;
            pixels += app.paintedPixels[part];
        }
        result.kilopixels = pixels / 1e3 / ticks;
        return result;
    }

    ~TickRun() { delete window; }

private:
    // What the statistics worker's signals bring to the window, and what the serial worker's
    // signal brings to the chart.
    void arrive(const ReadingBatch &batch)
    {
        plot->getDataSlot(batch);
        QMetaObject::invokeMethod(window, "showResultMsgSlot", Qt::DirectConnection,
                                  Q_ARG(ReadingBatch, batch), Q_ARG(qint64, feeder.readings));
        const int last = batch.last().distance;
        QMetaObject::invokeMethod(window, "dealedDataSlot", Qt::DirectConnection, Q_ARG(int, last),
                                  Q_ARG(float, last * 0.5f), Q_ARG(float, last * 0.25f));
    }

    // What the window's two 70 ms timers call.
    void tick()
    {
        panel->showTick();
        emit panel->plotRedrawDue();
    }

    // Until a pass of the event loop delivers nothing, then a round trip to the X server.
    void settle()
    {
        for (int pass = 0; pass < 100; ++pass) {
            const qint64 before = app.delivered;
            QCoreApplication::processEvents();
            if (app.delivered == before)
                break;
        }
        QCursor::pos();
    }

    TickApplication &app;
    const int ticks;
    QTemporaryDir workDir;
    Widget *window = nullptr;
    ResultPanel *panel = nullptr;
    PlotWidget *plot = nullptr;
    QTabWidget *tabs = nullptr;
    HistoryView *history = nullptr;
    Feeder feeder;
};

void printResult(const char *name, const Result &r)
{
    std::printf("  %-31s tick mean %6.2f ms, median %6.2f, 99th pct %6.2f, longest %6.2f; "
                "arrivals %5.2f ms; paint: history %5.2f, chart %5.2f, labels %5.2f, rest "
                "%5.2f ms, %6.1f kpx; %4.1f %% of a core\n",
                name, r.mean, r.median, r.p99, r.longest, r.arrivals, r.paint[History],
                r.paint[Chart], r.paint[Labels], r.paint[Rest], r.kilopixels, r.coreShare());
}

// The child's line per scenario, for the side by side.
void printMachine(int index, const Result &r)
{
    std::printf("result %d %f %f %f %f %f %f %f %f %f %f\n", index, r.arrivals, r.mean, r.median,
                r.p99, r.longest, r.paint[History], r.paint[Chart], r.paint[Labels], r.paint[Rest],
                r.kilopixels);
}

bool parseMachine(const QByteArray &line, int *index, Result *r)
{
    const QList<QByteArray> f = line.trimmed().split(' ');
    if (f.size() != 12 || f[0] != "result")
        return false;
    *index = f[1].toInt();
    double *fields[] = {&r->arrivals,    &r->mean,           &r->median,       &r->p99,
                        &r->longest,     &r->paint[History], &r->paint[Chart], &r->paint[Labels],
                        &r->paint[Rest], &r->kilopixels};
    for (int i = 0; i < 10; ++i)
        *fields[i] = f[i + 2].toDouble();
    return true;
}

// Runs both programs in turns and prints their figures side by side: the median over the rounds
// of each figure.
int compare(const QString &other, int rounds, int ticks)
{
    const QString programs[2] = {other, QCoreApplication::applicationFilePath()};
    std::map<int, std::vector<Result>> results[2];
    QString platform;
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(programs[which], {"--machine", "--ticks", QString::number(ticks)});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                std::fprintf(stderr, "bench_tick: %s failed\n", qPrintable(programs[which]));
                return 2;
            }
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                int index = 0;
                Result r;
                if (line.startsWith("platform "))
                    platform = QString::fromLatin1(line.mid(9).trimmed());
                else if (parseMachine(line, &index, &r))
                    results[which][index].push_back(r);
            }
            std::printf("round %d of %d: %s done\n", round + 1, rounds,
                        which == 0 ? "before" : "after");
            std::fflush(stdout);
        }
    }
    const auto median = [](std::vector<Result> list, double Result::*field) {
        std::sort(list.begin(), list.end(),
                  [field](const Result &a, const Result &b) { return a.*field < b.*field; });
        return list[list.size() / 2].*field;
    };
    const auto medianPaint = [](const std::vector<Result> &list, int part) {
        std::vector<double> values;
        for (const Result &r : list)
            values.push_back(r.paint[part]);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("\nwhole tick, window 1280x900, history full (600,000), noisy readings, %s "
                "platform; medians of %d rounds of %d ticks, the two builds in turns\n"
                "  before: %s\n  after:  %s\n",
                qPrintable(platform), rounds, ticks, qPrintable(programs[0]),
                qPrintable(programs[1]));
    const struct
    {
        const char *name;
        double Result::*field;
    } rows[] = {
        {"tick, mean ms", &Result::mean},           {"tick, median ms", &Result::median},
        {"tick, 99th pct ms", &Result::p99},        {"tick, longest ms", &Result::longest},
        {"arrivals a tick, ms", &Result::arrivals}, {"painted, kpx a tick", &Result::kilopixels}};
    for (int index = 0; index < int(std::size(scenarios)); ++index) {
        const std::vector<Result> &before = results[0][index];
        const std::vector<Result> &after = results[1][index];
        if (before.empty() || after.empty())
            continue;
        std::printf("%s\n  %-26s %10s %10s %8s\n", scenarios[index].name, "", "before", "after",
                    "ratio");
        for (const auto &row : rows) {
            const double b = median(before, row.field);
            const double a = median(after, row.field);
            std::printf("  %-26s %10.2f %10.2f %7.2fx\n", row.name, b, a, a > 0 ? b / a : 0.0);
        }
        for (int part = 0; part < partCount; ++part) {
            const double b = medianPaint(before, part);
            const double a = medianPaint(after, part);
            std::printf("  paint %-20s %10.2f %10.2f %7.2fx\n",
                        qPrintable(QStringLiteral("%1, ms").arg(partNames[part])), b, a,
                        a > 0 ? b / a : 0.0);
        }
        Result b;
        b.arrivals = median(before, &Result::arrivals);
        b.mean = median(before, &Result::mean);
        Result a;
        a.arrivals = median(after, &Result::arrivals);
        a.mean = median(after, &Result::mean);
        std::printf("  %-26s %9.1f%% %9.1f%% %7.2fx\n", "of a core (arrivals+tick)", b.coreShare(),
                    a.coreShare(), b.coreShare() / a.coreShare());
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    benchsupport::quietOffscreenDefaults();
    TickApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&](const char *name, const QString &fallback) {
        const int at = args.indexOf(QString::fromLatin1(name));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const int ticks = qMax(10, option("--ticks", "200").toInt());
    const QString other = option("--against", QString());
    if (!other.isEmpty())
        return compare(other, qMax(1, option("--rounds", "3").toInt()), ticks);

    const bool machine = args.contains(QStringLiteral("--machine"));
    TickRun run(app, ticks);
    if (!run.open()) {
        std::fprintf(stderr, "bench_tick: the window's parts were not found\n");
        return 2;
    }
    if (machine)
        std::printf("platform %s\n", qPrintable(app.platformName()));
    else
        std::printf("whole tick, window 1280x900, history full (600,000), noisy readings, %s "
                    "platform, %d ticks a scenario\n",
                    qPrintable(app.platformName()), ticks);
    for (int index = 0; index < int(std::size(scenarios)); ++index) {
        const Result result = run.run(scenarios[index]);
        if (machine)
            printMachine(index, result);
        else
            printResult(scenarios[index].name, result);
        std::fflush(stdout);
    }
    return 0;
}
