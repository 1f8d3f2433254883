#include "pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int S = Pictures::RowImageSize;

QPixmap transparentPixmap(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void paintSmilingFace(QPainter &p)
{
    p.setPen(QPen(QColor(0, 100, 0), 1));
    p.setBrush(QColor(0, 190, 0));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(4.5, 4.5, 2, 2.5));
    p.drawEllipse(QRectF(9.5, 4.5, 2, 2.5));
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4, 5, 8, 6.5), 200 * 16, 140 * 16);
}

void paintRedCross(QPainter &p)
{
    p.setPen(QPen(QColor(128, 0, 0), 1));
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
}

void paintExclamationMark(QPainter &p)
{
    const QColor darkRed(139, 0, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(darkRed);
    QPainterPath stroke;
    stroke.moveTo(6, 1);
    stroke.lineTo(10, 1);
    stroke.lineTo(9, 10);
    stroke.lineTo(7, 10);
    stroke.closeSubpath();
    p.drawPath(stroke);
    p.drawEllipse(QRectF(6.5, 12, 3, 3));
}

void paintPageWithQuestionMark(QPainter &p)
{
    QPainterPath page;
    page.moveTo(2.5, 0.5);
    page.lineTo(10.5, 0.5);
    page.lineTo(13.5, 3.5);
    page.lineTo(13.5, 15.5);
    page.lineTo(2.5, 15.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(10.5, 0.5), QPointF(10.5, 3.5));
    p.drawLine(QPointF(10.5, 3.5), QPointF(13.5, 3.5));

    p.setPen(QPen(QColor(0, 0, 160), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath question;
    question.moveTo(5.8, 6.2);
    question.cubicTo(5.8, 3.6, 10.2, 3.6, 10.2, 6.2);
    question.cubicTo(10.2, 8.0, 8.0, 8.0, 8.0, 10.2);
    p.drawPath(question);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    p.drawEllipse(QRectF(7.1, 11.8, 1.8, 1.8));
}

} // namespace

QPixmap Pictures::rowImage(int index)
{
    QPixmap pixmap = transparentPixmap(S, S);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 1: paintSmilingFace(p); break;
    case 2: paintRedCross(p); break;
    case 3: paintExclamationMark(p); break;
    case 4: paintPageWithQuestionMark(p); break;
    default: break; // 0: blank
    }
    return pixmap;
}

QIcon Pictures::programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap = transparentPixmap(size, size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / double(S), size / double(S));
        paintRedCross(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap Pictures::makerLogo()
{
    QPixmap pixmap(152, 80);
    pixmap.fill(QColor(0, 0, 160));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QRectF(-30, 30, 120, 90));
    p.drawEllipse(QRectF(90, -40, 90, 80));

    QFont big;
    big.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    big.setStyleHint(QFont::SansSerif);
    big.setPixelSize(34);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 6, 152, 44), Qt::AlignCenter, QStringLiteral("KORVEL"));

    QFont small = big;
    small.setPixelSize(13);
    small.setBold(false);
    p.setFont(small);
    p.setPen(QColor(255, 220, 120));
    p.drawText(QRect(0, 48, 152, 22), Qt::AlignCenter, QStringLiteral("software"));
    return pixmap;
}

ImageList::ImageList()
{
    for (int i = 0; i < Pictures::RowImageCount; ++i)
        m_images[i] = Pictures::rowImage(i);
}

const QPixmap &ImageList::image(int index) const
{
    static const QPixmap none;
    return index >= 0 && index < count() ? m_images[index] : none;
}
