/*
 * Paints each tool bar icon with QPainter on a 32-unit canvas instead of loading images. draw()
 * runs a painting function twice, at 1x and 2x pixel size, and puts both pixmaps into one QIcon so
 * a high-density screen can use the sharper one. The borehole and magnifier helpers are shared:
 * the processing, query and borehole icons start from the same borehole picture and add a gear, a
 * lens or marks on top, so drawing order decides what covers what.
 */
#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {
// Icon edge in logical units; every painting function uses coordinates from 0 to this value.
constexpr int kSize = 32;

QIcon draw(const std::function<void(QPainter&)>& paint) {
    QIcon icon;
    for (int scale : {1, 2}) {
        // At scale 2 the pixmap is 64 pixels wide, but the painter is scaled so the painting code
        // still works in 32 units.
        QPixmap pm(kSize * scale, kSize * scale);
        // Cleared to transparent first, since a new pixmap's contents are undefined.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        paint(p);
        // The painter is ended before the pixmap is handed to the icon.
        p.end();
        // Marks the 64-pixel pixmap as 2x, so the icon treats it as another 32-unit image.
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    return icon;
}

void magnifier(QPainter& p, QPointF centre) {
    // The handle is drawn first, from 5 to 11 units down and right of the centre; the lens, radius
    // 7, is painted afterwards and covers the handle's inner end.
    p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(5, 5), centre + QPointF(11, 11));
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // The lens is partly transparent, so the drawing under it still shows through.
    p.setBrush(QColor(200, 230, 255, 200));
    p.drawEllipse(centre, 7, 7);
}

// A borehole in a band of soil with a bent inclinometer casing drawn down it.
void borehole(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(181, 137, 86));
    // Soil first, then a grass band overlapping its top, then the pale hole, 8 units wide, down
    // through both.
    p.drawRect(QRectF(3, 5, 26, 24));
    p.setBrush(QColor(110, 170, 70));
    p.drawRect(QRectF(3, 3, 26, 4));
    p.setBrush(QColor(245, 235, 215));
    p.drawRect(QRectF(12, 7, 8, 22));
    QPainterPath casing;
    casing.moveTo(16, 7);
    // The casing starts at the hole's top centre and bends right to x = 19 near the bottom,
    // staying inside the hole's 12 to 20 range.
    casing.cubicTo(16, 16, 18, 20, 19, 28);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 30, 30), 2));
    p.drawPath(casing);
}
} // namespace

QIcon ToolIcons::save() {
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(20, 50, 110), 1.5));
        p.setBrush(QColor(45, 100, 190));
        p.drawRoundedRect(QRectF(3, 3, 26, 26), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 240, 240));
        // A light block at the top with a blue slot and a grey block at the bottom are drawn over
        // the blue body.
        p.drawRect(QRectF(8, 4, 16, 10));
        p.setBrush(QColor(45, 100, 190));
        p.drawRect(QRectF(18, 6, 4, 6));
        p.setBrush(QColor(210, 215, 225));
        p.drawRect(QRectF(8, 18, 16, 10));
    });
}

QIcon ToolIcons::spreadsheet() {
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(30, 110, 60), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 3, 23, 26));
        p.setPen(QPen(QColor(120, 170, 130), 1));
        // Lines every 5 units down and every 7 across; the green badge drawn next covers their
        // left part.
        for (int y = 9; y < 29; y += 5)
            p.drawLine(QPointF(6, y), QPointF(29, y));
        for (int x = 13; x < 29; x += 7)
            p.drawLine(QPointF(x, 3), QPointF(x, 29));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 120, 65));
        p.drawRect(QRectF(2, 9, 15, 15));
        p.setPen(QPen(Qt::white, 2.2));
        // Two white diagonals form a cross inside the 15-unit badge.
        p.drawLine(QPointF(5.5, 12.5), QPointF(13.5, 20.5));
        p.drawLine(QPointF(13.5, 12.5), QPointF(5.5, 20.5));
    });
}

QIcon ToolIcons::processInclinometer() {
    return draw([](QPainter& p) {
        borehole(p);
        // Gear: the survey being processed.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 70, 80));
        // Centres the gear at (24, 24) over the borehole's lower right; the coordinates that
        // follow are relative to that point.
        p.translate(24, 24);
        // Eight teeth, each drawn at the top and then turned 45 degrees, reach 8 units out; the
        // hub of radius 5.5 covers their inner ends at 4 units.
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.5, -8, 3, 4));
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 5.5, 5.5);
        // The centre hole takes the borehole's pale colour.
        p.setBrush(QColor(245, 235, 215));
        p.drawEllipse(QPointF(0, 0), 2.2, 2.2);
    });
}

QIcon ToolIcons::queryInclinometer() {
    return draw([](QPainter& p) {
        borehole(p);
        magnifier(p, QPointF(20, 19));
    });
}

QIcon ToolIcons::querySensors() {
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.drawLine(QPointF(4, 4), QPointF(4, 28));
        p.drawLine(QPointF(4, 28), QPointF(29, 28));
        QPainterPath curve;
        curve.moveTo(5, 24);
        // A rising curve across the axes; the magnifier drawn after it covers its middle.
        curve.cubicTo(10, 8, 16, 22, 28, 7);
        p.setPen(QPen(QColor(220, 60, 40), 2));
        p.drawPath(curve);
        magnifier(p, QPointF(18, 17));
    });
}

QIcon ToolIcons::aliasNames() {
    return draw([](QPainter& p) {
        QPainterPath tag;
        tag.moveTo(3, 10);
        tag.lineTo(19, 10);
        tag.lineTo(29, 17);
        tag.lineTo(19, 24);
        tag.lineTo(3, 24);
        tag.closeSubpath();
        p.setPen(QPen(QColor(150, 100, 0), 1.5));
        p.setBrush(QColor(250, 200, 60));
        p.drawPath(tag);
        p.setBrush(Qt::white);
        // A hole near the tag's point, outlined with the tag's pen.
        p.drawEllipse(QPointF(21, 17), 2, 2);
        p.setPen(QPen(QColor(90, 60, 0), 1.5));
        p.drawLine(QPointF(6, 15), QPointF(14, 15));
        p.drawLine(QPointF(6, 19), QPointF(12, 19));
    });
}

QIcon ToolIcons::boreholes() {
    return draw([](QPainter& p) {
        borehole(p);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        for (int y = 10; y < 28; y += 4)
            p.drawLine(QPointF(12, y), QPointF(14, y));
    });
}

QIcon ToolIcons::manual() {
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(120, 30, 30), 1.5));
        p.setBrush(QColor(190, 50, 50));
        p.drawRoundedRect(QRectF(6, 3, 21, 26), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 245, 230));
        p.drawRect(QRectF(9, 6, 16, 20));
        // The pen, not the brush, gives the text drawn below its colour.
        p.setPen(QPen(QColor(30, 60, 140), 2.5));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        p.drawText(QRectF(9, 6, 16, 20), Qt::AlignCenter, QStringLiteral("?"));
    });
}
