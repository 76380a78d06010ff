#include "results/historyview.h"

#include "results/historylinedelegate.h"
#include "results/historymodel.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>
#include <vector>

HistoryView::HistoryView(QWidget *parent) : HistoryView(HistoryLog::defaultCapacity, parent) {}

HistoryView::HistoryView(int capacity, QWidget *parent) : QTableView(parent)
{
    setHistory(new HistoryModel(capacity, this));
    setShowGrid(false);
    setItemDelegate(new HistoryLineDelegate(this));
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
    // Back at the bottom, by the scroll bar, the wheel or the keys: following again. (Holding the
    // view never takes it there.)
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (atBottom())
            heldByClick = false;
    });
}

void HistoryView::setHistory(HistoryModel *shown)
{
    if (shown == history)
        return;
    HistoryModel *before = history;
    QItemSelectionModel *selectionBefore = selectionModel();
    if (before)
        disconnect(before, nullptr, this, nullptr);
    history = shown;
    setModel(history);
    connect(history, &QAbstractItemModel::modelReset, this, [this] { heldByClick = false; });
    heldByClick = false;
    // setModel leaves the selection of the history before behind.
    delete selectionBefore;
    if (before && before->parent() == this)
        delete before;
}

void HistoryView::appendReadings(const ReadingBatch &batch)
{
    if (batch.isEmpty())
        return;
    const bool followNewest = atBottom() && !heldByClick;
    const int shownFrom = verticalHeader()->offset();
    keepSelectedRemainder(
        int(qMax<qint64>(0, qint64(log().size()) + batch.size() - log().capacity())));
    // A history filling up inserts rows, which lays the view out again and paints it whole.
    // Once it is full its rows only move up (an assistive tool is told of every change).
    movingRows = log().isFull() && !QAccessible::isActive();
    const int moved = history->append(batch);
    if (followNewest)
        scrollToBottom();
    else
        keepPlace(shownFrom, moved);
    if (std::exchange(movingRows, false))
        moveShownLines(shownFrom, moved);
}

void HistoryView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                              const QVector<int> &roles)
{
    if (!movingRows)
        QTableView::dataChanged(topLeft, bottomRight, roles);
}

void HistoryView::scrollContentsBy(int dx, int dy)
{
    if (!movingRows || dy == 0) {
        QTableView::scrollContentsBy(dx, dy);
        return;
    }
    // The rows' new offset, as the table view sets it, without moving any pixels.
    const QScrollBar *bar = verticalScrollBar();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        verticalHeader()->setOffset(bar->value());
    else if (bar->maximum() > 0 && bar->value() == bar->maximum())
        verticalHeader()->setOffsetToLastSection();
    else
        verticalHeader()->setOffsetToSectionPosition(bar->value());
    if (dx != 0)
        QTableView::scrollContentsBy(dx, 0);
}

void HistoryView::moveShownLines(int shownFrom, int moved)
{
    // Where the readings shown before are now, against where they were.
    const int shift =
        shownFrom - verticalHeader()->offset() - moved * verticalHeader()->defaultSectionSize();
    if (shift == 0)
        return;
    if (qAbs(shift) >= viewport()->height()) {
        viewport()->update();
        return;
    }
    scrollDirtyRegion(0, shift);
    viewport()->scroll(0, shift);
}

void HistoryView::clear()
{
    history->clear();
}

const HistoryLog &HistoryView::log() const
{
    return history->log();
}

void HistoryView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex pressed = indexAt(event->pos());
    const bool followsOn = isNewest(pressed) && atBottom();
    // The item view scrolls to a pressed line when the double-click interval is over, to wherever
    // newer readings have moved it by then.
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    QTableView::mousePressEvent(event);
    setAutoScroll(autoScrolls);
    if (pressed.isValid())
        heldByClick = !followsOn;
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
    // As a click on it: the newest line made current at the bottom keeps the view following.
    if (isNewest(currentIndex()) && atBottom())
        heldByClick = false;
}

void HistoryView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowsToFont();
}

bool HistoryView::atBottom() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() == bar->maximum();
}

bool HistoryView::isNewest(const QModelIndex &index) const
{
    return index.isValid() && index.row() == history->rowCount() - 1;
}

void HistoryView::fitRowsToFont()
{
    const int lineHeight = fontMetrics().lineSpacing();
    verticalHeader()->setMinimumSectionSize(lineHeight);
    verticalHeader()->setDefaultSectionSize(lineHeight);
}

void HistoryView::keepPlace(int shownFrom, int moved)
{
    QScrollBar *bar = verticalScrollBar();
    const int lineHeight = verticalHeader()->defaultSectionSize();
    const int wanted = shownFrom - moved * lineHeight;
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        bar->setValue(qMax(0, wanted));
        return;
    }
    // Line by line, the view starts at a line's top edge, but at the bottom it ends at the newest
    // line's bottom edge: held there by a click, it takes the nearer of the two lines it can start
    // at, and the lines move by half a line at most.
    executeDelayedItemsLayout(); // the scroll bar's range takes in the rows just added
    const auto shownFromAt = [&](int value) {
        return value == bar->maximum() && value > 0
                   ? verticalHeader()->length() - viewport()->height()
                   : value * lineHeight;
    };
    const int above = qBound(0, wanted / lineHeight, bar->maximum());
    const int below = qMin(above + 1, bar->maximum());
    bar->setValue(qAbs(shownFromAt(below) - wanted) < qAbs(shownFromAt(above) - wanted) ? below
                                                                                        : above);
}

void HistoryView::keepSelectedRemainder(int dropped)
{
    if (dropped == 0)
        return;
    // A selected run whose first lines go keeps the rest: it starts at the first line that stays.
    QItemSelection selection = selectionModel()->selection();
    bool cut = false;
    for (QItemSelectionRange &range : selection) {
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
    if (spans.empty())
        return;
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
