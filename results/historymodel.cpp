/*
 * Presents the history log as a one-column table, its text made on request. Appending works out
 * the growth first, because views must be told of new rows before the log changes.
 */
#include "historymodel.h"

HistoryModel::HistoryModel(int capacity, QObject *parent)
    : QAbstractTableModel(parent), history(capacity)
{
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : history.size();
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    return history.line(index.row());
}

int HistoryModel::append(const ReadingBatch &batch)
{
    const int before = history.size();
    // With capacity 1000, 990 rows and a batch of 30, this is 1000: only rows 990 to 999 are
    // inserted.
    const int after = int(qMin<qint64>(history.capacity(), qint64(before) + batch.size()));
    if (after > before)
        beginInsertRows(QModelIndex(), before, after - 1);
    const int moved = history.append(batch);
    if (after > before)
        endInsertRows();
    // The old rows now show later lines, so their text is announced as changed.
    if (moved > 0 && before > 0)
        emit dataChanged(index(0, 0), index(before - 1, 0), {Qt::DisplayRole});
    return moved;
}

void HistoryModel::clear()
{
    beginResetModel();
    history.clear();
    endResetModel();
}
