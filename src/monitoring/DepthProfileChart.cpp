/*
 * Draws depth profiles of chosen surveys as two side-by-side panels, X and Y, with depth running
 * down and a legend of survey times below. build() gathers the surveys, their colours, the value
 * axis and the depth scale into a Data. draw() lays out the panels with panel() and
 * legendColumns() and paints ticks, level lines, survey lines and the legend from that Data alone.
 * Checksum charts span their own values, the other kinds centre zero, and only cumulative charts
 * carry levels.
 */
#include "monitoring/DepthProfileChart.h"

#include "corrections/CorrectionText.h"
#include "monitoring/SurveySummary.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace Monitoring {

namespace {

// These are pixel sizes: kTop is the space above the panels for the title and column heads, kSide
// the margin on each side, and kGap the space between the two panels.
constexpr int kTop = 70, kSide = 55, kGap = 50, kLegendRowHeight = 18;
constexpr int kLegendColumnWidth = 150;
constexpr int kDefaultSurveys = 8;

// Checksum charts read x and y just as cumulative ones do; only the incremental kind reads dx and
// dy.
const std::vector<double>& valuesOf(const Survey& s, DepthProfileChart::Kind kind, int panel) {
    if (kind != DepthProfileChart::Kind::Incremental)
        return panel == 0 ? s.x : s.y;
    return panel == 0 ? s.dx : s.dy;
}

bool aroundZeroAxis(const DepthProfileChart::Data& data) {
    return data.kind != DepthProfileChart::Kind::Checksum;
}

} // namespace

DepthProfileChart::Data DepthProfileChart::build(const Series& series,
                                                 const std::vector<int>& surveys, Kind kind,
                                                 const LevelPair& levels) {
    Data d;
    d.hole = series.hole;
    d.kind = kind;
    // Only cumulative charts keep levels, so the other kinds draw no level lines and their axes
    // ignore levels.
    if (kind == Kind::Cumulative)
        d.levels = levels;
    // A checksum is about twice the probe's zero reading: its axis spans the values alone.
    const bool aroundZero = kind != Kind::Checksum;
    std::vector<double> values;
    if (aroundZero)
        values.push_back(0.0);
    // Each level adds both signs so the axis leaves room for the mirrored line.
    for (const std::optional<double>& l : {d.levels.warning, d.levels.alarm}) {
        if (l) {
            values.push_back(*l);
            values.push_back(-*l);
        }
    }
    double deepest = 0;
    // Indices outside the series are skipped. Colours come from the index in the series, so a
    // survey keeps its colour whichever others are chosen.
    for (int i : surveys) {
        if (i < 0 || size_t(i) >= series.surveys.size())
            continue;
        const Survey& s = series.surveys[size_t(i)];
        d.surveys.push_back(&s);
        d.colours.push_back(lineColour(i));
        for (int panel : {0, 1}) {
            const std::vector<double>& v = valuesOf(s, kind, panel);
            values.insert(values.end(), v.cbegin(), v.cend());
        }
        if (!s.depths.empty())
            deepest = std::max(deepest, s.depths.back());
        // Hole depth counts too, so a hole whose readings stop short still shows its full length.
        deepest = std::max(deepest, s.holedepth);
    }
    // For example, values 0, 3.2 and -5.1 give an extent of 5.1 and an axis covering -5.1 to 5.1.
    if (aroundZero) {
        // Symmetric, so that zero stands in the middle of each panel.
        double extent = 0;
        for (double v : values)
            extent = std::max(extent, std::abs(v));
        d.axis = Axis::covering({-extent, extent});
    } else {
        d.axis = Axis::spanning(values);
    }
    // With no chosen survey or no depth, the scale falls back to 1 m, which keeps the division in
    // yOf finite.
    d.depthScale = deepest > 0 ? deepest : 1;
    return d;
}

// Up to eight surveys are all chosen. Beyond that, eight indices are spread evenly with the first
// and last always included; n = 10 gives 0, 1, 3, 4, 5, 6, 8, 9.
std::vector<int> DepthProfileChart::defaultSurveys(const Series& series) {
    const int n = int(series.surveys.size());
    std::vector<int> out;
    if (n <= kDefaultSurveys) {
        for (int i = 0; i < n; ++i)
            out.push_back(i);
        return out;
    }
    for (int k = 0; k < kDefaultSurveys; ++k)
        out.push_back(int(std::lround(double(k) * (n - 1) / (kDefaultSurveys - 1))));
    return out;
}

// At width 1240, (1240 - 110) / 150 gives 7 columns; there is never fewer than 1.
int DepthProfileChart::legendColumns(QSize size) {
    return std::max(1, (size.width() - 2 * kSide) / kLegendColumnWidth);
}

// The legend's height is taken from the panels. At width 900 with 8 surveys there are 5 columns
// and 2 rows, so the legend is 40 + 2·18 = 76 pixels. Each panel is (900 - 160) / 2 = 370 wide,
// and the second starts at 55 + 420 = 475.
QRect DepthProfileChart::panel(QSize size, int index, int surveys) {
    const int w = (size.width() - 2 * kSide - kGap) / 2;
    const int left = kSide + index * (w + kGap);
    const int rows = (std::max(1, surveys) + legendColumns(size) - 1) / legendColumns(size);
    const int legend = 40 + rows * kLegendRowHeight;
    return QRect(left, kTop, w, std::max(20, size.height() - kTop - legend));
}

