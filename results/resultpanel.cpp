#include "resultpanel.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
constexpr int displayInterval = 70; // ms, both ticks
constexpr int linesPerTick = 50;
constexpr int historyLineLimit = 600000;
} // namespace

ResultPanel::ResultPanel(const Controls &controls, QObject *parent)
    : QObject(parent), controls(controls)
{
    controls.resultHistory->document()->setMaximumBlockCount(historyLineLimit);
    connect(&showTimer, &QTimer::timeout, this, &ResultPanel::showTick);
    connect(&updateTimer, &QTimer::timeout, this, &ResultPanel::plotRedrawDue);
}

void ResultPanel::addResults(const QStringList &lines, qint64 count)
{
    pointCount = count;
    pendingDisplayLines.append(lines);
    // Results that were on their way when the link closed complete the count at once.
    if (linkEndShown)
        controls.HistoryData->setText(QString::number(pointCount));
}

void ResultPanel::setStatistics(int reading, float mean, float std)
{
    currentTof = reading;
    meanValue = mean;
    stdValue = std;
}

void ResultPanel::showTick()
{
    const int shown = qMin(linesPerTick, pendingDisplayLines.size());
    if (shown > 0) {
        // Room is made first, by position. Left to the document's block limit, the trim walks a
        // cursor over the oldest lines and lays each out again, and the plain-text layout then
        // measures every line of the full box for the widest one: about a tenth of a second,
        // tick after tick, once lines of different widths scroll off the top.
        QTextDocument *document = controls.resultHistory->document();
        const int excess = document->blockCount() + shown - document->maximumBlockCount();
        if (document->maximumBlockCount() > 0 && excess > 0) {
            const QTextBlock firstKept =
                document->findBlockByNumber(qMin(excess, document->blockCount() - 1));
            QTextCursor cursor(document);
            cursor.beginEditBlock();
            cursor.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            cursor.endEditBlock();
        }
        // One edit for the whole tick: every separate append makes the document trim itself to
        // its block limit and relayout.
        controls.resultHistory->appendPlainText(
            QStringList(pendingDisplayLines.mid(0, shown)).join(QLatin1Char('\n')));
    }
    pendingDisplayLines.clear();

    controls.HistoryData->setText(QString::number(pointCount));
    controls.currentDistance->setText(QString::number(currentTof));
    controls.meanDistance->setText(displayformat::generalNumber(double(meanValue)));
    controls.stdDistance->setText(displayformat::generalNumber(double(stdValue)));

    // A steady clock: setting the system time does not disturb the figure.
    const qint64 now = QDeadlineTimer::current().deadline();
    controls.DPS->setText(QString::number(readingRate.tick(now, pointCount)));
    linkEndShown = false;
}

void ResultPanel::linkOpened()
{
    showTimer.start(displayInterval);
    updateTimer.start(displayInterval);
}

void ResultPanel::linkClosed()
{
    showTimer.stop();
    updateTimer.stop();
    readingRate.reset();
    controls.DPS->setText(QStringLiteral("0"));
    controls.HistoryData->setText(QString::number(pointCount));
    linkEndShown = true;
}

void ResultPanel::clear()
{
    pointCount = 0;
    controls.resultHistory->clear();
    emit cleared();
}
