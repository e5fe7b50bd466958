/*
 * Turns a borehole series into one displacement-against-time line per chosen depth, renders those
 * lines into an image, and maps a pointer position back to a time and a value. build collects the
 * points, plus every value the axis must cover: zero, the levels and each point. draw then relies
 * on plotRect, timeTicks and pointOf, which all read the same first and last times and axis from
 * the TimeChartData. A tick or a readout therefore lines up with the drawn lines only when it gets
 * the same data and image size. readout is the inverse of the mapping in pointOf.
 */
#include "monitoring/DisplacementTimeChart.h"

#include "common/NumberText.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Monitoring {

namespace {

// Pixel margins around the plot. The bottom one holds two rows of time labels (date, then time of
// day) and the depth legend below them.
constexpr int kLeft = 70, kRight = 30, kTop = 50, kBottom = 110;
// Number of intervals, not ticks. A short period gets kTimeTicks + 1 = 7 evenly spaced ticks, and
// a long one gets a whole-day step of about span / kTimeTicks.
constexpr int kTimeTicks = 6;
constexpr int kLegendRowHeight = 18;

// Signed whole seconds from a to b, negative when b comes before a.
double secondsBetween(const QDateTime& a, const QDateTime& b) {
    return double(a.secsTo(b));
}

} // namespace

TimeChartData DisplacementTimeChart::build(const Series& series, const std::vector<double>& depths,
                                           Quantity quantity, const LevelPair& levels) {
    TimeChartData data;
    data.hole = series.hole;
    data.quantity = quantity;
    data.levels = levels;
    // Starts with 0 so the axis always includes zero, then adds whichever levels are set so their
    // lines fall inside the plot.
    std::vector<double> values{0.0};
    if (levels.warning)
        values.push_back(*levels.warning);
    if (levels.alarm)
        values.push_back(*levels.alarm);
    // X and Y can exceed a level on either side, so the levels are mirrored. For example, warning
    // 10 and alarm 20 give {0, 10, 20, -10, -20}. The loop bound n is taken before appending and i
    // starts at 1, so zero is not mirrored and the negatives are not mirrored again.
    if (quantity != Quantity::Resultant) {
        for (size_t i = 1, n = values.size(); i < n; ++i)
            values.push_back(-values[i]);
    }
    // Each chosen depth becomes one line, coloured by its position k in depths, so the same choice
    // order gives the same colours.
    for (size_t k = 0; k < depths.size(); ++k) {
        TimeLine line;
        line.depth = depths[k];
        line.colour = lineColour(int(k));
        line.points.reserve(series.surveys.size());
        for (const Survey& s : series.surveys) {
            // A negative index means this survey has no reading at the depth. No point is added,
            // so the polyline joins the neighbouring surveys.
            const int i = s.indexOf(depths[k]);
            if (i < 0)
                continue;
            const double v = valueAt(s, quantity, size_t(i));
            line.points.emplace_back(s.time, v);
            // Point values also feed the axis, so no data point lies outside it.
            values.push_back(v);
        }
        data.lines.push_back(std::move(line));
    }
    // The time span runs from the front survey to the back one. With no surveys, first stays
    // invalid, and timeTicks and readout then return nothing.
    if (!series.empty()) {
        data.first = series.surveys.front().time;
        data.last = series.surveys.back().time;
    }
    // Example: a single survey at 10:00 gives a span from 22:00 the day before to 22:00 that day.
    // That is under three days, so the ticks are evenly spaced and carry the time of day.
    if (data.first.isValid() && data.last <= data.first) {
        // One time only: half a day either side, so the points stand in the middle.
        data.first = data.first.addSecs(-43200);
        data.last = data.last.addSecs(43200);
    }
    data.axis = Axis::covering(values);
    return data;
}

// An empty result means a series without depths. The comparison with the top depth is exact,
// because fillChoiceLists checks list items against these values with std::find.
std::vector<double> DisplacementTimeChart::defaultDepths(const Series& series,
                                                         const Summary& summary) {
    std::vector<double> out;
    if (series.depths.empty())
        return out;
    out.push_back(series.depths.front());
    if (!summary.rows.empty()) {
        const Extreme& r = summary.rows.back().of(Quantity::Resultant);
        if (r.valid && r.depth != out.front())
            out.push_back(r.depth);
    }
    return out;
}

