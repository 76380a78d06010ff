/*
 * Shows the history as a plain list that follows the newest line or keeps its place. An append
 * runs in a fixed order: note whether the bottom is shown, trim the selection by the old row
 * numbers, let the model take the batch, then scroll. Copying reads the text from the log, not
 * from the cells.
 */
#include "historyview.h"

#include "historymodel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>
#include <vector>

HistoryView::HistoryView(QWidget *parent) : HistoryView(HistoryLog::defaultCapacity, parent) {}

HistoryView::HistoryView(int capacity, QWidget *parent)
    : QTableView(parent), history(new HistoryModel(capacity, this))
{
    setModel(history);
    setShowGrid(false);
    setWordWrap(false);
    // A narrow column keeps both ends of a line: the date and the reading.
    setTextElideMode(Qt::ElideMiddle);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Line by line, as a text box scrolls.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // Rows of one fixed height: the view never measures the rows' contents.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowsToFont();
}

void HistoryView::appendReadings(const ReadingBatch &batch)
{
    if (batch.isEmpty())
        return;
    // Read before the append, because new rows raise the maximum and a view at the bottom would no
    // longer look as if it were there.
    const QScrollBar *bar = verticalScrollBar();
    const bool followNewest = bar->value() == bar->maximum();
    // With 990 lines, a batch of 30 and room for 1000, the 20 oldest lines will go. The sum is
    // taken in 64 bits and is held at 0 while there is still room.
    keepSelectedRemainder(
        int(qMax<qint64>(0, qint64(log().size()) + batch.size() - log().capacity())));
    const int moved = history->append(batch);
    if (followNewest)
        scrollToBottom();
    else
        keepPlace(moved);
}

void HistoryView::clear()
{
    history->clear();
}

const HistoryLog &HistoryView::log() const
{
    return history->log();
}

void HistoryView::keyPressEvent(QKeyEvent *event)
{
    // The item view would copy the current line only.
    if (event == QKeySequence::Copy) {
        copySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void HistoryView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowsToFont();
}

void HistoryView::fitRowsToFont()
{
    const int lineHeight = fontMetrics().lineSpacing();
    // The minimum is set too, since a header's own minimum can be taller than one line of text.
    verticalHeader()->setMinimumSectionSize(lineHeight);
    verticalHeader()->setDefaultSectionSize(lineHeight);
}

void HistoryView::keepPlace(int moved)
{
    // The scroll bar counts rows in item mode and pixels in pixel mode: 20 moved rows of 16 pixels
    // are 20 or 320 steps. If the lines shown are gone themselves, the view stops at the oldest
    // one left.
    const int step = verticalScrollMode() == QAbstractItemView::ScrollPerPixel
                         ? verticalHeader()->defaultSectionSize()
                         : 1;
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(qMax(0, bar->value() - moved * step));
}

void HistoryView::keepSelectedRemainder(int dropped)
{
    if (dropped == 0)
        return;
    // A selected run whose first lines go keeps the rest: it starts at the first line that stays.
    QItemSelection selection = selectionModel()->selection();
    bool cut = false;
    for (QItemSelectionRange &range : selection) {
        // With 5 lines going, a range of rows 3 to 8 becomes 5 to 8. Ranges wholly above or wholly
        // below the cut are left as they are.
        if (range.top() < dropped && range.bottom() >= dropped) {
            range = QItemSelectionRange(history->index(dropped, 0), range.bottomRight());
            cut = true;
        }
    }
    if (cut)
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void HistoryView::copySelection() const
{
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        spans.emplace_back(range.top(), range.bottom());
    // With nothing selected the clipboard keeps its contents.
    if (spans.empty())
        return;
    // Ranges come in no promised order and may overlap, so they are sorted to copy from oldest to
    // newest. Of 2 to 5 and 4 to 8, the second adds only rows 6 to 8.
    std::sort(spans.begin(), spans.end());
    const HistoryLog &lines = history->log();
    QString text;
    int next = 0; // the rows before this one are in the text already
    for (const auto &[top, bottom] : spans) {
        for (int row = qMax(top, next); row <= bottom; ++row) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += lines.line(row);
        }
        next = qMax(next, bottom + 1);
    }
    QGuiApplication::clipboard()->setText(text);
}
