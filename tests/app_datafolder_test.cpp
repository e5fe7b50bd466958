// Where the program keeps its files: the program folder when it may write there and is
// neither a system folder nor run by root, the per-user data folder otherwise. The last
// cases start the real program binary from folders laid out like a build and like an
// installation under a prefix.
#include "common/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {
const QString kManual = DataFolder::kManualName;
const QString kProgram = QStringLiteral("instrument-download");

bool writeFile(const QString& path, const QByteArray& data = "x") {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// What the program reports with --quit-after-start: the database file, the settings
// file and the manual it would open.
struct Started {
    bool ok = false;
    QString db, settings, manual, output;
};
} // namespace

class DataFolderTest : public QObject {
    Q_OBJECT

    QTemporaryDir base_;

    // The copy of the program at prefix/bin, with the manual installed at
    // prefix/share/doc/instrument-download (or next to the binary when `beside`).
    QString install(const QString& prefix, bool beside) {
        const QString bin = prefix + "/bin";
        const QString doc = beside ? bin : prefix + "/share/doc/" + kProgram;
        if (!QDir().mkpath(bin) || !QDir().mkpath(doc))
            return {};
        QString exe = bin + '/' + kProgram;
        if (!QFile::copy(QStringLiteral(PROGRAM_BINARY), exe) || !writeFile(doc + '/' + kManual))
            return {};
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                       QFile::ExeOther);
        return exe;
    }

    // Runs exe as an ordinary user: root writes anywhere, so as root the child is
    // started as "nobody" and the folders it must reach are opened up to it.
    Started start(const QString& exe, const QString& home, bool asRoot = false) {
        Started s;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.remove("XDG_RUNTIME_DIR");
        QProcess p;
        p.setProcessEnvironment(env);
        if (geteuid() == 0 && !asRoot)
            p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--", exe,
                                "--quit-after-start"});
        else
            p.start(exe, {"--quit-after-start"});
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        s.output = out + QString::fromUtf8(p.readAllStandardError());
        const QStringList files = out.split('\n', Qt::SkipEmptyParts);
        s.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && files.size() == 3;
        if (s.ok) {
            s.db = files[0];
            s.settings = files[1];
            s.manual = files[2];
        }
        return s;
    }

    // A home folder the child may write in, whoever the child runs as.
    QString makeHome(const QString& name) {
        QString home = base_.path() + '/' + name;
        QDir().mkpath(home);
        if (geteuid() == 0 && ::chown(QFile::encodeName(home).constData(), 65534, 65534) != 0)
            return {};
        return home;
    }

