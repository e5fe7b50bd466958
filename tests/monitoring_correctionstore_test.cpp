// Corrections kept as records: keeping, switching off and replacing them, who and when, that
// nothing is ever deleted, that at most one is in force per survey and axis, and that md stays
// exactly as it was through all of it.
#include "common/Clock.h"
#include "corrections/CorrectionProfile.h"
#include "store/CorrectionStore.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "support/MdFixture.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

// init gives every test a fresh database holding two K1 P1 surveys at three depths and a clock
// fixed at 2024-06-01 14:30:05.
class MonitoringCorrectionStoreTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir;
    std::unique_ptr<Database> db;
    QDateTime now;

    // Every md row as text, in a fixed order: what must not change.
    QStringList mdRows() {
        QStringList out;
        db->OpenSQL1("select * from md order by holename,number0,time0,depth");
        for (; !db->eof(); db->next()) {
            QStringList row;
            for (int c = 0; c < db->fieldCount(); ++c)
                row << db->field(c).toString();
            out << row.join('|');
        }
        return out;
    }
    // The where text is pasted into the SQL, so it must be a valid condition.
    int count(const QString& where = "1=1") {
        db->OpenSQL1("select count(*) from corrections where " + where);
        return db->field(0).toInt();
    }
    // Point number and time are passed through raw so tests can see how the store normalises them.
    // Kind is left unset.
    static Correction shift(const QString& number0, const QString& time0, CorrectionAxis axis,
                            double constant) {
        Correction c;
        c.holename = "K1";
        c.number0 = number0;
        c.time0 = time0;
        c.axis = axis;
        c.constant = constant;
        c.stableRange = {40, 50};
        c.madeBy = "wang";
        c.note = "底部稳定";
        return c;
    }

