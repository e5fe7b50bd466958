// The connection test of the database settings: every way a server connection fails is
// tried for real on the test cluster (nothing listening, a password checked by the server,
// missing databases, users and rights) and must come back as the one exact sentence that
// tells the user what to put right. The SQLite file is tried on both passes.
#include "store/Database.h"
#include "storesettings/ConnectionProbe.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <QtTest>
#include <memory>

namespace {

// Every sentence the probe may return is kept here with %1 where the probe's own description of
// the server goes, and the server test fills it from StoreConfig::serverText(), so a row compares
// the whole sentence.
const QString kUnreachable =
    QStringLiteral("连接不到%1：主机或端口不可达，请检查服务器是否开启、主机名和端口是否正确。");
const QString kWrongPassword = QStringLiteral("%1拒绝了登录：用户名或密码不对。");
const QString kNoPassword =
    QStringLiteral("%1要求密码，但没有找到密码：请在密码文件（.pgpass）、服务文件或 "
                   "PGPASSWORD 中提供。");
const QString kNoDatabase = QStringLiteral("%1：服务器上没有这个数据库。");
const QString kNoRole = QStringLiteral("%1：服务器上没有这个用户。");
const QString kNoRights = QStringLiteral("%1：这个用户没有连接或建表的权限。");
const QString kUsable = QStringLiteral("连接成功：%1可以使用。");
const QString kReadOnly = QStringLiteral("连接成功：%1可以查询，但这个用户没有写入的权限，"
                                         "保存、计算、修改和删除会被拒绝。");

// The cluster's pg_hba.conf makes this role give a password (scripts/pg-cluster).
const QString kPasswordRole = QStringLiteral("store_password");
const QString kPassword = QStringLiteral("probe-secret");

} // namespace

class StoreSettingsProbeTest : public QObject {
    Q_OBJECT
    // Each folder is a database of its own on the server.
    TestSupport::ProgramDir mainDir_, noConnectDir_, emptyDir_, noUsageDir_;
    // A fresh empty temporary folder: used as the host, libpq takes a path as the folder of a Unix
    // socket, and none is there, so the connection cannot be made.
    QTemporaryDir silentSocketDir_;
    // Connected as the cluster's administrator to the main folder's database; its config is the
    // template for every other connection tried.
    Database admin_;
    // Keyed by the first column of server_data; each row looks up the StoreConfig built once in
    // initTestCase.
    QMap<QString, StoreConfig> configs_;
    // Set only when pg_hba.conf really asks a password of the password role; without it the
    // password rows would pass or fail for the wrong reason.
    bool passwordChecked_ = false;

    // Keeps the administrator's host, port and SSL setting, so a row differs from a working
    // connection only in the database or user named.
    StoreConfig server(const QString& database, const QString& user) const {
        StoreConfig c = admin_.config();
        c.databaseName = database;
        c.user = user;
        return c;
    }

    // A separate connection as the administrator to another database, since rights on a schema can
    // only be changed from inside its own database.
    void exec(const QString& database, const QStringList& statements) {
        Database db;
        StoreConfig c = admin_.config();
        c.databaseName = database;
        // Opening creates the tables, as the first copy of the program would.
        QVERIFY2(db.openServer(c), qPrintable(db.errorText()));
        // Results are not checked; a failed statement shows up later as a wrong verdict.
        for (const QString& sql : statements)
            db.ExecSQL1(sql);
    }

    // Roles belong to the whole cluster: a second run on it finds them made.
    void createRole(const QString& name, const QString& extra = {}) {
        // The do block creates the role only when it is missing, so a rerun does not fail on an
        // existing role.
        admin_.ExecSQL1(
            QStringLiteral("do $$ begin if not exists (select from pg_roles where rolname='%1') "
                           "then create role %1; end if; end $$")
                .arg(name));
        // Run on every call, so login and the password are set again even when the role was
        // already there; with extra empty it only grants login.
        admin_.ExecSQL1(QStringLiteral("alter role %1 login %2").arg(name, extra));
    }

private slots:
    // Grants, revokes and configs are set up once for all rows, and all of it is skipped when
    // there is no server pass.
    void initTestCase() {
        if (!TestSupport::onServer())
            return;
        QVERIFY2(admin_.open(mainDir_.path()), qPrintable(admin_.errorText()));
        const QString main = admin_.config().databaseName;
        const QString noConnect = TestSupport::serverDatabaseOf(noConnectDir_.path());
        const QString empty = TestSupport::serverDatabaseOf(emptyDir_.path());
        const QString noUsage = TestSupport::serverDatabaseOf(noUsageDir_.path());

        // pg_hba_file_rules lists the parsed rules of pg_hba.conf; user_name is an array, hence "=
        // any".
        admin_.OpenSQL1("select count(*) from pg_hba_file_rules where ? = any(user_name) and "
                        "auth_method = 'scram-sha-256'",
                        {kPasswordRole});
        passwordChecked_ = admin_.field(0).toInt() > 0;
        createRole("probe_plain");
        createRole("probe_reader");
        createRole(kPasswordRole, QStringLiteral("password '%1'").arg(kPassword));
        // Covers only the tables that exist at this moment in the main database, which opening
        // admin_ created; probe_plain gets nothing and so cannot read them.
        admin_.ExecSQL1("grant select on all tables in schema public to probe_reader");
        admin_.ExecSQL1(QStringLiteral("grant select, insert, update, delete on all tables in "
                                       "schema public to %1")
                            .arg(kPasswordRole));
        // After this, probe_plain has no way to connect to that database, since it never gets a
        // grant of its own.
        admin_.ExecSQL1(QStringLiteral("revoke connect on database %1 from public").arg(noConnect));
        // Opening inside exec first creates the tables, then public loses usage of the schema, so
        // probe_plain reaches neither the tables nor a place to create them.
        exec(noUsage, {"revoke usage on schema public from public"});

        const QString self = admin_.config().user;
        configs_["usable"] = server(main, self);
        configs_["reader"] = server(main, "probe_reader");
        configs_["password"] = server(main, kPasswordRole);
        configs_["socket nobody listens on"] = server(main, self);
        configs_["socket nobody listens on"].host = silentSocketDir_.path();
        configs_["port nobody listens on"] = server(main, self);
        configs_["port nobody listens on"].host = QStringLiteral("127.0.0.1");
        // Port 1 on loopback has nothing listening, so the connection is refused at once instead
        // of waiting for a timeout.
        configs_["port nobody listens on"].port = 1;
        configs_["no database"] = server("probe_no_such_database", self);
        configs_["no role"] = server(main, "probe_no_such_role");
        configs_["no connect right"] = server(noConnect, "probe_plain");
        configs_["no right to create the tables"] = server(empty, "probe_plain");
        configs_["no rights on the schema"] = server(noUsage, "probe_plain");
        configs_["no right to read the tables"] = server(main, "probe_plain");
    }

