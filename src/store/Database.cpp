#include "store/Database.h"

#include "store/DbError.h"
#include "store/Sqlite.h"
#include "store/Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace {

struct TableDef {
    const char* name;
    const char* create;
    const char* indexes[3]; // unused entries are null
};

// Dates and times are TEXT in the form of StoreTime; quantities are REAL. The indexes serve
// the duplicate tests of the save, the survey and period listings, and the lookups of the
// pair results by borehole and by each of their two surveys.
// Identifiers (sensor and point numbers, borehole names) compare without regard to
// ASCII case, as the settings file's keys do and as the original database's text
// comparisons did; the indexes inherit the collation.
const TableDef kTables[] = {
    {"mb",
     "create table mb (sensorno TEXT COLLATE NOCASE, meatime TEXT, holelong REAL, deep REAL, Xmm "
     "REAL, "
     "Ymm REAL, flag TEXT)",
     {"create index mb_sensorno_meatime_deep on mb (sensorno, meatime, deep)",
      "create index mb_meatime on mb (meatime)"}},
    {"mc",
     "create table mc (sensorno TEXT COLLATE NOCASE, meatime TEXT, sensortype TEXT, sensorname "
     "TEXT, "
     "data1 TEXT, unit1 TEXT, data2 TEXT, unit2 TEXT, temper TEXT)",
     {"create index mc_sensorno_meatime on mc (sensorno, meatime)"}},
    {"md",
     "create table md (holename TEXT COLLATE NOCASE, number0 TEXT COLLATE NOCASE, time0 TEXT, "
     "number180 TEXT COLLATE NOCASE, time180 TEXT, "
     "holedepth REAL, depth REAL, subx REAL, suby REAL, addx REAL, addy REAL, sumx REAL, "
     "sumy REAL)",
     {"create index md_holename_time0 on md (holename, time0)",
      "create index md_number0_time0 on md (number0, time0)",
      "create index md_number180_time180 on md (number180, time180)"}},
    // The working copy of md rows: the same columns in the same order, because it is filled
    // with "insert into temp select * from md".
    {"temp",
     "create table temp (holename TEXT COLLATE NOCASE, number0 TEXT COLLATE NOCASE, time0 TEXT, "
     "number180 TEXT COLLATE NOCASE, time180 TEXT, holedepth REAL, depth REAL, subx REAL, suby "
     "REAL, addx REAL, addy REAL, "
     "sumx REAL, sumy REAL)",
     {}},
    {"ma", "create table ma (ma01 TEXT COLLATE NOCASE, ma02 TEXT COLLATE NOCASE)", {}},
    // Corrections kept for surveys of md; rows are switched off, never deleted. The id is
    // given by the program (one more than the largest) so that no engine's own counter is
    // needed.
    {"corrections",
     "create table corrections (id INTEGER NOT NULL, holename TEXT COLLATE NOCASE, number0 TEXT "
     "COLLATE NOCASE, time0 TEXT, axis TEXT, kind TEXT, constant_mm REAL, stable_top REAL, "
     "stable_bottom REAL, made_at TEXT, made_by TEXT, note TEXT, in_force INTEGER, replaces "
     "INTEGER, off_at TEXT, off_by TEXT)",
     {"create unique index corrections_id on corrections (id)",
      "create index corrections_holename on corrections (holename, number0, time0)"}},
};

QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("store-%1").arg(++counter);
}

// Names of the tables and views present; reading them is also the proof that the file is
// an SQLite database, and it writes nothing.
bool presentTables(const QSqlDatabase& db, QSet<QString>* names, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select name from sqlite_master where type in ('table','view')"))) {
        *error = StoreSqlite::errorText(q.lastError());
        return false;
    }
    while (q.next())
        names->insert(q.value(0).toString().toLower());
    return true;
}

bool execPlain(const QSqlDatabase& db, const QString& sql, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = StoreSqlite::errorText(q.lastError());
        return false;
    }
    return true;
}

} // namespace

Database::Database() = default;

Database::~Database() {
    close();
}

QString Database::fileName() {
    return QStringLiteral("data.db");
}

bool Database::open(const QString& programFolder) {
    return openFile(QDir(programFolder).filePath(fileName()));
}

