// The bias-shift estimate and the applying of kept corrections to a relative profile, on
// profiles made from known movements and known shifts.
#include "corrections/CorrectionText.h"
#include "monitoring/BiasShift.h"
#include "query/ResultQuery.h"
#include "store/Correction.h"
#include "store/Database.h"
#include "support/MdFixture.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <cmath>
#include <functional>

namespace {

// A survey as the relative view gives it: per depth the half-differences (a true movement
// plus the shift), each stored to 0.01 mm, summed from the deepest reading upwards in single
// precision.
struct Built {
    RelativeProfile profile;
    std::vector<double> trueX; // the cumulative movement without the shift, per depth
};

Built build(const std::vector<double>& depths, double shift,
            const std::function<double(double)>& movement, double holedepth) {
    Built b;
    b.profile.number0 = "P1";
    b.profile.time0 = "2024-05-01 09:05:00";
    b.profile.holedepth = holedepth;
    const size_t n = depths.size();
    b.profile.depths.resize(n);
    b.trueX.resize(n);
    float sum = 0, trueSum = 0;
    for (size_t k = n; k-- > 0;) {
        const double half = std::round((movement(depths[k]) + shift) * 100) / 100;
        sum += float(half);
        trueSum += float(std::round(movement(depths[k]) * 100) / 100);
        b.profile.depths[k] = {depths[k], double(sum), 0.25};
        b.trueX[k] = trueSum;
    }
    return b;
}

std::vector<double> evenDepths(double step, double bottom) {
    std::vector<double> out;
    for (int k = 1; k * step <= bottom + 1e-9; ++k)
        out.push_back(k * step);
    return out;
}

// A shear zone between 5 and 8 m: 0.3 mm per reading there, nothing elsewhere.
double shearZone(double depth) {
    return depth >= 5 && depth <= 8 ? 0.3 : 0.0;
}

RelativeProfile threeDepths() {
    RelativeProfile p;
    p.number0 = "P1";
    p.time0 = "2024-05-01 09:05:00";
    p.depths = {{1.0, 0.6, 1.5}, {2.0, 0.4, 1.0}, {3.0, 0.2, 0.5}};
    return p;
}

} // namespace

class MonitoringBiasShiftTest : public QObject {
    Q_OBJECT

private slots:
    void estimateRecoversTheShift_data() {
        QTest::addColumn<std::vector<double>>("depths");
        QTest::addColumn<double>("shift");
        QTest::addColumn<bool>("defaultRange");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");

        const std::vector<double> even = evenDepths(0.5, 50);
        std::vector<double> gap = even;
        gap.erase(std::find(gap.begin(), gap.end(), 45.0));
        QTest::newRow("bottom fifth") << even << 0.05 << true << 0.0 << 0.0;
        QTest::newRow("negative shift") << even << -0.12 << true << 0.0 << 0.0;
        QTest::newRow("small shift") << even << 0.01 << true << 0.0 << 0.0;
        QTest::newRow("range in the middle, given upside down")
            << even << 0.07 << false << 30.0 << 20.0;
        QTest::newRow("reading missing in the range") << gap << 0.05 << true << 0.0 << 0.0;
        QTest::newRow("200 depths") << evenDepths(0.5, 100) << 0.03 << true << 0.0 << 0.0;
    }
    void estimateRecoversTheShift() {
        QFETCH(std::vector<double>, depths);
        QFETCH(double, shift);
        QFETCH(bool, defaultRange);
        QFETCH(double, top);
        QFETCH(double, bottom);
        const Built b = build(depths, shift, shearZone, depths.back());
        const StableRange range =
            defaultRange ? BiasShift::defaultStableRange(b.profile) : StableRange{top, bottom};

        const std::optional<BiasShift::Estimate> e =
            BiasShift::estimate(b.profile, CorrectionAxis::X, range);
        QVERIFY(e);
        QVERIFY2(std::abs(e->constant - shift) <= 0.01 * std::abs(shift),
                 qPrintable(QString::number(e->constant, 'g', 9)));
        QVERIFY(e->readings >= 2);
        QVERIFY(e->spreadBefore > 0.1);
        QVERIFY(e->spreadAfter <= 0.01);

        // Side by side: the uncorrected values as given, the corrected ones flat in the range
        // and the true movement everywhere (the shear zone stays, the lean goes).
        const std::vector<BiasShift::ComparedDepth> both =
            BiasShift::compare(b.profile, CorrectionAxis::X, e->constant);
        QCOMPARE(both.size(), depths.size());
        double lo = 1e9, hi = -1e9;
        for (size_t k = 0; k < both.size(); ++k) {
            QCOMPARE(both[k].depth, depths[k]);
            QCOMPARE(both[k].uncorrected, b.profile.depths[k].x);
            QVERIFY2(std::abs(both[k].corrected - b.trueX[k]) < 0.005,
                     qPrintable(QString("depth %1: %2 against %3")
                                    .arg(depths[k])
                                    .arg(both[k].corrected)
                                    .arg(b.trueX[k])));
            if (e->range.contains(both[k].depth)) {
                lo = std::min(lo, both[k].corrected);
                hi = std::max(hi, both[k].corrected);
            }
        }
        QVERIFY2(hi - lo <= 0.01, qPrintable(QString::number(hi - lo)));
    }

