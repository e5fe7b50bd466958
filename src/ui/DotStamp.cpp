/*
 * For an opaque colour, renders the marker once into a small transparent image and copies that
 * image at each point. It paints the ellipse instead when there is no image or the painter
 * antialiases, since the stamp was drawn without antialiasing.
 */
#include "ui/DotStamp.h"

#include <QPainter>

DotStamp::DotStamp(const QColor& colour) : colour_(colour) {
    if (colour.alpha() != 255)
        return;
    stamp_ = QImage(2 * kMargin + 1, 2 * kMargin + 1, QImage::Format_ARGB32_Premultiplied);
    stamp_.fill(Qt::transparent);
    QPainter p(&stamp_);
    paint(p, QPoint(kMargin, kMargin), colour);
}

void DotStamp::paint(QPainter& p, QPoint c, const QColor& colour) {
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    p.drawEllipse(QRect(c.x() - 2, c.y() - 2, 4, 4));
}

void DotStamp::draw(QPainter& p, QPoint c) const {
    if (stamp_.isNull() || p.renderHints().testFlag(QPainter::Antialiasing)) {
        paint(p, c, colour_);
        return;
    }
    p.drawImage(QPoint(c.x() - kMargin, c.y() - kMargin), stamp_);
}