std::vector<std::pair<QDateTime, bool>>
DisplacementTimeChart::timeTicks(const TimeChartData& data) {
    std::vector<std::pair<QDateTime, bool>> out;
    if (!data.first.isValid())
        return out;
    // Ticks are taken at span*k/kTimeTicks in integer seconds, so the last tick lands exactly on
    // data.last. For example, a span of 86400 s gives ticks 14400 s (4 h) apart.
    const qint64 span = data.first.secsTo(data.last);
    if (span < 3 * 86400) {
        // A short period: evenly spaced, with the time of day.
        for (int k = 0; k <= kTimeTicks; ++k)
            out.emplace_back(data.first.addSecs(span * k / kTimeTicks), true);
        return out;
    }
    // Midnights, every so many whole days.
    const qint64 step = (span / 86400 + kTimeTicks - 1) / kTimeTicks;
    // Starts at midnight of the first day, in the same time spec as the data. If that midnight
    // falls before the first survey, it moves to the next day so the first tick lies inside the
    // period.
    QDateTime t(data.first.date(), QTime(0, 0), data.first.timeSpec());
    if (t < data.first)
        t = t.addDays(1);
    for (; t <= data.last; t = t.addDays(step))
        out.emplace_back(t, false);
    return out;
}

// The bottom edge is kept at least 10 px below the top, so a very small image still gets a plot of
// positive height.
QRect DisplacementTimeChart::plotRect(QSize size) {
    return QRect(QPoint(kLeft, kTop),
                 QPoint(size.width() - kRight, std::max(kTop + 10, size.height() - kBottom)));
}

// The span is at least one second so a zero-length period cannot divide by zero. Times or values
// outside the period or axis give fractions outside 0..1 and land outside the plot, where draw
// clips them. The y fraction is subtracted from the bottom because image y grows downwards.
QPoint DisplacementTimeChart::pointOf(const TimeChartData& data, QSize size, const QDateTime& t,
                                      double v) {
    const QRect plot = plotRect(size);
    const double span = std::max(1.0, secondsBetween(data.first, data.last));
    const double fx = secondsBetween(data.first, t) / span;
    const double fy = data.axis.fraction(v);
    return QPoint(plot.left() + int(std::lround(fx * plot.width())),
                  plot.bottom() - int(std::lround(fy * plot.height())));
}

// The resultant has a name of its own; X and Y put the quantity name before the word for
// directional displacement.
QString DisplacementTimeChart::title(const TimeChartData& data) {
    const QString what = data.quantity == Quantity::Resultant
                             ? QStringLiteral("合位移")
                             : quantityName(data.quantity) + QStringLiteral("方向位移");
    return data.hole + u' ' + what + QStringLiteral("—时间曲线");
}

