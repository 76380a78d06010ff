// The 70 ms show tick and the memory of a full history (600,000 readings) at the line rate
// (18,432 readings a second: 1,290 a tick), in the running window on the offscreen platform,
// repaint included: the history list (a table view over the history log) against the text box it
// replaced, which is put in its place in the same window for the baseline and fed by the
// window's old tick (room made first, the tick's lines in one edit, at most 50 of them; and, to
// show what every reading would cost it, with all of a tick's lines). Readings of 1 to 8 digits,
// so lines differ in width as they do in use. Also the manual save of the full history: the
// lines made from the log as they are written, against the box's whole text written at once.
//   bench_showtick [ticks with the history full=500] [--list-only]   (--list-only: no baseline,
//   for profilers)
#include "benchsupport.h"
#include "format/lineformat.h"
#include "recording/historyfile.h"
#include "results/historyview.h"
#include "results/resultpanel.h"
#include "window/widget.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr int historyLimit = 600000;
constexpr double lineRate = 18432; // readings a second at 921600 baud
constexpr int tickMs = 70;
constexpr int readingsPerTick = int(lineRate * tickMs / 1000 + 0.5);
constexpr int oldLinesPerTick = 50;

// Readings as the statistics worker hands them on: arrival times at the line rate, distances of
// 1 to 8 digits; the history lines of the old window were made there too, off the GUI thread.
class Feeder
{
public:
    ReadingBatch next(int count)
    {
        ReadingBatch batch;
        batch.reserve(count);
        for (int i = 0; i < count; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            last = int(state % 16000000) >> (state % 24);
            batch.append({startMs + qint64(readings * 1000 / lineRate), last});
            ++readings;
        }
        return batch;
    }
    QStringList lines(const ReadingBatch &batch)
    {
        QStringList list;
        list.reserve(batch.size());
        for (const Reading &reading : batch)
            list << lineformat::historyLine(stamper.prefixAt(reading.arrivalMs), reading.distance);
        return list;
    }
    qint64 readings = 0;
    int last = 0;

private:
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    quint32 state = 7;
    lineformat::TimeStamper stamper;
};

struct Figures
{
    QVector<double> ms;
    void add(qint64 ns) { ms << ns / 1e6; }
    double mean() const
    {
        double sum = 0;
        for (double v : ms)
            sum += v;
        return ms.isEmpty() ? 0 : sum / ms.size();
    }
    void print(const char *what) const
    {
        if (ms.isEmpty())
            return;
        QVector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf(
            "  %-44s: mean %6.2f ms, median %6.2f, 99th pct %7.2f, longest %7.2f "
            "(%d ticks, %d over 20 ms)\n",
            what, mean(), sorted.at(sorted.size() / 2), sorted.at(sorted.size() * 99 / 100),
            sorted.last(), int(sorted.size()),
            int(std::count_if(sorted.cbegin(), sorted.cend(), [](double v) { return v > 20; })));
    }
};

qint64 trimmedResident()
{
    QApplication::processEvents();
    malloc_trim(0);
    return benchsupport::residentBytes();
}

// The labels the tick writes, as the window's tick writes them.
struct Labels
{
    explicit Labels(const Widget &window)
    {
        for (const char *name :
             {"HistoryData", "currentDistance", "meanDistance", "stdDistance", "DPS"})
            list << window.findChild<QLabel *>(name);
    }
    void write(const Feeder &feeder) const
    {
        list[0]->setText(QString::number(feeder.readings));
        list[1]->setText(QString::number(feeder.last));
        list[2]->setText(QString::number(feeder.last / 3.0, 'g', 6));
        list[3]->setText(QString::number(feeder.last / 7.0, 'g', 6));
        list[4]->setText(QString::number(lineRate, 'f', 0));
    }
    QList<QLabel *> list;
};

// The window's tick as it was with the text box: room made first by position, then at most
// `limit` new lines in one edit.
void oldShowTick(QPlainTextEdit *box, const QStringList &pending, int limit)
{
    const int shown = qMin(limit, pending.size());
    QTextDocument *document = box->document();
    const int excess = document->blockCount() + shown - document->maximumBlockCount();
    if (excess > 0) {
        const QTextBlock firstKept =
            document->findBlockByNumber(qMin(excess, document->blockCount() - 1));
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        cursor.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.endEditBlock();
    }
    box->appendPlainText(QStringList(pending.mid(0, shown)).join(QLatin1Char('\n')));
}

