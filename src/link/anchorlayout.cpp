#include "anchorlayout.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

AnchorLayout::AnchorLayout(QWidget *parent, QSize designedSize)
    : QObject(parent), m_parent(parent), m_designedSize(designedSize)
{
    // Until its own parent sizes it, the parent has its designed size.
    parent->resize(designedSize);
    parent->installEventFilter(this);
}

void AnchorLayout::place(QWidget *child, QRect designed, Edges edges)
{
    m_entries.append({child, designed, edges});
    apply(m_entries.constLast(), m_parent->size());
}

bool AnchorLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parent && event->type() == QEvent::Resize) {
        for (const Entry &entry : std::as_const(m_entries))
            apply(entry, m_parent->size());
    }
    return false;
}

namespace {

// One axis: where the widget starts and how long it is.
std::pair<int, int> span(int start, int length, int growth, bool nearEdge, bool farEdge)
{
    if (nearEdge && farEdge)
        return {start, std::max(0, length + growth)};
    if (farEdge)
        return {start + growth, length};
    return {start, length};
}

} // namespace

void AnchorLayout::apply(const Entry &entry, QSize parentSize) const
{
    if (!entry.widget)
        return;
    const auto [x, w] = span(entry.designed.x(), entry.designed.width(),
                             parentSize.width() - m_designedSize.width(), entry.edges & Left,
                             entry.edges & Right);
    const auto [y, h] = span(entry.designed.y(), entry.designed.height(),
                             parentSize.height() - m_designedSize.height(), entry.edges & Top,
                             entry.edges & Bottom);
    entry.widget->setGeometry(x, y, w, h);
}
