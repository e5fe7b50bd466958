// The monitoring computations without widgets, on hand-worked cases: displacements relative
// to the reference survey, the summary (largest values, resultant, direction, change and
// rate), warning levels, surveys that lack a depth, one survey alone, and the choice of the
// reference survey, read from a real database file.
#include "common/SettingsFile.h"
#include "monitoring/BoreholeSeries.h"
#include "monitoring/DisplacementTimeChart.h"
#include "monitoring/SurveySummary.h"
#include "monitoring/WarningLevels.h"
#include "store/Database.h"
#include "support/MdFixture.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>

using namespace Monitoring;

namespace {
// The March 2020 period used by every test; all surveys except the February one in the database
// test fall inside it.
const Period kMarch{"2020-03-01 00:00:00", "2020-03-31 00:00:00"};

// Builds one md row with hole depth fixed at 2.0 and point number P1 unless given. Each test sets
// only the time, depth and the two half-differences.
MdRow row(const QString& time0, double depth, float subx, float suby,
          const QString& number0 = "P1") {
    MdRow r;
    r.number0 = number0;
    r.time0 = time0;
    r.holedepth = 2.0;
    r.depth = depth;
    r.subx = subx;
    r.suby = suby;
    return r;
}

// One survey's rows from per-depth half-differences.
void add(std::vector<MdRow>& rows, const QString& time0, const std::vector<double>& depths,
         const std::vector<float>& subx, const std::vector<float>& suby) {
    // The loop runs over depths, so subx and suby must be at least as long as depths.
    for (size_t i = 0; i < depths.size(); ++i)
        rows.push_back(row(time0, depths[i], subx[i], suby[i]));
}

// Compares vectors as text rounded to two places, so {3, 2, 0} reads "3.00 2.00 0.00" and tiny
// floating errors don't matter.
QString values(const std::vector<double>& v) {
    QStringList out;
    for (double d : v)
        out << QString::number(d, 'f', 2);
    return out.join(' ');
}
} // namespace