    // Qt calls cleanup after every data row, so a password set by one row never reaches the next,
    // for example the wrong password into the "no password" row.
    void cleanup() { qunsetenv("PGPASSWORD"); }

    void server_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("password"); // PGPASSWORD; empty: none given
        QTest::addColumn<QString>("expected"); // %1: the server
        QTest::addColumn<bool>("usable");

        QTest::newRow("usable") << "usable"
                                << "" << kUsable << true;
        QTest::newRow("read only") << "reader"
                                   << "" << kReadOnly << true;
        QTest::newRow("right password") << "password" << kPassword << kUsable << true;
        QTest::newRow("wrong password") << "password"
                                        << "wrong" << kWrongPassword << false;
        QTest::newRow("no password") << "password"
                                     << "" << kNoPassword << false;
        // Socket and TCP failures must both give the same unreachable sentence.
        for (const char* key : {"socket nobody listens on", "port nobody listens on"})
            QTest::newRow(key) << key << "" << kUnreachable << false;
        QTest::newRow("no database") << "no database"
                                     << "" << kNoDatabase << false;
        QTest::newRow("no role") << "no role"
                                 << "" << kNoRole << false;
        // Four different missing rights all come back as the one rights sentence.
        for (const char* key : {"no connect right", "no right to create the tables",
                                "no rights on the schema", "no right to read the tables"})
            QTest::newRow(key) << key << "" << kNoRights << false;
    }

    void server() {
        if (!TestSupport::onServer())
            QSKIP("needs the test server (STORE_TEST_BACKEND=postgresql)");
        QFETCH(QString, config);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QFETCH(bool, usable);
        // An empty column leaves PGPASSWORD unset, so the probe must find no password anywhere.
        if (!password.isEmpty())
            qputenv("PGPASSWORD", password.toUtf8());
        const StoreConfig c = configs_.value(config);
        // Without a password rule the role would log in with no password, and a pass of the "no
        // password" row would mean nothing.
        if (c.user == kPasswordRole && !passwordChecked_)
            QFAIL("the cluster lets store_password in without a password: start it with "
                  "scripts/pg-cluster");
        const ConnectionProbe::Verdict v = ConnectionProbe(mainDir_.path()).run(c);
        QCOMPARE(v.text, expected.arg(c.serverText()));
        QCOMPARE(v.usable, usable);
        // Only the read-only row expects readOnly; every failure and the full-rights rows expect
        // it false.
        QCOMPARE(v.readOnly, expected == kReadOnly);
        // A failure carries the server's own words for the administrator.
        QCOMPARE(v.detail.isEmpty(), usable);
    }

    void sqliteFile() {
        TestSupport::ProgramDir dir;
        const QString shown = QDir::toNativeSeparators(dir.file("data.db"));
        // A default-constructed StoreConfig makes the probe check the folder's data.db, as the
        // expected sentence naming that file shows.
        const ConnectionProbe::Verdict v = ConnectionProbe(dir.path()).run(StoreConfig());
        QCOMPARE(v.text, QStringLiteral("数据库文件 %1 可以使用。").arg(shown));
        QVERIFY(v.usable);
        QVERIFY(!v.readOnly);
    }

    // A data.db that is no database is reported and left exactly as it is.
    void sqliteFileUnusable() {
        TestSupport::ProgramDir dir;
        // 4096 bytes of 'x' carry no SQLite header, so opening the file as a database fails.
        const QByteArray junk(4096, 'x');
        {
            // Scoped, so the QFile is closed and the bytes are flushed before the probe opens the
            // file.
            QFile f(dir.file("data.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        const ConnectionProbe::Verdict v = ConnectionProbe(dir.path()).run(StoreConfig());
        QCOMPARE(v.text, QStringLiteral("不能打开数据库文件 %1 。")
                             .arg(QDir::toNativeSeparators(dir.file("data.db"))));
        QVERIFY(!v.usable);
        QVERIFY(!v.detail.isEmpty());
        // Reread byte for byte: the probe must not have rewritten or set up the file while trying
        // it.
        QFile f(dir.file("data.db"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junk);
    }
};

// No widget is created, so a QCoreApplication is enough to run the probe.
QTEST_GUILESS_MAIN(StoreSettingsProbeTest)
#include "storesettings_probe_test.moc"
