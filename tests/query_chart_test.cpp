// The displacement–depth profile chart checked at chosen pixels of the drawn image: panel
// edges, axes, grid lines, tick labels, a survey's colour at its points and in the legend,
// the charts whose scales are zero, the read-out and the places of the reverse boxes.
#include "query/ProfileChart.h"
#include "query/SurveyColors.h"
#include "ui/DotStamp.h"

#include <QPainter>
#include <QtTest>

namespace {
// Even panel widths, so that the axes and the curves share one centre: X panel 15..481
// (centre 248), Y panel 521..987 (centre 754), both from y 65 to 515.
const QSize kSize(1002, 600);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

ProfileSurvey surveyOf(int index, const std::vector<float>& xs, const std::vector<float>& ys,
                       const std::vector<float>& depths, float holedepth) {
    ProfileSurvey s;
    s.number0 = QString("P%1").arg(index);
    s.time0 = QString("2020-03-%1 08:00:00").arg(10 + index);
    s.holedepth = holedepth;
    s.colour = SurveyColors::of(index);
    s.xs = xs;
    s.ys = ys;
    s.depths = depths;
    return s;
}

int countInk(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixelColor(x, y) != kWhite;
    return n;
}
} // namespace

class QueryChartTest : public QObject {
    Q_OBJECT
private slots:
    // The copied point markers are the painted ones, pixel for pixel, also where they are
    // cut by the picture's edge; a colour that is not opaque is painted.
    void copiedMarkersAreThePaintedOnes_data() {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("survey colour") << SurveyColors::of(3);
        QTest::newRow("black") << QColor(Qt::black);
        QTest::newRow("half transparent") << QColor(255, 0, 0, 128);
    }
    void copiedMarkersAreThePaintedOnes() {
        QFETCH(QColor, colour);
        QImage painted(40, 30, QImage::Format_RGB32), copied(40, 30, QImage::Format_RGB32);
        painted.fill(Qt::white);
        copied.fill(Qt::white);
        const QList<QPoint> centres{{10, 10}, {11, 11}, {0, 0}, {39, 29}, {-1, 15}, {20, 31}};
        {
            QPainter p(&painted);
            for (const QPoint& c : centres)
                DotStamp::paint(p, c, colour);
            QPainter q(&copied);
            const DotStamp stamp(colour);
            for (const QPoint& c : centres)
                stamp.draw(q, c);
        }
        QCOMPARE(copied, painted);
    }

    void panelGeometry() {
        const PanelBounds x = ProfileChart::xPanel(kSize);
        QCOMPARE((QList<int>{x.left, x.top, x.right, x.bottom, x.centre}),
                 (QList<int>{15, 65, 481, 515, 248}));
        const PanelBounds y = ProfileChart::yPanel(kSize);
        QCOMPARE((QList<int>{y.left, y.top, y.right, y.bottom, y.centre}),
                 (QList<int>{521, 65, 987, 515, 754}));
        // Halves round to the even neighbour: 1001 / 2 = 500.5 gives 500.
        QCOMPARE(ProfileChart::xPanel(QSize(1001, 600)).right, 480);
        QCOMPARE(ProfileChart::yPanel(QSize(1003, 600)).left, 522);
    }

    void axesAndGridOfAnEmptyChart() {
        const QImage img = ProfileChart::draw(ProfileData{}, kSize);
        QCOMPARE(img.size(), kSize);
        // Horizontal axes along the top edge, overhanging the panels by 5.
        for (const int x : {10, 100, 486, 516, 700, 992})
            QCOMPARE(img.pixelColor(x, 65), kBlack);
        QCOMPARE(img.pixelColor(9, 65), kWhite);
        QCOMPARE(img.pixelColor(500, 65), kWhite); // between the panels
        // Vertical axes at the centres, down to the widened bottom 520.
        for (const int y : {66, 300, 520}) {
            QCOMPARE(img.pixelColor(248, y), kBlack);
            QCOMPARE(img.pixelColor(754, y), kBlack);
        }
        // Grid lines every quarter: spacing round((248 - 10 - 5) / 4) = 58, down to y 515.
        QCOMPARE(img.pixelColor(248 + 58, 300), kBlack);
        QCOMPARE(img.pixelColor(248 - 4 * 58, 300), kBlack);
        QCOMPARE(img.pixelColor(248 + 58, 517), kWhite);
        QCOMPARE(img.pixelColor(248 + 29, 300), kWhite);
        // Tick marks above the axis, and the panel titles at the top.
        QCOMPARE(img.pixelColor(248 + 58, 61), kBlack);
        QVERIFY(countInk(img, QRect(200, 5, 100, 20)) > 20);
        QVERIFY(countInk(img, QRect(701, 5, 100, 20)) > 20);
        // Without a depth scale there are no depth ticks or horizontal grid lines.
        QCOMPARE(img.pixelColor(100, 290), kWhite);
    }

