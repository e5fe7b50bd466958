// The survey list's statements and the raw readings' load and write-back on a real store:
// which surveys a period and a borehole list, their depth ranges and remarks, and the
// marks written back without touching the stored values.
#include "processing/RawReadings.h"
#include "processing/SurveyList.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/SkippingInsert.h"
#include "store/Statement.h"
#include "support/SurveyFixture.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>

using SurveyFixture::addReading;

class ProcessingSurveyListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir;
    std::unique_ptr<Database> db;

    std::vector<SurveyList::Survey> listJune(const QString& borehole = {}) {
        return SurveyList::list(*db, borehole,
                                StoreTime::dayPeriod(QDate(2021, 6, 10), QDate(2021, 6, 20)));
    }
    static QStringList times(const std::vector<SurveyList::Survey>& surveys) {
        QStringList out;
        for (const auto& s : surveys)
            out << s.number + ' ' + s.time;
        return out;
    }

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

    // The bounds are the midnight before the day before the start date and the midnight
    // after the end date, both left out.
    void periodBounds() {
        for (const QString t : {"2021-06-09 00:00:00", "2021-06-09 00:00:01", "2021-06-09 10:00:00",
                                "2021-06-20 23:59:59", "2021-06-21 00:00:00"})
            addReading(*db, "P1", t, 5, 0.5, 1, 1);
        QCOMPARE(times(listJune()), (QStringList{"P1 2021-06-09 00:00:01", "P1 2021-06-09 10:00:00",
                                                 "P1 2021-06-20 23:59:59"}));
    }

    // Oldest first, one row per distinct point, time and hole depth, with the texts shown.
    void rowsAndDepthRange() {
        addReading(*db, "P2", "2021-06-12 08:00:00", 12.5, 1.0, 1, 1);
        addReading(*db, "P2", "2021-06-12 08:00:00", 12.5, 0.5, 1, 1, QString(""));
        addReading(*db, "P2", "2021-06-12 08:00:00", 12.5, 12, 1, 1);
        addReading(*db, "P2", "2021-06-12 08:00:00", 12.5, 12.5, 1, 1, QString("已删除"));
        addReading(*db, "P1", "2021-06-11 08:00:00", 3, 0.5, 1, 1, QString("已删除"));
        const auto surveys = listJune();
        QCOMPARE(surveys.size(), size_t(2));
        QCOMPARE(surveys[0].number, QString("P1"));
        QCOMPARE(surveys[0].holeDepth, QString("3"));
        QCOMPARE(surveys[0].depthRange, QString("   m~m")); // every reading marked
        QCOMPARE(surveys[1].time, QString("2021-06-12 08:00:00"));
        QCOMPARE(surveys[1].holeDepth, QString("12.5"));
        QCOMPARE(surveys[1].depthRange, QString("   0.5m~12m"));
        QCOMPARE(surveys[1].remark, SurveyList::kNormal);
    }

    // Two readings at one depth that are not marked deleted make the survey abnormal, at any
    // depth; one of them marked deleted does not. The store keeps one reading per exact
    // depth, so the second is a fraction of a millimetre off, which the check counts as the
    // same depth; a half millimetre rounds away from zero on every store.
    void duplicateCheck_data() {
        QTest::addColumn<double>("depth");
        QTest::addColumn<double>("secondDepth");
        QTest::addColumn<QVariant>("firstFlag");
        QTest::addColumn<QVariant>("secondFlag");
        QTest::addColumn<bool>("abnormal");
        QTest::newRow("null flags") << 1.0 << 1.0003 << QVariant() << QVariant() << true;
        QTest::newRow("empty flags") << 1.0 << 1.0003 << QVariant("") << QVariant("") << true;
        QTest::newRow("deep, not whole") << 9.5 << 9.5003 << QVariant() << QVariant("") << true;
        QTest::newRow("same to 0.001 m") << 2.0004 << 2.0 << QVariant() << QVariant() << true;
        QTest::newRow("half a millimetre") << 0.0025 << 0.003 << QVariant() << QVariant() << true;
        QTest::newRow("one marked") << 1.0 << 1.0003 << QVariant() << QVariant("已删除") << false;
    }
    void duplicateCheck() {
        QFETCH(double, depth);
        QFETCH(double, secondDepth);
        QFETCH(QVariant, firstFlag);
        QFETCH(QVariant, secondFlag);
        QFETCH(bool, abnormal);
        const QString t = "2021-06-12 08:00:00";
        addReading(*db, "P1", t, 10, depth, 1, 1, firstFlag);
        addReading(*db, "P1", t, 10, secondDepth, 2, 2, secondFlag);
        addReading(*db, "P1", t, 10, 0.5, 2, 2);
        const auto surveys = listJune();
        QCOMPARE(surveys.size(), size_t(1));
        QCOMPARE(surveys[0].abnormal, abnormal);
        QCOMPARE(surveys[0].remark, abnormal ? SurveyList::kAbnormal : SurveyList::kNormal);
    }

    // A processed survey names its partner: the 180° survey when it is the 0° one, the 0°
    // survey when it is named as number180.
    void processedRemarks() {
        const QString t1 = "2021-06-12 08:00:00", t2 = "2021-06-12 09:00:05";
        addReading(*db, "P1", t1, 10, 0.5, 1, 1);
        addReading(*db, "P2", t2, 10, 0.5, 1, 1);
        SurveyFixture::addResult(*db, "北孔", "P1", t1, "P2", t2);
        const auto surveys = listJune();
        QCOMPARE(surveys[0].remark, "已处理: P2 " + t2 + "   北孔");
        QCOMPARE(surveys[1].remark, "已处理: P1 " + t1 + "   北孔");
    }

    // Remarks are looked up for many surveys at once: each survey still gets the first
    // stored result row that names it, in either role and in either letter case, across
    // more surveys than one lookup statement takes.
    void processedRemarksOfManySurveys() {
        constexpr int kSurveys = 901;
        const auto time = [](int i) {
            return StoreTime::format(QDateTime(QDate(2021, 6, 12), QTime(0, 0)).addSecs(60 * i));
        };
        const auto number = [](int i) { return QStringLiteral("P%1").arg(i); };
        SkippingInsert mb(*db, "mb", {"sensorno", "meatime", "holelong", "deep", "Xmm", "Ymm"});
        for (int i = 0; i < kSurveys; ++i)
            mb.add({number(i), time(i), 10.0, 0.5, 1.0, 1.0});
        mb.flush();
        // Pairs (0,1), (2,3), ... with the results naming the 180° survey in lower case; the
        // last survey has no partner. Survey 3 is also the 0° survey of a later pair with 5.
        SkippingInsert md(*db, "md",
                          {"holename", "number0", "time0", "number180", "time180", "holedepth",
                           "depth", "subx", "suby", "addx", "addy", "sumx", "sumy"},
                          SkippingInsert::Presence::WholeRow);
        for (int i = 0; i + 1 < kSurveys; i += 2)
            for (double depth : {0.5, 1.0})
                md.add({"北孔", number(i), time(i), number(i + 1).toLower(), time(i + 1), 10.0,
                        depth, 1, 1, 1, 1, 1, 1});
        md.add({"南孔", number(3), time(3), number(5), time(5), 10.0, 0.5, 1, 1, 1, 1, 1, 1});
        md.flush();

        const auto surveys = listJune();
        QCOMPARE(int(surveys.size()), kSurveys);
        for (int i = 0; i + 1 < kSurveys; ++i) {
            const int partner = i % 2 == 0 ? i + 1 : i - 1;
            const QString partnerNumber = i % 2 == 0 ? number(partner).toLower() : number(partner);
            QCOMPARE(surveys[size_t(i)].remark,
                     "已处理: " + partnerNumber + ' ' + time(partner) + "   北孔");
        }
        QCOMPARE(surveys.back().remark, SurveyList::kNormal);
    }

    // A survey whose readings differ in the letter case of the point number is named as its
    // first stored reading has it, in whatever order the store hands the readings over.
    void surveyNamedByItsFirstStoredReading() {
        const QString t = "2021-06-12 08:00:00";
        db->ExecSQL1("insert into mb(rowid,sensorno,meatime,holelong,deep,Xmm,Ymm) "
                     "values(100,'P9',?,10,1.0,1,1)",
                     {t});
        db->ExecSQL1("insert into mb(rowid,sensorno,meatime,holelong,deep,Xmm,Ymm) "
                     "values(50,'p9',?,10,0.5,1,1)",
                     {t});
        const auto surveys = listJune();
        QCOMPARE(times(surveys), (QStringList{"p9 " + t}));
        QCOMPARE(surveys[0].depthRange, "   0.5m~1m");
    }

    // With a borehole: only its point numbers; a name that groups none lists nothing.
    void borehole() {
        db->ExecSQL1("insert into ma(ma01,ma02) values('北孔','P1'),('北孔','P3'),('南孔','P2')");
        addReading(*db, "P1", "2021-06-12 08:00:00", 10, 0.5, 1, 1);
        addReading(*db, "P2", "2021-06-13 08:00:00", 10, 0.5, 1, 1);
        addReading(*db, "P3", "2021-06-14 08:00:00", 10, 0.5, 1, 1);
        QCOMPARE(times(listJune("北孔")),
                 (QStringList{"P1 2021-06-12 08:00:00", "P3 2021-06-14 08:00:00"}));
        QVERIFY(listJune("无此孔").empty());
        QCOMPARE(SurveyList::boreholeNames(*db), (QStringList{"北孔", "南孔"}));

        const auto span = SurveyList::spanOfBorehole(*db, "北孔");
        QVERIFY(span);
        QCOMPARE(span->first, QDate(2021, 6, 12));
        QCOMPARE(span->last, QDate(2021, 6, 14));
        QVERIFY(!SurveyList::spanOfBorehole(*db, "无此孔"));
        QCOMPARE(SurveyList::span(*db)->last, QDate(2021, 6, 14));
    }

    void emptyTableHasNoSpan() { QVERIFY(!SurveyList::span(*db)); }

    // The readings of a survey, marked or not, in depth order; the write-back stores only
    // the marks and leaves every value exactly as it was.
    void rawReadingsLoadAndWriteBack() {
        const QString t = "2021-06-12 08:00:05";
        addReading(*db, "P1", t, 2, 1.0, 0.1 + 0.2, 1);
        addReading(*db, "P1", t, 2, 0.5, 2, 2);
        addReading(*db, "P1", t, 2, 1.5, 3, 3, QString("已删除"));
        addReading(*db, "P2", t, 2, 0.5, 4, 4);
        auto readings = RawReadings::load(*db, "P1", t);
        QCOMPARE(readings.size(), size_t(3));
        QCOMPARE(readings[0].deep.toDouble(), 0.5);
        QCOMPARE(readings[1].deep.toDouble(), 1.0);
        QCOMPARE(readings[2].marked, true);
        readings[0].marked = true;
        readings[2].marked = false;
        RawReadings::writeBack(*db, readings);
        db->OpenSQL1("select deep,Xmm,flag from mb where sensorno='P1' order by deep");
        QStringList rows;
        for (; !db->eof(); db->next())
            rows << db->field(0).toString() + '|' +
                        (db->field(2).isNull() ? QString("null") : db->field(2).toString());
        QCOMPARE(rows, (QStringList{"0.5|已删除", "1|", "1.5|"}));
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from mb where Xmm=?", {0.1 + 0.2}), 1);
        // The other survey's reading keeps its null mark.
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from mb where flag is null"), 1);
    }

    void writeBackFailureKeepsReadings() {
        const QString t = "2021-06-12 08:00:05";
        addReading(*db, "P1", t, 2, 0.5, 1, 1);
        addReading(*db, "P1", t, 2, 1.0, 1, 1);
        auto readings = RawReadings::load(*db, "P1", t);
        for (auto& r : readings)
            r.marked = true;
        TestSupport::failWhen(*db, "fail_mb", "update", "mb", "new.deep=1.0", "disk full");
        QVERIFY_THROWS_EXCEPTION(DbError, RawReadings::writeBack(*db, readings));
        QCOMPARE(SurveyFixture::count(*db, "select count(*) from mb where flag is null"), 2);
    }

    // Stored values a hand-edited table can hold (texts among the numbers, nulls, point
    // numbers in either letter case, foreign flags) are grouped as by one grouping statement
    // over the readings, which the list once was.
    void listAgreesWithTheGroupingStatement() {
        if (TestSupport::onServer())
            QSKIP("texts among numbers exist only in SQLite's typeless columns");
        const auto add = [&](const QVariant& no, const QString& time, const QVariant& hole,
                             const QVariant& deep, const QVariant& flag = {}) {
            db->ExecSQL1("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm,flag) "
                         "values(?,?,?,?,1,1,?)",
                         {no, time, hole, deep, flag});
        };
        const QString t1 = "2021-06-12 08:00:00", t2 = "2021-06-12 09:00:00",
                      t3 = "2021-06-13 09:00:00", t4 = "2021-06-14 09:00:00";
        add("P1", t1, 12, 0.5);
        add("P1", t1, 9, 1.0);
        add("P1", t1, 10, 1.5, "已删除");
        add("P1", t1, "abc", 2.0, "x");
        add("P2", t2, 5, 0.5);
        add("p2", t2, 5, 1.0);
        add("P0", t2, 5, 1.0);
        add(QVariant(), t2, 5, 1.0);
        add("P3", t3, 5, QVariant());
        add("P3", t3, 5, QVariant(), "");
        add("P4", t3, 5, 0.5);
        add("P4", t3, 5, "x");
        add("P4", t3, 5, 0.0001);
        add("P5", t4, "6.0", 2.5, "已删除");
        add("P5", t4, 6, 3);

        const SurveyList::Period period =
            StoreTime::dayPeriod(QDate(2021, 6, 10), QDate(2021, 6, 20));
        const QString where = "meatime>? and meatime<?";
        Statement st(*db);
        st.run(
            QStringLiteral(
                "select s.sensorno,s.meatime,s.holelong,g.lo,g.hi,g.dup from "
                "(select distinct sensorno,meatime,holelong from mb where %1) s join "
                "(select sensorno,meatime,min(lo) as lo,max(hi) as hi,max(n)>=2 as dup from "
                "(select sensorno,meatime,"
                "min(case when flag is null or flag='' then deep end) as lo,"
                "max(case when flag is null or flag='' then deep end) as hi,"
                "sum(case when flag is null or flag<>? then 1 else 0 end) as n "
                "from mb where %1 group by sensorno,meatime,round(deep*1000)) "
                "group by sensorno,meatime) g on g.sensorno=s.sensorno and g.meatime=s.meatime "
                "order by s.meatime,s.sensorno,s.holelong")
                .arg(where),
            {period.after, period.before, SurveyList::kDeletedMark, period.after, period.before});
        QStringList expected;
        while (st.next())
            expected << QStringList{st.value(0).toString(), st.value(1).toString(),
                                    SurveyList::numberText(st.value(2)),
                                    "   " + SurveyList::numberText(st.value(3)) + "m~" +
                                        SurveyList::numberText(st.value(4)) + "m",
                                    st.value(5).toInt() ? "abnormal" : "normal"}
                            .join('|');
        QStringList listed;
        for (const SurveyList::Survey& s : listJune())
            listed << QStringList{s.number, s.time, s.holeDepth, s.depthRange,
                                  s.abnormal ? "abnormal" : "normal"}
                          .join('|');
        QCOMPARE(listed, expected);
        QCOMPARE(listed.size(), 9);
    }
};

QTEST_GUILESS_MAIN(ProcessingSurveyListTest)
#include "processing_surveylist_test.moc"
