// The show tick on a full history box (600,000 lines) whose lines differ in width, as readings
// of different lengths make them: the window's tick, which makes room before it appends, against
// appending the same lines and letting the document trim itself to its block limit, with the same
// label writes (the baseline: the tick as it was), on the same box in the same run. The baseline
// makes the plain-text layout measure every line of the box for the widest one again and again,
// which shows in the slow ticks.
//   bench_fullbox [ticks=1000]
#include "benchsupport.h"
#include "widget.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int boxLines = 600000;
constexpr int linesPerTick = 50;

class Feeder
{
public:
    explicit Feeder(Widget *window) : window(window) {}
    // One tick's worth of readings of 1 to 8 digits and their history lines.
    QStringList lines()
    {
        QStringList list;
        for (int i = 0; i < linesPerTick; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            last = int(state % 16000000) >> (state % 24);
            list << QStringLiteral("(2024-03-05 14:07:09)     %1").arg(last);
        }
        readings += linesPerTick;
        return list;
    }
    // The same, reported one by one with their statistics as the statistics worker does.
    void next()
    {
        const QStringList list = lines();
        const qint64 arrivalMs = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toMSecsSinceEpoch();
        for (int i = 0; i < list.size(); ++i) {
            QMetaObject::invokeMethod(
                window, "showResultMsgSlot",
                Q_ARG(ReadingBatch,
                      ReadingBatch(1, {arrivalMs, list.at(i).section(' ', -1).toInt()})),
                Q_ARG(qint64, readings - list.size() + 1 + i));
            QMetaObject::invokeMethod(window, "dealedDataSlot", Q_ARG(int, last),
                                      Q_ARG(float, last / 3.0f), Q_ARG(float, last / 7.0f));
        }
    }
    qint64 readings = 0;
    int last = 0;

private:
    Widget *window;
    quint32 state = 7;
};

void report(const char *what, QVector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    int slow = 0;
    for (double v : qAsConst(ms)) {
        sum += v;
        slow += v > 20;
    }
    std::printf("  %-34s: mean %6.2f ms, median %6.2f, 99th percentile %7.2f, largest %7.2f, "
                "%d of %d ticks over 20 ms\n",
                what, sum / ms.size(), ms.at(ms.size() / 2), ms.at(ms.size() * 99 / 100), ms.last(),
                slow, int(ms.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    benchsupport::quietOffscreenDefaults();
    QApplication app(argc, argv);
    const int ticks = qMax(1, app.arguments().value(1, "1000").toInt());
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    auto *window = new Widget;
    window->resize(1280, 900);
    window->show();
    QApplication::processEvents();
    auto *box = window->findChild<QPlainTextEdit *>("resultHistory");
    Feeder feeder(window);
    // Filled as the running window fills it, painted after every tick: the lines on screen are
    // laid out then.
    while (box->blockCount() < boxLines) {
        feeder.next();
        QMetaObject::invokeMethod(window, "showTimerSlot");
        QApplication::processEvents();
    }
    QApplication::processEvents();

    QElapsedTimer tick;
    // The baseline first, from the moment the box is full, as it was before the window made room.
    QVector<double> baselineTicks;
    QList<QLabel *> labels;
    for (const char *name :
         {"HistoryData", "currentDistance", "meanDistance", "stdDistance", "DPS"})
        labels << window->findChild<QLabel *>(name);
    for (int i = 0; i < ticks; ++i) {
        const QString text = feeder.lines().join(QLatin1Char('\n'));
        tick.start();
        box->appendPlainText(text);
        // The labels of the tick, which change with every tick as well.
        labels[0]->setText(QString::number(feeder.readings));
        labels[1]->setText(QString::number(feeder.last));
        labels[2]->setText(QString::number(feeder.last / 3.0, 'g', 6));
        labels[3]->setText(QString::number(feeder.last / 7.0, 'g', 6));
        labels[4]->setText(QString::number(14 * linesPerTick));
        QApplication::processEvents();
        baselineTicks << tick.nsecsElapsed() / 1e6;
    }
    QVector<double> windowTicks;
    for (int i = 0; i < ticks; ++i) {
        feeder.next();
        tick.start();
        QMetaObject::invokeMethod(window, "showTimerSlot");
        QApplication::processEvents();
        windowTicks << tick.nsecsElapsed() / 1e6;
    }
    std::printf("show tick with a full box (%d lines of different widths), repaint included:\n",
                box->blockCount());
    report("window's tick (room made first)", windowTicks);
    report("baseline (the document trims)", baselineTicks);
    delete window;
    return 0;
}