    void tickLabels_data() {
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("label");
        QTest::newRow("right end") << 12.3f << 4 << "12.30";
        QTest::newRow("left end") << 12.3f << -4 << "-12.30";
        QTest::newRow("half way") << 12.3f << 2 << "6.15";
        QTest::newRow("first left") << 12.3f << -1 << "-3.08";
        QTest::newRow("zero tick") << 12.3f << 0 << "0";
        QTest::newRow("zero scale") << 0.0f << -4 << "-0.00";
    }
    void tickLabels() {
        QFETCH(float, scale);
        QFETCH(int, k);
        QFETCH(QString, label);
        QCOMPARE(ProfileChart::tickLabel(scale, k), label);
    }

    void depthTicks_data() {
        QTest::addColumn<float>("scaleDepth");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("lastLabelled");
        QTest::addColumn<int>("lastMetres");
        QTest::newRow("10.3 m ends with a short tick for 10.5 m") << 10.3f << 21 << false << 10;
        QTest::newRow("10.2 m ends with a labelled 10 m") << 10.2f << 20 << true << 10;
        QTest::newRow("0.25 m has none") << 0.25f << 0 << false << 0;
        QTest::newRow("0 m has none") << 0.0f << 0 << false << 0;
        QTest::newRow("0.3 m has one short tick") << 0.3f << 1 << false << 0;
    }
    void depthTicks() {
        QFETCH(float, scaleDepth);
        QFETCH(int, ticks);
        QFETCH(bool, lastLabelled);
        QFETCH(int, lastMetres);
        const auto t = ProfileChart::depthTicks(scaleDepth, 65, 520);
        QCOMPARE(int(t.size()), ticks);
        if (ticks == 0)
            return;
        QCOMPARE(t.back().labelled, lastLabelled);
        QCOMPARE(t.back().metres, lastMetres);
        QVERIFY(!t.front().labelled);
    }

    void depthTicksOnTheChart() {
        ProfileData d;
        d.add(surveyOf(0, {1}, {1}, {0.5f}, 10.0f));
        const QImage img = ProfileChart::draw(d, kSize);
        // 1 m every 45 px: a long tick and a grid line at y 110, a short tick at
        // 65 + round(22.5) = 87 (halves to even).
        QCOMPARE(img.pixelColor(248 + 8, 110), kBlack);
        QCOMPARE(img.pixelColor(100, 110), kBlack);
        QCOMPARE(img.pixelColor(248 + 4, 87), kBlack);
        QCOMPARE(img.pixelColor(248 + 6, 87), kWhite);
        QCOMPARE(img.pixelColor(100, 87), kWhite);
        QVERIFY(countInk(img, QRect(248 - 13, 102, 8, 10)) > 0); // its label "1"
    }

    void surveyColourAtItsPoints() {
        ProfileData d;
        d.add(surveyOf(0, {6.15f, 12.3f}, {-12.3f, 0}, {5, 10}, 10));
        d.add(surveyOf(1, {0, 1}, {0, 1}, {5, 10}, 8));
        QCOMPARE(d.scaleX, 12.3f);
        QCOMPARE(d.scaleDepth, 10.0f);
        const QImage img = ProfileChart::draw(d, kSize);
        const QColor red = SurveyColors::of(0);
        // X panel: 6.15 at depth 5 lies at 248 + round(0.5 * 233) = 364, 65 + 225 = 290.
        QCOMPARE(img.pixelColor(364, 290), red);
        QCOMPARE(img.pixelColor(481, 515), red);       // 12.3 at 10 m: the panel's corner
        QCOMPARE(img.pixelColor(754 - 233, 290), red); // Y panel, -12.3 at 5 m
        QCOMPARE(img.pixelColor(754, 515), red);
        // The line between the two points, half way.
        QCOMPARE(img.pixelColor(422, 402) == red || img.pixelColor(423, 402) == red ||
                     img.pixelColor(422, 403) == red,
                 true);
        QCOMPARE(img.pixelColor(248 + 19, 515), SurveyColors::of(1)); // 1 at 10 m
        // Labels of the outermost ticks exist at their places.
        QVERIFY(countInk(img, QRect(248 + 232 - 10, 43, 30, 11)) > 0);
        QVERIFY(countInk(img, QRect(248 - 232 - 12, 43, 30, 11)) > 0);
    }

