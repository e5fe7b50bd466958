#include "store/StoreImport.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/ImportBatches.h"
#include "store/Postgres.h"
#include "store/Schema.h"
#include "store/SkippingInsert.h"
#include "store/Statement.h"
#include "store/StoreConfig.h"
#include "store/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

// How a row of the file is known to be on the server already, so that an import run again
// after a stop or a lost connection adds nothing twice:
// - mb, mc: the reading's identity, which the server's unique index enforces; a reading the
//   server holds with other values stays as the server has it.
// - md: a pair's rows are computed and replaced together, so a pair (its 0° survey,
//   number0 and time0) the server holds any row of counts as present whole; the file's rows
//   of a pair are never mixed into a pair the server computed itself. A pair's rows never
//   straddle two batches, so a cut import leaves every pair whole or absent, and a batch
//   holds its pairs' surveys as the pair computation does, so that a copy computing or
//   importing the same pair meanwhile cannot store it a second time.
// - ma, mb_duplicates, mc_duplicates: no identity of their own; a row is present when the
//   server holds an equal row in every column (nulls counting as equal). Rows repeated in the
//   file go in once. These tables are small.
// - corrections: ids are handed out per store, so the same id names different corrections
//   here and there. A correction is the one made for a survey's axis and kind at one moment by
//   one person (holename, number0, time0, axis, kind, made_at, made_by); whether it is still
//   in force may differ, and the server's word stands. New ones get the server's next ids and
//   their "replaces" follows the ids they were given.
// temp is a working copy refilled by every query and store_schema describes the file itself:
// neither is copied.
enum class Rule { Identity, Pairs, WholeRow, Corrections };

struct TableRule {
    const char* table;
    Rule rule;
};

const TableRule kTables[] = {
    {"mb", Rule::Identity},
    {"mc", Rule::Identity},
    {"md", Rule::Pairs},
    {"ma", Rule::WholeRow},
    {"corrections", Rule::Corrections},
    {"mb_duplicates", Rule::WholeRow},
    {"mc_duplicates", Rule::WholeRow},
};

const char* const kCorrectionIdentity[] = {"holename", "number0", "time0",  "axis",
                                           "kind",     "made_at", "made_by"};

struct StopRequested {};

// The columns of the table's unique index, in the index's order: a reading's identity.
QStringList identityOf(const QString& table) {
    for (int i = 0; i < StoreSchema::tableCount(); ++i) {
        const StoreSchema::TableDef& t = StoreSchema::tables()[i];
        if (table != QLatin1String(t.name))
            continue;
        for (const char* index : t.indexes) {
            const QString sql = QLatin1String(index);
            if (!sql.startsWith(QLatin1String("create unique index")))
                continue;
            QStringList out;
            for (const QString& column : sql.section(u'(', 1).section(u')', 0, 0).split(u','))
                out << column.trimmed().toLower();
            return out;
        }
    }
    return {};
}

// The server's type of each of the table's columns named.
QStringList typesOf(Database& dst, const QString& table, const QStringList& columns) {
    QHash<QString, QString> types;
    Statement st(dst);
    st.run(QStringLiteral("select attname, format_type(atttypid, atttypmod) from pg_attribute "
                          "where attrelid=to_regclass(?) and attnum>0 and not attisdropped"),
           {table});
    while (st.next())
        types.insert(st.value(0).toString().toLower(), st.value(1).toString());
    QStringList out;
    for (const QString& c : columns)
        out << types.value(c, QStringLiteral("text"));
    return out;
}

