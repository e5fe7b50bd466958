// The result query's statements and computations without widgets: survey colours, period
// rounding, the results and relative views, reversal, the day's survey times, the
// zero-survey setting, writing amendments back, deletions and the raw readings.
#include "common/SettingsFile.h"
#include "query/ResultQuery.h"
#include "query/SurveyColors.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "support/MdFixture.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>

using ResultQuery::Period;

namespace {
// The month shared by most tests. As periodIncludesBothDays checks, its start is the first day's
// midnight and its before bound is the midnight after the last day, so every time on March 31
// falls inside.
const Period kMarch = ResultQuery::periodOf(QDate(2020, 3, 1), QDate(2020, 3, 31));

// QDateTime::fromString gives a local time; rebuilding from its date and time fields with Qt::UTC
// keeps the written clock reading instead of converting it, so the expected values in
// holesAndSpans do not depend on the machine's time zone.
QDateTime at(const QString& text) {
    const QDateTime dt = QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}
} // namespace

// Runs ResultQuery's functions directly against a database and a settings file. init gives every
// test function its own program directory, database and settings, and cleanup releases them, so
// rows written by one test never reach the next.
class QueryResultsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir;
    // Opened anew in each init on that test's directory; the helpers below and every test read and
    // write md and mb through it.
    std::unique_ptr<Database> db;
    // The ini file inside the same directory, passed to zeroSetting, pointNumbersOf and
    // rawReadings.
    std::unique_ptr<SettingsFile> settings;

    // Files one survey pair of md rows, one row per depth, with subx and suby as given. As the
    // expected cells in resultsBuildSurveysAndScales show, the 180° pass gets the same point
    // number ten minutes later, addx and addy are sums of the half-differences from the deepest
    // row upward, and sumx and sumy are 100.
    void survey(const QString& number0, const QString& time0, const std::vector<double>& depths,
                const std::vector<double>& subx, const std::vector<double>& suby,
                const QString& hole = "K1", double holedepth = 2.0) {
        MdFixture::store(*db,
                         MdFixture::pairOf(hole, number0, time0, holedepth, depths, subx, suby));
    }
    // (depth, subx, suby, addx, addy) texts of one survey's rows of a view, deepest first.
    static QStringList viewRows(const ResultQuery::TempView& view, const QString& number0,
                                const QString& time0) {
        QStringList out;
        for (const ResultQuery::TempRow& r : view.rows) {
            // Both number0 and time0 must match, because two surveys can share a time
            // (relativeSurveysSharingATimeKeepTheirOwnSums).
            if (r.cells[1] != number0 || r.cells[2] != time0)
                continue;
            QStringList row;
            // Cells 6 to 10 are depth, subx, suby, addx and addy in the grid order shown in
            // resultsBuildSurveysAndScales; two decimals let the expected texts be written without
            // float noise.
            for (int c = 6; c < 11; ++c)
                row << QString::number(r.cells[c].toDouble(), 'f', 2);
            // Prepending reverses the view's ascending depths, so rows at 0.5, 1.0 and 1.5 come
            // out as "1.50 …", "1.00 …", "0.50 …".
            out.prepend(row.join(' '));
        }
        return out;
    }
    // Counts rows whose time0 text begins with the day, so "2020-03-31" matches both "2020-03-31
    // 00:00:00" and "2020-03-31 23:59:00".
    static int rowsOn(const ResultQuery::TempView& view, const QString& day) {
        return int(
            std::count_if(view.rows.cbegin(), view.rows.cend(), [&](const ResultQuery::TempRow& r) {
                return r.cells[2].startsWith(day);
            }));
    }
    // The table and condition are pasted into the statement text; the default "1=1" counts every
    // row. Every call in this class passes literal texts.
    int count(const QString& table, const QString& where = "1=1") {
        db->OpenSQL1("select count(*) from " + table + " where " + where);
        return db->field(0).toInt();
    }

