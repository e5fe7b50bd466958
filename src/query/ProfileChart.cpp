/*
 * Paints two profile panels into one QImage, X values against depth on the left and Y values on
 * the right, with a legend grid and a title below. ProfileData::add gathers the largest absolute
 * value and hole depth, which scale both panels. draw lays out the axes from them, then each
 * survey's curve in both panels through pointOf, then the legend entries and the title. The
 * geometry helpers are public statics, so code that reads the pointer (readout) or places
 * rectangles on the legend (reverseBoxRect) uses the same positions as the painting.
 */
#include "query/ProfileChart.h"

#include "common/NumberText.h"
#include "common/RoundEven.h"
#include "corrections/CorrectionText.h"
#include "ui/DotStamp.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

// Short enough to end above the chart title, which starts 10 px below a box's top.
constexpr int kReverseBoxHeight = 15;
// Far more half-metre ticks than a panel has pixels would only paint the same pixels again.
constexpr int kMaxDepthTicks = 20000;

// The application's font family at a fixed pixel height.
QFont fontOfHeight(int px) {
    QFont f = QGuiApplication::font();
    f.setPixelSize(px);
    return f;
}

// A text whose top left corner is at (x, y), on an opaque background.
void textOut(QPainter& p, int x, int y, const QString& s, const QColor& colour,
             const QColor& background) {
    // The background is filled over the text's advance and height, and the baseline goes at y +
    // ascent, so y is the text's top.
    const QFontMetrics fm(p.font());
    p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), background);
    p.setPen(colour);
    p.drawText(x, y + fm.ascent(), s);
}