QStringList columnsOf(const Database& db, const QString& table) {
    QStringList out;
    const QSqlRecord r = db.handle().record(table);
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

// The columns of the file's table that the server's table has too, in the file's order.
QStringList sharedColumns(const Database& src, const Database& dst, const QString& table) {
    const QStringList there = columnsOf(dst, table);
    QStringList out;
    for (const QString& c : columnsOf(src, table))
        if (c.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0 &&
            there.contains(c, Qt::CaseInsensitive))
            out << c.toLower();
    return out;
}

// Where the side tables of repeated readings go on the server: the columns of their table,
// without its unique index.
void ensureSideTable(Database& dst, const QString& side) {
    const QString base = side.section(u'_', 0, 0);
    for (int i = 0; i < StoreSchema::tableCount(); ++i) {
        const StoreSchema::TableDef& t = StoreSchema::tables()[i];
        if (base != QLatin1String(t.name))
            continue;
        QString create = QLatin1String(t.create);
        create.replace(QStringLiteral("create table %1 ").arg(base),
                       QStringLiteral("create table if not exists %1 ").arg(side));
        dst.ExecSQL1(create); // in the server's words by the statement itself
    }
}

class Copier {
public:
    // `sourceCopy` is the file `src` is open on, read by other connections too.
    Copier(Database& src, const QString& sourceCopy, Database& dst, const StoreImport::Hooks& hooks)
        : src_(src), sourceCopy_(sourceCopy), dst_(dst), hooks_(hooks),
          batchRows_(std::max(1, hooks.batchRows)) {}

    void setTotal(qint64 total) { total_ = total; }

    void copy(const TableRule& t, StoreImport::TableCount& count) {
        checkStop();
        const QString table = QLatin1String(t.table);
        const QStringList cols = sharedColumns(src_, dst_, table);
        if (cols.isEmpty())
            return;
        switch (t.rule) {
        case Rule::Identity:
            copyByIdentity(table, cols, count);
            break;
        case Rule::WholeRow:
            copyRows(table, cols, SkippingInsert::Presence::WholeRow, count);
            break;
        case Rule::Pairs:
            copyPairs(table, cols, count);
            break;
        case Rule::Corrections:
            copyCorrections(cols, count);
            break;
        }
    }

private:
    void checkStop() const {
        if (hooks_.stop && hooks_.stop->load())
            throw StopRequested{};
    }

    void advance(qint64 rows) {
        done_ += rows;
        if (hooks_.progress)
            hooks_.progress(done_, total_);
    }

    static QVariantList rowOf(const Statement& read, int columns) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << read.value(c);
        return row;
    }

    // What stores one batch: takes the rows one by one, then stores them and tells how many
    // went in (the rest were present).
    struct Sink {
        std::function<void(const Statement& read)> add;
        std::function<qint64()> store;
    };

    // Reads the file's table and stores it in batches, one transaction each, with a sink
    // made afresh for every batch.
    void inBatches(const QString& table, const QStringList& cols, StoreImport::TableCount& count,
                   const std::function<Sink()>& begin) {
        Statement read(src_);
        read.run(QStringLiteral("select %1 from %2").arg(cols.join(u','), table));
        bool more = read.next();
        while (more) {
            checkStop();
            Transaction tx(dst_);
            const Sink sink = begin();
            qint64 rows = 0;
            for (; more && rows < batchRows_; ++rows) {
                checkStop();
                sink.add(read);
                more = read.next();
            }
            checkStop();
            const qint64 copied = sink.store();
            tx.commit();
            count.copied += copied;
            count.present += rows - copied;
            advance(rows);
        }
    }

    void copyRows(const QString& table, const QStringList& cols, SkippingInsert::Presence presence,
                  StoreImport::TableCount& count) {
        const int width = int(cols.size());
        inBatches(table, cols, count, [&] {
            auto insert = std::make_shared<SkippingInsert>(dst_, table, cols, presence);
            return Sink{[insert, width](const Statement& read) { insert->add(rowOf(read, width)); },
                        [insert] {
                            insert->flush();
                            return qint64(insert->inserted());
                        }};
        });
    }

    // The readings' tables, whose unique index is a reading's identity. The file is read in
    // that index's order, so that a batch covers one stretch of it; the batch goes to a
    // temporary table of the connection through COPY, and from there into the table in one
    // statement that leaves out the rows the server holds, found by one hash join with the
    // server's rows of that stretch: searching the index row by row compares identifiers
    // without case at every step, which was most of an import's time. Rows found absent go
    // in, in the index's order, without the per-row conflict test of "on conflict"; should
    // another copy have stored one of them meanwhile, the unique index refuses the insert
    // and the batch goes again with "on conflict do nothing", so the index stays what keeps
    // a reading single. A batch whose stretch the server orders otherwise (nulls) takes the
    // same way back.
    void copyByIdentity(const QString& table, const QStringList& cols,
                        StoreImport::TableCount& count) {
        QStringList key = identityOf(table);
        if (std::any_of(key.cbegin(), key.cend(),
                        [&](const QString& k) { return !cols.contains(k); }))
            key.clear();
        const QString stage = QStringLiteral("import_") + table;
        plain(QStringLiteral("create temp table if not exists %1 as select %2 from %3 where false")
                  .arg(stage, cols.join(u','), table));
        const QString list = cols.join(u',');
        const QString skipping = QStringLiteral("insert into %1(%2) select %2 from %3 on conflict "
                                                "do nothing")
                                     .arg(table, list, stage);
        QString absentFrom, absentUpTo;
        QList<int> keyAt;
        if (!key.isEmpty()) {
            QStringList same, marks, row;
            const QStringList types = typesOf(dst_, table, key);
            for (int k = 0; k < key.size(); ++k) {
                same << QStringLiteral("m.%1=s.%1").arg(key[k]);
                marks << QStringLiteral("?::") + types[k];
                row << QStringLiteral("m.") + key[k];
                keyAt << int(cols.indexOf(key[k]));
            }
            const QString tuple = u'(' + row.join(u',') + u')';
            const QString bound = u'(' + marks.join(u',') + u')';
            absentFrom =
                QStringLiteral("insert into %1(%2) select %2 from %3 s where not exists "
                               "(select 1 from %1 m where %4 and %5>=%6")
                    .arg(table, list, stage, same.join(QStringLiteral(" and ")), tuple, bound);
            absentUpTo = absentFrom + QStringLiteral(" and %1<=%2)").arg(tuple, bound);
            absentFrom += u')';
        }
        ImportBatches::Layout layout;
        layout.width = int(cols.size());
        layout.bounds = keyAt;
        layout.rows = batchRows_;
        ImportBatches batches(
            sourceCopy_,
            QStringLiteral("select %1 from %2%3")
                .arg(list, table,
                     key.isEmpty() ? QString() : QStringLiteral(" order by ") + key.join(u',')),
            layout);
        while (std::optional<ImportBatches::Batch> batch = batches.next()) {
            checkStop();
            Transaction tx(dst_);
            restage(stage, cols, batch->text);
            const qint64 copied =
                key.isEmpty() ? inserted(skipping)
                              : insertAbsent(batch->last.isEmpty() ? absentFrom : absentUpTo,
                                             batch->first + batch->last, skipping);
            tx.commit();
            tally(count, batch->rows, copied);
        }
    }

    // Replaces the rows of the connection's temporary table with a batch in COPY's format.
    void restage(const QString& stage, const QStringList& cols, const QByteArray& text) {
        plain(QStringLiteral("truncate %1").arg(stage));
        QString error;
        if (!StorePostgres::copyIn(dst_.handle(), stage, cols, text, &error))
            throw DbError(error);
        checkStop();
    }

    // A committed batch of `rows`, `copied` of which the server lacked.
    void tally(StoreImport::TableCount& count, qint64 rows, qint64 copied) {
        count.copied += copied;
        count.present += rows - copied;
        advance(rows);
    }

    qint64 inserted(const QString& sql, const QVariantList& params = {}) {
        Statement insert(dst_);
        insert.run(sql, params);
        return insert.rowsAffected();
    }

    qint64 insertAbsent(const QString& absent, const QVariantList& bounds,
                        const QString& skipping) {
        // A stretch is a few thousand rows on either side: hashing them beats a search per
        // row, which the planner, counting a comparison of identifiers as cheap, would pick.
        // Compiling the statement would take longer than running it.
        plain(QStringLiteral("select set_config('enable_nestloop','off',true),"
                             "set_config('enable_mergejoin','off',true),"
                             "set_config('work_mem','64MB',true),set_config('jit','off',true)"));
        plain(QStringLiteral("savepoint import_batch"));
        // Kept until the rollback: a statement freed in the failed transaction is refused.
        Statement insert(dst_);
        try {
            insert.run(absent, bounds);
            return insert.rowsAffected();
        } catch (const DbError&) {
            // Refused by the unique index, or failed for another reason, which the second
            // statement meets again and reports.
            plain(QStringLiteral("rollback to savepoint import_batch"));
        }
        return inserted(skipping);
    }

    void plain(const QString& sql) {
        Statement st(dst_);
        st.run(sql);
    }

    // md goes through a temporary table too, each row with its pair's number in the batch
    // and the pair's first row marked, so that one statement looks up each pair once and
    // stores the rows of the pairs the server lacks.
    void copyPairs(const QString& table, const QStringList& cols, StoreImport::TableCount& count) {
        const int number0 = int(cols.indexOf(QStringLiteral("number0")));
        const int time0 = int(cols.indexOf(QStringLiteral("time0")));
        if (number0 < 0 || time0 < 0) {
            copyRows(table, cols, SkippingInsert::Presence::WholeRow, count);
            return;
        }
        const QString stage = QStringLiteral("import_") + table;
        const QString list = cols.join(u',');
        plain(QStringLiteral("create temp table if not exists %1 as select %2,0 as pair,false as "
                             "leads from %3 where false")
                  .arg(stage, list, table));
        const QStringList staged =
            cols + QStringList{QStringLiteral("pair"), QStringLiteral("leads")};
        const QString insert =
            QStringLiteral(
                "insert into %1(%2) select %2 from %3 where pair in (select p.pair from %3 p "
                "where p.leads and not exists (select 1 from %1 m where m.number0=p.number0 and "
                "m.time0=p.time0) and not ((p.number0 is null or p.time0 is null) and exists "
                "(select 1 from %1 m where m.number0 is not distinct from p.number0 and m.time0 "
                "is not distinct from p.time0)))")
                .arg(table, list, stage);
        ImportBatches::Layout layout;
        layout.width = int(cols.size());
        layout.number0 = number0;
        layout.time0 = time0;
        layout.rows = batchRows_;
        ImportBatches batches(
            sourceCopy_,
            QStringLiteral("select %1 from %2 order by number0,time0").arg(list, table), layout);
        while (std::optional<ImportBatches::Batch> batch = batches.next()) {
            checkStop();
            Transaction tx(dst_);
            restage(stage, staged, batch->text);
            SurveyLock::hold(dst_, batch->surveys);
            // The server's statistics of md may be older than the rows this import stored,
            // and a planner that takes md for small reads all of it for every pair; the
            // cost that steers it off would have it compile the statement, which takes longer
            // than running it.
            plain(QStringLiteral(
                "select set_config('enable_seqscan','off',true),set_config('jit','off',true)"));
            const qint64 copied = inserted(insert);
            tx.commit();
            tally(count, batch->rows, copied);
        }
    }

    void copyCorrections(const QStringList& cols, StoreImport::TableCount& count) {
        const int id = int(cols.indexOf(QStringLiteral("id")));
        const int replaces = int(cols.indexOf(QStringLiteral("replaces")));
        if (id < 0) {
            copyRows(QStringLiteral("corrections"), cols, SkippingInsert::Presence::WholeRow,
                     count);
            return;
        }
        std::vector<int> identity;
        QStringList conditions;
        for (const char* c : kCorrectionIdentity) {
            const int at = int(cols.indexOf(QLatin1String(c)));
            if (at < 0)
                continue;
            identity.push_back(at);
            const bool nocase = qstrcmp(c, "holename") == 0 || qstrcmp(c, "number0") == 0;
            conditions << QStringLiteral("%1 is not distinct from ?::%2")
                              .arg(QLatin1String(c),
                                   nocase ? QStringLiteral("citext") : QStringLiteral("text"));
        }

        std::vector<QVariantList> rows;
        {
            Statement read(src_);
            read.run(QStringLiteral("select %1 from corrections order by id").arg(cols.join(u',')));
            while (read.next())
                rows.push_back(rowOf(read, int(cols.size())));
        }
        if (rows.empty())
            return;

        checkStop();
        Transaction tx(dst_);
        // Copies of the program taking the next id wait until the ids below are given out.
        dst_.ExecSQL1(QStringLiteral("lock table corrections in share row exclusive mode"));
        Statement next(dst_);
        next.run(QStringLiteral("select coalesce(max(id),0) from corrections"));
        qint64 nextId = next.next() ? next.value(0).toLongLong() : 0;
        next.finish();

        Statement find(dst_);
        find.prepare(QStringLiteral("select id from corrections where %1 order by id limit 1")
                         .arg(conditions.join(QStringLiteral(" and "))));
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        Statement insert(dst_);
        insert.prepare(QStringLiteral("insert into corrections(%1) values(%2)")
                           .arg(cols.join(u','), marks.join(u',')));

        QHash<qint64, qint64> serverId;
        qint64 copied = 0;
        for (QVariantList row : rows) {
            checkStop();
            QVariantList key;
            for (const int at : identity)
                key << row[at];
            find.exec(key);
            if (find.next()) {
                serverId.insert(row[id].toLongLong(), find.value(0).toLongLong());
                find.finish();
                continue;
            }
            find.finish();
            serverId.insert(row[id].toLongLong(), ++nextId);
            row[id] = nextId;
            if (replaces >= 0 && !row[replaces].isNull()) {
                const auto it = serverId.constFind(row[replaces].toLongLong());
                row[replaces] = it != serverId.constEnd() ? QVariant(*it) : QVariant();
            }
            insert.exec(row);
            ++copied;
        }
        tx.commit();
        count.copied += copied;
        count.present += qint64(rows.size()) - copied;
        advance(qint64(rows.size()));
    }

    Database& src_;
    const QString sourceCopy_;
    Database& dst_;
    const StoreImport::Hooks& hooks_;
    const qint64 batchRows_;
    qint64 total_ = 0;
    qint64 done_ = 0;
};

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

