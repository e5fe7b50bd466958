// Checksum statistics: the per-depth checksums, their mean and spread, the verdict against
// the reference survey, and reading them from md, where rows rewritten without half-sums
// must read as having no checksum rather than a checksum of zero.
#include "monitoring/ChecksumStatistics.h"
#include "store/Database.h"
#include "support/MdFixture.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <cmath>

// Registered so that QTest::addColumn and QFETCH can carry a list of half-sums in which some
// depths have none.
Q_DECLARE_METATYPE(std::vector<std::optional<double>>)

namespace {

// A survey whose X half-sums are the given ones; Y the same plus one.
ChecksumSurvey survey(const std::vector<std::optional<double>>& sumx) {
    // The rows are filled in below; point number and time are fixed, since the statistics only
    // look at the rows.
    ChecksumSurvey s{"P1", "2024-05-01 09:05:00", {}};
    for (size_t k = 0; k < sumx.size(); ++k) {
        std::optional<double> y;
        if (sumx[k])
            y = *sumx[k] + 1;
        // Depths run 0.5, 1.0, 1.5 … by row index, so the rows' depths can be checked from their
        // positions. A missing X half-sum leaves Y missing too.
        s.rows.push_back({0.5 * double(k + 1), sumx[k], y});
    }
    return s;
}

} // namespace

class MonitoringChecksumTest : public QObject {
    Q_OBJECT

private slots:
    // Hand-worked: half-sums 1, 2, 3 are checksums 2, 4, 6: mean 4, sample deviation 2.
    void statisticsOfOneSurvey() {
        // Y half-sums are 2, 3, 4, so Y's checksums are 4, 6, 8: mean 6 and the same deviation of
        // 2.
        const SurveyChecksum c = ChecksumStatistics::of(survey({1.0, 2.0, 3.0}));
        QVERIFY(c.present());
        QCOMPARE(c.x.points.size(), size_t(3));
        QCOMPARE(c.x.points[1].depth, 1.0);
        QCOMPARE(c.x.points[1].value, 4.0);
        QCOMPARE(c.x.mean, 4.0);
        QCOMPARE(c.x.standardDeviation, 2.0);
        QCOMPARE(c.y.mean, 6.0);
        QCOMPARE(c.y.standardDeviation, 2.0);

        // A single checksum of 3 has no spread to measure, and the deviation comes out 0 rather
        // than undefined.
        const SurveyChecksum one = ChecksumStatistics::of(survey({1.5}));
        QCOMPARE(one.x.mean, 3.0);
        QCOMPARE(one.x.standardDeviation, 0.0);
    }

    // Depths without half-sums are left out, never counted as zero.
    void depthsWithoutHalfSumsAreLeftOut() {
        const SurveyChecksum c = ChecksumStatistics::of(survey({1.0, std::nullopt, 3.0}));
        QCOMPARE(c.x.points.size(), size_t(2));
        // With the middle depth gone, the points are at 0.5 m and 1.5 m with checksums 2 and 6,
        // and their mean is still 4.
        QCOMPARE(c.x.points[1].depth, 1.5);
        QCOMPARE(c.x.mean, 4.0);

        const SurveyChecksum none = ChecksumStatistics::of(survey({std::nullopt, std::nullopt}));
        QVERIFY(!none.present());
        const SurveyChecksum reference = ChecksumStatistics::of(survey({1.0, 2.0, 3.0}));
        // A survey with no checksums at all is judged NoChecksum before any difference is taken,
        // so no X difference is reported.
        const ChecksumVerdict v = ChecksumStatistics::judge(none, reference);
        QCOMPARE(v.state, ChecksumState::NoChecksum);
        QCOMPARE(v.text(), QString("无校验和"));
        QVERIFY(!v.xDifference);
    }

    // Reference: checksums 2, 4, 6 (mean 4, deviation 2, so the default limit is 6 mm).
    void verdictAgainstTheReference_data() {
        QTest::addColumn<std::vector<std::optional<double>>>("sumx");
        QTest::addColumn<double>("limitMm"); // 0: the default, three deviations
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("xAbnormal");
        QTest::addColumn<QString>("text");
        using V = std::vector<std::optional<double>>;
        const int normal = int(ChecksumState::Normal), abnormal = int(ChecksumState::Abnormal);
        QTest::newRow("same") << V{1.0, 2.0, 3.0} << 0.0 << normal << false << "";
        // Checksums 8, 10, 12 have a mean of 10, exactly 6 above the reference's 4. Meeting the
        // limit still counts as normal.
        QTest::newRow("limit met exactly") << V{4.0, 5.0, 6.0} << 0.0 << normal << false << "";
        QTest::newRow("just past the limit")
            << V{4.01, 5.01, 6.01} << 0.0 << abnormal << true << "校验和异常";
        // Checksums -4, -2, -0.02 have a mean of about -2.007, some 6.007 below 4. The limit
        // applies to the size of the difference in either direction.
        QTest::newRow("past it downwards")
            << V{-2.0, -1.0, -0.01} << 0.0 << abnormal << true << "校验和异常";
        // Checksums 2.6, 4.6, 6.6 have a mean of 4.6, which is 0.6 from the reference and past
        // 0.5. The next row's mean of 4.4 stays within it.
        QTest::newRow("fixed limit in mm")
            << V{1.3, 2.3, 3.3} << 0.5 << abnormal << true << "校验和异常";
        QTest::newRow("within a fixed limit") << V{1.2, 2.2, 3.2} << 0.5 << normal << false << "";
    }
    void verdictAgainstTheReference() {
        QFETCH(std::vector<std::optional<double>>, sumx);
        QFETCH(double, limitMm);
        QFETCH(int, state);
        QFETCH(bool, xAbnormal);
        QFETCH(QString, text);
        const SurveyChecksum reference = ChecksumStatistics::of(survey({1.0, 2.0, 3.0}));
        ChecksumSurvey s = survey(sumx);
        for (ChecksumRow& r : s.rows) // Y stays as the reference's, so only X can be flagged
            r.sumy = 1.0 + r.depth * 2;
        ChecksumLimit limit;
        // Leaving the limit unset tests the default of three reference deviations.
        if (limitMm > 0)
            limit.millimetres = limitMm;
        const ChecksumVerdict v =
            ChecksumStatistics::judge(ChecksumStatistics::of(s), reference, limit);
        QCOMPARE(int(v.state), state);
        QCOMPARE(v.xAbnormal, xAbnormal);
        QVERIFY(!v.yAbnormal);
        QCOMPARE(v.text(), text);
        QVERIFY(v.xDifference);
    }

