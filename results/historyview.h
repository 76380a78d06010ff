#pragma once

#include "historylog.h"

#include <QTableView>

class HistoryModel;

// The history list: one line per reading, the newest at the bottom, over a log of compact
// readings (see HistoryModel). It looks like a plain text box: no grid, no headers, rows one
// text line high. It follows the newest line while it shows the bottom; scrolled up, it stays on
// the lines it shows and on the selected ones while newer lines push the oldest out. Selected
// lines are copied with the copy key (Ctrl+C), one text line per reading.
class HistoryView : public QTableView
{
    Q_OBJECT

public:
    explicit HistoryView(QWidget *parent = nullptr);
    HistoryView(int capacity, QWidget *parent);

    // A tick's readings, oldest first.
    void appendReadings(const ReadingBatch &batch);
    void clear();

    const HistoryLog &log() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitRowsToFont();
    // Scrolled up: the view goes with the lines it shows when rows move up by `moved`.
    void keepPlace(int moved);
    // Before the oldest `dropped` lines go.
    void keepSelectedRemainder(int dropped);
    void copySelection() const;

    HistoryModel *history;
};
