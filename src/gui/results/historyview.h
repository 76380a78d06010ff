#pragma once

#include "results/historylog.h"

#include <QTableView>

class HistoryModel;

// The history list: one line per reading, the newest at the bottom, over a log of compact
// readings (see HistoryModel). It looks like a plain text box: no grid, no headers, rows one
// text line high. It follows the newest line while it shows the bottom; scrolled up, it stays on
// the lines it shows and on the selected ones while newer lines push the oldest out. A click on
// the newest line keeps it following; a click on any other line stops it there, the clicked line
// staying where it is on screen, until the operator scrolls back to the bottom. Selected lines
// are copied with the copy key (Ctrl+C), one text line per reading. A reset of the history (its
// clear) lets the view follow the newest line again. Once the history is full, every reading that
// comes moves every line up: the lines still shown are moved on screen, and only the lines that
// come into view are painted (none while the view holds its place).
class HistoryView : public QTableView
{
    Q_OBJECT

public:
    // Over a history of its own, until setHistory gives it the one to show.
    explicit HistoryView(QWidget *parent = nullptr);
    HistoryView(int capacity, QWidget *parent);

    // Shows history, which its owner keeps while the view is in use, in place of the one before;
    // a history of the view's own goes.
    void setHistory(HistoryModel *history);

    // A tick's readings, oldest first, into the history shown.
    void appendReadings(const ReadingBatch &batch);
    void clear();

    const HistoryLog &log() const;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitRowsToFont();
    // Not following: the view goes with the lines it shows (from pixel `shownFrom` of the list)
    // when rows move up by `moved`.
    void keepPlace(int shownFrom, int moved);
    // Before the oldest `dropped` lines go.
    void keepSelectedRemainder(int dropped);
    // Once a full history has moved its rows up by `moved` and the view has followed or kept its
    // place: the lines still shown are moved on screen as they are, and only the lines that came
    // into view are painted.
    void moveShownLines(int shownFrom, int moved);
    void copySelection() const;

    bool atBottom() const;
    bool isNewest(const QModelIndex &index) const;

    HistoryModel *history = nullptr;
    // A line other than the newest was clicked: the view keeps its place even at the bottom.
    bool heldByClick = false;
    // While an append moves every row of a full history up: the rows' change and the view's
    // scrolling move nothing on screen until moveShownLines.
    bool movingRows = false;
};
