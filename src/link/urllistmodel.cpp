#include "urllistmodel.h"

#include "bytetext.h"
#include "pictures.h"
#include "responsecategory.h"

UrlListModel::UrlListModel(const ImageList &images, QObject *parent)
    : QAbstractTableModel(parent), m_images(images)
{
}

int UrlListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UrlListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UrlListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[size_t(index.row())];
    if (index.column() == UrlColumn) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return bytesForDisplay(row.caption);
        case Qt::DecorationRole:
            return m_images.image(row.imageIndex);
        case Qt::AccessibleDescriptionRole:
            return categoryDescription(row.imageIndex);
        default:
            return {};
        }
    }
    if (role == Qt::DisplayRole && !row.responses.isEmpty())
        return bytesForDisplay(row.responses.constFirst());
    return {};
}

QVariant UrlListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case UrlColumn: return QStringLiteral("URL");
    case ResponseColumn: return QStringLiteral("Response");
    default: return {};
    }
}

Qt::ItemFlags UrlListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemNeverHasChildren;
    if (index.column() == UrlColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool UrlListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != UrlColumn || index.row() >= rowCount())
        return false;
    const QString typed = value.toString();
    Row &row = m_rows[size_t(index.row())];
    // An unchanged edit keeps the original bytes, which may not be UTF-8.
    if (typed == bytesForDisplay(row.caption))
        return true;
    row.caption = bytesFromTyped(typed);
    emit dataChanged(index, index);
    return true;
}

void UrlListModel::appendRows(const QByteArrayList &captions)
{
    if (captions.isEmpty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(captions.size()) - 1);
    m_rows.reserve(m_rows.size() + size_t(captions.size()));
    for (const QByteArray &caption : captions)
        m_rows.push_back(Row{caption, {}, 0});
    endInsertRows();
}

void UrlListModel::removeRow(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void UrlListModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

void UrlListModel::setImageIndex(int row, int imageIndex)
{
    m_rows[size_t(row)].imageIndex = imageIndex;
    const QModelIndex cell = index(row, UrlColumn);
    emit dataChanged(cell, cell, {Qt::DecorationRole, Qt::AccessibleDescriptionRole});
}

void UrlListModel::appendResponse(int row, const QByteArray &text)
{
    Row &r = m_rows[size_t(row)];
    r.responses.append(text);
    if (r.responses.size() == 1) {
        const QModelIndex cell = index(row, ResponseColumn);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}
