#pragma once
// The value–time chart of the sensor query: up to nine sensors' readings of one quantity
// against time, drawn with QPainter into an image of a given size.
//
// Geometry, in pixels of an image W wide and H high: the plot area runs from x = 50 to
// W - 35 and from y = 40 to H - 70; the axes overhang it by 8. Positions are rounded to the
// nearest whole number with halves to the even neighbour.
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

// Reading times as whole seconds on a plain calendar time line (no time zone, no daylight
// saving), so that the arithmetic of the chart never meets a missing or doubled hour.
namespace ChartTime {
qint64 fromDateTime(const QDate& date, const QTime& time);
inline qint64 fromDateTime(const QDateTime& dt) {
    return fromDateTime(dt.date(), dt.time());
}
// Date and time fields of a time-line second (the QDateTime is in UTC only to carry them).
QDateTime toDateTime(qint64 seconds);
// A stored time text; nullopt when it is not a date-time.
std::optional<qint64> fromText(const QString& text);
} // namespace ChartTime

// One ticked sensor of the chart.
struct ChartSeries {
    QString number; // empty when its check-list item named no sensor
    QString legend; // its name, or its number when it has none
    std::vector<float> values;
    std::vector<qint64> times; // same length as values, in time order
    bool hasReadings() const { return !values.empty(); }
};

// What one drawing collected, kept for redrawing and for the coordinate read-out.
struct ChartData {
    std::vector<ChartSeries> series; // in check-list order; position = colour
    QString title;
    QString unit;
    // The ranges start crossed (the value range from 99999 down to -99999, the time range
    // from the end picker's value down to the start picker's) and grow with each reading.
    float vmin = 99999.0f;
    float vmax = -99999.0f;
    qint64 tmin = 0;
    qint64 tmax = 0;

    // Empty series, ranges at their starting values.
    void begin(qint64 startValue, qint64 endValue);
    // Appends a series and widens the ranges by its readings.
    void add(ChartSeries s);
    bool anyReadings() const;

    // The time range the horizontal axis shows. With readings it is [tmin, tmax]; when all
    // of them share one time it is widened by half a day on each side so that they stand in
    // the middle under their own label. Without readings it is the chosen period (start
    // picker to end picker), widened the same way when that has no width.
    std::pair<qint64, qint64> timeAxis() const;
};

class CurveChart {
public:
    static constexpr int kLeft = 50;
    static constexpr int kRightMargin = 35;
    static constexpr int kTop = 40;
    static constexpr int kBottomMargin = 70;
    static constexpr int kOverhang = 8;
    // Font heights in pixels of the two text sizes (8 and 20 points on a 96 dpi screen).
    static constexpr int kSmallFontPx = 11;
    static constexpr int kTitleFontPx = 27;

    struct Geometry {
        int width, height, left, right, top, bottom, overhang;
    };
    static Geometry geometry(QSize size);

    // The curve colour of the sensor at this position among the ticked ones (0..8).
    static const std::array<QColor, 9>& colours();

    // Rounding of pixel positions: nearest, halves to even.
    static int roundEven(double v);

    // Label of value tick i (0..5): "0.000" below a range of 1, "0.00" below 10, else "0.0".
    static QString valueLabel(float vmin, float vmax, int i);
    // The single value of a chart whose values are all equal, in general format with up to
    // 15 significant digits of the single-precision value (12.3 gives 12.3000001907349).
    static QString equalValueLabel(float v);
    // Label of time tick i (0..8) over [t0, t1]: date "yy-m-d" and time "hh:mm".
    static std::pair<QString, QString> timeLabel(qint64 t0, qint64 t1, int i);
    // Title x: (width - 13 n) / 2 with n the title's length in bytes of the GBK code page.
    static int titleX(int width, const QString& title);
    static int gbkLength(const QString& text);

    // The whole chart. With grid on, dotted lines at the value ticks above the axis and the
    // time ticks right of it.
    static QImage draw(const ChartData& data, QSize size, bool grid);

    // The point of a reading (x, y); also used for the dots.
    static QPoint pointOf(const ChartData& data, const Geometry& g, qint64 time, float value);

    // The coordinate read-out for a mouse position: the value ("0.00", empty when the chart
    // has no readings) and the time ("yyyy-mm-dd hh:mm"); nullopt outside the plot area.
    struct Readout {
        QString value;
        QString time;
    };
    static std::optional<Readout> readout(const ChartData& data, QSize size, QPoint mouse);
};
