/*
 * Draws 16 by 16 icons with QPainter on a transparent pixmap. Most functions draw their picture
 * once into a function-local static and return that pixmap or icon on every later call.
 * takeOverLinkIcon draws anew on each call, since it has two variants. Coordinates ending in .5
 * put one-pixel lines on pixel centres so they stay sharp.
 */
#include "mainwin/zbtListIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// This is the transparent base for every picture; without the fill the new pixmap's content is
// undefined.
QPixmap blank()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    return p;
}
} // namespace

QPixmap takeOverPixmap()
{
    static const QPixmap pm = [] {
        QPixmap p = blank();
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        QPainterPath tri;
        tri.moveTo(1.5, 3.5);
        tri.lineTo(14.5, 3.5);
        tri.lineTo(8, 14.5);
        tri.closeSubpath();
        g.fillPath(tri, QColor(0xF5, 0xC8, 0x18));
        // The painter state is saved so the clip bounds only the stripes. Restoring lifts the clip
        // before the outline is drawn, which would otherwise be cut at the edge.
        g.save();
        g.setClipPath(tri);
        g.setPen(QPen(QColor(0x8A, 0x62, 0x00), 1.4));
        // Draws nine diagonal strokes, x from -16 to 16 in steps of 4. Starting left of the pixmap
        // lets the slanted strokes still reach the triangle's left part.
        for (int x = -16; x < 20; x += 4)
            g.drawLine(QPointF(x, 16), QPointF(x + 14, 2));
        g.restore();
        g.setPen(QPen(QColor(0x5A, 0x40, 0x00), 1));
        g.drawPath(tri);
        return p;
    }();
    return pm;
}

QPixmap openAllPixmap()
{
    static const QPixmap pm = [] {
        QPixmap p = blank();
        QPainter g(&p);
        g.setPen(QColor(0x30, 0x50, 0x90));
        g.setBrush(QColor(0xE8, 0xF0, 0xFF));
        // Three frames, each later one 2 further left and 3 lower, drawn over the one before.
        g.drawRect(5, 1, 9, 7);
        g.drawRect(3, 4, 9, 7);
        g.drawRect(1, 7, 9, 7);
        // Antialiasing comes on only now, so the rectangles stay crisp and only the arrow is
        // smoothed.
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0x10, 0x80, 0x20), 1.6));
        g.drawLine(QPointF(8, 13), QPointF(14.5, 6.5));
        g.drawLine(QPointF(14.5, 6.5), QPointF(10.5, 6.5));
        g.drawLine(QPointF(14.5, 6.5), QPointF(14.5, 10.5));
        return p;
    }();
    return pm;
}

QPixmap setAsFilterPixmap()
{
    static const QPixmap pm = [] {
        QPixmap p = blank();
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        QPainterPath f;
        f.moveTo(1.5, 2.5);
        f.lineTo(14.5, 2.5);
        f.lineTo(9.5, 8.5);
        f.lineTo(9.5, 14.5);
        f.lineTo(6.5, 12.5);
        f.lineTo(6.5, 8.5);
        f.closeSubpath();
        g.fillPath(f, QColor(0x40, 0x70, 0xC0));
        g.setPen(QColor(0x20, 0x30, 0x60));
        g.drawPath(f);
        return p;
    }();
    return pm;
}

QPixmap filterMarkerPixmap()
{
    static const QPixmap pm = [] {
        QPixmap p = blank();
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.6));
        g.setBrush(QColor(0xFF, 0xF6, 0xC0));
        g.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        g.setPen(QPen(QColor(0x20, 0x20, 0x20), 2.4, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        return p;
    }();
    return pm;
}

QIcon takeOverLinkIcon(bool known)
{
    // A page with a mark: green for an address not stored yet, red for one already stored.
    QPixmap p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    g.setBrush(Qt::white);
    g.drawRect(QRectF(2.5, 1.5, 9, 12));
    g.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    for (int y = 4; y <= 10; y += 3)
        g.drawLine(QPointF(4.5, y + 0.5), QPointF(9.5, y + 0.5));
    const QColor mark = known ? QColor(0xD0, 0x28, 0x1E) : QColor(0x28, 0xA8, 0x3C);
    g.setPen(QPen(mark.darker(140), 1));
    g.setBrush(mark);
    // The mark covers the page's lower right corner.
    g.drawEllipse(QRectF(8.5, 8.5, 6.5, 6.5));
    return QIcon(p);
}

QIcon partlyAssignedIcon()
{
    static const QIcon icon = [] {
        QPixmap p = blank();
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0x90, 0x90, 0x90), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF check[3] = {QPointF(3.5, 8.5), QPointF(6.5, 11.5), QPointF(12.5, 4.5)};
        g.drawPolyline(check, 3);
        return QIcon(p);
    }();
    return icon;
}
