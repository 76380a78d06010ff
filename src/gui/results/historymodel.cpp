#include "results/historymodel.h"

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
    // What fits is inserted below the rows there, which keep their readings; the rest moves
    // every row up.
    const int fitting = qMin(history.capacity() - history.size(), batch.size());
    if (fitting > 0) {
        beginInsertRows(QModelIndex(), history.size(), history.size() + fitting - 1);
        history.append(fitting == batch.size() ? batch : batch.mid(0, fitting));
        endInsertRows();
    }
    if (fitting == batch.size())
        return 0;
    const int moved = history.append(fitting == 0 ? batch : batch.mid(fitting));
    // Whatever holds on to a row (a view's selection, its current line, the anchor of a range
    // being selected) stays with the reading, or lets go once the reading is gone.
    const QModelIndexList held = persistentIndexList();
    if (!held.isEmpty()) {
        QModelIndexList movedUp;
        movedUp.reserve(held.size());
        for (const QModelIndex &index : held)
            movedUp << (index.row() >= moved ? this->index(index.row() - moved, index.column())
                                             : QModelIndex());
        changePersistentIndexList(held, movedUp);
    }
    emit dataChanged(index(0, 0), index(history.size() - 1, 0), {Qt::DisplayRole});
    return moved;
}

void HistoryModel::clear()
{
    beginResetModel();
    history.clear();
    endResetModel();
}