    // The whole road: results stored as the pair computation stores them (to 0.01 mm), made
    // relative to the reference survey by the result query, read back as a profile. The
    // second survey's probe carried 0.05 mm more in X and 0.02 mm less in Y than the first's.
    void shiftInStoredResultsIsFoundThroughTheRelativeView() {
        TestSupport::ProgramDir dir;
        Database db;
        QVERIFY(db.open(dir.path()));
        const std::vector<double> depths = evenDepths(0.5, 30);
        std::vector<double> subx0, suby0, subx1, suby1;
        for (const double d : depths) {
            subx0.push_back(d < 10 ? 0.12 : -0.07);
            suby0.push_back(0.03);
            subx1.push_back(subx0.back() + shearZone(d) + 0.05);
            suby1.push_back(suby0.back() - 0.02);
        }
        MdFixture::store(
            db, MdFixture::pairOf("K1", "P1", "2024-05-01 09:05:00", 30, depths, subx0, suby0));
        MdFixture::store(
            db, MdFixture::pairOf("K1", "P1", "2024-06-01 10:00:00", 30, depths, subx1, suby1));
        const ResultQuery::RelativeResult relative = ResultQuery::readRelative(
            db, "K1", {"2024-05-01 00:00:00", "2024-07-01 00:00:00"}, "2024-05-01 09:05:00");
        QCOMPARE(relative.outcome, ResultQuery::RelativeOutcome::Filled);

        RelativeProfile p;
        p.number0 = "P1";
        p.time0 = "2024-06-01 10:00:00";
        p.holedepth = 30;
        for (const ResultQuery::TempRow& row : relative.view.rows)
            if (row.cells[2] == p.time0)
                p.depths.push_back(
                    {row.cells[6].toDouble(), row.cells[9].toDouble(), row.cells[10].toDouble()});
        QCOMPARE(p.depths.size(), depths.size());

        const StableRange range = BiasShift::defaultStableRange(p);
        const auto x = BiasShift::estimate(p, CorrectionAxis::X, range);
        const auto y = BiasShift::estimate(p, CorrectionAxis::Y, range);
        QVERIFY(x && y);
        QVERIFY2(std::abs(x->constant - 0.05) <= 0.0005, qPrintable(QString::number(x->constant)));
        QVERIFY2(std::abs(y->constant + 0.02) <= 0.0002, qPrintable(QString::number(y->constant)));

        // Corrected, the X profile is the shear zone alone: 2.1 mm above 5 m (seven readings
        // of 0.3 between 5 and 8 m), nothing below 8 m; Y is flat at zero.
        Correction cx;
        cx.number0 = "P1";
        cx.time0 = p.time0;
        cx.constant = x->constant;
        Correction cy = cx;
        cy.axis = CorrectionAxis::Y;
        cy.constant = y->constant;
        const CorrectedProfile c = Corrections::apply(p, {cx, cy});
        for (const RelativeDepth& d : c.profile.depths) {
            const double expected = d.depth < 5    ? 2.1
                                    : d.depth <= 8 ? 0.3 * ((8 - d.depth) / 0.5 + 1)
                                                   : 0;
            QVERIFY2(
                std::abs(d.x - expected) < 0.01,
                qPrintable(QString("%1 m: %2 against %3").arg(d.depth).arg(d.x).arg(expected)));
            QVERIFY(std::abs(d.y) < 0.01);
        }
    }

    void surveyWithoutShiftGetsNearZero() {
        const Built b = build(evenDepths(0.5, 50), 0.0, shearZone, 50);
        const auto e = BiasShift::estimate(b.profile, CorrectionAxis::X,
                                           BiasShift::defaultStableRange(b.profile));
        QVERIFY(e);
        QVERIFY(std::abs(e->constant) < 1e-4);
        // Y is constant 0.25 everywhere: flat, so nothing to remove either.
        const auto y = BiasShift::estimate(b.profile, CorrectionAxis::Y,
                                           BiasShift::defaultStableRange(b.profile));
        QVERIFY(y);
        QVERIFY(std::abs(y->constant) < 1e-9);
    }

