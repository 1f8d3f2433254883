#pragma once

#include "compactbytelist.h"

#include <QAbstractListModel>

// The entries of a link list, each kept as harvested, bytes and all, in one
// buffer: a page of a million links costs two allocations, not a million.
// The view shows each entry decoded (bytesForDisplay); Qt::UserRole gives its
// bytes.
class LinkListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const CompactByteList &entries() const { return m_entries; }
    // Replaces every entry.
    void setEntries(CompactByteList entries);
    void removeEntry(int row);

private:
    CompactByteList m_entries;
};
