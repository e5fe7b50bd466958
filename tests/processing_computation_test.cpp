// The pair computation on a real store: the arithmetic in single precision and its written
// texts, matching the passes by depth, what a recomputation replaces, and a failure in the
// middle of a pair's write.
#include "processing/PairComputation.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "support/SurveyFixture.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>
#include <random>

using namespace PairComputation;
using SurveyFixture::addReading;
using SurveyFixture::resultsOf;

namespace {
const QString kT0 = QStringLiteral("2021-03-01 10:00:00");
const QString kT180 = QStringLiteral("2021-03-01 10:20:00");

Pair pairOf(const QString& n0, const QString& t0, const QString& n180, const QString& t180,
            float holeDepth = 20) {
    return {n0, t0, n180, t180, QStringLiteral("北孔"), holeDepth};
}
} // namespace

class ProcessingComputationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir;
    std::unique_ptr<Database> db;

    int mdCount() { return SurveyFixture::count(*db, "select count(*) from md"); }

private slots:
    void init() {
        dir = std::make_unique<TestSupport::ProgramDir>();
        db = std::make_unique<Database>();
        QVERIFY(db->open(dir->path()));
    }
    void cleanup() {
        db.reset();
        dir.reset();
    }

    // Depths 0.5 and 1.0: the deepest row first, running sums for vertical pairing, the
    // half-differences themselves for profile pairing.
    void arithmeticExample_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("vertical") << int(Mode::Vertical)
                                  << QStringList{"1.0 7.00 1.00 7.00 1.00 13.00 0.00",
                                                 "0.5 3.00 -2.00 10.00 -1.00 7.00 0.00"};
        QTest::newRow("profile") << int(Mode::Profile)
                                 << QStringList{"1.0 7.00 1.00 7.00 1.00 13.00 0.00",
                                                "0.5 3.00 -2.00 3.00 -2.00 7.00 0.00"};
    }
    void arithmeticExample() {
        QFETCH(int, mode);
        QFETCH(QStringList, rows);
        addReading(*db, "A", kT0, 1, 0.5, 10, -2);
        addReading(*db, "A", kT0, 1, 1.0, 20, 1);
        addReading(*db, "B", kT180, 1, 0.5, 4, 2);
        addReading(*db, "B", kT180, 1, 1.0, 6, -1);
        const Outcome o = store(*db, pairOf("A", kT0, "B", kT180, 1), Mode(mode));
        QCOMPARE(o.rows, 2);
        QCOMPARE(o.skippedDepths, 0);
        QCOMPARE(resultsOf(*db, "A", kT0), rows);
        db->OpenSQL1("select holename,number180,time180,holedepth from md");
        QCOMPARE(db->field(0).toString(), QString("北孔"));
        QCOMPARE(db->field(1).toString(), QString("B"));
        QCOMPARE(db->field(2).toString(), kT180);
        QCOMPARE(db->field(3).toDouble(), 1.0);
    }

    // Single precision decides, and halves round away from zero: 0.01 is 0.0099999998 in
    // single precision, so its half writes 0.00 (0.01 in double precision); 0.25 / 2 is
    // exactly 0.125 and writes 0.13, -0.125 writes -0.13.
    void writtenTexts_data() {
        QTest::addColumn<double>("x0");
        QTest::addColumn<double>("x180");
        QTest::addColumn<QString>("subx");
        QTest::addColumn<QString>("sumx");
        QTest::newRow("single") << 0.01 << 0.0 << "0.00"
                                << "0.00";
        QTest::newRow("half up") << 0.25 << 0.0 << "0.13"
                                 << "0.13";
        QTest::newRow("half down") << 0.0 << 0.25 << "-0.13"
                                   << "0.13";
        QTest::newRow("no minus zero") << -0.001 << 0.0 << "0.00"
                                       << "0.00";
    }
    void writtenTexts() {
        QFETCH(double, x0);
        QFETCH(double, x180);
        QFETCH(QString, subx);
        QFETCH(QString, sumx);
        addReading(*db, "A", kT0, 1, 0.5, x0, 0);
        addReading(*db, "B", kT180, 1, 0.5, x180, 0);
        store(*db, pairOf("A", kT0, "B", kT180), Mode::Vertical);
        const QStringList row = resultsOf(*db, "A", kT0).value(0).split(' ');
        QCOMPARE(row.value(1), subx);
        QCOMPARE(row.value(3), subx);
        QCOMPARE(row.value(5), sumx);
        db->OpenSQL1("select subx from md");
        QVERIFY(!std::signbit(db->field(0).toDouble()) || subx.startsWith('-'));
    }

    // With the same depths in both passes, matching by depth stores exactly what matching
    // by position does.
    void sameDepthsGiveWhatPositionsGive() {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> value(-250, 250);
        Statement ins(*db);
        SurveyFixture::prepareInsert(ins);
        std::vector<float> x0, y0, x180, y180;
        const int n = 60;
        for (int k = 0; k < n; ++k) {
            x0.push_back(float(std::round(value(rng) * 100) / 100));
            y0.push_back(float(std::round(value(rng) * 100) / 100));
            x180.push_back(float(std::round(value(rng) * 100) / 100));
            y180.push_back(float(std::round(value(rng) * 100) / 100));
        }
        SurveyFixture::addSurvey(
            ins, "A", kT0, n, 0.5, [&](int k) { return double(x0[k]); },
            [&](int k) { return double(y0[k]); });
        SurveyFixture::addSurvey(
            ins, "B", kT180, n, 0.5, [&](int k) { return double(x180[k]); },
            [&](int k) { return double(y180[k]); });
        store(*db, pairOf("A", kT0, "B", kT180), Mode::Vertical);

        QStringList expected;
        float addx = 0, addy = 0;
        for (int j = n - 1; j >= 0; --j) {
            const float subx = (x0[j] - x180[j]) / 2, suby = (y0[j] - y180[j]) / 2;
            addx = j == n - 1 ? subx : addx + subx;
            addy = j == n - 1 ? suby : addy + suby;
            const auto t = [](float v) { return QString::number(v, 'f', 2); };
            expected << QString::number(0.5 * (j + 1), 'f', 1) + ' ' + t(subx) + ' ' + t(suby) +
                            ' ' + t(addx) + ' ' + t(addy) + ' ' + t((x0[j] + x180[j]) / 2) + ' ' +
                            t((y0[j] + y180[j]) / 2);
        }
        QCOMPARE(resultsOf(*db, "A", kT0), expected);
    }

    // A 0° pass of 40 readings and a 180° pass holding its 38 shallowest depths: 38 rows,
    // the running sum starting at the 38th depth, two depths reported as skipped.
    void fortyAgainstThirtyEight() {
        Statement ins(*db);
        SurveyFixture::prepareInsert(ins);
        SurveyFixture::addSurvey(ins, "A", kT0, 40);
        SurveyFixture::addSurvey(ins, "B", kT180, 38, 0.5, [](int k) { return 8.0 + k; });
        const Outcome o = store(*db, pairOf("A", kT0, "B", kT180), Mode::Vertical);
        QCOMPARE(o.rows, 38);
        QCOMPARE(o.skippedDepths, 2);
        const QStringList rows = resultsOf(*db, "A", kT0);
        QCOMPARE(rows.size(), 38);
        QCOMPARE(rows.first(), QString("19.0 1.00 0.00 1.00 0.00 46.00 13.50"));
        QCOMPARE(rows.last(), QString("0.5 1.00 0.00 38.00 0.00 9.00 -5.00"));
    }

    // A 180° pass lacking 1.0 m: every other depth still pairs with its own depth.
    void missingMiddleDepthIsSkipped() {
        for (double d : {0.5, 1.0, 1.5, 2.0})
            addReading(*db, "A", kT0, 2, d, 10 * d, 0);
        for (double d : {0.5, 1.5, 2.0})
            addReading(*db, "B", kT180, 2, d, 2 * d, 0);
        const Outcome o = store(*db, pairOf("A", kT0, "B", kT180), Mode::Vertical);
        QCOMPARE(o.skippedDepths, 1);
        QCOMPARE(resultsOf(*db, "A", kT0), (QStringList{"2.0 8.00 0.00 8.00 0.00 12.00 0.00",
                                                        "1.5 6.00 0.00 14.00 0.00 9.00 0.00",
                                                        "0.5 2.00 0.00 16.00 0.00 3.00 0.00"}));
    }

    // Depths equal to 0.001 m pair; marked readings take no part.
    void depthsMatchToTheMillimetre() {
        const std::vector<Reading> pass0{{0.5, 1, 0}, {1.0, 2, 0}, {1.5, 3, 0}};
        const std::vector<Reading> pass180{{0.5004, 1, 0}, {1.0012, 2, 0}, {1.5, 3, 0}};
        const Computed c = compute(pass0, pass180, Mode::Profile);
        QCOMPARE(int(c.rows.size()), 2);
        QCOMPARE(c.skippedDepths, 2);
        QCOMPARE(c.rows[0].depth, 1.5f);
        QCOMPARE(c.rows[1].depth, 0.5f);

        addReading(*db, "A", kT0, 1, 0.5, 1, 1);
        addReading(*db, "A", kT0, 1, 1.0, 1, 1, QString("已删除"));
        addReading(*db, "A", kT0, 1, 1.5, 1, 1, QString(""));
        QCOMPARE(int(readPass(*db, "A", kT0).size()), 2);
    }

    // Times are the stored ones: a survey taken at 10:05:22 is computed like any other.
    void timesWithSeconds() {
        const QString t0 = "2021-03-01 10:05:22", t180 = "2021-03-01 10:25:41";
        addReading(*db, "A", t0, 1, 0.5, 10, 0);
        addReading(*db, "B", t180, 1, 0.5, 4, 0);
        QCOMPARE(store(*db, pairOf("A", t0, "B", t180), Mode::Vertical).rows, 1);
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from md where time0=? and time180=?",
                                      {t0, t180}),
                 1);
    }

    // Computing A with C removes the results of A with B, and those naming C in either role.
    void recomputingReplacesEarlierPairs() {
        const QString tB = "2021-03-02 09:00:00", tC = "2021-03-03 09:00:00";
        for (const auto& [n, t] : {std::pair{"A", kT0}, {"B", tB}, {"C", tC}})
            addReading(*db, n, t, 1, 0.5, 1, 1);
        SurveyFixture::addResult(*db, "北孔", "A", kT0, "B", tB);
        SurveyFixture::addResult(*db, "北孔", "X", "2020-01-01 00:00:00", "C", tC);
        SurveyFixture::addResult(*db, "北孔", "Y", "2020-01-01 00:00:00", "Z", tB);
        store(*db, pairOf("A", kT0, "C", tC), Mode::Vertical);
        db->OpenSQL1("select number0,number180 from md order by rowid");
        QStringList pairs;
        for (; !db->eof(); db->next())
            pairs << db->field(0).toString() + db->field(1).toString();
        QCOMPARE(pairs, (QStringList{"YZ", "AC"}));
    }

    // A pair with no unmarked readings only loses its earlier results.
    void noReadingsOnlyRemoves() {
        SurveyFixture::addResult(*db, "北孔", "A", kT0, "B", kT180);
        QCOMPARE(store(*db, pairOf("A", kT0, "B", kT180), Mode::Vertical).rows, 0);
        QCOMPARE(mdCount(), 0);
    }

    // A failure while the new rows go in leaves the pair's earlier results as they were.
    void failureMidWriteKeepsEarlierResults() {
        for (double d : {0.5, 1.0, 1.5}) {
            addReading(*db, "A", kT0, 2, d, 10, 0);
            addReading(*db, "B", kT180, 2, d, 4, 0);
        }
        SurveyFixture::addResult(*db, "旧孔", "A", kT0, "B", kT180, 0.5);
        SurveyFixture::addResult(*db, "旧孔", "A", kT0, "B", kT180, 1.0);
        TestSupport::failWhen(*db, "fail_md", "insert", "md", "new.depth=1.0", "disk full");
        QVERIFY_THROWS_EXCEPTION(DbError, store(*db, pairOf("A", kT0, "B", kT180), Mode::Vertical));
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from md where holename='旧孔'"), 2);
        QCOMPARE(mdCount(), 2);
        QVERIFY(!db->inTransaction());
    }

    // The pairs of a run share one commit. When that commit fails (another program is reading
    // the file), no pair is stored and the failure says so: no pair is reported as kept.
    void failedCommitStoresNoPair() {
        for (double d : {0.5, 1.0}) {
            addReading(*db, "A", kT0, 2, d, 10, 0);
            addReading(*db, "B", kT180, 2, d, 4, 0);
            addReading(*db, "C", "2021-03-02 10:00:00", 2, d, 10, 0);
            addReading(*db, "D", "2021-03-02 10:20:00", 2, d, 4, 0);
        }
        SurveyFixture::addResult(*db, "旧孔", "A", kT0, "B", kT180, 0.5);
        Database writer;
        writer.setBusyTimeout(50); // the reader does not let go: no need to wait long
        QVERIFY(writer.openFile(db->filePath()));
        Database reader;
        QVERIFY(reader.openFile(db->filePath()));
        reader.ExecSQL1("begin");
        reader.OpenSQL1("select count(*) from md");
        try {
            storeAll(writer,
                     {pairOf("A", kT0, "B", kT180),
                      pairOf("C", "2021-03-02 10:00:00", "D", "2021-03-02 10:20:00")},
                     Mode::Vertical);
            QFAIL("the commit went through");
        } catch (const RunFailure& e) {
            QCOMPARE(e.failedPair(), -1);
            QCOMPARE(e.stored(), 0);
            QVERIFY(e.text().contains("locked"));
        }
        reader.ExecSQL1("rollback");
        QVERIFY(!writer.inTransaction());
        QCOMPARE(mdCount(), 1);
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from md where holename='旧孔'"), 1);
    }

    // A failing pair after good ones: the ones before it are stored and counted.
    void failingPairCountsTheStoredOnes() {
        if (TestSupport::onServer())
            QSKIP("the failure is made with an SQLite trigger");
        for (double d : {0.5, 1.0}) {
            addReading(*db, "A", kT0, 2, d, 10, 0);
            addReading(*db, "B", kT180, 2, d, 4, 0);
            addReading(*db, "C", "2021-03-02 10:00:00", 2, d, 10, 0);
            addReading(*db, "D", "2021-03-02 10:20:00", 2, d, 4, 0);
        }
        db->ExecSQL1("create trigger fail_md before insert on md when new.number0='C' "
                     "begin select raise(abort,'disk full'); end");
        try {
            storeAll(*db,
                     {pairOf("A", kT0, "B", kT180),
                      pairOf("C", "2021-03-02 10:00:00", "D", "2021-03-02 10:20:00")},
                     Mode::Vertical);
            QFAIL("the second pair went through");
        } catch (const RunFailure& e) {
            QCOMPARE(e.failedPair(), 1);
            QCOMPARE(e.stored(), 1);
        }
        QCOMPARE(mdCount(), 2);
    }
};

QTEST_GUILESS_MAIN(ProcessingComputationTest)
#include "processing_computation_test.moc"
