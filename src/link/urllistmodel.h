#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayList>
#include <vector>

class ImageList;

// The rows of the URL list: caption (the URL, 8-bit as read), the response
// texts of every check run that reached the row (the "Response" column shows
// the first), and the image index of the row's last check (0 = never checked).
// Rows are addressed by position; the selection lives in the view.
class UrlListModel : public QAbstractTableModel
{
public:
    enum Column { UrlColumn, ResponseColumn, ColumnCount };

    explicit UrlListModel(const ImageList &images, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Adds one row per caption at the end, as new rows (no response, image 0).
    void appendRows(const QByteArrayList &captions);
    void removeRow(int row);
    void clear();

    QByteArray caption(int row) const { return m_rows[row].caption; }
    const QByteArrayList &responses(int row) const { return m_rows[row].responses; }
    int imageIndex(int row) const { return m_rows[row].imageIndex; }

    void setImageIndex(int row, int imageIndex);
    void appendResponse(int row, const QByteArray &text);

private:
    struct Row
    {
        QByteArray caption;
        QByteArrayList responses;
        int imageIndex = 0;
    };

    const ImageList &m_images;
    std::vector<Row> m_rows;
};