private slots:
    // QtTest calls this before each test function. The directory comes first because the database
    // and the settings file both live in it.
    void init() {
        dir = std::make_unique<TestSupport::ProgramDir>();
        db = std::make_unique<Database>();
        QVERIFY(db->open(dir->path()));
        settings = std::make_unique<SettingsFile>(dir->file("系统配置.ini"));
    }
    // Releases in the reverse of init's order, so the settings and the database are closed before
    // the ProgramDir holding their files is destroyed.
    void cleanup() {
        settings.reset();
        db.reset();
        dir.reset();
    }

    void surveyColours() {
        // The first eight colours in sequence order; index 0 is the first survey's colour.
        const QList<QColor> expected = {{255, 0, 0},    {10, 44, 212},  {10, 44, 88},
                                        {142, 44, 88},  {142, 176, 88}, {142, 176, 220},
                                        {18, 176, 220}, {18, 52, 220}};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(SurveyColors::of(i), expected[i]);
        // Far along the sequence the components stay within 0..255.
        QVERIFY(SurveyColors::of(1000).isValid());
    }

    void holesAndSpans() {
        survey("P1", "2020-03-10 08:00:00", {0.5}, {1}, {1}, "K1");
        survey("P2", "2020-03-02 15:00:00", {0.5}, {1}, {1}, "K2");
        survey("P1", "2020-03-20 16:30:00", {0.5}, {1}, {1}, "K1");
        // Each hole appears once although K1 has two surveys.
        QCOMPARE(ResultQuery::holeNames(*db), (QStringList{"K1", "K2"}));
        // With no hole given, the span covers every hole: the earliest and latest time0 overall.
        auto all = ResultQuery::span(*db);
        QVERIFY(all);
        QCOMPARE(all->first, at("2020-03-02 15:00:00"));
        QCOMPARE(all->last, at("2020-03-20 16:30:00"));
        auto k1 = ResultQuery::span(*db, "k1"); // names compare without regard to case
        QVERIFY(k1);
        QCOMPARE(k1->first, at("2020-03-10 08:00:00"));
        // A hole with no surveys gives an empty result rather than a span.
        QVERIFY(!ResultQuery::span(*db, "K9"));
    }

    // A period of dates runs from the first day's midnight through the whole last day.
    void periodIncludesBothDays() {
        survey("P1", "2020-03-01 00:00:00", {0.5}, {1}, {1});       // the start itself
        survey("P1", "2020-03-31 00:00:00", {0.5}, {1}, {1});       // the end day's midnight
        survey("P1", "2020-03-31 23:59:00", {0.5}, {1}, {1});       // late on the end day
        survey("P1", "2020-03-15 10:00:00", {0.5}, {1}, {1});       // inside
        survey("P1", "2020-02-29 23:59:00", {0.5}, {1}, {1});       // before
        survey("P1", "2020-04-01 00:00:00", {0.5}, {1}, {1});       // after
        survey("P1", "2020-03-15 10:00:00", {0.5}, {1}, {1}, "K2"); // another hole
        QCOMPARE(kMarch.start, QString("2020-03-01 00:00:00"));
        // The upper bound is exclusive: the 2020-04-01 00:00:00 survey below is left out.
        QCOMPARE(kMarch.before, QString("2020-04-01 00:00:00"));
        const ResultQuery::TempView results = ResultQuery::readResults(*db, "K1", kMarch);
        // The start, the end day's midnight, the late end-day survey and the one inside; the
        // surveys before, after and in K2 are excluded.
        QCOMPARE(results.rows.size(), size_t(4));
        QCOMPARE(rowsOn(results, "2020-03-31"), 2);
        // The relative view, the raw view and the save's clear statement use the same days.
        const auto relative = ResultQuery::readRelative(*db, "K1", kMarch, "2020-03-31 23:59:00");
        QCOMPARE(relative.view.rows.size(), size_t(4));
        QCOMPARE(rowsOn(relative.view, "2020-03-31"), 2);
        // Two raw readings straddling the end bound: 23:59 on March 31 is inside, April 1 midnight
        // is not, hence one reading at the next line.
        db->ExecSQL1(
            "insert into mb (sensorno,meatime,deep,Xmm,Ymm,holelong) values "
            "('P1','2020-03-31 23:59:00',0.5,1,1,2),('P1','2020-04-01 00:00:00',0.5,1,1,2)");
        QCOMPARE(ResultQuery::rawReadings(*db, *settings, {"P1"}, kMarch).size(), size_t(1));
        // With no rows to write, the save just clears K1's March rows; K1's two surveys on
        // February 29 and April 1 stay, and no March row remains.
        ResultQuery::saveAmendments(*db, "K1", kMarch, {});
        QCOMPARE(count("md", "holename='K1'"), 2);
        QCOMPARE(count("md", "holename='K1' and time0 like '2020-03%'"), 0);
    }

    // A column another program added to md does not stop the results query, and the views need
    // no write lock: they work while another connection is saving.
    void resultsQueryBesideAnotherWriter() {
        survey("P1", "2020-03-10 08:00:00", {0.5, 1.0}, {1, 2}, {1, 2});
        // md gains a column the query does not read.
        db->ExecSQL1("alter table md add column remark TEXT");
        Database other;
        QVERIFY(other.openFile(db->filePath()));
        // The second connection takes the write lock and leaves its insert uncommitted, so the P9
        // row is not among the two rows the views return.
        other.ExecSQL1("begin immediate");
        other.ExecSQL1("insert into md (holename,number0,time0) values ('K1','P9','2020-03-11 "
                       "08:00:00')");
        QCOMPARE(ResultQuery::readResults(*db, "K1", kMarch).rows.size(), size_t(2));
        QCOMPARE(
            ResultQuery::readRelative(*db, "K1", kMarch, "2020-03-10 08:00:00").view.rows.size(),
            size_t(2));
        // Ends the other connection's transaction, releasing the lock and discarding the P9 row.
        other.ExecSQL1("rollback");
    }

    void resultsBuildSurveysAndScales() {
        survey("P2", "2020-03-12 08:00:00", {0.5, 1.0, 1.5}, {1, -2, 3}, {0.5, 0.5, 0.5}, "K1",
               1.5);
        survey("P1", "2020-03-14 08:00:00", {0.5, 1.0}, {-4, 1}, {2, 2}, "K1", 10.3);
        // Three depths from P2 plus two from P1.
        const ResultQuery::TempView v = ResultQuery::readResults(*db, "K1", kMarch);
        QCOMPARE(v.rows.size(), size_t(5));
        // Grid order: number0, time0, depth.
        QCOMPARE(v.rows[0].cells,
                 (QStringList{"K1", "P1", "2020-03-14 08:00:00", "P1", "2020-03-14 08:10:00",
                              "10.3", "0.5", "-4", "2", "-3", "4"}));
        // sumx is kept beside the cells, not as one of them.
        QCOMPARE(v.rows[0].sumx.toDouble(), 100.0);
        QCOMPARE(v.chart.surveys.size(), size_t(2));
        // Surveys in time order, whatever their point numbers.
        QCOMPARE(v.chart.surveys[0].number0, QString("P2"));
        QCOMPARE(v.chart.surveys[0].colour, SurveyColors::of(0));
        QCOMPARE(v.chart.surveys[1].colour, SurveyColors::of(1));
        QCOMPARE(v.chart.surveys[0].depths, (std::vector<float>{0.5f, 1.0f, 1.5f}));
        // addx summed from the bottom: 3 at 1.5, 3 + (−2) = 1 at 1.0, 1 + 1 = 2 at 0.5, listed in
        // ascending depth.
        QCOMPARE(v.chart.surveys[0].xs, (std::vector<float>{2, 1, 3}));
        // Equal to the largest magnitude among both surveys' x and y sums here: P1's addy of 4 at
        // 0.5.
        QCOMPARE(v.chart.scaleX, 4.0f);
        // The larger of the two surveys' hole depths, 1.5 and 10.3.
        QCOMPARE(v.chart.scaleDepth, 10.3f);
    }

    // A reversal takes 0 minus the value, as the database's "addx=0-addx" would.
    void reversedCell_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("reversed");
        QTest::newRow("positive") << "6"
                                  << "-6";
        QTest::newRow("negative") << "-1.25"
                                  << "1.25";
        QTest::newRow("zero stays unsigned") << "0"
                                             << "0";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        // A cell that holds no number reverses to "0", not to an empty or signed text.
        QTest::newRow("no number becomes zero") << "--"
                                                << "0";
    }
    void reversedCell() {
        QFETCH(QString, cell);
        QFETCH(QString, reversed);
        QCOMPARE(ResultQuery::reversedCell(cell), reversed);
        // Reversing the result twice must return it, so a second reversal of "0" or "" adds no
        // sign or text.
        QCOMPARE(ResultQuery::reversedCell(ResultQuery::reversedCell(reversed)), reversed);
    }

    void relativeWithReferenceInsidePeriod() {
        survey("P1", "2020-03-10 09:05:00", {0.5, 1.0, 1.5}, {1, 2, 3}, {-1, -2, -3});
        survey("P1", "2020-03-12 09:05:00", {0.5, 1.0, 1.5}, {1.5, 2, 4}, {-1, -1, -1});
        // The reference is written with a one-digit hour yet still finds the survey stored as
        // 09:05:00.
        const auto r = ResultQuery::readRelative(*db, "K1", kMarch, "2020-03-10 9:05:00");
        QCOMPARE(r.outcome, ResultQuery::RelativeOutcome::Filled);
        QCOMPARE(r.view.rows.size(), size_t(6));
        QCOMPARE(viewRows(r.view, "P1", "2020-03-10 09:05:00"),
                 (QStringList{"1.50 0.00 0.00 0.00 0.00", "1.00 0.00 0.00 0.00 0.00",
                              "0.50 0.00 0.00 0.00 0.00"}));
        // Relative half-differences are the survey's minus the reference's at the same depth: subx
        // 1.5−1, 2−2, 4−3 gives 0.5, 0, 1 and suby gives 0, 1, 2; summed from the bottom, addx is
        // 1, 1, 1.5 and addy 2, 3, 3.
        QCOMPARE(viewRows(r.view, "P1", "2020-03-12 09:05:00"),
                 (QStringList{"1.50 1.00 2.00 1.00 2.00", "1.00 0.00 1.00 1.00 3.00",
                              "0.50 0.50 0.00 1.50 3.00"}));
        // The zero survey shows plain zeros; the chart has the relative sums in ascending depth.
        QCOMPARE(r.view.rows[0].cells.mid(7), (QStringList{"0", "0", "0", "0"}));
        QCOMPARE(r.view.chart.surveys.size(), size_t(2));
        QCOMPARE(r.view.chart.surveys[1].depths, (std::vector<float>{0.5f, 1.0f, 1.5f}));
        QCOMPARE(r.view.chart.surveys[1].xs, (std::vector<float>{1.5f, 1.0f, 1.0f}));
        QCOMPARE(r.view.chart.surveys[1].ys, (std::vector<float>{3.0f, 3.0f, 2.0f}));
        QCOMPARE(r.view.chart.scaleX, 3.0f);
        // The relative view leaves sumx and sumy null on every row.
        for (const ResultQuery::TempRow& row : r.view.rows)
            QVERIFY(row.sumx.isNull() && row.sumy.isNull());
    }

    void relativeWithReferenceLackingADepth() {
        survey("P1", "2020-03-10 09:05:00", {0.5, 1.5}, {1, 3}, {1, 1});
        survey("P2", "2020-03-12 09:05:00", {0.5, 1.0, 1.5}, {2, 5, 4}, {1, 2, 1});
        // A reference time without seconds also finds the 09:05:00 survey.
        const auto r = ResultQuery::readRelative(*db, "K1", kMarch, "2020-03-10 09:05");
        // Depth 1.0 keeps its own half-differences, and the sums above it include them.
        QCOMPARE(viewRows(r.view, "P2", "2020-03-12 09:05:00"),
                 (QStringList{"1.50 1.00 0.00 1.00 0.00", "1.00 5.00 2.00 6.00 2.00",
                              "0.50 1.00 0.00 7.00 2.00"}));
    }

    void relativeSurveysSharingATimeKeepTheirOwnSums() {
        survey("P0", "2020-03-01 08:00:00", {0.5, 1.0}, {0, 0}, {0, 0});
        survey("P1", "2020-03-12 09:05:00", {0.5, 1.0}, {1, 1}, {1, 1});
        survey("P2", "2020-03-12 09:05:00", {0.5, 1.0}, {2, 2}, {2, 2});
        const auto r = ResultQuery::readRelative(*db, "K1", kMarch, "2020-03-01 08:00:00");
        // P0's half-differences are all zero, so each later survey's relative values equal its
        // own, summed within that survey alone: P1 gives 1, 2 and P2 gives 2, 4.
        QCOMPARE(viewRows(r.view, "P1", "2020-03-12 09:05:00"),
                 (QStringList{"1.00 1.00 1.00 1.00 1.00", "0.50 1.00 1.00 2.00 2.00"}));
        QCOMPARE(viewRows(r.view, "P2", "2020-03-12 09:05:00"),
                 (QStringList{"1.00 2.00 2.00 2.00 2.00", "0.50 2.00 2.00 4.00 4.00"}));
    }

    void relativeEdgeCases() {
        survey("P1", "2020-03-10 00:00:00", {0.5}, {1}, {1});
        survey("P1", "2020-04-10 08:00:00", {0.5}, {1}, {1});
        // No survey of K1 at the reference time: the outcome says so and no rows are built.
        auto r = ResultQuery::readRelative(*db, "K1", kMarch, "2020-03-11 08:00:00");
        QCOMPARE(r.outcome, ResultQuery::RelativeOutcome::NoZeroSurvey);
        QVERIFY(r.view.rows.empty());
        // An empty time of day means midnight.
        r = ResultQuery::readRelative(*db, "K1", kMarch, "2020-03-10 ");
        QCOMPARE(r.outcome, ResultQuery::RelativeOutcome::Filled);
        // A zero survey outside the period: no rows.
        r = ResultQuery::readRelative(*db, "K1", {"2020-04-11 00:00:00", "2020-04-12 00:00:00"},
                                      "2020-04-10 08:00");
        QCOMPARE(r.outcome, ResultQuery::RelativeOutcome::NoRows);
        QVERIFY(r.view.rows.empty());
        // A time text that is no date-time is the database's error.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 ResultQuery::readRelative(*db, "K1", kMarch, "2020-03-10 x"));
    }

    void zeroSurveyValueThatIsNoNumberCountsAsZero() {
        // A server's numeric column would refuse the "--" text written below.
        if (TestSupport::onServer())
            QSKIP("a server's number columns hold numbers only");
        survey("P1", "2020-03-10 08:00:00", {0.5, 1.0}, {1, 1}, {1, 1});
        survey("P2", "2020-03-12 08:00:00", {0.5, 1.0}, {3, 3}, {3, 3});
        db->ExecSQL1("update md set subx='--' where number0='P1' and depth=1.0");
        // The reference's subx at 1.0 is "--" and counts as 0, so P2 at 1.0 keeps 3 − 0 = 3 and
        // suby 3 − 1 = 2; at 0.5 both are 3 − 1 = 2, giving sums 3, 5 and 2, 4.
        const auto r = ResultQuery::readRelative(*db, "K1", kMarch, "2020-03-10 08:00:00");
        QCOMPARE(r.view.rows.size(), size_t(4));
        QCOMPARE(viewRows(r.view, "P2", "2020-03-12 08:00:00"),
                 (QStringList{"1.00 3.00 2.00 3.00 2.00", "0.50 2.00 2.00 5.00 4.00"}));
    }

    void surveyTimesOfTheDay() {
        survey("P1", "2020-03-10 09:05:00", {0.5}, {1}, {1});
        survey("P1", "2020-03-10 14:30:00", {0.5}, {1}, {1});
        survey("P2", "2020-03-10 14:30:00", {0.5}, {1}, {1});
        survey("P1", "2020-03-11 00:00:00", {0.5}, {1}, {1}); // the next midnight
        survey("P1", "2020-03-10 11:00:00", {0.5}, {1}, {1}, "K2");
        // Each time once although P1 and P2 share 14:30; the next day's midnight and K2's survey
        // are left out.
        QCOMPARE(ResultQuery::surveyTimesOfDay(*db, "K1", QDate(2020, 3, 10)),
                 (QStringList{"09:05:00", "14:30:00"}));
        QVERIFY(ResultQuery::surveyTimesOfDay(*db, "K1", QDate(2020, 3, 9)).isEmpty());
    }

    void zeroSetting() {
        // An empty time gives the date's midnight; any other time is joined after a space as
        // written, without padding its hour.
        QCOMPARE(ResultQuery::zeroSettingValue(QDate(2020, 3, 10), ""),
                 QString("2020-03-10 00:00:00"));
        QCOMPARE(ResultQuery::zeroSettingValue(QDate(2020, 3, 10), "9:05:00"),
                 QString("2020-03-10 9:05:00"));
        // Zero settings are stored under each hole's name as a date and time separated by a space.
        QVERIFY(settings->writeString(ResultQuery::kZeroSection, "K1", "2020-03-10 9:05:00"));
        QVERIFY(settings->writeString(ResultQuery::kZeroSection, "K2", "2020-03-10"));
        // Spaces round the hole name are ignored.
        const auto k1 = ResultQuery::zeroSetting(*settings, " K1 ");
        QVERIFY(k1);
        QCOMPARE(k1->date, QString("2020-03-10"));
        QCOMPARE(k1->time, QString("9:05:00"));
        QVERIFY(!ResultQuery::zeroSetting(*settings, "K2")); // one part only
        // No entry for the hole gives no setting.
        QVERIFY(!ResultQuery::zeroSetting(*settings, "K3"));
    }

    void saveAmendmentsSkipsBlankRowsAndKeepsHalfSums() {
        survey("P1", "2020-03-10 08:00:00", {0.5, 1.0, 1.5}, {1, 2, 3}, {1, 1, 1});
        survey("P1", "2020-04-10 08:00:00", {0.5}, {1}, {1}); // outside the period: kept
        std::vector<ResultQuery::TempRow> rows = ResultQuery::readResults(*db, "K1", kMarch).rows;
        QCOMPARE(rows.size(), size_t(3));
        for (ResultQuery::TempRow& row : rows)
            row.cells[9] = ResultQuery::reversedCell(row.cells[9]);
        rows[1].cells = QStringList(11, QString()); // emptied by a deletion
        // The blanked row is not written back, so depth 1.0 is gone from md after the save.
        ResultQuery::saveAmendments(*db, "K1", kMarch, rows);
        // The two March rows that were written plus the untouched April row.
        QCOMPARE(count("md"), 3);
        db->OpenSQL1("select depth,addx,sumx,sumy from md where time0='2020-03-10 08:00:00' "
                     "order by depth");
        QStringList stored;
        for (; !db->eof(); db->next())
            stored << QString("%1 %2 %3 %4")
                          .arg(db->field(0).toDouble())
                          .arg(db->field(1).toDouble())
                          .arg(db->field(2).toDouble())
                          .arg(db->field(3).toDouble());
        // The reversed addx is stored while sumx and sumy keep the 100 the survey was filed with.
        QCOMPARE(stored, (QStringList{"0.5 -6 100 100", "1.5 -3 100 100"}));
    }

    void saveAmendmentsFailureLeavesMdAsItWas() {
        survey("P1", "2020-03-10 08:00:00", {0.5, 1.0}, {1, 2}, {1, 1});
        std::vector<ResultQuery::TempRow> rows = ResultQuery::readResults(*db, "K1", kMarch).rows;
        rows[1].cells[2] = "not a time";
        // The bad time makes the second insert fail and the save throw.
        QVERIFY_THROWS_EXCEPTION(DbError, ResultQuery::saveAmendments(*db, "K1", kMarch, rows));
        QCOMPARE(count("md"), 2);
        // Both rows are still there with their sums, so the clear of the period did not persist
        // after the failure.
        QCOMPARE(count("md", "sumx=100"), 2);
    }

    void deleteResultRowRemovesItFromMd() {
        survey("P1", "2020-03-10 08:00:00", {0.5, 1.0}, {1, 2}, {1, 1});
        const auto rows = ResultQuery::readResults(*db, "K1", kMarch).rows;
        // The row is found by the cells of a results row; true reports that one was removed.
        QVERIFY(ResultQuery::deleteResultRow(*db, rows[1].cells));
        QCOMPARE(count("md"), 1);
        // Removing it again finds nothing and reports false, as do empty cells.
        QVERIFY(!ResultQuery::deleteResultRow(*db, rows[1].cells));
        QVERIFY(!ResultQuery::deleteResultRow(*db, {}));
    }

    void pointNumbersAndRawReadings() {
        settings->writeString(ResultQuery::kHoleNamesSection, "B7", "北孔");
        settings->writeString(ResultQuery::kHoleNamesSection, "A3", "北孔");
        settings->writeString(ResultQuery::kHoleNamesSection, "C1", "南孔");
        // Every point number filed under the hole name, B7 before A3 as written here.
        QCOMPARE(ResultQuery::pointNumbersOf(*settings, "北孔"), (QStringList{"B7", "A3"}));
        // A name with no hole-name entry is taken as its own point number.
        QCOMPARE(ResultQuery::pointNumbersOf(*settings, "X9"), QStringList{"X9"});
        const auto add = [&](const QString& no, const QString& t, double deep) {
            db->ExecSQL1("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm) "
                         "values(?,?,?,?,?,?)",
                         {no, t, 20.0, deep, 1.25, -3.5});
        };
        // B7's 1.0 reading is added before its 0.5 one, so the order below comes from the query,
        // not the inserts.
        add("B7", "2020-03-10 08:00:00", 1.0);
        add("A3", "2020-03-11 08:00:00", 0.5);
        add("B7", "2020-03-10 08:00:00", 0.5);
        add("C1", "2020-03-10 08:00:00", 0.5);
        add("B7", "2020-04-10 08:00:00", 0.5);
        // B7 at 1.0 and 0.5 and A3 at 0.5; C1 is not asked for and B7's April reading lies outside
        // the period.
        auto rows = ResultQuery::rawReadings(*db, *settings, {"B7", "A3"}, kMarch);
        QCOMPARE(rows.size(), size_t(3));
        // A3 comes first though B7's readings are earlier, then B7 by ascending depth; column 0 is
        // the hole name from the settings, and the hole length 20.0 prints as "20".
        QCOMPARE(rows[0],
                 (QStringList{"北孔", "A3", "2020-03-11 08:00:00", "20", "0.5", "1.25", "-3.5"}));
        QCOMPARE(rows[1][1] + rows[1][4], QString("B70.5"));
        QCOMPARE(rows[2][1] + rows[2][4], QString("B71"));
        // An empty point list takes every March reading, C1's included, giving four.
        QCOMPARE(ResultQuery::rawReadings(*db, *settings, {}, kMarch).size(), size_t(4));
        // The depth is given as the text "1" and still matches B7's 1.0 reading; a second delete
        // finds nothing.
        QVERIFY(ResultQuery::deleteReading(*db, "B7", "2020-03-10 08:00:00", "1"));
        QVERIFY(!ResultQuery::deleteReading(*db, "B7", "2020-03-10 08:00:00", "1"));
        QCOMPARE(count("mb"), 4);
    }
};

// The tests use no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(QueryResultsTest)
#include "query_results_test.moc"