private slots:
    void initTestCase() {
        QVERIFY(base_.isValid());
        // QTemporaryDir makes its folder private to its owner; "nobody" must pass through.
        QFile::setPermissions(base_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther |
                                                QFile::ReadGroup | QFile::ExeGroup);
        if (geteuid() == 0 && QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("running as root needs setpriv (util-linux) to start the program as nobody");
    }

    void chooseTakesProgramFolderWhenWritable() {
        QTemporaryDir program, user;
        QCOMPARE(DataFolder::choose(program.path(), user.path() + "/data", true),
                 program.path() + '/');
        QVERIFY(!QFileInfo::exists(user.path() + "/data"));
        QCOMPARE(entries(program.path()), QStringList{}); // the probe file is gone
    }

    // A writable program folder that files may not live beside (system folder, root).
    void chooseSkipsProgramFolderWhenNotAllowed() {
        QTemporaryDir program, user;
        QCOMPARE(DataFolder::choose(program.path(), user.path() + "/data", false),
                 user.path() + "/data/");
        QCOMPARE(entries(program.path()), QStringList{});
        // Nowhere to write: the error at start names the user folder, not /usr/bin.
        QVERIFY(writeFile(user.path() + "/blocked"));
        QCOMPARE(DataFolder::choose(program.path(), user.path() + "/blocked/sub", false),
                 user.path() + "/blocked/sub/");
    }

    void besideProgram_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("superuser");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("build folder") << base_.path() << false << true;
        QTest::newRow("build folder as root") << base_.path() << true << false;
        QTest::newRow("/usr/bin") << "/usr/bin" << false << false;
        QTest::newRow("/usr/local/bin") << "/usr/local/bin" << false << false;
        QTest::newRow("/bin") << "/bin" << false << false;
        QTest::newRow("/opt") << "/opt/instrument-download/bin" << false << false;
        QTest::newRow("/usr/bin/..") << "/usr/bin/../lib/../bin" << false << false;
        QTest::newRow("look-alike") << "/usrdata/bin" << false << true;
        QTest::newRow("link into /usr") << base_.path() + "/usr-link" << false << false;
    }
    void besideProgram() {
        QFETCH(QString, folder);
        QFETCH(bool, superuser);
        QFETCH(bool, allowed);
        QFile::link("/usr/bin", base_.path() + "/usr-link");
        QCOMPARE(DataFolder::mayKeepFilesBesideProgram(folder, superuser), allowed);
    }

    void chooseFallsBackToUserFolder() {
        QTemporaryDir user;
        const QString missing = user.path() + "/no-such-folder";
        const QString wanted = user.path() + "/share/instrument-download";
        QCOMPARE(DataFolder::choose(missing, wanted, true), wanted + '/');
        QVERIFY(QFileInfo(wanted).isDir());
        // A file where the user folder should be: nowhere is writable, and the program
        // folder stays the one the start-up's database error names.
        QVERIFY(writeFile(user.path() + "/blocked"));
        QCOMPARE(DataFolder::choose(missing, user.path() + "/blocked/sub", true), missing + '/');
    }

    void readOnlyProgramFolderUsesUserFolder() {
        const QString prefix = base_.path() + "/usr";
        const QString exe = install(prefix, false);
        QVERIFY(!exe.isEmpty());
        const QString bin = prefix + "/bin";
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther | QFile::ReadGroup |
                                               QFile::ExeGroup));
        const QString home = makeHome("home-ro");
        QVERIFY(!home.isEmpty());

        const Started s = start(exe, home);
        QVERIFY2(s.ok, qPrintable(s.output));
        const QString user = home + "/.local/share/instrument-download/";
        QCOMPARE(s.db, user + "data.db");
        QCOMPARE(s.settings, user + "系统配置.ini");
        QVERIFY(QFileInfo(s.db).size() > 0);
        QCOMPARE(entries(bin), QStringList{kProgram});
        QCOMPARE(s.manual, prefix + "/share/doc/instrument-download/" + kManual);
    }

    void writableProgramFolderKeepsFilesBesideProgram() {
        const QString exe = install(base_.path() + "/portable", true);
        QVERIFY(!exe.isEmpty());
        const QString bin = QFileInfo(exe).absolutePath();
        if (geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(bin).constData(), 65534, 65534) == 0);
        const QString home = makeHome("home-rw");
        QVERIFY(!home.isEmpty());

        const Started s = start(exe, home);
        QVERIFY2(s.ok, qPrintable(s.output));
        QCOMPARE(s.db, bin + "/data.db");
        QCOMPARE(s.settings, bin + "/系统配置.ini");
        QVERIFY(QFileInfo(s.db).size() > 0);
        QCOMPARE(s.manual, bin + '/' + kManual);
        QVERIFY(!QFileInfo::exists(home + "/.local/share/instrument-download"));
    }

    // "sudo instrument-download" from a folder root can write in: root's own data
    // folder, nothing beside the program.
    void rootUsesItsOwnUserFolder() {
        if (geteuid() != 0)
            QSKIP("needs root");
        const QString exe = install(base_.path() + "/as-root", true);
        QVERIFY(!exe.isEmpty());
        const QString bin = QFileInfo(exe).absolutePath();
        const QString home = base_.path() + "/root-home"; // owned by root, as root's HOME is
        QVERIFY(QDir().mkpath(home));

        const Started s = start(exe, home, true);
        QVERIFY2(s.ok, qPrintable(s.output));
        QCOMPARE(s.db, home + "/.local/share/instrument-download/data.db");
        QCOMPARE(entries(bin), (QStringList{kProgram, kManual}));
    }
};

QTEST_GUILESS_MAIN(DataFolderTest)
#include "app_datafolder_test.moc"
