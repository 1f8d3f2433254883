#pragma once

#include <QTimer>
#include <QTreeView>

// The URL list's view. A check run changes a row for every answer, and a
// fast server answers thousands of times a second: repainting the list for
// each would cost more than the answer itself. While rows change, the list is
// therefore repainted at most 25 times a second; assistive technology is
// still told of every change at once, as the plain view tells it.
class UrlListView : public QTreeView
{
public:
    explicit UrlListView(QWidget *parent = nullptr);

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    QTimer m_repaint;
};
