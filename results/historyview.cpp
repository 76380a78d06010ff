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
    const QScrollBar *bar = verticalScrollBar();
    const bool followNewest = bar->value() == bar->maximum();
    const int moved = history->append(batch);
    keepPlace(moved, followNewest);
    if (followNewest)
        scrollToBottom();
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
    verticalHeader()->setMinimumSectionSize(lineHeight);
    verticalHeader()->setDefaultSectionSize(lineHeight);
}

void HistoryView::keepPlace(int moved, bool followNewest)
{
    if (moved <= 0)
        return;
    if (!followNewest) {
        const int step = verticalScrollMode() == QAbstractItemView::ScrollPerPixel
                             ? verticalHeader()->defaultSectionSize()
                             : 1;
        QScrollBar *bar = verticalScrollBar();
        bar->setValue(qMax(0, bar->value() - moved * step));
    }
    QItemSelectionModel *selection = selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (!selection->hasSelection() && !current.isValid())
        return;
    QItemSelection shifted;
    for (const QItemSelectionRange &range : selection->selection()) {
        if (range.bottom() - moved >= 0)
            shifted.select(history->index(qMax(0, range.top() - moved), 0),
                           history->index(range.bottom() - moved, 0));
    }
    // Moving the current line would otherwise scroll it into view.
    const bool scrollsToCurrent = hasAutoScroll();
    setAutoScroll(false);
    selection->setCurrentIndex(current.isValid() && current.row() >= moved
                                   ? history->index(current.row() - moved, 0)
                                   : QModelIndex(),
                               QItemSelectionModel::NoUpdate);
    setAutoScroll(scrollsToCurrent);
    selection->select(shifted, QItemSelectionModel::ClearAndSelect);
}

void HistoryView::copySelection() const
{
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        spans.emplace_back(range.top(), range.bottom());
    if (spans.empty())
        return;
    std::sort(spans.begin(), spans.end());
    const HistoryLog &lines = history->log();
    QString text;
    int next = 0; // rows below this one are written already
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