qint64 StoreImport::Outcome::copied() const {
    qint64 n = 0;
    for (const TableCount& t : tables)
        n += t.copied;
    return n;
}

qint64 StoreImport::Outcome::present() const {
    qint64 n = 0;
    for (const TableCount& t : tables)
        n += t.present;
    return n;
}

StoreImport::StoreImport(const QString& programFolder, const QString& sourcePath, Hooks hooks)
    : programFolder_(programFolder), sourcePath_(sourcePath), hooks_(std::move(hooks)) {}

QString StoreImport::refusal(const QString& programFolder, const QString& sourcePath) {
    if (StoreConfig::ofFolder(programFolder).isServer())
        return {};
    if (!sourcePath.isEmpty() &&
        sameFile(sourcePath, QDir(programFolder).filePath(Database::fileName())))
        return QStringLiteral("选择的文件就是程序正在使用的数据库 data.db，不能导入到它自己。");
    return QStringLiteral("现在使用的是本机的 SQLite 数据库，没有可以导入的服务器：请先把数据库"
                          "类型设为 PostgreSQL。");
}

StoreImport::Outcome StoreImport::run() {
    Outcome out;
    out.message = refusal(programFolder_, sourcePath_);
    if (!out.message.isEmpty()) {
        out.result = Outcome::Result::Refused;
        return out;
    }
    if (!QFileInfo(sourcePath_).isFile()) {
        out.message = QStringLiteral("找不到文件 %1。").arg(QDir::toNativeSeparators(sourcePath_));
        return out;
    }
    // Opening a file brings an older one up to date, which writes to it; the user's file is
    // left as it was by opening a copy.
    QTemporaryDir work;
    const QString copy = work.filePath(Database::fileName());
    bool copied = work.isValid() && QFile::copy(sourcePath_, copy);
    // A journal beside the file holds the end of its last transaction.
    for (const char* suffix : {"-journal", "-wal"})
        if (copied && QFileInfo::exists(sourcePath_ + QLatin1String(suffix)))
            copied = QFile::copy(sourcePath_ + QLatin1String(suffix), copy + QLatin1String(suffix));
    if (!copied) {
        out.message =
            QStringLiteral("无法读取文件 %1。").arg(QDir::toNativeSeparators(sourcePath_));
        return out;
    }
    Database src;
    if (!src.openFile(copy)) {
        out.message = QStringLiteral("%1 不是可以导入的数据库文件：%2")
                          .arg(QDir::toNativeSeparators(sourcePath_), src.errorText());
        return out;
    }
    const StoreConfig target = StoreConfig::ofFolder(programFolder_);
    Database dst;
    if (!dst.open(programFolder_)) {
        out.message =
            StorePostgres::describe(StorePostgres::classify(dst.errorText()), target.serverText());
        return out;
    }

    Copier copier(src, copy, dst, hooks_);
    try {
        std::vector<TableRule> present;
        qint64 total = 0;
        for (const TableRule& t : kTables) {
            Statement count(src);
            count.prepare(
                QStringLiteral("select 1 from sqlite_master where type='table' and name=?"));
            if (!count.hasRow({QLatin1String(t.table)}))
                continue;
            count.run(QStringLiteral("select count(*) from %1").arg(QLatin1String(t.table)));
            total += count.next() ? count.value(0).toLongLong() : 0;
            present.push_back(t);
        }
        copier.setTotal(total);
        for (const TableRule& t : present) {
            if (t.rule == Rule::WholeRow && QLatin1String(t.table).endsWith(u"_duplicates"))
                ensureSideTable(dst, QLatin1String(t.table));
            out.tables.push_back({QLatin1String(t.table), 0, 0});
            copier.copy(t, out.tables.back());
        }
        out.result = Outcome::Result::Done;
    } catch (const StopRequested&) {
        out.result = Outcome::Result::Stopped;
    } catch (const DbError& e) {
        out.result = Outcome::Result::Failed;
        out.message =
            dst.isOpen()
                ? e.text()
                : QStringLiteral("与%1的连接断开了：%2").arg(target.serverText(), e.text());
    }
    return out;
}