bool Database::openFile(const QString& path) {
    close();
    error_.clear();
    path_ = QFileInfo(path).absoluteFilePath();
    name_ = nextConnectionName();

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    if (!db.isValid()) {
        error_ = StoreSqlite::errorText(db.lastError());
        if (error_.isEmpty())
            error_ = QStringLiteral("the SQLite driver of Qt (QSQLITE) is not available");
        db = QSqlDatabase();
        close();
        return false;
    }
    db.setDatabaseName(path_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_));
    if (!db.open()) {
        error_ = StoreSqlite::errorText(db.lastError());
        db = QSqlDatabase();
        close();
        return false;
    }
    db_ = db;
    db = QSqlDatabase();

    QString error;
    if (!StoreSqlite::registerFunctions(db_, &error) || !ensureSchema(&error)) {
        error_ = error;
        close();
        return false;
    }
    return true;
}

bool Database::ensureSchema(QString* error) {
    QSet<QString> present;
    if (!presentTables(db_, &present, error))
        return false;
    bool complete = true;
    for (const TableDef& t : kTables)
        complete = complete && present.contains(QLatin1String(t.name));
    if (complete)
        return true;

    // Checked again under the write lock: another connection may be doing the same.
    if (!execPlain(db_, QStringLiteral("begin immediate"), error))
        return false;
    present.clear();
    bool ok = presentTables(db_, &present, error);
    for (const TableDef& t : kTables) {
        if (!ok || present.contains(QLatin1String(t.name)))
            continue;
        ok = execPlain(db_, QLatin1String(t.create), error);
        for (const char* index : t.indexes)
            ok = ok && (!index || execPlain(db_, QLatin1String(index), error));
    }
    if (ok && execPlain(db_, QStringLiteral("commit"), error))
        return true;
    QString ignored;
    if (StoreSqlite::inTransaction(db_))
        execPlain(db_, QStringLiteral("rollback"), &ignored);
    return false;
}

void Database::close() {
    current_.reset();
    recordCount_ = 0;
    rowsAffected_ = 0;
    if (db_.isValid())
        db_.close();
    db_ = QSqlDatabase();
    if (!name_.isEmpty())
        QSqlDatabase::removeDatabase(name_);
    name_.clear();
}

bool Database::isOpen() const {
    return db_.isOpen();
}

bool Database::inTransaction() const {
    return StoreSqlite::inTransaction(db_);
}

QString Database::notOpenText() const {
    if (error_.isEmpty())
        return QStringLiteral("the database is not open");
    return QStringLiteral("the database is not open: %1").arg(error_);
}

Statement& Database::current() {
    if (!current_)
        current_ = std::make_unique<Statement>(*this, Statement::Mode::Buffered);
    return *current_;
}

void Database::ExecSQL1(const QString& sql, const QVariantList& params) {
    recordCount_ = 0;
    rowsAffected_ = 0;
    Statement& st = current();
    st.run(sql, params);
    rowsAffected_ = st.rowsAffected();
    st.finish();
}

void Database::OpenSQL1(const QString& sql, const QVariantList& params) {
    recordCount_ = 0;
    rowsAffected_ = 0;
    Statement& st = current();
    st.run(sql, params);
    QSqlQuery& q = st.query();
    if (!q.isSelect())
        return;
    // Reading to the end lets SQLite release the statement, so the rows can be looked at
    // for as long as the window likes without keeping other connections from writing.
    if (q.last())
        recordCount_ = q.at() + 1;
    q.first();
}

int Database::recordCount() const {
    return recordCount_;
}

bool Database::eof() const {
    if (!current_ || recordCount_ == 0)
        return true;
    return current_->query().at() == QSql::AfterLastRow;
}

bool Database::bof() const {
    if (!current_ || recordCount_ == 0)
        return true;
    return current_->query().at() == QSql::BeforeFirstRow;
}

void Database::first() {
    if (recordCount_ > 0)
        current_->query().first();
}

void Database::next() {
    if (!eof())
        current_->query().next();
}

void Database::prior() {
    if (!bof())
        current_->query().previous();
}

void Database::last() {
    if (recordCount_ > 0)
        current_->query().last();
}

int Database::fieldCount() const {
    return current_ ? current_->columnCount() : 0;
}

QString Database::fieldName(int column) const {
    return current_ ? current_->columnName(column) : QString();
}

QVariant Database::field(const QString& name) const {
    if (!current_)
        throw DbError(QStringLiteral("no current row"));
    return current_->value(name);
}

QVariant Database::field(int column) const {
    if (!current_)
        throw DbError(QStringLiteral("no current row"));
    return current_->value(column);
}
