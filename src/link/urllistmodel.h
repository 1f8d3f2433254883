#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <vector>

class CompactByteList;
class ImageList;

// The rows of the URL list: caption (the URL, 8-bit as read), the response
// texts of every check run that reached the row (the "Response" column shows
// the first), and the image index of the row's last check (0 = never checked).
// Rows are addressed by position; the selection lives in the view.
//
// A million rows must stay small: a row is sixteen bytes pointing into a few
// shared buffers (the lines of the file it came from, shared with the line
// buffer, not copied), and response texts are kept only for rows a check
// reached.
class UrlListModel : public QAbstractTableModel
{
public:
    enum Column { UrlColumn, ResponseColumn, ColumnCount };

    explicit UrlListModel(const ImageList &images, QObject *parent = nullptr);
    ~UrlListModel() override;

    // A view lays out a million rows by asking for each one's index and
    // flags: both answered here without the base class's further virtual
    // calls to check the index.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Adds one row per caption at the end, as new rows (no response, image 0).
    void appendRows(const QByteArrayList &captions);
    // Adds a new row at the end for each non-empty entry of `lines`, its
    // caption the entry's first `maxLength` bytes. The rows share the lines'
    // buffer.
    void appendNonEmpty(const CompactByteList &lines, qsizetype maxLength);
    void removeRow(int row);
    void clear();

    QByteArray caption(int row) const { return captionView(row).toByteArray(); }
    // Valid until the list changes.
    QByteArrayView captionView(int row) const;
    const QByteArrayList &responses(int row) const;
    int imageIndex(int row) const { return m_rows[size_t(row)].image; }

    void setImageIndex(int row, int imageIndex);
    void appendResponse(int row, const QByteArray &text);

private:
    struct Row
    {
        quint64 offset : 48; // in m_sources[source]
        quint64 source : 16;
        quint32 length : 29;
        quint32 image : 3;
        quint32 responses; // 1 + index in m_responses; 0: none yet
    };
    static_assert(sizeof(Row) == 16);

    // The buffers captions lie in. The first is the model's own, where
    // captions given one by one and edited captions go; the others are shared.
    std::vector<QByteArray> m_sources;
    std::vector<Row> m_rows;
    std::vector<QByteArrayList> m_responses;
    const ImageList &m_images;

    Row ownRow(QByteArrayView caption);
    bool isOwnCell(const QModelIndex &index) const;
};
