// The 70 ms show tick with a history box holding its full 600,000 lines: 50 new lines and the
// labels in one edit, against appending the lines one by one, in the same run on the same box.
// Also the resident memory of the full box. Under a heap profiler (--fill-only) it shows as: the
// document's two fragment maps (blocks and text pieces), arrays of 64-byte nodes grown by
// doubling; a QTextLayout with its QTextEngine and line kept for every block by the plain-text
// layout; and the document's UTF-16 text buffer, also grown by doubling.
//   bench_showtick [--fill-only]   (--fill-only stops once the box is full, for heap profilers)
#include "benchsupport.h"
#include "widget.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int boxLines = 600000;
constexpr int linesPerTick = 50;
constexpr int ticks = 300;

class Feeder
{
public:
    explicit Feeder(Widget *window) : window(window) {}
    // One tick's worth of history lines.
    QStringList lines(int count)
    {
        QStringList list;
        for (int i = 0; i < count; ++i) {
            ++readings;
            list << QStringLiteral("(2024-03-05 14:07:09)     %1").arg(1000000 + readings % 99991);
        }
        return list;
    }
    // The same, reported one by one as the statistics worker does.
    void next(int count)
    {
        const QStringList list = lines(count);
        const qint64 arrivalMs = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toMSecsSinceEpoch();
        for (int i = 0; i < count; ++i)
            QMetaObject::invokeMethod(
                window, "showResultMsgSlot",
                Q_ARG(ReadingBatch,
                      ReadingBatch(1, {arrivalMs, list.at(i).section(' ', -1).toInt()})),
                Q_ARG(qint64, readings - count + 1 + i));
    }
    qint64 readings = 0;

private:
    Widget *window;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool fillOnly = app.arguments().contains("--fill-only");
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    auto *window = new Widget;
    window->resize(1280, 900);
    window->show();
    QApplication::processEvents();
    auto *box = window->findChild<QPlainTextEdit *>("resultHistory");
    Feeder feeder(window);

    malloc_trim(0);
    const qint64 rssBefore = benchsupport::residentBytes();
    QElapsedTimer clock;
    clock.start();
    while (box->blockCount() < boxLines || box->toPlainText().isEmpty()) {
        feeder.next(linesPerTick);
        QMetaObject::invokeMethod(window, "showTimerSlot");
    }
    // Overfill a little so the box is trimming from now on.
    for (int i = 0; i < 10; ++i) {
        feeder.next(linesPerTick);
        QMetaObject::invokeMethod(window, "showTimerSlot");
    }
    QApplication::processEvents();
    const double fillSeconds = clock.nsecsElapsed() / 1e9;
    malloc_trim(0);
    const qint64 rssAfter = benchsupport::residentBytes();
    std::printf("filled the box to %d lines in %.1f s (%lld ticks)\n", box->blockCount(),
                fillSeconds, feeder.readings / linesPerTick);
    std::printf("resident memory of the full box: %.1f MB, %.0f bytes per line\n",
                (rssAfter - rssBefore) / 1e6, double(rssAfter - rssBefore) / boxLines);
    if (fillOnly) {
        delete window;
        return 0;
    }

    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    QElapsedTimer tick;
    qint64 oneEditNs = 0, oneEditPaintNs = 0, lineByLineNs = 0, lineByLinePaintNs = 0;
    for (int round = 0; round < ticks; ++round) {
        // The tick as built.
        feeder.next(linesPerTick);
        tick.start();
        QMetaObject::invokeMethod(window, "showTimerSlot");
        oneEditNs += tick.nsecsElapsed();
        QApplication::processEvents();
        oneEditPaintNs += tick.nsecsElapsed();

        // Baseline: the same lines appended one call each, the same label writes.
        const QStringList lines = feeder.lines(linesPerTick);
        tick.start();
        for (const QString &line : lines)
            box->appendPlainText(line);
        for (QLabel *label : labels)
            if (label->objectName() == "HistoryData" || label->objectName() == "DPS" ||
                label->objectName().endsWith("Distance"))
                label->setText(QString::number(feeder.readings));
        lineByLineNs += tick.nsecsElapsed();
        QApplication::processEvents();
        lineByLinePaintNs += tick.nsecsElapsed();
    }
    std::printf("show tick with a full box (%d lines), %d ticks each:\n", box->blockCount(), ticks);
    std::printf("  one edit (50 lines + labels)    : %7.3f ms per tick, %7.3f ms with repaint\n",
                oneEditNs / 1e6 / ticks, oneEditPaintNs / 1e6 / ticks);
    std::printf("  line by line (50 appends + labels): %7.3f ms per tick, %7.3f ms with repaint\n",
                lineByLineNs / 1e6 / ticks, lineByLinePaintNs / 1e6 / ticks);
    std::printf("  speed-up                        : %7.1fx, %7.1fx with repaint\n",
                double(lineByLineNs) / oneEditNs, double(lineByLinePaintNs) / oneEditPaintNs);
    delete window;
    return 0;
}
