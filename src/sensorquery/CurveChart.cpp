/*
 * Turns sensor readings into a chart image and back. ChartTime maps dates to whole seconds counted
 * from Julian day zero and back. ChartData is filled by begin() and then one add() per series,
 * gathering the value and time ranges. pointOf() maps a reading into the plot area through
 * timeAxis() and geometry(), draw() paints axes, labels, curves and legend with it, and readout()
 * inverts the same mapping for a mouse position, so both need the completed ChartData.
 */
#include "sensorquery/CurveChart.h"

#include "common/NumberText.h"
#include "common/RoundEven.h"
#include "store/StoreTime.h"
#include "ui/DotStamp.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kSecondsPerDay = 86400;
// Widening on each side of a time axis that has no width.
constexpr qint64 kHalfDay = kSecondsPerDay / 2;

const QString kNoData = QStringLiteral("没有任何数据！");
// White pixels between the last time label and the axis word "日期".
constexpr int kAxisWordGap = 3;

QFont fontOfHeight(int px) {
    QFont f = QGuiApplication::font();
    // Pixel size rather than points, so text heights do not depend on the screen's resolution.
    f.setPixelSize(px);
    return f;
}

// A text whose top left corner is at (x, y), optionally on a white background.
void textOut(QPainter& p, int x, int y, const QString& s, const QColor& colour, bool onWhite) {
    const QFontMetrics fm(p.font());
    if (onWhite)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), Qt::white);
    p.setPen(colour);
    // drawText takes the baseline, so the ascent moves the text down to put its top at y.
    p.drawText(x, y + fm.ascent(), s);
}

// The time of a fraction of the axis, as the whole second it falls in (a value a hair
// below a whole second, left by the division, counts as that second).
qint64 secondAt(double t) {
    // For example 3599.9996 gives 3600, while 3599.999 stays 3599.
    return qint64(std::floor(t + 0.0005));
}