// Drawing order matters here. The grid, labels, frame, zero line and levels come first, so the
// data lines painted afterwards cover them, and the legend goes below the plot.
QImage DisplacementTimeChart::draw(const TimeChartData& data, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect plot = plotRect(size);

    p.setFont(chartFont(18, true));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 8, size.width(), 30), Qt::AlignHCenter | Qt::AlignTop, title(data));

    // Value grid and labels.
    p.setFont(chartFont(12));
    const QFontMetrics fm(p.font());
    // Each value tick gets a light grey grid line and a label placed right-aligned just left of
    // the plot. Adding half the ascent centres the text on the line.
    for (double v : data.axis.ticks()) {
        const int y = plot.bottom() - int(std::lround(data.axis.fraction(v) * plot.height()));
        p.setPen(QPen(QColor(220, 220, 220), 1));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(Qt::black);
        const QString label = tickText(v, data.axis.step);
        p.drawText(plot.left() - 6 - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1, label);
    }
    // save and restore wrap the rotation, so only the vertical unit caption is turned and the
    // later text is drawn upright.
    p.save();
    p.translate(16, plot.center().y());
    p.rotate(-90);
    const QString unit = data.quantity == Quantity::Resultant
                             ? QStringLiteral("合位移(mm)")
                             : quantityName(data.quantity) + QStringLiteral("方向位移(mm)");
    p.drawText(-fm.horizontalAdvance(unit) / 2, 0, unit);
    p.restore();

    for (const auto& [t, labelled] : timeTicks(data)) {
        // Only the x coordinate is used, so the value passed is irrelevant. The time of day is
        // drawn in a second row only for ticks flagged by the short-period branch of timeTicks.
        const int x = pointOf(data, size, t, 0).x();
        p.setPen(QPen(QColor(220, 220, 220), 1));
        p.drawLine(x, plot.top(), x, plot.bottom());
        p.setPen(Qt::black);
        p.drawLine(x, plot.bottom(), x, plot.bottom() + 4);
        const QString date = t.toString(QStringLiteral("yyyy-MM-dd"));
        p.drawText(x - fm.horizontalAdvance(date) / 2, plot.bottom() + 6 + fm.ascent(), date);
        if (labelled) {
            const QString time = t.toString(QStringLiteral("HH:mm"));
            p.drawText(x - fm.horizontalAdvance(time) / 2,
                       plot.bottom() + 6 + fm.height() + fm.ascent(), time);
        }
    }
    p.setPen(Qt::black);
    p.drawRect(plot);
    // The zero line.
    if (data.axis.lo < 0 && data.axis.hi > 0) {
        const int y = plot.bottom() - int(std::lround(data.axis.fraction(0) * plot.height()));
        p.drawLine(plot.left(), y, plot.right(), y);
    }

    // Warning levels.
    for (const LevelLine& l :
         levelLines(data.levels, data.quantity != Quantity::Resultant, data.axis)) {
        const QColor c = l.level == Mark::Alarm ? kAlarmColour : kWarningColour;
        const int y = plot.bottom() - int(std::lround(data.axis.fraction(l.value) * plot.height()));
        p.setPen(QPen(c, 2, Qt::DashLine));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(c);
        const QString label = levelLabel(l);
        p.drawText(plot.right() - 4 - fm.horizontalAdvance(label), y - 3, label);
    }

    // The lines, clipped to the plot.
    p.save();
    // The clip is 3 px larger than the plot so the 3 px markers of points on the edge are not cut
    // in half, while points off the axis stay hidden.
    p.setClipRect(plot.adjusted(-3, -3, 3, 3));
    for (const TimeLine& line : data.lines) {
        p.setPen(QPen(line.colour, 2));
        p.setBrush(line.colour);
        QPolygon points;
        points.reserve(qsizetype(line.points.size()));
        for (const auto& [t, v] : line.points)
            points << pointOf(data, size, t, v);
        p.drawPolyline(points);
        // Markers are drawn only up to 120 points. A denser line is drawn without them so it stays
        // readable.
        if (points.size() <= 120)
            for (const QPoint& pt : points)
                p.drawEllipse(pt, 3, 3);
    }
    p.restore();

    // Legend of depths along the bottom.
    int x = plot.left(), y = plot.bottom() + 2 * fm.height() + 20;
    for (const TimeLine& line : data.lines) {
        const QString text = QStringLiteral("深度 %1 m").arg(depthText(line.depth));
        const int w = 30 + fm.horizontalAdvance(text) + 18;
        if (x + w > plot.right() && x > plot.left()) {
            x = plot.left();
            y += kLegendRowHeight;
        }
        p.setPen(QPen(line.colour, 3));
        p.drawLine(x, y, x + 24, y);
        p.setPen(Qt::black);
        p.drawText(x + 30, y + fm.ascent() / 2 - 1, text);
        x += w;
    }
    return image;
}

// Inverse of pointOf, with the same plot rectangle. The x fraction scales the period in whole
// seconds, and the y fraction interpolates linearly between axis lo and hi. It returns nothing
// when there are no surveys or the pointer is outside the plot.
std::optional<QString> DisplacementTimeChart::readout(const TimeChartData& data, QSize size,
                                                      QPoint pointer) {
    const QRect plot = plotRect(size);
    if (!data.first.isValid() || !plot.contains(pointer))
        return std::nullopt;
    const double fx = double(pointer.x() - plot.left()) / plot.width();
    const double fy = double(plot.bottom() - pointer.y()) / plot.height();
    const QDateTime t =
        data.first.addSecs(qint64(std::llround(fx * double(data.first.secsTo(data.last)))));
    const double v = data.axis.lo + fy * (data.axis.hi - data.axis.lo);
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + u' ' + NumberText::fixed(v, 2) +
           QStringLiteral(" mm");
}

} // namespace Monitoring