class MonitoringComputationTest : public QObject {
    Q_OBJECT

private slots:
    // Direction is in degrees from +X toward +Y over 0 to 360. For example, (3, 4) gives atan2(4,
    // 3) = 53.13 and (-3, -4) gives 180 + 53.13 = 233.13, while the resultant sqrt(9 + 16) = 5 in
    // all four quadrants.
    void resultantAndDirection_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("resultant");
        // A value of -1 marks a row where directionOf must return no value at all.
        QTest::addColumn<double>("direction"); // -1: none
        QTest::newRow("first quadrant") << 3.0 << 4.0 << 5.0 << 53.13;
        QTest::newRow("second quadrant") << -3.0 << 4.0 << 5.0 << 126.87;
        QTest::newRow("third quadrant") << -3.0 << -4.0 << 5.0 << 233.13;
        QTest::newRow("fourth quadrant") << 3.0 << -4.0 << 5.0 << 306.87;
        QTest::newRow("+X axis") << 2.5 << 0.0 << 2.5 << 0.0;
        QTest::newRow("+Y axis") << 0.0 << 2.5 << 2.5 << 90.0;
        QTest::newRow("-X axis") << -2.5 << 0.0 << 2.5 << 180.0;
        QTest::newRow("-Y axis") << 0.0 << -2.5 << 2.5 << 270.0;
        QTest::newRow("origin has no direction") << 0.0 << 0.0 << 0.0 << -1.0;
    }
    void resultantAndDirection() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, resultant);
        QFETCH(double, direction);
        // QCOMPARE on doubles is a fuzzy compare, so the resultant must match the table to within
        // rounding noise.
        QCOMPARE(resultantOf(x, y), resultant);
        const std::optional<double> d = directionOf(x, y);
        if (direction < 0) {
            QVERIFY(!d);
            return;
        }
        QVERIFY(d);
        // The table gives directions to two decimals, so a tolerance of 0.005 accepts any value
        // that rounds to them.
        QVERIFY2(std::abs(*d - direction) < 0.005, qPrintable(QString::number(*d)));
    }

    // Reference at 0.5/1.0/1.5 m with subx 1, 2, 3; a later survey with 2, 4, 3 and suby 1, 0,
    // 0. Relative: 1, 2, 0 and 1, 0, 0; summed from the deepest depth up: X 3, 2, 0 and Y 1,
    // 0, 0 at 0.5, 1.0, 1.5.
    void relativeToReferenceSummedFromTheBottom() {
        std::vector<MdRow> rows;
        add(rows, "2020-03-10 09:00:00", {0.5, 1.0, 1.5}, {1, 2, 3}, {0, 0, 0});
        add(rows, "2020-03-11 21:00:00", {0.5, 1.0, 1.5}, {2, 4, 3}, {1, 0, 0});
        // With no remembered reference, the first survey of the period becomes the reference.
        const Series s = compute("K1", rows, kMarch, {});
        QCOMPARE(s.source, ReferenceSource::FirstSurvey);
        QCOMPARE(s.referenceTime, QString("2020-03-10 09:00:00"));
        QCOMPARE(int(s.surveys.size()), 2);
        // The reference measured against itself is zero at every depth.
        QCOMPARE(values(s.surveys[0].x), QString("0.00 0.00 0.00"));
        QCOMPARE(values(s.surveys[1].x), QString("3.00 2.00 0.00"));
        QCOMPARE(values(s.surveys[1].y), QString("1.00 0.00 0.00"));
        // dx holds the per-depth differences before summing: 2-1, 4-2 and 3-3.
        QCOMPARE(values(s.surveys[1].dx), QString("1.00 2.00 0.00"));

        const Summary sum = summarize(s, {});
        const SummaryRow& r = sum.rows[1];
        // From 09:00 on the 10th to 21:00 on the 11th is 36 hours, or 1.5 days.
        QCOMPARE(r.days, 1.5);
        QCOMPARE(r.of(Quantity::X).value, 3.0);
        QCOMPARE(r.of(Quantity::X).depth, 0.5);
        QCOMPARE(r.of(Quantity::Y).value, 1.0);
        // sqrt(3² + 1²) = 3.162 is compared as exactly 3.16, so the summary stores the resultant
        // rounded to two places.
        QCOMPARE(r.of(Quantity::Resultant).value, 3.16);
        QCOMPARE(r.of(Quantity::Resultant).depth, 0.5);
        // The resultant's direction at 0.5 m is atan2(1, 3) = 18.43 degrees.
        QVERIFY(std::abs(*r.direction - 18.43) < 0.005);
        // Change is X at this survey minus X at the reference: 3 - 0.
        QCOMPARE(*r.change[int(Quantity::X)], 3.0);
        QCOMPARE(*r.rate[int(Quantity::X)], 2.0); // 3 mm over 1.5 days
        // Cell 0 is skipped. Cells 1 to 11 are the time to the minute, an empty cell, days, then
        // each quantity with its depth, direction to one decimal, and change.
        const QStringList cells = summaryCells(s, r);
        QCOMPARE(cells.mid(1, 11), QStringList({"2020-03-11 21:00", "", "1.50", "3.00", "0.5",
                                                "1.00", "0.5", "3.16", "0.5", "18.4", "3.00"}));
    }

    // The largest displacement keeps its sign: -4 beats 3.
    void largestBySizeKeepsItsSign() {
        std::vector<MdRow> rows;
        add(rows, "2020-03-10 09:00:00", {0.5, 1.0}, {0, 0}, {0, 0});
        // Summed from the bottom: 1.0 m gives -4 and 0.5 m gives 7 + (-4) = 3. The largest by size
        // is -4 at 1.0 m, and the point (-4, 0) points at 180 degrees.
        add(rows, "2020-03-11 09:00:00", {0.5, 1.0}, {7, -4}, {0, 0}); // X: 3, -4
        const Summary sum = summarize(compute("K1", rows, kMarch, {}), {});
        QCOMPARE(sum.rows[1].of(Quantity::X).value, -4.0);
        QCOMPARE(sum.rows[1].of(Quantity::X).depth, 1.0);
        QCOMPARE(*sum.rows[1].direction, 180.0);
    }

    // One row gains 1.5 mm; the rate is 1.5 divided by the elapsed days. Twelve hours gives 1.5 /
    // 0.5 = 3.00, six hours gives 6.00, 36 hours gives 1.00, and zero elapsed time leaves the rate
    // cell empty.
    void rateOverRealElapsedTime_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("rate");
        QTest::newRow("half a day") << "2020-03-10 21:00:00"
                                    << "3.00";
        QTest::newRow("six hours") << "2020-03-10 15:00:00"
                                   << "6.00";
        QTest::newRow("a day and a half") << "2020-03-11 21:00:00"
                                          << "1.00";
        QTest::newRow("same time: no rate") << "2020-03-10 09:00:00"
                                            << "";
    }
    void rateOverRealElapsedTime() {
        QFETCH(QString, second);
        QFETCH(QString, rate);
        std::vector<MdRow> rows;
        add(rows, "2020-03-10 09:00:00", {0.5}, {0}, {0});
        // The row is numbered P2, and rows[1] must exist even in the same-time case, so this row
        // forms a second survey.
        rows.push_back(row(second, 0.5, 1.5, 0, "P2")); // 1.5 mm more
        const Series s = compute("K1", rows, kMarch, {});
        const Summary sum = summarize(s, {});
        // Cell 12 holds the rate and cell 11 the change.
        QCOMPARE(summaryCells(s, sum.rows[1])[12], rate);
        QCOMPARE(summaryCells(s, sum.rows[1])[11], QString("1.50"));
    }

    // The resultant is 5 mm. Warning "5" is met exactly, giving a warning. Alarm "5.00" is met
    // exactly while warning 4 is passed, giving an alarm. A warning of 5.01 is not reached, and
    // blank levels give no mark.
    void levelMetExactlyCountsAsPassed_data() {
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("alarm");
        QTest::addColumn<int>("mark");
        QTest::newRow("warning met exactly") << "5"
                                             << "" << int(Mark::Warning);
        QTest::newRow("alarm met exactly") << "4"
                                           << "5.00" << int(Mark::Alarm);
        QTest::newRow("just below") << "5.01"
                                    << "" << int(Mark::None);
        QTest::newRow("no levels") << ""
                                   << "" << int(Mark::None);
    }
    void levelMetExactlyCountsAsPassed() {
        QFETCH(QString, warning);
        QFETCH(QString, alarm);
        QFETCH(int, mark);
        std::vector<MdRow> rows;
        add(rows, "2020-03-10 09:00:00", {0.5}, {0}, {0});
        add(rows, "2020-03-11 09:00:00", {0.5}, {-3}, {4}); // resultant 5
        WarningLevels levels;
        // parseLevel returns an outer optional that is empty for bad text and an inner one that is
        // empty for blank text. Blank text therefore dereferences to "no level".
        levels.displacement.warning = *parseLevel(warning);
        levels.displacement.alarm = *parseLevel(alarm);
        // The resultant moves 5 mm in one day, meeting 5 mm/d exactly. X moves 3 mm/d, which stays
        // below it.
        levels.rate.warning = 5; // 5 mm in one day: met exactly
        const Series s = compute("K1", rows, kMarch, {});
        const Summary sum = summarize(s, levels);
        QCOMPARE(int(sum.rows[1].displacementMark[int(Quantity::Resultant)]), mark);
        QCOMPARE(sum.rows[1].rateMark[int(Quantity::Resultant)], Mark::Warning);
        QCOMPARE(sum.rows[1].rateMark[int(Quantity::X)], Mark::None); // 3 mm/d
        const QString status = statusText(s, sum, levels);
        // The status line gives the rate level, the count of surveys over it and their depth.
        QVERIFY2(status.contains("超过位移速率预警值 5 mm/d：1 次测量，深度 0.5 m"),
                 qPrintable(status));
        if (mark == int(Mark::Alarm))
            QVERIFY2(status.contains("超过累计位移报警值 5 mm：1 次测量"), qPrintable(status));
    }

    void levelTexts() {
        // Non-numeric and negative texts are refused outright; blank text is accepted as no level;
        // surrounding spaces are trimmed.
        QVERIFY(!parseLevel("abc"));
        QVERIFY(!parseLevel("-1"));
        QVERIFY(!parseLevel(" ")->has_value());
        QCOMPARE(**parseLevel(" 12.5 "), 12.5);
        QCOMPARE(levelText(12.5), QString("12.5"));
        QCOMPARE(levelText(std::nullopt), QString());
    }

    // A depth the survey lacks is left out of its row, never taken as zero, and named in the
    // status line; the depths below it still sum.
    void surveyMissingADepth() {
        // The second survey has no row at 1.0 m. Its relative X is -1 at 0.5 m and 2 at 1.5 m,
        // which sums from the bottom to 2 and then 1.
        std::vector<MdRow> rows;
        add(rows, "2020-03-10 09:00:00", {0.5, 1.0, 1.5}, {0, 0, 0}, {0, 0, 0});
        add(rows, "2020-03-11 09:00:00", {0.5, 1.5}, {-1, 2}, {0, 0});
        // At the third survey, 1.0 m is -9; summed up, 0.5 m is -9 + 0 = -9, which is the largest
        // by size.
        add(rows, "2020-03-12 09:00:00", {0.5, 1.0, 1.5}, {0, -9, 0}, {0, 0, 0});
        const Series s = compute("K1", rows, kMarch, {});
        QCOMPARE(s.depths, std::vector<double>({0.5, 1.0, 1.5}));
        const Survey& gap = s.surveys[1];
        QCOMPARE(gap.depths, std::vector<double>({0.5, 1.5}));
        QCOMPARE(values(gap.x), QString("1.00 2.00"));
        // indexOf returns -1 for a depth the survey has no row at.
        QCOMPARE(gap.indexOf(1.0), -1);
        QCOMPARE(gap.missingDepths, std::vector<double>({1.0}));
        const Summary sum = summarize(s, {});
        QCOMPARE(sum.rows[1].of(Quantity::X).value, 2.0);
        QCOMPARE(sum.rows[1].of(Quantity::X).depth, 1.5);
        QCOMPARE(sum.rows[2].of(Quantity::X).value, -9.0);
        const QString status = statusText(s, sum, {});
        // The status line names the survey time to the minute and the missing depth to one
        // decimal.
        QVERIFY2(status.contains("2020-03-11 09:00 缺 1.0 m"), qPrintable(status));
        // The displacement-time line at 1.0 m passes over that survey.
        const TimeChartData chart =
            DisplacementTimeChart::build(s, {1.0}, Quantity::X, LevelPair{});
        // Only the reference and the third survey have points at 1.0 m, so the line has two points
        // and the second is -9.
        QCOMPARE(int(chart.lines[0].points.size()), 2);
        QCOMPARE(chart.lines[0].points[1].second, -9.0);
        // Only the survey that lacks a depth is named; the complete third survey is not.
        QVERIFY(!status.contains("2020-03-12"));
    }

    // Uneven gaps between surveys stay uneven on the time axis; a long period has its ticks
    // at midnights.
    void realTimeAxis() {
        // The gaps are one day and then two days, so the second pixel gap must be twice the first,
        // within one pixel of rounding.
        std::vector<MdRow> rows;
        add(rows, "2020-03-10 09:00:00", {0.5}, {0}, {0});
        add(rows, "2020-03-11 09:00:00", {0.5}, {1}, {0});
        add(rows, "2020-03-13 09:00:00", {0.5}, {2}, {0});
        const TimeChartData chart =
            DisplacementTimeChart::build(compute("K1", rows, kMarch, {}), {0.5}, Quantity::X, {});
        const QSize size(940, 540);
        int x[3];
        for (int i = 0; i < 3; ++i)
            x[i] = DisplacementTimeChart::pointOf(chart, size,
                                                  chart.lines[0].points[size_t(i)].first, 0)
                       .x();
        // The earliest survey sits on the plot's left edge.
        QCOMPARE(x[0], DisplacementTimeChart::plotRect(size).left());
        QVERIFY(std::abs((x[2] - x[1]) - 2 * (x[1] - x[0])) <= 1);
        const auto ticks = DisplacementTimeChart::timeTicks(chart);
        // Ticks fall on UTC midnights between the first and last survey: the 11th through the
        // 13th.
        QCOMPARE(ticks.front().first, QDateTime(QDate(2020, 3, 11), QTime(0, 0), Qt::UTC));
        QCOMPARE(ticks.back().first, QDateTime(QDate(2020, 3, 13), QTime(0, 0), Qt::UTC));
    }

    // A lone survey is its own reference, so every relative value is zero.
    void oneSurveyOnly() {
        std::vector<MdRow> rows;
        add(rows, "2020-03-10 09:00:00", {0.5, 1.0}, {3, 4}, {1, 1});
        const Series s = compute("K1", rows, kMarch, {});
        const Summary sum = summarize(s, {});
        QCOMPARE(int(sum.rows.size()), 1);
        const SummaryRow& r = sum.rows[0];
        // Zero days, zero resultant, and no direction, change or rate.
        QCOMPARE(r.days, 0.0);
        QCOMPARE(r.of(Quantity::Resultant).value, 0.0);
        QVERIFY(!r.direction);
        QVERIFY(!r.change[0] && !r.rate[0]);
        // The seven cells from the direction onward are all empty.
        QCOMPARE(summaryCells(s, r).mid(10), QStringList({"", "", "", "", "", "", ""}));
        QVERIFY(
            statusText(s, sum, {}).startsWith("测孔 K1：1 次测量，参考测量 2020-03-10 09:00。"));
    }

    void noSurveys() {
        // An empty row set gives an empty series, and the status line says the hole has no surveys
        // in the period.
        const Series s = compute("K1", {}, kMarch, {});
        QVERIFY(s.empty());
        QCOMPARE(statusText(s, summarize(s, {}), {}), QString("测孔 K1 在此时段内没有测量。"));
    }

    // A depth the reference lacks keeps its own half-differences.
    void referenceLackingADepth() {
        // The reference has only 0.5 m. The later survey's dx is 2 - 1 = 1 at 0.5 m and its own 5
        // at 1.0 m. Summed from the bottom, X is 5 then 6, and Y is -1 then -1 + 0 = -1.
        std::vector<MdRow> rows;
        add(rows, "2020-03-10 09:00:00", {0.5}, {1}, {1});
        add(rows, "2020-03-11 09:00:00", {0.5, 1.0}, {2, 5}, {1, -1});
        const Series s = compute("K1", rows, kMarch, {});
        QCOMPARE(values(s.surveys[1].dx), QString("1.00 5.00"));
        QCOMPARE(values(s.surveys[1].x), QString("6.00 5.00"));
        QCOMPARE(values(s.surveys[1].y), QString("-1.00 -1.00"));
    }

    // The reference: the remembered survey (also outside the period), else the first of the
    // period; a remembered survey without rows falls back to the first and says so.
    void referenceChoiceFromTheDatabase_data() {
        // K1 has surveys on Feb 20 (subx 5), Mar 10 09:05 (1) and Mar 12 14:30 (3); Mar 11 exists
        // only for K2. The last X is 3 minus the reference's value: 2, 0, -2, and 2 after the
        // fallback to Mar 10.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("lastX"); // of the last survey at 0.5 m
        QTest::newRow("none remembered")
            << "" << int(ReferenceSource::FirstSurvey) << "2020-03-10 09:05:00"
            << "2.00";
        QTest::newRow("inside the period")
            << "2020-03-12 14:30:00" << int(ReferenceSource::Setting) << "2020-03-12 14:30:00"
            << "0.00";
        QTest::newRow("before the period")
            << "2020-02-20 9:00:00" << int(ReferenceSource::Setting) << "2020-02-20 09:00:00"
            << "-2.00";
        QTest::newRow("without rows")
            << "2020-03-11 00:00:00" << int(ReferenceSource::SettingNoData) << "2020-03-10 09:05:00"
            << "2.00";
    }
    void referenceChoiceFromTheDatabase() {
        QFETCH(QString, setting);
        QFETCH(int, source);
        QFETCH(QString, reference);
        QFETCH(QString, lastX);
        TestSupport::ProgramDir dir;
        Database db;
        QVERIFY(db.open(dir.path()));
        const auto store = [&](const QString& hole, const QString& time0, double subx) {
            MdFixture::store(db, MdFixture::pairOf(hole, "P1", time0, 1.0, {0.5}, {subx}, {0}));
        };
        store("K1", "2020-02-20 09:00:00", 5);
        store("K1", "2020-03-10 09:05:00", 1);
        store("K1", "2020-03-12 14:30:00", 3);
        store("K2", "2020-03-11 00:00:00", 9);
        SettingsFile settings(dir.file("系统配置.ini"));
        if (!setting.isEmpty())
            QVERIFY(settings.writeString(kZeroSection, "K1", setting));
        // The hole is asked for with surrounding spaces, and the K1 entry must still be found.
        const QString remembered = rememberedReference(settings, " K1 ").value_or(QString());
        const Series s = load(db, "K1", kMarch, remembered);
        QCOMPARE(int(s.source), source);
        QCOMPARE(s.referenceTime, reference);
        // Only Mar 10 and Mar 12 belong to K1 within March; the February reference is not a listed
        // survey.
        QCOMPARE(int(s.surveys.size()), 2); // the surveys of the period only
        QCOMPARE(mmText(s.surveys.back().x[0]), lastX);
    }
};

QTEST_GUILESS_MAIN(MonitoringComputationTest)
#include "monitoring_computation_test.moc"