QString twoDigits(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Lines, with halves of pixels never in play: every coordinate is a whole number.
void line(QPainter& p, int x1, int y1, int x2, int y2) {
    p.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void dot(QPainter& p, QPoint c) {
    p.drawEllipse(QRect(c.x() - 2, c.y() - 2, 4, 4));
}

} // namespace

// ---------------------------------------------------------------- ChartTime

namespace ChartTime {

qint64 fromDateTime(const QDate& date, const QTime& time) {
    // Julian day times 86400 plus the seconds of the day; milliseconds are dropped and an invalid
    // time counts as midnight.
    return date.toJulianDay() * kSecondsPerDay +
           (time.isValid() ? time.msecsSinceStartOfDay() : 0) / 1000;
}

QDateTime toDateTime(qint64 seconds) {
    qint64 day = seconds / kSecondsPerDay;
    qint64 rest = seconds % kSecondsPerDay;
    // Division truncates toward zero, so a negative remainder borrows a day: -1 becomes day -1 at
    // 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(rest * 1000)),
                     Qt::UTC);
}

std::optional<qint64> fromText(const QString& text) {
    // The stored form "yyyy-mm-dd hh:mm:ss" directly; anything else through the store's
    // reading of date-times.
    const QChar* c = text.constData();
    // Reads n decimal digits from position at into out; any other character fails. It indexes c
    // directly; the length test of 19 comes first in the condition, so it only runs on texts long
    // enough.
    auto digits = [&](int at, int n, int& out) {
        out = 0;
        for (int i = at; i < at + n; ++i) {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                return false;
            out = out * 10 + int(u - u'0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    // Separators sit at 4, 7, 10, 13 and 16; the date must exist and the clock fields be in range,
    // else the text goes to StoreTime::parse.
    if (text.size() == 19 && c[4] == u'-' && c[7] == u'-' && c[10] == u' ' && c[13] == u':' &&
        c[16] == u':' && digits(0, 4, y) && digits(5, 2, mo) && digits(8, 2, d) &&
        digits(11, 2, h) && digits(14, 2, mi) && digits(17, 2, s) && QDate::isValid(y, mo, d) &&
        h < 24 && mi < 60 && s < 60)
        return QDate(y, mo, d).toJulianDay() * kSecondsPerDay + h * 3600 + mi * 60 + s;
    const std::optional<QDateTime> dt = StoreTime::parse(text);
    if (!dt)
        return std::nullopt;
    return fromDateTime(dt->date(), dt->time());
}

} // namespace ChartTime

// ---------------------------------------------------------------- ChartData

void ChartData::begin(qint64 startValue, qint64 endValue) {
    series.clear();
    vmin = 99999.0f;
    vmax = -99999.0f;
    // Time range crossed: a reading later than the start value replaces tmax, one earlier than the
    // end value replaces tmin.
    tmax = startValue;
    tmin = endValue;
}

void ChartData::add(ChartSeries s) {
    for (size_t j = 0; j < s.values.size(); ++j) {
        const float v = s.values[j];
        const qint64 t = s.times[j];
        if (v > vmax)
            vmax = v;
        if (v < vmin)
            vmin = v;
        if (t > tmax)
            tmax = t;
        if (t < tmin)
            tmin = t;
    }
    series.push_back(std::move(s));
}

// A series without readings still counts in series and keeps its colour position.
bool ChartData::anyReadings() const {
    for (const ChartSeries& s : series)
        if (s.hasReadings())
            return true;
    return false;
}

std::pair<qint64, qint64> ChartData::timeAxis() const {
    qint64 t0 = tmin, t1 = tmax;
    if (!anyReadings()) {
        // Still crossed: tmax holds the start picker's value, tmin the end picker's.
        t0 = std::min(tmin, tmax);
        t1 = std::max(tmin, tmax);
    }
    if (t0 == t1) {
        // A single reading time T becomes [T - 43200, T + 43200], so T falls on the middle time
        // tick.
        t0 -= kHalfDay;
        t1 += kHalfDay;
    }
    return {t0, t1};
}

// ---------------------------------------------------------------- CurveChart

CurveChart::Geometry CurveChart::geometry(QSize size) {
    const int width = size.width(), height = size.height();
    // For a 600 × 400 image the plot area spans x 50..565 and y 40..330.
    return {width, height, kLeft, width - kRightMargin, kTop, height - kBottomMargin, kOverhang};
}

const std::array<QColor, 9>& CurveChart::colours() {
    static const std::array<QColor, 9> c = {
        QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 128, 0),
        QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 0),
        QColor(128, 0, 0),   QColor(255, 0, 255), QColor(0, 255, 255)};
    return c;
}

int CurveChart::roundEven(double v) {
    return ::roundEven(v);
}

QString CurveChart::valueLabel(float vmin, float vmax, int i) {
    const double lo = vmin, hi = vmax;
    const double range = hi - lo;
    // A range of 0.5 gives three decimals, 5 two, 50 one; with vmin 0 and vmax 5, tick 2 reads
    // 2.00.
    const int decimals = range < 1 ? 3 : range < 10 ? 2 : 1;
    return NumberText::fixed(lo + range / 5 * i, decimals);
}

QString CurveChart::equalValueLabel(float v) {
    return NumberText::shortest(double(v));
}

std::pair<QString, QString> CurveChart::timeLabel(qint64 t0, qint64 t1, int i) {
    // Eight equal steps: tick 0 is t0 and tick 8 is t1, each snapped to its second by secondAt().
    const QDateTime dt = ChartTime::toDateTime(secondAt(double(t0) + double(t1 - t0) / 8 * i));
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Year as two digits, month and day without padding.
    return {QStringLiteral("%1-%2-%3").arg(twoDigits(d.year() % 100)).arg(d.month()).arg(d.day()),
            twoDigits(t.hour()) + u':' + twoDigits(t.minute())};
}

int CurveChart::gbkLength(const QString& text) {
    int n = 0;
    for (QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

int CurveChart::titleX(int width, const QString& title) {
    // Width 600 and a title of four CJK characters (n = 8) give (600 - 104) / 2 = 248.
    return int((width - 13.0 * gbkLength(title)) / 2); // whole part, towards zero
}

QPoint CurveChart::pointOf(const ChartData& d, const Geometry& g, qint64 time, float value) {
    const auto [t0, t1] = d.timeAxis();
    // A time halfway along the axis in a 600-wide image: 0.5 × 515 = 257.5 rounds to the even 258,
    // so x = 308.
    const int x = g.left + roundEven(double(time - t0) / double(t1 - t0) * (g.right - g.left));
    int y;
    // All values equal: every point goes to mid-height, and the scale below never divides by zero.
    if (d.vmax == d.vmin)
        y = g.top + (g.bottom - g.top) / 2;
    else
        y = g.bottom - roundEven((double(value) - double(d.vmin)) /
                                 (double(d.vmax) - double(d.vmin)) * (g.bottom - g.top));
    return {x, y};
}

namespace {

// Axes, ticks, labels, unit caption, date caption and title.
void drawAxes(QPainter& p, const ChartData& d, const CurveChart::Geometry& g, bool grid) {
    const QPen solid(Qt::black, 1);
    const QPen dotted(Qt::black, 1, Qt::DotLine);
    const QFont small = fontOfHeight(CurveChart::kSmallFontPx);
    p.setFont(small);
    p.setPen(solid);
    const int left = g.left, right = g.right, top = g.top, bottom = g.bottom, m = g.overhang;
    const double height = bottom - top, width = right - left;

    // Value axis with its arrowhead.
    line(p, left, bottom, left, top - m);
    line(p, left, top - m, left - 5, top - m + 5);
    line(p, left, top - m, left + 5, top - m + 5);

    const bool readings = d.anyReadings();
    // Only with readings can vmax equal vmin; without them the range is still 99999 to -99999.
    if (readings && d.vmax == d.vmin) {
        const int y = top - 3 + CurveChart::roundEven(height / 2);
        line(p, left, y, right + 3, y);
        textOut(p, left - 20, top - m + CurveChart::roundEven((height - 7) / 2 + 5),
                CurveChart::equalValueLabel(d.vmin), Qt::black, true);
    } else {
        for (int i = 0; i <= 5; ++i) {
            // Six major ticks make five intervals, each split by four minor ticks height / 25
            // apart.
            const int y = bottom - CurveChart::roundEven(height / 5 * i);
            p.setPen(solid);
            line(p, left, y, left - 8, y);
            // Without readings the ranges mean nothing: ticks, but no value labels.
            if (readings)
                textOut(p, left - 45, y - 5, CurveChart::valueLabel(d.vmin, d.vmax, i), Qt::black,
                        true);
            // textOut() left its own colour in the pen, so the black pen is set again.
            p.setPen(solid);
            if (i < 5)
                for (int t = 1; t <= 4; ++t) {
                    const int ym = y - CurveChart::roundEven(height / 25 * t);
                    line(p, left, ym, left - 4, ym);
                }
            // Tick 0 is the time axis itself, so the grid starts at tick 1.
            if (grid && i > 0) {
                p.setPen(dotted);
                line(p, left, y, right, y);
            }
        }
    }

    textOut(p, left - 30, top - m - 10, d.unit, Qt::black, true);

    // Time axis with its arrowhead.
    p.setPen(solid);
    line(p, left, bottom, right + m, bottom);
    line(p, right + m, bottom, right + m - 5, bottom - 5);
    line(p, right + m, bottom, right + m - 5, bottom + 5);

    // The axis word stands right of the arrow, on the line of the dates; a label that would
    // reach it (the last one, with most fonts) moves left so that both stay readable.
    const int axisWordX = right + m + 1;
    const QFontMetrics smallMetrics(small);
    const auto [t0, t1] = d.timeAxis();
    for (int i = 0; i <= 8; ++i) {
        const int x = left + CurveChart::roundEven(width / 8 * i);
        p.setPen(solid);
        line(p, x, bottom, x, bottom + 8);
        const auto [date, time] = CurveChart::timeLabel(t0, t1, i);
        const int labelWidth =
            std::max(smallMetrics.horizontalAdvance(date), smallMetrics.horizontalAdvance(time));
        // With right 565, overhang 8 and a 40-pixel label the limit is 574 - 3 - 40 = 531, so the
        // last label, due at 540, starts at 531.
        const int labelX = std::min(x - 25, axisWordX - kAxisWordGap - labelWidth);
        textOut(p, labelX, bottom + 10, date, Qt::black, true);
        textOut(p, labelX, bottom + 23, time, Qt::black, true);
        p.setPen(solid);
        if (i < 8)
            for (int t = 1; t <= 4; ++t) {
                const int xm = CurveChart::roundEven(x + width / 40 * t);
                line(p, xm, bottom, xm, bottom + 4);
            }
        // Tick 0 is the value axis, so vertical grid lines start at tick 1.
        if (grid && i > 0) {
            p.setPen(dotted);
            line(p, x, bottom, x, top);
        }
    }

    textOut(p, axisWordX, bottom + 10, QStringLiteral("日期"), Qt::black, true);

    // Without readings the message is centred in the plot area.
    if (!readings) {
        const QFontMetrics fm(small);
        textOut(p, left + (right - left - fm.horizontalAdvance(kNoData)) / 2,
                top + (bottom - top - fm.height()) / 2, kNoData, Qt::black, true);
    }

    p.setFont(fontOfHeight(CurveChart::kTitleFontPx));
    // The title sits 30 pixels above the tip of the value axis, centred by titleX().
    textOut(p, CurveChart::titleX(g.width, d.title), top - m - 30, d.title, Qt::black, true);
    p.setFont(small);
}

// One sensor's curve: a line through its points and a dot at each.
void drawCurve(QPainter& p, const ChartData& d, const CurveChart::Geometry& g, const ChartSeries& s,
               const QColor& colour) {
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    // Readings closer together than a pixel land on the same point; drawing it again would
    // change no pixel.
    QPolygon points;
    points.reserve(qsizetype(s.values.size()));
    for (size_t j = 0; j < s.values.size(); ++j) {
        const QPoint pt = CurveChart::pointOf(d, g, s.times[j], s.values[j]);
        // Only a repeat of the previous point is dropped; a curve returning to an earlier pixel
        // keeps it.
        if (points.isEmpty() || points.constLast() != pt)
            points.append(pt);
    }
    if (points.size() > 1)
        p.drawPolyline(points);
    // Every dot of a curve is the same few pixels in one colour: drawn once and copied, and
    // only once at each point (thousands of readings share the points of a narrow chart).
    const DotStamp stamp(colour);
    const QRect image(0, 0, g.width, g.height);
    // One flag per image pixel marks where a dot is already stamped; points outside the image have
    // no flag and are stamped each time.
    std::vector<bool> dotted(size_t(g.width) * size_t(std::max(g.height, 0)), false);
    for (const QPoint& pt : points) {
        if (image.contains(pt)) {
            std::vector<bool>::reference seen =
                dotted[size_t(pt.y()) * size_t(g.width) + size_t(pt.x())];
            if (seen)
                continue;
            seen = true;
        }
        stamp.draw(p, pt);
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace

QImage CurveChart::draw(const ChartData& d, QSize size, bool grid) {
    QImage img(size, QImage::Format_RGB32);
    // A size with no area gives a null image, returned without painting.
    if (img.isNull())
        return img;
    img.fill(Qt::white);
    QPainter p(&img);
    const Geometry g = geometry(size);
    drawAxes(p, d, g, grid);
    const QFont small = fontOfHeight(kSmallFontPx);
    // Series after the ninth get no colour and are not drawn.
    for (size_t i = 0; i < d.series.size() && i < colours().size(); ++i) {
        const ChartSeries& s = d.series[i];
        if (!s.hasReadings())
            continue; // its legend place stays empty
        const QColor& colour = colours()[i];
        drawCurve(p, d, g, s, colour);
        // Legend slots are 110 pixels apart by position, so a skipped series leaves a gap.
        const int at = 110 * int(i);
        p.setPen(QPen(colour, 1));
        p.setBrush(colour);
        line(p, 20 + at, g.height - 20, 40 + at, g.height - 20);
        dot(p, QPoint(30 + at, g.height - 20));
        p.setBrush(Qt::NoBrush);
        p.setFont(small);
        textOut(p, 42 + at, g.height - 25, s.legend, colour, true);
    }
    return img;
}

std::optional<CurveChart::Readout> CurveChart::readout(const ChartData& d, QSize size,
                                                       QPoint mouse) {
    const Geometry g = geometry(size);
    const int X = mouse.x(), Y = mouse.y();
    // Strict bounds: the axes themselves and the overhang give no read-out.
    if (!(g.left < X && X < g.right && g.top < Y && Y < g.bottom))
        return std::nullopt;
    Readout r;
    if (d.anyReadings()) {
        const double lo = d.vmin, hi = d.vmax;
        // Inverse of pointOf() without rounding: with vmin 0, vmax 10, top 40 and bottom 330, Y =
        // 185 reads 10 × 145 / 290 = 5.00.
        r.value = NumberText::fixed((hi - lo) * (g.bottom - Y) / (g.bottom - g.top) + lo, 2);
    }
    const auto [t0, t1] = d.timeAxis();
    const QDateTime t = ChartTime::toDateTime(
        secondAt(double(t1 - t0) * (X - g.left) / (g.right - g.left) + double(t0)));
    r.time = t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return r;
}
