#include "widget.h"

#include "ui_widget.h"

#include "computerdata.h"
#include "displayformat.h"
#include "plotwidget.h"
#include "timedsavesession.h"

#include <QDeadlineTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
constexpr int linesPerTick = 50;
}

void Widget::showResultMsgSlot(QStringList distanceStr, qint64 pointNum)
{
    pointCount = pointNum;
    pendingDisplayLines.append(distanceStr);
    timedSave->addLines(distanceStr);
    // Results that were on their way when the link closed complete the count at once.
    if (linkEndShown)
        ui->HistoryData->setText(QString::number(pointCount));
}

void Widget::showTimerSlot()
{
    const int shown = qMin(linesPerTick, pendingDisplayLines.size());
    if (shown > 0) {
        // Room is made first, by position. Left to the document's block limit, the trim walks a
        // cursor over the oldest lines and lays each out again, and the plain-text layout then
        // measures every line of the full box for the widest one: about a tenth of a second,
        // tick after tick, once lines of different widths scroll off the top.
        QTextDocument *document = ui->resultHistory->document();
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
        ui->resultHistory->appendPlainText(
            QStringList(pendingDisplayLines.mid(0, shown)).join(QLatin1Char('\n')));
    }
    pendingDisplayLines.clear();

    ui->HistoryData->setText(QString::number(pointCount));
    ui->currentDistance->setText(QString::number(currentTof));
    ui->meanDistance->setText(displayformat::generalNumber(double(meanValue)));
    ui->stdDistance->setText(displayformat::generalNumber(double(stdValue)));

    // A steady clock: setting the system time does not disturb the figure.
    const qint64 now = QDeadlineTimer::current().deadline();
    ui->DPS->setText(QString::number(readingRate.tick(now, pointCount)));
    linkEndShown = false;
}

void Widget::showResultsLinkClosed()
{
    readingRate.reset();
    ui->DPS->setText(QStringLiteral("0"));
    ui->HistoryData->setText(QString::number(pointCount));
    linkEndShown = true;
}

void Widget::dealedDataSlot(int crrentTof, float mean, float std)
{
    currentTof = crrentTof;
    meanValue = mean;
    stdValue = std;
}

void Widget::updateTimerSlot()
{
    emit updatePlot_signal();
}

void Widget::on_clearBtn_clicked()
{
    pointCount = 0;
    ui->resultHistory->clear();
    if (computerData)
        QMetaObject::invokeMethod(computerData, &ComputerData::clearDataSlot, Qt::QueuedConnection);
    plotWidget->clearPoints();
}