    void limitIsSettableInDeviations() {
        const SurveyChecksum reference = ChecksumStatistics::of(survey({1.0, 2.0, 3.0}));
        // Y is also 4 higher, with checksums 8, 10, 12 against 4, 6, 8. Both differences are
        // within the default of 6 but past one deviation of 2.
        const SurveyChecksum s = ChecksumStatistics::of(survey({3.0, 4.0, 5.0})); // 4 mm higher
        QCOMPARE(ChecksumStatistics::judge(s, reference).state, ChecksumState::Normal);
        ChecksumLimit one;
        one.sigmas = 1;
        const ChecksumVerdict v = ChecksumStatistics::judge(s, reference, one);
        QCOMPARE(v.state, ChecksumState::Abnormal);
        QVERIFY(v.xAbnormal && v.yAbnormal);
        QCOMPARE(*v.xDifference, 4.0);
    }

    void referenceWithoutChecksumFlagsNothing() {
        // Without reference checksums there is nothing to compare against, so even a checksum of
        // 100 gives no flag and no text.
        const SurveyChecksum reference = ChecksumStatistics::of(survey({std::nullopt}));
        const ChecksumVerdict v =
            ChecksumStatistics::judge(ChecksumStatistics::of(survey({50.0})), reference);
        QCOMPARE(v.state, ChecksumState::NoReference);
        QCOMPARE(v.text(), QString());
    }

    // From md: the fixture stores X0 = 100 + subx and X180 = 100 - subx, so every checksum
    // is 200; a survey rewritten without half-sums has none.
    void readsSurveysFromMd() {
        TestSupport::ProgramDir dir;
        Database db;
        QVERIFY(db.open(dir.path()));
        const std::vector<double> depths{0.5, 1.0, 1.5};
        MdFixture::store(db, MdFixture::pairOf("K1", "P1", "2024-05-01 09:05:00", 1.5, depths,
                                               {0.1, 0.2, 0.3}, {0, 0, 0}));
        MdFixture::store(db, MdFixture::pairOf("K1", "P1", "2024-05-03 10:00:00", 1.5, depths,
                                               {0.1, 0.2, 0.3}, {0, 0, 0}));
        MdFixture::store(db, MdFixture::pairOf("K2", "P9", "2024-05-02 09:05:00", 1.5, depths,
                                               {0.1, 0.2, 0.3}, {0, 0, 0}));
        // Nulling the half-sums of the later K1 survey mimics rows rewritten without them. The K2
        // survey stays out of the K1 query.
        db.ExecSQL1("update md set sumx=null,sumy=null where time0='2024-05-03 10:00:00'");

        const std::vector<ChecksumSurvey> surveys =
            ChecksumStatistics::readSurveys(db, "K1", "2024-05-01 00:00:00", "2024-05-31 00:00:00");
        QCOMPARE(surveys.size(), size_t(2));
        QCOMPARE(surveys[0].time0, QString("2024-05-01 09:05:00"));
        QCOMPARE(surveys[0].rows.size(), size_t(3));
        const SurveyChecksum first = ChecksumStatistics::of(surveys[0]);
        QCOMPARE(first.x.mean, 200.0);
        QCOMPARE(first.y.mean, 200.0);
        const SurveyChecksum rewritten = ChecksumStatistics::of(surveys[1]);
        QVERIFY(!rewritten.present());
        QCOMPARE(ChecksumStatistics::judge(rewritten, first).text(), QString("无校验和"));

        const std::optional<ChecksumSurvey> reference =
            ChecksumStatistics::readSurvey(db, "K1", "2024-05-01 9:05");
        QVERIFY(reference);
        QCOMPARE(reference->rows.size(), size_t(3));
        QVERIFY(!ChecksumStatistics::readSurvey(db, "K1", "2024-05-02 09:05:00"));
    }
};

// The tests need no widgets, only the database and the statistics.
QTEST_GUILESS_MAIN(MonitoringChecksumTest)
#include "monitoring_checksum_test.moc"