    void defaultRangeIsTheBottomFifth_data() {
        QTest::addColumn<double>("holedepth");
        QTest::addColumn<double>("deepest");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::newRow("hole depth") << 50.0 << 49.5 << 40.0 << 50.0;
        QTest::newRow("no hole depth") << 0.0 << 30.0 << 24.0 << 30.0;
        QTest::newRow("readings deeper than the hole depth") << 20.0 << 25.0 << 20.0 << 25.0;
    }
    void defaultRangeIsTheBottomFifth() {
        QFETCH(double, holedepth);
        QFETCH(double, deepest);
        QFETCH(double, top);
        QFETCH(double, bottom);
        RelativeProfile p;
        p.holedepth = holedepth;
        p.depths = {{0.5, 0, 0}, {deepest, 0, 0}};
        const StableRange r = BiasShift::defaultStableRange(p);
        QCOMPARE(r.top, top);
        QCOMPARE(r.bottom, bottom);
    }

    // A line needs two readings: fewer gives no proposal rather than a made-up one.
    void tooFewReadingsGiveNoEstimate_data() {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::newRow("none in range") << 10.0 << 20.0;
        QTest::newRow("one in range") << 2.5 << 3.5;
    }
    void tooFewReadingsGiveNoEstimate() {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QVERIFY(!BiasShift::estimate(threeDepths(), CorrectionAxis::X, {top, bottom}));
        QVERIFY(!BiasShift::estimate(RelativeProfile{}, CorrectionAxis::X, {0, 100}));
    }

    // Hand-worked: 0.2 per reading leaves nothing of X; Y is not touched. The order in which
    // the depths come does not matter.
    void removeShiftCountsReadingsFromTheBottom() {
        RelativeProfile p = threeDepths();
        std::reverse(p.depths.begin(), p.depths.end());
        Corrections::removeShift(p, CorrectionAxis::X, 0.2);
        for (const RelativeDepth& d : p.depths) {
            QVERIFY(std::abs(d.x) < 1e-12);
            QCOMPARE(d.y, d.depth == 1.0 ? 1.5 : d.depth == 2.0 ? 1.0 : 0.5);
        }
        RelativeProfile q = threeDepths();
        Corrections::removeShift(q, CorrectionAxis::Y, 0.5);
        QCOMPARE(q.depths[0].y, 0.0);
        QCOMPARE(q.depths[2].y, 0.0);
        QCOMPARE(q.depths[0].x, 0.6);
    }

    // Only corrections in force for this very survey (point number in any letter case, time
    // in any written form) and of a known kind are taken off.
    void applyTakesOffWhatIsInForceForTheSurvey() {
        Correction mine;
        mine.id = 1;
        mine.number0 = "p1";
        mine.time0 = "2024-05-01 9:05";
        mine.axis = CorrectionAxis::X;
        mine.constant = 0.2;
        Correction off = mine;
        off.id = 2;
        off.inForce = false;
        off.constant = 5;
        Correction other = mine;
        other.id = 3;
        other.time0 = "2024-05-02 09:05:00";
        Correction unknownKind = mine;
        unknownKind.id = 4;
        unknownKind.kind = "别的";
        Correction y = mine;
        y.id = 5;
        y.axis = CorrectionAxis::Y;
        y.constant = -0.1;

        const CorrectedProfile none = Corrections::apply(threeDepths(), {off, other, unknownKind});
        QVERIFY(!none.corrected());
        QCOMPARE(none.profile.depths[0].x, 0.6);

        const CorrectedProfile c =
            Corrections::apply(threeDepths(), {off, mine, other, unknownKind, y});
        QVERIFY(c.corrected());
        QCOMPARE(c.applied.size(), size_t(2));
        QCOMPARE(c.applied[0].id, qint64(1));
        QCOMPARE(c.applied[1].id, qint64(5));
        const double xs[] = {0.0, 0.0, 0.0};
        const double ys[] = {1.8, 1.2, 0.6};
        for (size_t k = 0; k < 3; ++k) {
            QVERIFY(std::abs(c.profile.depths[k].x - xs[k]) < 1e-12);
            QVERIFY(std::abs(c.profile.depths[k].y - ys[k]) < 1e-12);
        }
        QCOMPARE(Corrections::kCorrectedMark, QString("已修正"));
    }
};

QTEST_GUILESS_MAIN(MonitoringBiasShiftTest)
#include "monitoring_biasshift_test.moc"