private slots:
    void init() {
        dir = std::make_unique<TestSupport::ProgramDir>();
        db = std::make_unique<Database>();
        QVERIFY(db->open(dir->path()));
        const std::vector<double> depths{0.5, 1.0, 1.5};
        MdFixture::store(*db, MdFixture::pairOf("K1", "P1", "2024-05-01 09:05:00", 1.5, depths,
                                                {0.1, 0.2, 0.3}, {0.05, 0, -0.05}));
        MdFixture::store(*db, MdFixture::pairOf("K1", "P1", "2024-05-03 10:00:00", 1.5, depths,
                                                {0.2, 0.2, 0.4}, {0.05, 0, -0.05}));
        now = QDateTime(QDate(2024, 6, 1), QTime(14, 30, 5));
        // The clock reads the member now, so advancing now moves every made_at and off_at the
        // store writes.
        Clock::install([this] { return now; });
    }
    void cleanup() {
        // The clock is restored before the database and directory go.
        Clock::install({});
        db.reset();
        dir.reset();
    }

    void tableHasItsColumnsAndIndexes() {
        if (TestSupport::onServer())
            QSKIP("reads SQLite's own table description");
        db->OpenSQL1("select name from pragma_table_info('corrections') order by cid");
        QStringList columns;
        for (; !db->eof(); db->next())
            columns << db->field(0).toString();
        QCOMPARE(columns,
                 QStringList({"id", "holename", "number0", "time0", "axis", "kind", "constant_mm",
                              "stable_top", "stable_bottom", "made_at", "made_by", "note",
                              "in_force", "replaces", "off_at", "off_by"}));
        db->OpenSQL1("select count(*) from sqlite_master where type='index' and "
                     "tbl_name='corrections'");
        QCOMPARE(db->field(0).toInt(), 2);
    }

    void keptCorrectionReadsBackWhole() {
        CorrectionStore store(*db);
        // The point number is padded and the time lacks seconds. Both come back normalised as "P1"
        // and "2024-05-01 09:05:00".
        Correction c = shift(" P1 ", "2024-05-01 9:05", CorrectionAxis::Y, -0.034);
        // The range 50 to 40 is stored with top 40 and bottom 50.
        c.stableRange = {50, 40}; // upside down
        const qint64 id = store.keep(c);
        QCOMPARE(id, qint64(1));
        const std::vector<Correction> all = store.list("K1");
        QCOMPARE(all.size(), size_t(1));
        const Correction& r = all.front();
        QCOMPARE(r.id, id);
        QCOMPARE(r.holename, QString("K1"));
        QCOMPARE(r.number0, QString("P1"));
        QCOMPARE(r.time0, QString("2024-05-01 09:05:00"));
        QCOMPARE(r.axis, CorrectionAxis::Y);
        // Kind is filled in by the store, since shift never sets it.
        QCOMPARE(r.kind, QString("偏差漂移"));
        QCOMPARE(r.constant, -0.034);
        QCOMPARE(r.stableRange.top, 40.0);
        QCOMPARE(r.stableRange.bottom, 50.0);
        QCOMPARE(r.madeAt, QString("2024-06-01 14:30:05"));
        QCOMPARE(r.madeBy, QString("wang"));
        QCOMPARE(r.note, QString("底部稳定"));
        QVERIFY(r.inForce);
        QCOMPARE(r.replaces, qint64(0));
        QVERIFY(r.offAt.isEmpty());
        QVERIFY(store.find(id));
        QVERIFY(!store.find(99));
        QVERIFY(store.list("K2").empty());
    }

    // Keeping, switching off and replacing write only the corrections table; nothing is
    // deleted, and every step is in the list afterwards.
    void mdNeverChangesAndNothingIsDeleted() {
        const QStringList before = mdRows();
        // Two surveys times three depths gives six md rows.
        QCOMPARE(before.size(), 6);
        CorrectionStore store(*db);
        const qint64 a = store.keep(shift("P1", "2024-05-01 09:05:00", CorrectionAxis::X, 0.05));
        const qint64 b = store.keep(shift("P1", "2024-05-03 10:00:00", CorrectionAxis::X, 0.02));
        now = now.addSecs(60);
        QVERIFY(store.switchOff(a, "li"));
        const std::optional<qint64> c =
            store.replace(b, shift("P1", "2024-05-03 10:00:00", CorrectionAxis::X, 0.03));
        QVERIFY(c);
        QCOMPARE(mdRows(), before);
        // Three records remain: a switched off, b replaced, and c, which is the only one in force.
        QCOMPARE(count(), 3);
        QCOMPARE(store.list("K1").size(), size_t(3));
        QCOMPARE(store.inForce("K1").size(), size_t(1));
    }

    void switchOffRecordsWhenAndWho() {
        CorrectionStore store(*db);
        const qint64 id = store.keep(shift("P1", "2024-05-01 09:05:00", CorrectionAxis::X, 0.05));
        // One hour later, so off_at reads 15:30:05.
        now = now.addSecs(3600);
        QVERIFY(store.switchOff(id, "li"));
        const Correction r = *store.find(id);
        QVERIFY(!r.inForce);
        QCOMPARE(r.offAt, QString("2024-06-01 15:30:05"));
        QCOMPARE(r.offBy, QString("li"));
        QCOMPARE(r.madeBy, QString("wang"));
        QVERIFY(store.inForce("K1").empty());
        // Already off, or never kept: nothing to do, and the first record stays as it was.
        now = now.addSecs(3600);
        // Both refusals return false and write nothing; off_by stays "li".
        QVERIFY(!store.switchOff(id, "zhao"));
        QVERIFY(!store.switchOff(42, "zhao"));
        QCOMPARE(store.find(id)->offBy, QString("li"));
    }

    // Two shifts in force for one survey and axis would be taken off twice.
    void keepingAgainFollowsTheOneInForce() {
        CorrectionStore store(*db);
        const qint64 first =
            store.keep(shift("P1", "2024-05-01 09:05:00", CorrectionAxis::X, 0.05));
        const qint64 otherAxis =
            store.keep(shift("P1", "2024-05-01 09:05:00", CorrectionAxis::Y, 0.01));
        const qint64 otherSurvey =
            store.keep(shift("P1", "2024-05-03 10:00:00", CorrectionAxis::X, 0.02));
        // "p1" and a time without seconds still match first's survey and axis. Keeping it
        // therefore switches first off under the new author and records that it replaces first.
        Correction again = shift("p1", "2024-05-01 09:05", CorrectionAxis::X, 0.06);
        again.madeBy = "li";
        const qint64 second = store.keep(again);

        const Correction old = *store.find(first);
        QVERIFY(!old.inForce);
        QCOMPARE(old.offBy, QString("li"));
        QCOMPARE(store.find(second)->replaces, first);
        QList<qint64> inForce;
        for (const Correction& c : store.inForce("K1"))
            inForce << c.id;
        // Corrections for the other axis and the other survey stay in force beside the newcomer.
        QCOMPARE(inForce, (QList<qint64>{otherAxis, otherSurvey, second}));
    }

    void replaceKeepsTheSurveyAndSwitchesTheOldOneOff() {
        CorrectionStore store(*db);
        const qint64 old = store.keep(shift("P1", "2024-05-01 09:05:00", CorrectionAxis::Y, 0.05));
        now = now.addDays(1);
        // The replacement's point, time and axis are ignored and the old ones kept. Its constant,
        // range, note and author are taken, stamped one day later.
        Correction next = shift("other", "2025-01-01 00:00:00", CorrectionAxis::X, 0.045);
        next.stableRange = {35, 50};
        next.note = "重新估计";
        next.madeBy = "li";
        const std::optional<qint64> id = store.replace(old, next);
        QVERIFY(id);
        const Correction r = *store.find(*id);
        QVERIFY(r.inForce);
        QCOMPARE(r.number0, QString("P1"));
        QCOMPARE(r.time0, QString("2024-05-01 09:05:00"));
        QCOMPARE(r.axis, CorrectionAxis::Y);
        QCOMPARE(r.constant, 0.045);
        QCOMPARE(r.stableRange.top, 35.0);
        QCOMPARE(r.note, QString("重新估计"));
        QCOMPARE(r.madeBy, QString("li"));
        QCOMPARE(r.madeAt, QString("2024-06-02 14:30:05"));
        QCOMPARE(r.replaces, old);
        const Correction o = *store.find(old);
        QVERIFY(!o.inForce);
        // The old record goes off at the same instant the new one is made.
        QCOMPARE(o.offAt, r.madeAt);
        QCOMPARE(o.offBy, QString("li"));

        // A correction no longer in force cannot be replaced again: nothing is written.
        QVERIFY(!store.replace(old, next));
        QCOMPARE(count(), 2);
        QCOMPARE(count("in_force=1"), 1);
    }

    void invalidCorrectionWritesNothing_data() {
        QTest::addColumn<QString>("number0");
        QTest::addColumn<QString>("time0");
        QTest::addColumn<double>("constant");
        // Each row has one bad field: a time that is not a date, a blank point number, NaN, or
        // infinity. keep must throw DbError for each.
        QTest::newRow("time not a date") << "P1"
                                         << "gestern" << 0.05;
        QTest::newRow("no point number") << " "
                                         << "2024-05-01 09:05:00" << 0.05;
        QTest::newRow("constant not a number")
            << "P1"
            << "2024-05-01 09:05:00" << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite constant")
            << "P1"
            << "2024-05-01 09:05:00" << std::numeric_limits<double>::infinity();
    }
    void invalidCorrectionWritesNothing() {
        QFETCH(QString, number0);
        QFETCH(QString, time0);
        QFETCH(double, constant);
        CorrectionStore store(*db);
        const qint64 kept = store.keep(shift("P1", "2024-05-01 09:05:00", CorrectionAxis::X, 0.05));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 store.keep(shift(number0, time0, CorrectionAxis::X, constant)));
        // A replacement keeps the old survey, so only its constant can be at fault.
        if (!std::isfinite(constant))
            QVERIFY_THROWS_EXCEPTION(
                DbError, store.replace(kept, shift("P1", time0, CorrectionAxis::X, constant)));
        // After the throws, only the first correction exists and it is still in force.
        QCOMPARE(count(), 1);
        QVERIFY(store.find(kept)->inForce);
    }

    // A row whose axis was written by something else is listed, but neither applied nor
    // replaced under an axis it never had.
    void unknownAxisIsListedButNeverApplied() {
        CorrectionStore store(*db);
        const qint64 id = store.keep(shift("P1", "2024-05-03 10:00:00", CorrectionAxis::X, 0.1));
        // The axis is written directly as "Z", outside the store.
        db->ExecSQL1("update corrections set axis=? where id=?", {"Z", id});
        const std::vector<Correction> inForce = store.inForce("K1");
        QCOMPARE(inForce.size(), size_t(1));
        QVERIFY(!inForce.front().axisKnown);
        RelativeProfile p;
        p.number0 = "P1";
        p.time0 = "2024-05-03 10:00:00";
        p.depths = {{0.5, 0.4, 0.1}};
        QVERIFY(!Corrections::apply(p, inForce).corrected());
        // Replacing under a known axis is refused, and the count stays at one.
        QVERIFY(!store.replace(id, shift("P1", "2024-05-03 10:00:00", CorrectionAxis::X, 0.2)));
        QCOMPARE(count(), 1);
    }

    // From the table to the view: the corrections in force of a hole applied to a survey's
    // relative values give the hand-worked corrected profile.
    void inForceCorrectionsApplyToTheView() {
        CorrectionStore store(*db);
        // X shift 0.1 is in force; Y shift 1.0 is switched off, so y stays 0.1.
        store.keep(shift("P1", "2024-05-03 10:00:00", CorrectionAxis::X, 0.1));
        const qint64 off = store.keep(shift("P1", "2024-05-03 10:00:00", CorrectionAxis::Y, 1.0));
        store.switchOff(off, "li");
        RelativeProfile p;
        p.number0 = "P1";
        p.time0 = "2024-05-03 10:00:00";
        p.depths = {{0.5, 0.4, 0.1}, {1.0, 0.3, 0.1}, {1.5, 0.1, 0.1}};
        const CorrectedProfile c = Corrections::apply(p, store.inForce("K1"));
        QVERIFY(c.corrected());
        QCOMPARE(c.applied.size(), size_t(1));
        // x falls from 0.4, 0.3, 0.1 to 0.1, 0.1, 0.0. That subtracts 0.3, 0.2 and 0.1, growing by
        // 0.1 for each depth up from the bottom.
        QVERIFY(std::abs(c.profile.depths[0].x - 0.1) < 1e-12);
        QVERIFY(std::abs(c.profile.depths[1].x - 0.1) < 1e-12);
        QVERIFY(std::abs(c.profile.depths[2].x - 0.0) < 1e-12);
        QCOMPARE(c.profile.depths[0].y, 0.1);
    }
};

QTEST_GUILESS_MAIN(MonitoringCorrectionStoreTest)
#include "monitoring_correctionstore_test.moc"