QString DepthProfileChart::title(const Data& data) {
    if (!data.caption.isEmpty())
        return data.hole + u' ' + data.caption;
    switch (data.kind) {
    case Kind::Cumulative:
        return data.hole + QStringLiteral(" 累计位移剖面");
    case Kind::Incremental:
        return data.hole + QStringLiteral(" 增量位移剖面");
    case Kind::Checksum:
        break;
    }
    return data.hole + QStringLiteral(" 校验和剖面");
}

QImage DepthProfileChart::draw(const Data& data, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(chartFont(18, true));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 6, size.width(), 28), Qt::AlignHCenter | Qt::AlignTop, title(data));

    p.setFont(chartFont(12));
    const QFontMetrics fm(p.font());
    // Depth 0 maps to the panel's top and depthScale to its bottom.
    const auto yOf = [&](const QRect& r, double depth) {
        return r.top() + int(std::lround(depth / data.depthScale * r.height()));
    };
    for (int index : {0, 1}) {
        const QRect r = panel(size, index, int(data.surveys.size()));
        const auto xOf = [&](double v) {
            return r.left() + int(std::lround(data.axis.fraction(v) * r.width()));
        };
        p.setPen(Qt::black);
        const QString head = (index == 0 ? QStringLiteral("X") : QStringLiteral("Y")) +
                             (data.kind == Kind::Cumulative    ? QStringLiteral("方向位移(mm)")
                              : data.kind == Kind::Incremental ? QStringLiteral("方向增量(mm)")
                                                               : QStringLiteral("校验和(mm)"));
        p.drawText(QRect(r.left(), 34, r.width(), 18), Qt::AlignHCenter, head);
        for (double v : data.axis.ticks()) {
            const int x = xOf(v);
            p.setPen(QPen(QColor(225, 225, 225), 1));
            p.drawLine(x, r.top(), x, r.bottom());
            p.setPen(Qt::black);
            const QString label = tickText(v, data.axis.step);
            p.drawText(x - fm.horizontalAdvance(label) / 2, r.top() - 4, label);
        }
        // Depth ticks at round metres, about ten of them.
        const double step = data.depthScale > 20 ? 5 : data.depthScale > 8 ? 2 : 1;
        for (double dep = 0; dep <= data.depthScale + 1e-9; dep += step) {
            const int y = yOf(r, dep);
            p.setPen(QPen(QColor(225, 225, 225), 1));
            p.drawLine(r.left(), y, r.right(), y);
            p.setPen(Qt::black);
            const QString label = QString::number(dep, 'g', 4);
            p.drawText(r.left() - 6 - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1, label);
        }
        p.setPen(Qt::black);
        p.drawRect(r);
        if (aroundZeroAxis(data))
            p.drawLine(xOf(0), r.top(), xOf(0), r.bottom());
        if (index == 0)
            p.drawText(4, r.top() - 22, QStringLiteral("深度(m)"));

        for (const LevelLine& l : levelLines(data.levels, true, data.axis)) {
            const QColor c = l.level == Mark::Alarm ? kAlarmColour : kWarningColour;
            p.setPen(QPen(c, 2, Qt::DashLine));
            p.drawLine(xOf(l.value), r.top(), xOf(l.value), r.bottom());
            // One name per level is enough; the negative line mirrors it.
            if (l.value > 0) {
                p.setPen(c);
                p.drawText(xOf(l.value) + 3, r.bottom() - 4, levelLabel(l));
            }
        }

        p.save();
        // The clip is widened by 3 pixels so the radius-2 dots at the panel's edge are not cut
        // off.
        p.setClipRect(r.adjusted(-3, -3, 3, 3));
        for (size_t k = 0; k < data.surveys.size(); ++k) {
            const Survey& s = *data.surveys[k];
            const std::vector<double>& v = valuesOf(s, data.kind, index);
            p.setPen(QPen(data.colours[k], 2));
            p.setBrush(data.colours[k]);
            QPolygon line;
            line.reserve(qsizetype(s.depths.size()));
            // Values are indexed by depth position, so each value vector needs one entry per
            // depth.
            for (size_t i = 0; i < s.depths.size(); ++i)
                line << QPoint(xOf(v[i]), yOf(r, s.depths[i]));
            p.drawPolyline(line);
            // Dots are left off surveys with more than 150 depths.
            if (s.depths.size() <= 150)
                for (const QPoint& pt : line)
                    p.drawEllipse(pt, 2, 2);
        }
        p.restore();
    }

    // Legend: survey times, as many to a row as fit.
    const int columns = legendColumns(size);
    // The legend starts below panel 0, whose height already leaves room for the legend rows.
    const QRect x = panel(size, 0, int(data.surveys.size()));
    const int columnWidth = (size.width() - 2 * kSide) / columns;
    for (size_t k = 0; k < data.surveys.size(); ++k) {
        // Surveys fill the legend row by row; with 5 columns, the sixth survey starts the second
        // row.
        const int cx = kSide + int(k % size_t(columns)) * columnWidth;
        const int cy = x.bottom() + 36 + int(k / size_t(columns)) * kLegendRowHeight;
        p.setPen(QPen(data.colours[k], 3));
        p.drawLine(cx, cy, cx + 24, cy);
        p.setPen(Qt::black);
        // A corrected survey says so, so the picture is never read as measured values;
        // checksums are never corrected.
        QString label = timeText(data.surveys[k]->time0);
        if (data.kind != Kind::Checksum && !data.surveys[k]->applied.empty())
            label += u' ' + Corrections::kCorrectedMark;
        p.drawText(cx + 30, cy + fm.ascent() / 2 - 1, label);
    }
    return image;
}

} // namespace Monitoring
