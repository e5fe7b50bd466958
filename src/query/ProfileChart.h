#pragma once
// The displacement–depth profile chart of the result query: the cumulative X displacement of
// every survey against depth in a left panel, the Y displacement in a right panel, depth
// growing downwards, one colour per survey and a legend of survey times along the bottom.
// Drawn with QPainter into an image; no widgets here, so the drawing can be checked pixel by
// pixel.
//
// Geometry, in pixels of an image W wide and H high (positions rounded to the nearest whole
// number with halves to the even neighbour):
//   X panel: left 15, top 65, right round(W/2) - 20, bottom H - 85
//   Y panel: left round(W/2) + 20, top 65, right W - 15, bottom H - 85
// A value v at depth d lies at centre + round(v / scaleX * (centre - left)),
// top + round(d / scaleDepth * (bottom - top)).
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

// One survey as the chart draws it.
struct ProfileSurvey {
    QString number0;
    QString time0; // stored form "yyyy-mm-dd hh:mm:ss"
    float holedepth = 0;
    QColor colour;
    // Equal lengths, in ascending depth.
    std::vector<float> xs; // addx
    std::vector<float> ys; // addy
    std::vector<float> depths;
    // The values have corrections taken off: the legend says "已修正" after the time.
    bool corrected = false;
};

struct ProfileData {
    std::vector<ProfileSurvey> surveys; // in time order; position = colour
    // Largest absolute X or Y value, shared by both panels, and largest hole depth. Both
    // start at -999 so that any survey replaces them.
    float scaleX = -999.0f;
    float scaleDepth = -999.0f;
    QString hole; // the hole box's text, for the title

    // Appends a survey and widens both scales by it.
    void add(ProfileSurvey s);
};

struct PanelBounds {
    int left = 0, top = 0, right = 0, bottom = 0, centre = 0;
    bool strictlyInside(QPoint p) const {
        return left < p.x() && p.x() < right && top < p.y() && p.y() < bottom;
    }
};

class ProfileChart {
public:
    enum class Axis { X, Y };

    // Pixel heights of the three type sizes: the panel titles and the chart title, the axis
    // title "深度(m)", and the small type of tick labels and legend texts.
    static constexpr int kLargeFontPx = 19;
    static constexpr int kMediumFontPx = 11;
    static constexpr int kSmallFontPx = 9;
    static constexpr int kLegendColumns = 7;
    static constexpr int kLegendRowHeight = 30;

    static int roundEven(double v);

    static PanelBounds xPanel(QSize size);
    static PanelBounds yPanel(QSize size);
    static PanelBounds panel(Axis axis, QSize size) {
        return axis == Axis::X ? xPanel(size) : yPanel(size);
    }

    // The whole chart, laid out on `size`; an empty data set gives the axes alone. Each
    // legend row beyond the first makes the picture 30 px taller (see pictureSize), so that
    // every survey's entry and reverse boxes lie inside it and the title stays below them.
    static QImage draw(const ProfileData& data, QSize size);
    static int legendRows(int surveys);
    static QSize pictureSize(QSize size, int surveys);
    // Top of the title: H - 30, lower by a row for every legend row beyond the first.
    static int titleY(QSize size, int surveys);

    // Label of the X tick k (-4..4) for a scale: k/4 of it, "0.00"; the zero tick reads "0".
    static QString tickLabel(float scale, int k);

    // The half-metre depth ticks of a panel drawn from y1 to y2 (the widened bounds).
    struct DepthTick {
        int y;
        bool labelled;  // every whole metre: a long tick, a label and a grid line
        int metres = 0; // the label when labelled
    };
    static std::vector<DepthTick> depthTicks(float scaleDepth, int y1, int y2);

    // The vertical scale the curves use: scaleDepth when it is positive, else the deepest
    // reading (a chart of hole depth 0 still shows its points), else 0 (every point at the top).
    static float depthScaleOf(const ProfileData& data);
    // Where a point (value, depth) lies in a panel. A zero X scale (every value is zero) puts
    // it on the centre line.
    static QPoint pointOf(const PanelBounds& panel, float scaleX, float depthScale, float value,
                          float depth);

    // Legend entry of survey i: the start of its line, the left of its text.
    static int legendColumnWidth(int W);
    static QPoint legendOrigin(int index, QSize size);

    // Place of the reverse box of survey i (X box wide 90, Y box wide 50, both 15 high), over
    // the chart.
    static QRect reverseBoxRect(int index, Axis axis, QSize size);

    // Title: the hole text + "曲线图", centred by its width in double-byte units of 10 px.
    static QString title(const QString& hole);
    static int titleX(int W, const QString& title);

    // The read-out at a pointer position: value and depth "0.00", one blank between; nullopt
    // outside both panels and on their borders.
    static std::optional<QString> readout(const ProfileData& data, QSize size, QPoint pointer);
    // Left of the read-out label: right of the pointer, or left of it when the label would
    // come closer than 2 px to the right edge of the picture.
    static int readoutLeft(int pointerX, int labelWidth, int W);
};
