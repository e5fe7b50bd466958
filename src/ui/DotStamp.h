#pragma once
// The 4-pixel round marker of a curve point, painted once and then copied to every point: a
// chart of 200 surveys has 40,000 of them, and copying a few pixels is far cheaper than
// filling an ellipse. The copy is exactly what painting the ellipse there gives (no
// antialiasing, an opaque colour); a colour that is not opaque is painted point by point.
#include <QColor>
#include <QImage>
#include <QPoint>

class QPainter;

class DotStamp {
public:
    explicit DotStamp(const QColor& colour);
    // The marker centred at c: the ellipse in QRect(c.x() - 2, c.y() - 2, 4, 4) with a
    // 1-pixel pen and a fill of the colour.
    void draw(QPainter& p, QPoint c) const;
    // The same, painted directly.
    static void paint(QPainter& p, QPoint c, const QColor& colour);

private:
    // Pixels around the centre that the marker's painting may touch.
    static constexpr int kMargin = 3;
    QColor colour_;
    QImage stamp_;
};
