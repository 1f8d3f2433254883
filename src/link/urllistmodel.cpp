#include "urllistmodel.h"

#include "bytetext.h"
#include "compactbytelist.h"
#include "hugepages.h"
#include "pictures.h"
#include "responsecategory.h"

namespace {

constexpr size_t MaxSources = 0xFFFF;
constexpr qsizetype MaxCaptionLength = (qsizetype(1) << 29) - 1;

} // namespace

UrlListModel::UrlListModel(const ImageList &images, QObject *parent)
    : QAbstractTableModel(parent), m_sources(1), m_images(images)
{
}

UrlListModel::~UrlListModel() = default;

int UrlListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QModelIndex UrlListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || size_t(row) >= m_rows.size() || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

int UrlListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QByteArrayView UrlListModel::captionView(int row) const
{
    const Row &r = m_rows[size_t(row)];
    return QByteArrayView(m_sources[r.source].constData() + r.offset, qsizetype(r.length));
}

const QByteArrayList &UrlListModel::responses(int row) const
{
    static const QByteArrayList none;
    const quint32 slot = m_rows[size_t(row)].responses;
    return slot ? m_responses[slot - 1] : none;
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
            return bytesForDisplay(captionView(index.row()));
        case Qt::DecorationRole:
            return m_images.image(row.image);
        case Qt::AccessibleDescriptionRole:
            return categoryDescription(row.image);
        default:
            return {};
        }
    }
    const QByteArrayList &texts = responses(index.row());
    if (role == Qt::DisplayRole && !texts.isEmpty())
        return bytesForDisplay(texts.constFirst());
    return {};
}

bool UrlListModel::isOwnCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && size_t(index.row()) < m_rows.size()
           && index.column() < ColumnCount;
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
    Qt::ItemFlags f = Qt::ItemNeverHasChildren;
    if (!isOwnCell(index))
        return f;
    f |= Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == UrlColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool UrlListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != UrlColumn || index.row() >= rowCount())
        return false;
    const QString typed = value.toString();
    // An unchanged edit keeps the original bytes, which may not be UTF-8.
    if (typed == bytesForDisplay(captionView(index.row())))
        return true;
    Row &row = m_rows[size_t(index.row())];
    const Row edited = ownRow(bytesFromTyped(typed));
    row.offset = edited.offset;
    row.source = edited.source;
    row.length = edited.length;
    emit dataChanged(index, index);
    return true;
}

// A row whose caption is a copy in the model's own buffer. The old bytes of
// an edited caption stay there unused: edits are typed by hand, so few.
UrlListModel::Row UrlListModel::ownRow(QByteArrayView caption)
{
    caption = caption.first(qMin(caption.size(), MaxCaptionLength));
    QByteArray &own = m_sources.front();
    Row row{};
    row.offset = quint64(own.size());
    row.source = 0;
    row.length = quint32(caption.size());
    own.append(caption);
    return row;
}

void UrlListModel::appendRows(const QByteArrayList &captions)
{
    if (captions.isEmpty())
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + int(captions.size()) - 1);
    m_rows.reserve(m_rows.size() + size_t(captions.size()));
    for (const QByteArray &caption : captions)
        m_rows.push_back(ownRow(caption));
    endInsertRows();
}

void UrlListModel::appendNonEmpty(const CompactByteList &lines, qsizetype maxLength)
{
    qsizetype added = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        added += lines.length(i) > 0;
    if (added == 0)
        return;
    maxLength = qMin(maxLength, MaxCaptionLength);
    m_rows.reserve(m_rows.size() + size_t(added));
    adviseHugePages(m_rows.data(), qsizetype(m_rows.capacity() * sizeof(Row)));
    const bool shared = m_sources.size() < MaxSources;
    if (shared)
        m_sources.push_back(lines.buffer());
    const quint64 source = shared ? quint64(m_sources.size() - 1) : 0;

    const int first = rowCount();
    beginInsertRows({}, first, first + int(added) - 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype length = lines.length(i);
        if (length == 0)
            continue;
        if (!shared) {
            m_rows.push_back(ownRow(lines.at(i).first(qMin(length, maxLength))));
            continue;
        }
        Row row{};
        row.offset = quint64(lines.offset(i));
        row.source = source;
        row.length = quint32(qMin(length, maxLength));
        m_rows.push_back(row);
    }
    endInsertRows();
}

void UrlListModel::removeRow(int row)
{
    beginRemoveRows({}, row, row);
    if (const quint32 slot = m_rows[size_t(row)].responses)
        m_responses[slot - 1] = QByteArrayList();
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void UrlListModel::clear()
{
    // Rows removed one by one may leave buffers behind: those go too.
    const bool hadRows = !m_rows.empty();
    if (hadRows)
        beginResetModel();
    m_rows = std::vector<Row>();
    m_responses = std::vector<QByteArrayList>();
    m_sources = std::vector<QByteArray>(1);
    if (hadRows)
        endResetModel();
}

void UrlListModel::setImageIndex(int row, int imageIndex)
{
    // A row checked again with the same result changes nothing a view or a
    // screen reader could show: no notice for it.
    if (m_rows[size_t(row)].image == quint32(imageIndex))
        return;
    m_rows[size_t(row)].image = quint32(imageIndex);
    const QModelIndex cell = index(row, UrlColumn);
    emit dataChanged(cell, cell, {Qt::DecorationRole, Qt::AccessibleDescriptionRole});
}

void UrlListModel::appendResponse(int row, const QByteArray &text)
{
    Row &r = m_rows[size_t(row)];
    if (r.responses == 0) {
        m_responses.emplace_back();
        r.responses = quint32(m_responses.size());
    }
    QByteArrayList &texts = m_responses[r.responses - 1];
    texts.append(text);
    if (texts.size() == 1) {
        const QModelIndex cell = index(row, ResponseColumn);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}