// The old manual save: the box's whole text, then written in one go.
bool oldSave(const QString &fileName, const QPlainTextEdit &box)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray bytes =
        QTextCodec::codecForLocale()->fromUnicode(box.toPlainText() + QLatin1Char('\n'));
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    benchsupport::quietOffscreenDefaults();
    QApplication app(argc, argv);
    const int fullTicks = qMax(1, app.arguments().value(1, QStringLiteral("500")).toInt());
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    auto *window = new Widget;
    window->resize(1280, 900);
    window->show();
    QApplication::processEvents();
    auto *view = window->findChild<HistoryView *>(QStringLiteral("resultHistory"));
    auto *panel = window->findChild<ResultPanel *>();
    const Labels labels(*window);
    Feeder feeder;
    QElapsedTimer clock;
    std::printf("history of %d readings at %.0f readings/s (%d a %d ms tick), window 1280x900, "
                "%s platform, repaint included\n",
                historyLimit, lineRate, readingsPerTick, tickMs, qPrintable(app.platformName()));

    // --- the history list ---
    // Painting lines once first: fonts and glyph caches are not the history's memory.
    panel->addReadings(feeder.next(2000), feeder.readings);
    panel->showTick();
    QApplication::processEvents();
    view->clear();
    const qint64 viewRssBefore = trimmedResident();
    // Tick cost as the list fills, by the rows it held before the tick.
    const int bands[] = {10000, 100000, 300000, historyLimit};
    Figures filling[4];
    Figures viewFull;
    auto viewTick = [&](Figures &figures) {
        const ReadingBatch batch = feeder.next(readingsPerTick);
        clock.start();
        panel->addReadings(batch, feeder.readings);
        panel->setStatistics(feeder.last, feeder.last / 3.0f, feeder.last / 7.0f);
        panel->showTick();
        QApplication::processEvents();
        figures.add(clock.nsecsElapsed());
    };
    while (view->model()->rowCount() < historyLimit) {
        const int rows = view->model()->rowCount();
        viewTick(filling[std::upper_bound(std::begin(bands), std::end(bands), rows) -
                         std::begin(bands)]);
    }
    const qint64 viewRssFull = trimmedResident();
    for (int i = 0; i < fullTicks; ++i)
        viewTick(viewFull);
    clock.start();
    const bool viewSaved = saveHistoryLog(QStringLiteral("view.txt"), view->log());
    const double viewSaveMs = clock.nsecsElapsed() / 1e6;

    std::printf("history list (table view over the history log), every reading of a tick:\n");
    filling[0].print("filling, below 10,000 rows");
    filling[1].print("filling, 10,000 to 100,000 rows");
    filling[2].print("filling, 100,000 to 300,000 rows");
    filling[3].print("filling, 300,000 to 600,000 rows");
    viewFull.print("full, 600,000 rows");
    std::printf("  resident memory of the full history: %.1f MB, %.1f bytes per reading\n",
                (viewRssFull - viewRssBefore) / 1e6,
                double(viewRssFull - viewRssBefore) / historyLimit);
    std::printf("  manual save of the full history: %.0f ms%s\n", viewSaveMs,
                viewSaved ? "" : " (FAILED)");

    if (app.arguments().contains(QStringLiteral("--list-only"))) {
        delete window;
        return 0;
    }

    // --- the baseline: the text box in the list's place ---
    view->clear();
    auto *column = qobject_cast<QBoxLayout *>(view->parentWidget()->layout());
    auto *box = new QPlainTextEdit;
    box->document()->setMaximumBlockCount(historyLimit);
    column->insertWidget(column->indexOf(view), box);
    view->hide();
    box->appendPlainText(feeder.lines(feeder.next(2000)).join(QLatin1Char('\n')));
    QApplication::processEvents();
    box->clear();
    const qint64 boxRssBefore = trimmedResident();
    Figures boxFilling;
    Figures boxFullOld;
    Figures boxFullEvery;
    auto boxTick = [&](Figures &figures, int limit) {
        const QStringList lines = feeder.lines(feeder.next(readingsPerTick));
        clock.start();
        oldShowTick(box, lines, limit);
        labels.write(feeder);
        QApplication::processEvents();
        figures.add(clock.nsecsElapsed());
    };
    while (box->blockCount() < historyLimit || box->toPlainText().isEmpty())
        boxTick(boxFilling, readingsPerTick);
    const qint64 boxRssFull = trimmedResident();
    for (int i = 0; i < fullTicks; ++i)
        boxTick(boxFullOld, oldLinesPerTick);
    for (int i = 0; i < fullTicks; ++i)
        boxTick(boxFullEvery, readingsPerTick);
    clock.start();
    const bool boxSaved = oldSave(QStringLiteral("box.txt"), *box);
    const double boxSaveMs = clock.nsecsElapsed() / 1e6;

    std::printf("baseline: the text box (QPlainTextEdit) in its place, the old tick:\n");
    boxFilling.print("filling with every reading of a tick");
    boxFullOld.print("full, 50 lines a tick (4% of the readings)");
    boxFullEvery.print("full, every reading of a tick");
    std::printf("  resident memory of the full box: %.1f MB, %.1f bytes per line\n",
                (boxRssFull - boxRssBefore) / 1e6,
                double(boxRssFull - boxRssBefore) / historyLimit);
    std::printf("  manual save of the full box (its whole text, then written): %.0f ms%s\n",
                boxSaveMs, boxSaved ? "" : " (FAILED)");

    std::printf("history list against the box: %.0fx less memory; with the history full, a tick "
                "of every reading %.2f ms against %.2f ms (50 lines: %.2f ms)\n",
                double(boxRssFull - boxRssBefore) / qMax<qint64>(1, viewRssFull - viewRssBefore),
                viewFull.mean(), boxFullEvery.mean(), boxFullOld.mean());
    delete window;
    return 0;
}
