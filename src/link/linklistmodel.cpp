#include "linklistmodel.h"

#include "bytetext.h"

int LinkListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LinkListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return bytesForDisplay(m_entries.at(index.row()));
    case Qt::UserRole:
        return m_entries.bytes(index.row());
    default:
        return {};
    }
}

Qt::ItemFlags LinkListModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemNeverHasChildren;
}

void LinkListModel::setEntries(CompactByteList entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void LinkListModel::removeEntry(int row)
{
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
}
