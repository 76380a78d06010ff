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
    // Rows moved up by `moved`: the view and the selection go with their readings.
    void keepPlace(int moved, bool followNewest);
    void copySelection() const;

    HistoryModel *history;
};