    void legendRunsInRowsOfSeven() {
        ProfileData d;
        for (int i = 0; i < 9; ++i)
            d.add(surveyOf(i, {float(i)}, {float(i)}, {1}, 2));
        const QImage img = ProfileChart::draw(d, kSize);
        // The second row lies inside the picture, which grows by a row for it; the panels
        // stay where they were and the title moves below the second row.
        QCOMPARE(img.size(), QSize(1002, 630));
        QCOMPARE(ProfileChart::titleY(kSize, 9), 600);
        QCOMPARE(ProfileChart::titleY(kSize, 7), 570);
        QCOMPARE(ProfileChart::draw(ProfileData{}, kSize).size(), kSize);
        const int P = ProfileChart::legendColumnWidth(kSize.width());
        QCOMPARE(P, 140);
        QCOMPARE(ProfileChart::legendOrigin(0, kSize), QPoint(25, 552));
        QCOMPARE(ProfileChart::legendOrigin(6, kSize), QPoint(6 * 140 + 25, 552));
        QCOMPARE(ProfileChart::legendOrigin(7, kSize), QPoint(25, 582)); // second row
        QCOMPARE(img.pixelColor(27, 552), SurveyColors::of(0));
        QCOMPARE(img.pixelColor(6 * 140 + 27, 552), SurveyColors::of(6));
        QCOMPARE(img.pixelColor(27, 582), SurveyColors::of(7));
        QCOMPARE(img.pixelColor(140 + 27, 582), SurveyColors::of(8));
        QCOMPARE(img.pixelColor(140 + 25 + 35, 582), SurveyColors::of(8)); // line end
        QVERIFY(countInk(img, QRect(140 + 25 + 35 + 5, 575, 60, 9)) > 0);  // its time
        QCOMPARE(ProfileChart::reverseBoxRect(8, ProfileChart::Axis::X, kSize),
                 QRect(170, 590, 90, 15));
        QCOMPARE(ProfileChart::reverseBoxRect(8, ProfileChart::Axis::Y, kSize),
                 QRect(230, 590, 50, 15));
        QCOMPARE(ProfileChart::reverseBoxRect(0, ProfileChart::Axis::X, kSize).top(), 560);
    }

    void chartsWithZeroScales() {
        // The reference survey alone in a relative view: every value is zero.
        ProfileData zeros;
        zeros.add(surveyOf(0, {0, 0}, {0, 0}, {5, 10}, 10));
        QCOMPARE(zeros.scaleX, 0.0f);
        QImage img = ProfileChart::draw(zeros, kSize);
        QCOMPARE(img.pixelColor(248, 290), SurveyColors::of(0));
        QCOMPARE(img.pixelColor(754, 515), SurveyColors::of(0));
        QCOMPARE(ProfileChart::tickLabel(zeros.scaleX, 4), QString("0.00"));

        // Hole depth 0: the points are placed against the deepest reading.
        ProfileData flat;
        flat.add(surveyOf(0, {2, 4}, {2, 4}, {1, 2}, 0));
        QCOMPARE(flat.scaleDepth, 0.0f);
        QCOMPARE(ProfileChart::depthScaleOf(flat), 2.0f);
        img = ProfileChart::draw(flat, kSize);
        QCOMPARE(img.pixelColor(481, 515), SurveyColors::of(0));
        QCOMPARE(img.pixelColor(364, 290), SurveyColors::of(0));

        // Nothing deeper than 0 either: every point at the top.
        ProfileData top;
        top.add(surveyOf(0, {3}, {3}, {0}, 0));
        QCOMPARE(ProfileChart::depthScaleOf(top), 0.0f);
        img = ProfileChart::draw(top, kSize);
        QCOMPARE(img.pixelColor(481, 66), SurveyColors::of(0));
    }

    void readingsDeeperThanTheHoleLieBelowThePanel() {
        ProfileData d;
        d.add(surveyOf(0, {1, 1}, {1, 1}, {5, 11}, 10));
        const QImage img = ProfileChart::draw(d, kSize);
        QCOMPARE(img.pixelColor(481, 65 + 495), SurveyColors::of(0));
    }

    void readout_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QString>("text");
        QTest::newRow("inside the X panel") << QPoint(364, 290) << "6.12 5.00";
        QTest::newRow("left half of the Y panel")
            << QPoint(754 - 233 + 1, 515 - 1) << "-12.25 9.98";
        QTest::newRow("on the left border") << QPoint(15, 290) << "";
        QTest::newRow("on the top border") << QPoint(300, 65) << "";
        QTest::newRow("between the panels") << QPoint(500, 290) << "";
        QTest::newRow("below the panels") << QPoint(300, 530) << "";
    }
    void readout() {
        QFETCH(QPoint, pointer);
        QFETCH(QString, text);
        ProfileData d;
        d.add(surveyOf(0, {12.3f}, {1}, {1}, 10));
        const std::optional<QString> r = ProfileChart::readout(d, kSize, pointer);
        QCOMPARE(r.value_or(QString()), text);
        QVERIFY(!ProfileChart::readout(ProfileData{}, kSize, QPoint(364, 290)));
    }

    void readoutFlipsNearTheRightEdge() {
        QCOMPARE(ProfileChart::readoutLeft(900, 60, 1002), 900);
        QCOMPARE(ProfileChart::readoutLeft(940, 60, 1002), 940); // 1000 is not beyond 1000
        QCOMPARE(ProfileChart::readoutLeft(941, 60, 1002), 881);
    }

    void title() {
        QCOMPARE(ProfileChart::title("K1"), QString("K1曲线图"));
        QCOMPARE(ProfileChart::titleX(1002, "K1曲线图"), 461); // 8 double-byte units
        ProfileData d;
        d.hole = "K1";
        const QImage img = ProfileChart::draw(d, kSize);
        QVERIFY(countInk(img, QRect(461, 570, 80, 19)) > 20);
    }
};

QTEST_MAIN(QueryChartTest)
#include "query_chart_test.moc"
