#pragma once

#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

// Places child widgets at designed pixel positions and keeps them anchored to
// their parent's edges when the parent is resized: a widget anchored left and
// right grows with the parent's width, one anchored only right keeps its
// distance to the right edge, and so on. Closer to a fixed-pixel form than
// Qt's layouts, which would move widgets to their size hints.
class AnchorLayout : public QObject
{
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
    Q_DECLARE_FLAGS(Edges, Edge)

    static constexpr Edges TopLeft = Edges(Left | Top);
    static constexpr Edges Fill = Edges(Left | Top | Right | Bottom);
    static constexpr Edges AlongTop = Edges(Left | Top | Right);
    static constexpr Edges AlongBottom = Edges(Left | Right | Bottom);
    static constexpr Edges BottomRight = Edges(Right | Bottom);

    // `designedSize` is the parent's size for which the given rects hold.
    AnchorLayout(QWidget *parent, QSize designedSize);

    void place(QWidget *child, QRect designed, Edges edges = TopLeft);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> widget;
        QRect designed;
        Edges edges;
    };

    void apply(const Entry &entry, QSize parentSize) const;

    QWidget *m_parent;
    QSize m_designedSize;
    QList<Entry> m_entries;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AnchorLayout::Edges)
