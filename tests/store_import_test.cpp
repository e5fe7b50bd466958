// Importing a local data.db into the server: every table copied, what the server holds
// skipped (identifiers in another letter case included), a pair another copy computes
// meanwhile stored once, an import cut short completed by running it again without a row
// stored twice, an older file read without writing to it, and the refusals when there is no
// server.
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreImport.h"
#include "store/SurveyLock.h"
#include "store/Transaction.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <thread>

namespace {

// A local data.db of the current version with rows in every table: 30 surveys of mb, 300
// readings of mc (one name with a tab, a backslash and a line break), 10 pairs of md with 20 depths
// each, borehole groupings with one repeat, two corrections (the second replacing the first) and
// one row in each side table.
struct SourceFile {
    // The temporary folder and the file inside it are deleted when the SourceFile is destroyed.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("data.db"));

    // kMd is 10 pairs × 20 depths = 200 rows.
    static constexpr int kMb = 300, kMc = 300, kPairs = 10, kDepths = 20, kMd = kPairs * kDepths;

    // openFile opens this exact path rather than a program folder. qFatal ends the whole run,
    // because without the source file no test can proceed. All inserts happen in one transaction
    // that is committed at the end.
    SourceFile() {
        Database db;
        if (!db.openFile(path))
            qFatal("source: %s", qPrintable(db.errorText()));
        Transaction tx(db);
        Statement mb(db), mc(db), md(db);
        mb.prepare("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm,flag) "
                   "values(?,?,?,?,?,?,?)");
        // Row i is survey P(i/10) at depth 0.5·(i%10+1), giving 30 surveys of 10 depths. flag is
        // NULL when i%7 == 0 (i = 0, 7, …, 294: 43 rows) and '' otherwise.
        for (int i = 0; i < kMb; ++i)
            mb.exec({QStringLiteral("P%1").arg(i / 10), time(i / 10), 10.0, 0.5 * (i % 10 + 1),
                     1.25 * i, -0.5 * i, i % 7 == 0 ? QVariant() : QVariant(QStringLiteral(""))});
        mc.prepare("insert into mc(sensorno,meatime,sensortype,sensorname,data1,unit1,data2,"
                   "unit2,temper) values(?,?,?,?,?,?,?,?,?)");
        // Row i goes to sensor S(i%5) at its own hour. data1 is i·0.1 with one decimal, so row 3
        // is S3 with "0.3" and the name that contains a tab, a backslash and a line break.
        for (int i = 0; i < kMc; ++i)
            mc.exec({QStringLiteral("S%1").arg(i % 5), time(i), "VW-1",
                     i == 3 ? QStringLiteral("应变\t计\\\n") : QStringLiteral("应变计"),
                     QString::number(i * 0.1, 'f', 1), "με", "", "", "20.5"});
        md.prepare("insert into md values(?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // Every pair p has 20 depth rows under the same number0 and time0, which is why md counts
        // as present or copied a whole pair at a time.
        for (int p = 0; p < kPairs; ++p)
            for (int d = 0; d < kDepths; ++d)
                md.exec({"H1", QStringLiteral("P%1").arg(p), time(p), QStringLiteral("P%1").arg(p),
                         time(p).replace("00:00", "30:00"), 10.0, 0.5 * (d + 1), 0.01 * d,
                         -0.01 * d, 0.1 * d, 0.2 * d, 1.0, 2.0});
        // H1|P0 appears twice. The import stores it once and counts the repeat as present, which
        // gives "ma 3/1".
        db.ExecSQL1("insert into ma values('H1','P0'),('H1','P1'),('H2','P2'),('H1','P0')");
        const QString corr = "insert into corrections(id,holename,number0,time0,axis,kind,"
                             "constant_mm,stable_top,stable_bottom,made_at,made_by,note,in_force,"
                             "replaces,off_at,off_by) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
        // Correction 1 is out of force with its off_at and off_by set. Correction 2 replaces it
        // and is in force; its replaces column points at id 1.
        db.ExecSQL1(corr,
                    {1, "H1", "P0", time(0), "A", "constant", 0.5, 0.0, 1.0, "2021-06-01 08:00:00",
                     "王工", "", 0, QVariant(), "2021-06-02 08:00:00", "王工"});
        db.ExecSQL1(corr, {2, "H1", "P0", time(0), "A", "constant", 0.75, 0.0, 1.0,
                           "2021-06-02 08:00:00", "王工", "改", 1, 1, QVariant(), QVariant()});
        // "where 0" copies mb's column layout without any rows, so the side table gets exactly the
        // single row inserted next.
        db.ExecSQL1("create table mb_duplicates as select * from mb where 0");
        db.ExecSQL1("insert into mb_duplicates values('P0',?,10,0.5,9,9,'已删除')", {time(0)});
        db.ExecSQL1("create table mc_duplicates as select * from mc where 0");
        db.ExecSQL1("insert into mc_duplicates values('S0',?,'VW-1','应变计','0.0','με','','',"
                    "'21')",
                    {time(0)});
        tx.commit();
    }

    // Returns a time i hours after a fixed start, formatted as stored meatime text. The
    // multiplication is done in 64 bits.
    static QString time(int i) {
        return QDateTime(QDate(2021, 5, 1), QTime(0, 0))
            .addSecs(qint64(i) * 3600)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
};

// Returns the first column of the first row, or -1 when there is no row, so an empty result is
// never mistaken for a count of 0.
qint64 count(Database& db, const QString& sql) {
    Statement st(db);
    st.run(sql);
    return st.next() ? st.value(0).toLongLong() : -1;
}

// Formats each row as fields joined by '|', with NULL written out as the word NULL.
QStringList rows(Database& db, const QString& sql) {
    QStringList out;
    Statement st(db);
    st.run(sql);
    while (st.next()) {
        QStringList fields;
        for (int c = 0; c < st.columnCount(); ++c)
            fields << (st.value(c).isNull() ? QStringLiteral("NULL") : st.value(c).toString());
        out << fields.join(u'|');
    }
    return out;
}

// Formats each table as "table copied/present" in the outcome's table order, for example "mb
// 299/1".
QString tableCounts(const StoreImport::Outcome& out) {
    QStringList parts;
    for (const auto& t : out.tables)
        parts << QStringLiteral("%1 %2/%3").arg(t.table).arg(t.copied).arg(t.present);
    return parts.join(u',');
}

// Hashes the whole file with SHA-256, so any write to it shows as a changed hash.
QByteArray hashOf(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Empty Hooks: every hook field keeps its default.
StoreImport::Hooks noHooks() {
    return {};
}

} // namespace

class StoreImportTest : public QObject {
    Q_OBJECT
private slots:
    // The server already holds one of the readings, one pair computed on its own and a
    // correction of its own under the id the file's first correction has.
    void copiesEveryTableAndARerunAddsNothing() {
        if (!TestSupport::onServer())
            QSKIP("imports into a server");
        SourceFile source;
        TestSupport::ProgramDir target;
        Database server;
        QVERIFY2(server.open(target.path()), qPrintable(server.errorText()));
        // The server's 'p0' matches the file's P0 at the same time and depth, so that reading
        // counts as present, and the server's Xmm of 7 is kept.
        server.ExecSQL1("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm) "
                        "values('p0',?,10,0.5,7,7)",
                        {SourceFile::time(0)});
        // The server holds just one depth of pair P3, yet all 20 of the file's P3 rows count as
        // present, so md ends with 200 − 20 + 1 = 181 rows.
        server.ExecSQL1("insert into md(holename,number0,time0,number180,time180,depth,subx) "
                        "values('H1','P3',?,'P3','x',0.5,99)",
                        {SourceFile::time(3)});
        // The server already uses id 1, the id of the file's first correction.
        server.ExecSQL1("insert into corrections(id,holename,number0,time0,axis,kind,made_at,"
                        "made_by,in_force) values(1,'H9','Q1','2020-01-01 00:00:00','B',"
                        "'constant','2020-01-01 00:00:00','李工',1)");

        const StoreImport::Outcome out = StoreImport(target.path(), source.path, noHooks()).run();
        QVERIFY2(out.result == StoreImport::Outcome::Result::Done, qPrintable(out.message));
        // Copied 299+300+180+3+2+1+1 = 786 and present 1+0+20+1 = 22, matching the totals in the
        // summary below.
        QCOMPARE(tableCounts(out), QStringLiteral("mb 299/1,mc 300/0,md 180/20,ma 3/1,"
                                                  "corrections 2/0,mb_duplicates 1/0,"
                                                  "mc_duplicates 1/0"));
        QCOMPARE(StoreImport::summaryText(out),
                 QStringLiteral("导入完成：复制 786 行，服务器上已有 22 行。\n"
                                "mb（测斜读数）：复制 299 行，已有 1 行\n"
                                "mc（传感器读数）：复制 300 行，已有 0 行\n"
                                "md（测斜计算结果）：复制 180 行，已有 20 行\n"
                                "ma（测孔分组）：复制 3 行，已有 1 行\n"
                                "corrections（修正记录）：复制 2 行，已有 0 行\n"
                                "mb_duplicates（重复的测斜读数）：复制 1 行，已有 0 行\n"
                                "mc_duplicates（重复的传感器读数）：复制 1 行，已有 0 行"));

        QCOMPARE(count(server, "select count(*) from mb"), qint64(SourceFile::kMb));
        QCOMPARE(rows(server, "select Xmm from mb where sensorno='P0' and deep=0.5"),
                 QStringList{"7"}); // the server's reading stands
        // The file has 43 NULL flags. Its i = 0 row is skipped as present, and the server's own
        // row also has a NULL flag: 42 + 1 = 43.
        QCOMPARE(count(server, "select count(*) from mb where flag is null"), qint64(43));
        QCOMPARE(count(server, "select count(*) from mc"), qint64(SourceFile::kMc));
        QCOMPARE(rows(server, "select sensorname,data1,unit1,temper from mc where "
                              "sensorno='S3' and data1='0.3'"),
                 QStringList{"应变\t计\\\n|0.3|με|20.5"});
        QCOMPARE(count(server, "select count(*) from md"), qint64(SourceFile::kMd - 20 + 1));
        QCOMPARE(rows(server, "select subx from md where number0='P3'"), QStringList{"99"});
        QCOMPARE(rows(server, "select ma01,ma02 from ma order by ma01,ma02"),
                 (QStringList{"H1|P0", "H1|P1", "H2|P2"}));
        // The file's corrections get the server's next ids, and the second still follows
        // the first.
        QCOMPARE(rows(server, "select id,holename,constant_mm,in_force,replaces from "
                              "corrections order by id"),
                 (QStringList{"1|H9|NULL|1|NULL", "2|H1|0.5|0|NULL", "3|H1|0.75|1|2"}));
        QCOMPARE(rows(server, "select sensorno,Xmm,flag from mb_duplicates"),
                 QStringList{"P0|9|已删除"});
        QCOMPARE(rows(server, "select sensorno,temper from mc_duplicates"), QStringList{"S0|21"});

        // A second run copies nothing and finds every row present: 786 + 22 = 808. Even the
        // renumbered corrections are recognized, since the count stays at 3.
        const StoreImport::Outcome again = StoreImport(target.path(), source.path, noHooks()).run();
        QVERIFY2(again.result == StoreImport::Outcome::Result::Done, qPrintable(again.message));
        QCOMPARE(again.copied(), qint64(0));
        QCOMPARE(again.present(), out.copied() + out.present());
        QCOMPARE(count(server, "select count(*) from corrections"), qint64(3));
        QCOMPARE(count(server, "select count(*) from ma"), qint64(3));
    }

    void identifiersInAnotherLetterCaseArePresent_data() {
        QTest::addColumn<bool>("unorderedStretch");
        QTest::newRow("found in the batch's stretch") << false;
        QTest::newRow("refused by the unique index") << true;
    }

    // The server holds a reading and a pair under identifiers that differ from the file's
    // only in ASCII letter case: both count as present. In the second case the file's first
    // reading has no sensor number, which the server orders last, so the batch's stretch of
    // the server's readings comes out empty and the unique index has to refuse the reading.
    void identifiersInAnotherLetterCaseArePresent() {
        if (!TestSupport::onServer())
            QSKIP("imports into a server");
        QFETCH(bool, unorderedStretch);
        SourceFile source;
        // In the second case the file gets an extra mc reading with no sensor number; that reading
        // is copied, which adds 1 to mc's copied count and to the server's row count.
        if (unorderedStretch) {
            Database file;
            QVERIFY(file.openFile(source.path));
            file.ExecSQL1("insert into mc(meatime,data1,temper) values(?,'7','20')",
                          {SourceFile::time(0)});
        }
        TestSupport::ProgramDir target;
        Database server;
        QVERIFY2(server.open(target.path()), qPrintable(server.errorText()));
        // The file's row 1 is S1 at time(1) with data1 "0.1", so the server's 's1' reading counts
        // as present and keeps its temperature of 99.
        server.ExecSQL1("insert into mc(sensorno,meatime,data1,temper) values('s1',?,'0.1','99')",
                        {SourceFile::time(1)});
        server.ExecSQL1("insert into md(holename,number0,time0,depth,subx) values('h1','p3',?,"
                        "0.5,99)",
                        {SourceFile::time(3)});

        const StoreImport::Outcome out = StoreImport(target.path(), source.path, noHooks()).run();
        QVERIFY2(out.result == StoreImport::Outcome::Result::Done, qPrintable(out.message));
        QCOMPARE(out.tables.at(1).table, QStringLiteral("mc"));
        // mc is second in the outcome's table order: 299 rows are copied, or 300 with the extra
        // reading.
        QCOMPARE(out.tables.at(1).copied, qint64(SourceFile::kMc - 1 + unorderedStretch));
        QCOMPARE(out.tables.at(1).present, qint64(1));
        // md is third: pair P3 (20 rows) is present, and the other 180 rows are copied.
        QCOMPARE(out.tables.at(2).copied, qint64(SourceFile::kMd - SourceFile::kDepths));
        QCOMPARE(out.tables.at(2).present, qint64(SourceFile::kDepths));
        QCOMPARE(count(server, "select count(*) from mc"),
                 qint64(SourceFile::kMc + unorderedStretch));
        QCOMPARE(rows(server, "select sensorno,temper from mc where sensorno='S1' and data1='0.1'"),
                 QStringList{"s1|99"});
        QCOMPARE(rows(server, "select subx from md where number0='P3'"), QStringList{"99"});
    }

    // Another copy is computing one of the file's pairs when the import reaches it: the
    // import waits for that pair until the computation is committed, then finds the pair
    // present, so it is stored once, as computed.
    void pairBeingComputedMeanwhileIsStoredOnce() {
        if (!TestSupport::onServer())
            QSKIP("copies side by side on a server");
        SourceFile source;
        TestSupport::ProgramDir target;
        Database computing;
        QVERIFY2(computing.open(target.path()), qPrintable(computing.errorText()));
        Transaction tx(computing);
        // The computing connection holds P3's survey lock inside an open transaction and has
        // already inserted one depth that is not yet committed.
        SurveyLock::hold(computing, {{QStringLiteral("P3"), SourceFile::time(3)}});
        computing.ExecSQL1("insert into md(holename,number0,time0,depth,subx) values('H1','P3',?,"
                           "0.5,99)",
                           {SourceFile::time(3)});

        StoreImport::Outcome out;
        std::thread import([&] { out = StoreImport(target.path(), source.path, noHooks()).run(); });
        Database watcher;
        QVERIFY(watcher.open(target.path()));
        // The import is waiting once pg_locks shows an advisory lock that has not been granted. If
        // the wait times out, waits is false, but the commit and the join below still run.
        const bool waits = QTest::qWaitFor([&] {
            return count(watcher, "select count(*) from pg_locks where locktype='advisory' and "
                                  "not granted") > 0;
        });
        // Committing releases the survey lock, so the import proceeds, finds pair P3 present, and
        // skips all 20 of its rows.
        tx.commit();
        import.join();
        QVERIFY(waits);
        QVERIFY2(out.result == StoreImport::Outcome::Result::Done, qPrintable(out.message));
        QCOMPARE(out.tables.at(2).present, qint64(SourceFile::kDepths));
        QCOMPARE(rows(watcher, "select subx from md where number0='P3'"), QStringList{"99"});
        QCOMPARE(count(watcher, "select count(*) from md"),
                 qint64(SourceFile::kMd - SourceFile::kDepths + 1));
    }

    void interruptedImportCompletesWhenRunAgain_data() {
        QTest::addColumn<bool>("loseConnection");
        QTest::newRow("stopped") << false;
        QTest::newRow("connection lost") << true;
    }

    // Cut after a few batches, while the readings are going in; run again, everything is
    // there once, and every pair of md is whole.
    void interruptedImportCompletesWhenRunAgain() {
        if (!TestSupport::onServer())
            QSKIP("imports into a server");
        QFETCH(bool, loseConnection);
        SourceFile source;
        TestSupport::ProgramDir target;
        Database watcher;
        QVERIFY2(watcher.open(target.path()), qPrintable(watcher.errorText()));

        std::atomic<bool> stop{false};
        StoreImport::Hooks hooks;
        // Batches of 40 rows. progress is called after each batch, and on the third one the import
        // is cut, either through the stop flag or by ending its connection.
        hooks.batchRows = 40;
        hooks.stop = &stop;
        int batches = 0;
        hooks.progress = [&](qint64 done, qint64 total) {
            // Every progress call comes before the end of the import, so done is always below
            // total. A failing QVERIFY here returns from the lambda only.
            QVERIFY(done < total);
            if (++batches != 3)
                return;
            if (!loseConnection)
                stop = true;
            else
                watcher.ExecSQL1("select pg_terminate_backend(pid) from pg_stat_activity "
                                 "where datname=current_database() and pid<>pg_backend_pid()");
        };
        const StoreImport::Outcome cut = StoreImport(target.path(), source.path, hooks).run();
        QCOMPARE(int(cut.result), int(loseConnection ? StoreImport::Outcome::Result::Failed
                                                     : StoreImport::Outcome::Result::Stopped));
        // 3 × 40 = 120 rows were copied, and all of them went into mb, because mb is the first
        // table and holds 300 rows.
        QCOMPARE(cut.copied(), qint64(3 * 40));
        QCOMPARE(count(watcher, "select count(*) from mb"), qint64(3 * 40));
        const QString summary = StoreImport::summaryText(cut);
        QVERIFY2(summary.contains(loseConnection ? "连接断开" : "导入已停止"), qPrintable(summary));
        QVERIFY(summary.contains("再次导入会接着复制其余的行，不会重复"));

        // The rest in batches cut in other places than the first time.
        StoreImport::Hooks rest;
        // Batches of 70 rows fall on different boundaries than the first run's batches of 40.
        rest.batchRows = 70;
        const StoreImport::Outcome done = StoreImport(target.path(), source.path, rest).run();
        QVERIFY2(done.result == StoreImport::Outcome::Result::Done, qPrintable(done.message));
        // 120 mb rows from the first run plus the file's repeated ma row give 121 rows present.
        QCOMPARE(done.present(), qint64(3 * 40 + 1)); // and the repeat of ma
        // Both runs together copy each source row once: 300+300+200+3+2+1+1 = 807.
        QCOMPARE(cut.copied() + done.copied(),
                 qint64(SourceFile::kMb + SourceFile::kMc + SourceFile::kMd + 3 + 2 + 1 + 1));
        QCOMPARE(count(watcher, "select count(*) from mb"), qint64(SourceFile::kMb));
        QCOMPARE(count(watcher, "select count(*) from mc"), qint64(SourceFile::kMc));
        // Ten pairs, each with all 20 depths, shows that no pair was stored in part.
        QCOMPARE(rows(watcher, "select count(*) from md group by number0,time0 order by 1"),
                 QStringList(SourceFile::kPairs, QString::number(SourceFile::kDepths)));
        QCOMPARE(count(watcher, "select count(*) from corrections"), qint64(2));
    }

    // A file from before the identity indexes: read through the same upgrade the program
    // uses, which settles its repeats into the side tables, on a copy, so the user's file is
    // not written.
    void olderFileIsUpgradedOnACopy() {
        if (!TestSupport::onServer())
            QSKIP("imports into a server");
        QTemporaryDir dir;
        const QString path = dir.filePath("data.db");
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
        // The older file has no identity indexes and no corrections or side tables; mb and mc
        // contain repeats.
        const char* setup =
            "create table mb (sensorno TEXT COLLATE NOCASE, meatime TEXT, holelong REAL, deep "
            "REAL, Xmm REAL, Ymm REAL, flag TEXT);"
            "create table mc (sensorno TEXT COLLATE NOCASE, meatime TEXT, sensortype TEXT, "
            "sensorname TEXT, data1 TEXT, unit1 TEXT, data2 TEXT, unit2 TEXT, temper TEXT);"
            "create table md (holename TEXT, number0 TEXT, time0 TEXT, number180 TEXT, "
            "time180 TEXT, holedepth REAL, depth REAL, subx REAL, suby REAL, addx REAL, addy "
            "REAL, sumx REAL, sumy REAL);"
            "create table ma (ma01 TEXT, ma02 TEXT);"
            "insert into mc(sensorno,meatime,data1,temper) values "
            "('S1','2020-01-01 00:00:00','1.0','20'),"
            "('S1','2020-01-01 00:00:00','1.0','20'),"
            "('S1','2020-01-01 00:00:00','1.0','21'),"
            "('S2','2020-01-01 00:00:00',NULL,'20');"
            "insert into mb values ('P1','2020-01-01 00:00:00',30,0.5,1,1,NULL),"
            "('P1','2020-01-01 00:00:00',30,0.5,1,1,'已删除'),"
            "('P1','2020-01-01 00:00:00',30,1.0,1,1,NULL);"
            "insert into md values ('H1','P1','2020-01-01 00:00:00','P2','2020-01-01 "
            "01:00:00',30,0.5,0,0,0,0,1,1);"
            "insert into ma values ('H1','P1');";
        QCOMPARE(sqlite3_exec(h, setup, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        const QByteArray before = hashOf(path);

        TestSupport::ProgramDir target;
        const StoreImport::Outcome out = StoreImport(target.path(), path, noHooks()).run();
        QVERIFY2(out.result == StoreImport::Outcome::Result::Done, qPrintable(out.message));
        // The file lacks corrections, yet that table is still reported (0/0). mb keeps depths 0.5
        // and 1.0, mc keeps S1 and S2, and each side table receives one row.
        QCOMPARE(tableCounts(out), QStringLiteral("mb 2/0,mc 2/0,md 1/0,ma 1/0,corrections 0/0,"
                                                  "mb_duplicates 1/0,mc_duplicates 1/0"));
        // The hash is unchanged and the folder holds only data.db, so the upgrade wrote neither to
        // the file nor beside it.
        QCOMPARE(hashOf(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.db"});

        Database server;
        QVERIFY(server.open(target.path()));
        // S2's NULL data1 arrives on the server as '', just as the program's own upgrade settles
        // it.
        QCOMPARE(rows(server, "select sensorno,data1,temper from mc order by sensorno"),
                 (QStringList{"S1|1.0|20", "S2||20"}));
        QCOMPARE(rows(server, "select temper from mc_duplicates"), QStringList{"21"});
        QCOMPARE(rows(server, "select deep,flag from mb_duplicates"), QStringList{"0.5|已删除"});
    }

    void unusableSourceIsReported_data() {
        // Empty content leaves the file unwritten, so the import sees a path that does not exist.
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("找不到文件");
        QTest::newRow("not a database")
            << QByteArray(4096, 'x') << QStringLiteral("不是可以导入的数据库文件");
    }

    void unusableSourceIsReported() {
        if (!TestSupport::onServer())
            QSKIP("imports into a server");
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("data.db");
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TestSupport::ProgramDir target;
        const StoreImport::Outcome out = StoreImport(target.path(), path, noHooks()).run();
        // A failed source gives a Failed outcome with no per-table results, and its summary is the
        // message alone.
        QCOMPARE(int(out.result), int(StoreImport::Outcome::Result::Failed));
        QVERIFY2(out.message.contains(message), qPrintable(out.message));
        QVERIFY(out.tables.empty());
        QCOMPARE(StoreImport::summaryText(out), out.message);
        // The file that is not a database is left unchanged by the attempt.
        if (!content.isEmpty())
            QCOMPARE(hashOf(path), QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    }

    void refusedWithoutAServer_data() {
        QTest::addColumn<bool>("ownFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("another file")
            << false
            << QStringLiteral("现在使用的是本机的 SQLite 数据库，没有可以导入的服务器：请先把数据库"
                              "类型设为 PostgreSQL。");
        QTest::newRow("the program's own data.db")
            << true
            << QStringLiteral("选择的文件就是程序正在使用的数据库 data.db，不能导入到它自己。");
    }

    void refusedWithoutAServer() {
        if (TestSupport::onServer())
            QSKIP("about a folder whose store is its SQLite file");
        QFETCH(bool, ownFile);
        QFETCH(QString, message);
        SourceFile source;
        TestSupport::ProgramDir folder;
        {
            // The folder's own data.db is given a row of its own, so it is a real store before its
            // hash is taken.
            Database own;
            QVERIFY(own.open(folder.path()));
            own.ExecSQL1("insert into ma values('H1','P1')");
        }
        const QString path = ownFile ? folder.file("data.db") : source.path;
        const QByteArray before = hashOf(path);
        const StoreImport::Outcome out = StoreImport(folder.path(), path, noHooks()).run();
        QCOMPARE(int(out.result), int(StoreImport::Outcome::Result::Refused));
        QCOMPARE(out.message, message);
        QCOMPARE(StoreImport::summaryText(out), message);
        // refusal() gives the same message from the folder and the path alone, without running an
        // import.
        QCOMPARE(StoreImport::refusal(folder.path(), path), message);
        // The refused file is never written.
        QCOMPARE(hashOf(path), before);
    }
};

// Runs the import tests without creating a GUI application object.
QTEST_GUILESS_MAIN(StoreImportTest)
#include "store_import_test.moc"