void line(QPainter& p, int x1, int y1, int x2, int y2) {
    p.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void polyline(QPainter& p, std::initializer_list<QPoint> points) {
    p.drawPolyline(points.begin(), int(points.size()));
}

void dot(QPainter& p, QPoint c) {
    p.drawEllipse(QRect(c.x() - 2, c.y() - 2, 4, 4));
}

// Counts one unit per ASCII character and two for any other, the width titleX assumes at 10 px per
// unit; "A孔" gives 3.
int gbkLength(const QString& text) {
    int n = 0;
    for (QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

// The survey time as the legend shows it: to the minute, with seconds only when they are
// not zero.
QString legendTime(const QString& time0) {
    // A 19-character time ending in ":00" loses those three characters. Any other length, or
    // non-zero seconds, is shown as stored.
    if (time0.size() == 19 && time0.endsWith(QLatin1String(":00")))
        return time0.left(16);
    return time0;
}

// Axes of one panel, drawn on bounds widened by 5 to the left, right and bottom.
void drawAxes(QPainter& p, int x1, int y1, int x2, int y2, float scale, float scaleDepth) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The vertical axis stands at the middle of the widened bounds.
    const int cx = ProfileChart::roundEven((x2 - x1) / 2.0) + x1;

    line(p, x1, y1, x2, y1);
    polyline(p, {{x1 + 3, y1 - 3}, {x1, y1}, {x1 + 4, y1 + 4}});
    polyline(p, {{x2 - 3, y1 - 3}, {x2, y1}, {x2 - 3, y1 + 3}});

    line(p, cx, y1, cx, y2);
    polyline(p, {{cx - 3, y2 - 3}, {cx, y2}, {cx + 4, y2 - 4}});
    p.setFont(fontOfHeight(ProfileChart::kMediumFontPx));
    textOut(p, cx - 11, y2 + 8, QStringLiteral("深度(m)"), Qt::black, Qt::white);

    p.setFont(fontOfHeight(ProfileChart::kSmallFontPx));
    p.setPen(QPen(Qt::black, 1));
    line(p, cx, y1, cx, y1 - 5);
    textOut(p, cx - 2, y1 - 22, ProfileChart::tickLabel(scale, 0), Qt::black, Qt::white);

    // Spacing of the four ticks on each side. With x1 = 10 and cx = 110, s = roundEven(23.75) =
    // 24, giving ticks at 86, 62, 38 and 14, all inside x1.
    const int s = ProfileChart::roundEven((cx - x1 - 5) / 4.0);
    for (int k = 1; k <= 4; ++k) {
        p.setPen(QPen(Qt::black, 1));
        for (const int x : {cx - k * s, cx + k * s}) {
            line(p, x, y1, x, y1 - 5);
            // Each tick also draws a grid line down the panel, ending 5 px above the widened
            // bottom.
            line(p, x, y1, x, y2 - 5);
        }
        textOut(p, cx - k * s - 12, y1 - 22, ProfileChart::tickLabel(scale, -k), Qt::black,
                Qt::white);
        textOut(p, cx + k * s - 10, y1 - 22, ProfileChart::tickLabel(scale, k), Qt::black,
                Qt::white);
    }

    // draw passes y2 = bottom + 5, so the span used by depthTicks, y2 - y1 - 5, equals pointOf's
    // bottom - top.
    for (const ProfileChart::DepthTick& t : ProfileChart::depthTicks(scaleDepth, y1, y2)) {
        p.setPen(QPen(Qt::black, 1));
        if (!t.labelled) {
            line(p, cx + 1, t.y, cx + 4, t.y);
            continue;
        }
        line(p, cx + 1, t.y, cx + 8, t.y);
        line(p, x1 + 5, t.y, x2 - 5, t.y);
        textOut(p, cx - 13, t.y - 8, QString::number(t.metres), Qt::black, Qt::white);
    }
}

// One survey's values in one panel: a line through its points and a dot at each.
void drawCurve(QPainter& p, const PanelBounds& panel, float scaleX, float depthScale,
               const std::vector<float>& values, const std::vector<float>& depths,
               const QColor& colour) {
    // Values or depths beyond the shorter vector are not drawn.
    const size_t n = std::min(values.size(), depths.size());
    std::vector<QPoint> points;
    points.reserve(n);
    for (size_t j = 0; j < n; ++j)
        points.push_back(ProfileChart::pointOf(panel, scaleX, depthScale, values[j], depths[j]));
    // One colour throughout: the order of lines and markers does not change a pixel, so the
    // lines go in one call and the markers are copied.
    if (colour.alpha() == 255) {
        p.setPen(QPen(colour, 1));
        std::vector<QLine> lines;
        lines.reserve(n);
        for (size_t j = 1; j < n; ++j)
            lines.emplace_back(points[j - 1], points[j]);
        p.drawLines(lines.data(), int(lines.size()));
        const DotStamp stamp(colour);
        for (const QPoint& pt : points)
            stamp.draw(p, pt);
    } else {
        // For a translucent colour, lines and dots are painted one after the other in point order.
        p.setPen(QPen(colour, 1));
        p.setBrush(colour);
        for (size_t j = 0; j < n; ++j) {
            if (j > 0)
                p.drawLine(points[j - 1], points[j]);
            dot(p, points[j]);
        }
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace

void ProfileData::add(ProfileSurvey s) {
    // Both scales only grow. scaleX is taken over xs and ys together, so the two panels share one
    // horizontal scale.
    scaleDepth = std::max(scaleDepth, s.holedepth);
    for (const std::vector<float>* values : {&s.xs, &s.ys})
        for (const float v : *values)
            scaleX = std::max(scaleX, std::fabs(v));
    surveys.push_back(std::move(s));
}

int ProfileChart::roundEven(double v) {
    return ::roundEven(v);
}

// With a size of 802×600, the X panel spans 15..381 with its centre at 198, and the Y panel spans
// 421..787 with its centre at 604. The bottom 85 px hold the legend and title.
PanelBounds ProfileChart::xPanel(QSize size) {
    PanelBounds b;
    b.left = 15;
    b.top = 65;
    b.right = roundEven(size.width() / 2.0) - 20;
    b.bottom = size.height() - 85;
    b.centre = roundEven((b.right - b.left) / 2.0) + b.left;
    return b;
}

PanelBounds ProfileChart::yPanel(QSize size) {
    PanelBounds b;
    b.left = roundEven(size.width() / 2.0) + 20;
    b.top = 65;
    b.right = size.width() - 15;
    b.bottom = size.height() - 85;
    b.centre = roundEven((b.right - b.left) / 2.0) + b.left;
    return b;
}

QString ProfileChart::tickLabel(float scale, int k) {
    if (k == 0)
        return QStringLiteral("0");
    // scale 10 with k = 2 gives the fixed two-place text of 10/4*2 = 5, and k = -2 prepends a
    // minus. The outermost ticks (k = ±4) show ±scale.
    const QString magnitude = NumberText::fixed(double(scale) / 4 * std::abs(k), 2);
    return k < 0 ? QStringLiteral("-") + magnitude : magnitude;
}

std::vector<ProfileChart::DepthTick> ProfileChart::depthTicks(float scaleDepth, int y1, int y2) {
    std::vector<DepthTick> ticks;
    // One tick per half metre of scaleDepth, capped. A zero or negative scaleDepth gives no ticks,
    // so the division below is never reached.
    const int t = std::min(roundEven(2.0 * double(scaleDepth)), kMaxDepthTicks);
    for (int k = 1; k <= t; ++k) {
        // With scaleDepth 10, y1 = 65 and a span of 400, tick 1 lies at 85 and tick 20 at 465.
        // Even ticks are labelled with their whole metres, k/2.
        const int y = y1 + roundEven(k / (2.0 * double(scaleDepth)) * (y2 - y1 - 5));
        ticks.push_back({y, k % 2 == 0, k / 2});
    }
    return ticks;
}

float ProfileChart::depthScaleOf(const ProfileData& data) {
    // When the hole depths give no positive finite scale, the deepest finite reading is used
    // instead. With none, 0 is returned, and pointOf then puts every point at the panel's top.
    if (data.scaleDepth > 0 && std::isfinite(data.scaleDepth))
        return data.scaleDepth;
    float deepest = 0;
    for (const ProfileSurvey& s : data.surveys)
        for (const float d : s.depths)
            if (std::isfinite(d))
                deepest = std::max(deepest, d);
    return deepest;
}

QPoint ProfileChart::pointOf(const PanelBounds& panel, float scaleX, float depthScale, float value,
                             float depth) {
    int x = panel.centre;
    // value = ±scaleX lands at the left edge or its mirror. In the 802-wide X panel, value =
    // -scaleX gives 198 - 183 = 15 = left.
    if (scaleX > 0)
        x += roundEven(double(value) / double(scaleX) * (panel.centre - panel.left));
    int y = panel.top;
    if (depthScale > 0)
        y += roundEven(double(depth) / double(depthScale) * (panel.bottom - panel.top));
    return {x, y};
}

int ProfileChart::legendColumnWidth(int W) {
    // A seventh of the width less 20 px; an 802 px width gives roundEven(111.71), about 112.
    return roundEven((W - 20) / 7.0);
}

// Entries fill kLegendColumns columns across, then further rows of kLegendRowHeight, the first row
// 48 px above the nominal height.
QPoint ProfileChart::legendOrigin(int index, QSize size) {
    const int P = legendColumnWidth(size.width());
    return {P * (index % kLegendColumns) + 25,
            kLegendRowHeight * (index / kLegendColumns) + size.height() - 48};
}

QRect ProfileChart::reverseBoxRect(int index, Axis axis, QSize size) {
    const int P = legendColumnWidth(size.width());
    const int q = index % kLegendColumns, r = index / kLegendColumns;
    // Both boxes lie 8 px below their legend entry's origin, inside its column.
    const int top = kLegendRowHeight * r + size.height() - 40;
    if (axis == Axis::X)
        return QRect(P * q + 30, top, 90, kReverseBoxHeight);
    return QRect(P * q + 90, top, 50, kReverseBoxHeight);
}

int ProfileChart::legendRows(int surveys) {
    // Rounds up, and is at least one row even with no surveys.
    return std::max(1, (surveys + kLegendColumns - 1) / kLegendColumns);
}

QSize ProfileChart::pictureSize(QSize size, int surveys) {
    // Extra legend rows extend the image downward only. The panels keep the geometry of `size`,
    // while the title moves down by one row height per extra row.
    return QSize(size.width(), size.height() + kLegendRowHeight * (legendRows(surveys) - 1));
}

int ProfileChart::titleY(QSize size, int surveys) {
    return size.height() - 30 + kLegendRowHeight * (legendRows(surveys) - 1);
}

QString ProfileChart::title(const QString& hole) {
    return hole + QStringLiteral("曲线图");
}

int ProfileChart::titleX(int W, const QString& title) {
    // Centres the title, taking 10 px per gbkLength unit.
    return roundEven((W - gbkLength(title) * 10) / 2.0);
}

QImage ProfileChart::draw(const ProfileData& data, QSize size) {
    QImage img(pictureSize(size, int(data.surveys.size())), QImage::Format_RGB32);
    // A size that cannot be allocated, such as an empty one, gives a null image, which is returned
    // unpainted.
    if (img.isNull())
        return img;
    img.fill(Qt::white);
    QPainter p(&img);
    const int W = size.width();

    p.setFont(fontOfHeight(kLargeFontPx));
    textOut(p, 200, 5, QStringLiteral("X方向斜率(mm)"), Qt::black, Qt::white);
    textOut(p, roundEven(W / 2.0) + 200, 5, QStringLiteral("Y方向斜率(mm)"), Qt::black, Qt::white);

    const PanelBounds xp = xPanel(size), yp = yPanel(size);
    for (const PanelBounds& b : {xp, yp})
        drawAxes(p, b.left - 5, b.top, b.right + 5, b.bottom + 5, data.scaleX, data.scaleDepth);

    const float depthScale = depthScaleOf(data);
    const int P = legendColumnWidth(W);
    // Legend texts sit on the palette's base colour; every other text sits on white.
    const QColor legendBackground = QGuiApplication::palette().color(QPalette::Base);
    p.setFont(fontOfHeight(kSmallFontPx));
    for (size_t i = 0; i < data.surveys.size(); ++i) {
        const ProfileSurvey& s = data.surveys[i];
        drawCurve(p, xp, data.scaleX, depthScale, s.xs, s.depths, s.colour);
        drawCurve(p, yp, data.scaleX, depthScale, s.ys, s.depths, s.colour);

        const QPoint o = legendOrigin(int(i), size);
        p.setPen(QPen(s.colour, 1));
        p.setBrush(s.colour);
        // The sample is a line a quarter of the column wide with a dot at its midpoint; the time
        // starts 5 px past the line.
        line(p, o.x(), o.y(), o.x() + roundEven(P / 4.0), o.y());
        dot(p, QPoint(o.x() + roundEven(P / 8.0), o.y()));
        p.setBrush(Qt::NoBrush);
        textOut(p, o.x() + roundEven(P / 4.0) + 5, o.y() - 7, legendTime(s.time0), s.colour,
                legendBackground);
        // A corrected survey says so on its legend line, so the picture is never read as
        // measured values; after the time it would run into the next entry.
        if (s.corrected) {
            const int width = QFontMetrics(p.font()).horizontalAdvance(Corrections::kCorrectedMark);
            // The mark is centred on the sample's dot.
            textOut(p, o.x() + roundEven(P / 8.0) - width / 2, o.y() - 7,
                    Corrections::kCorrectedMark, s.colour, legendBackground);
        }
    }

    p.setFont(fontOfHeight(kLargeFontPx));
    const QString t = title(data.hole);
    textOut(p, titleX(W, t), titleY(size, int(data.surveys.size())), t, Qt::black, Qt::white);
    return img;
}

std::optional<QString> ProfileChart::readout(const ProfileData& data, QSize size, QPoint pointer) {
    if (data.surveys.empty())
        return std::nullopt;
    for (const PanelBounds& b : {xPanel(size), yPanel(size)}) {
        // Only points strictly inside a panel give a reading, so a pointer on the border gives
        // none.
        if (!b.strictlyInside(pointer))
            continue;
        // The inverse of pointOf, but over data.scaleDepth rather than depthScaleOf. In the
        // 802-wide X panel, x = 381 reads as +scaleX.
        const double value =
            double(pointer.x() - b.centre) / double(b.centre - b.left) * double(data.scaleX);
        const double depth =
            double(pointer.y() - b.top) / double(b.bottom - b.top) * double(data.scaleDepth);
        return NumberText::fixed(value, 2) + u' ' + NumberText::fixed(depth, 2);
    }
    return std::nullopt;
}

int ProfileChart::readoutLeft(int pointerX, int labelWidth, int W) {
    // The label flips to the pointer's left when it would end within 2 px of the right edge. With
    // W = 800, pointer 700 and width 120, 820 > 798 gives 580.
    return pointerX + labelWidth > W - 2 ? pointerX - labelWidth : pointerX;
}
