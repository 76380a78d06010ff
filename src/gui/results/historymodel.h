#pragma once

#include "results/historylog.h"

#include <QAbstractTableModel>

// The history log as one column of lines, their text made when a view asks for it. While the log
// fills, appended readings are inserted rows; once it is full the row count stays and one
// dataChanged says every row now holds a newer reading, so a view does the same small work per
// append however many rows there are. Persistent indexes move up with their readings.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit HistoryModel(int capacity = HistoryLog::defaultCapacity, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // As HistoryLog::append: returns how many rows each earlier row has moved up.
    int append(const ReadingBatch &batch);
    void clear();

    const HistoryLog &log() const { return history; }

private:
    HistoryLog history;
};