QString StoreImport::tableText(const QString& table) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("mb"), QStringLiteral("测斜读数")},
        {QStringLiteral("mc"), QStringLiteral("传感器读数")},
        {QStringLiteral("md"), QStringLiteral("测斜计算结果")},
        {QStringLiteral("ma"), QStringLiteral("测孔分组")},
        {QStringLiteral("corrections"), QStringLiteral("修正记录")},
        {QStringLiteral("mb_duplicates"), QStringLiteral("重复的测斜读数")},
        {QStringLiteral("mc_duplicates"), QStringLiteral("重复的传感器读数")},
    };
    const auto it = names.constFind(table);
    return it == names.constEnd() ? table : QStringLiteral("%1（%2）").arg(table, *it);
}

QString StoreImport::summaryText(const Outcome& outcome) {
    QString head;
    switch (outcome.result) {
    case Outcome::Result::Refused:
        return outcome.message;
    case Outcome::Result::Done:
        head = QStringLiteral("导入完成：复制 %1 行，服务器上已有 %2 行。");
        break;
    case Outcome::Result::Stopped:
        head = QStringLiteral("导入已停止：复制 %1 行，服务器上已有 %2 行。再次导入会接着复制其余"
                              "的行，不会重复。");
        break;
    case Outcome::Result::Failed:
        if (outcome.tables.empty())
            return outcome.message;
        head = QStringLiteral("导入中断：复制 %1 行，服务器上已有 %2 行。再次导入会接着复制其余"
                              "的行，不会重复。");
        break;
    }
    QStringList lines{head.arg(outcome.copied()).arg(outcome.present())};
    if (outcome.result == Outcome::Result::Failed)
        lines << outcome.message;
    for (const TableCount& t : outcome.tables)
        lines << QStringLiteral("%1：复制 %2 行，已有 %3 行")
                     .arg(tableText(t.table))
                     .arg(t.copied)
                     .arg(t.present);
    return lines.join(u'\n');
}
