#include "urllistview.h"

#include <QAccessible>

namespace {

constexpr int RepaintIntervalMs = 40;

} // namespace

UrlListView::UrlListView(QWidget *parent)
    : QTreeView(parent)
{
    m_repaint.setSingleShot(true);
    m_repaint.setInterval(RepaintIntervalMs);
    connect(&m_repaint, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

void UrlListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                              const QList<int> &roles)
{
    // A change to the caption may come from an editor in the view, and is
    // rare: it takes the plain path.
    const bool captionChanged = roles.isEmpty()
                                || (roles.contains(Qt::DisplayRole) && topLeft.column() == 0);
    if (captionChanged || !topLeft.isValid() || !bottomRight.isValid()) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setFirstColumn(topLeft.column());
        event.setLastRow(bottomRight.row());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
#endif
    if (!m_repaint.isActive())
        m_repaint.start();
}
