#include "common/Clock.h"
#include "support/TestSupport.h"
#include "ui/DesktopOpener.h"
#include "ui/SheetExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The real desktop opener, run against a stand-in xdg-open on PATH that records what
// it was asked to open and exits as told: 0 opened, 3 no application for the file
// (what xdg-open says on a desktop without a spreadsheet or PDF program), 4 the
// application failed.
class DesktopOpenerTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QByteArray originalPath;

    QString bin() const { return tmp.path() + "/bin"; }
    QString log() const { return tmp.path() + "/opened.txt"; }

    void fakeOpener(const QByteArray& body) {
        QDir().mkpath(bin());
        QFile script(bin() + "/xdg-open");
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + QFile::encodeName(log()) + "\"\n" +
                     body + "\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString openedPath() const {
        QFile f(log());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        originalPath = qgetenv("PATH");
        qputenv("HOME", QFile::encodeName(tmp.path()));
        qunsetenv("XDG_CONFIG_HOME");
        Clock::install([] { return QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)); });
    }
    void cleanupTestCase() {
        qputenv("PATH", originalPath);
        Clock::install({});
    }
    void init() {
        QFile::remove(log());
        QFile::remove(bin() + "/xdg-open");
        // Only the stand-in: the machine's own xdg-open must not start anything.
        qputenv("PATH", QFile::encodeName(bin()));
        DesktopOpener::install({});
    }

    void desktopOpener_data() {
        QTest::addColumn<QByteArray>("script"); // empty: no xdg-open at all
        QTest::addColumn<bool>("opened");
        QTest::newRow("application started") << QByteArray("exit 0") << true;
        QTest::newRow("no application for the file") << QByteArray("exit 3") << false;
        QTest::newRow("application failed") << QByteArray("exit 4") << false;
        QTest::newRow("killed") << QByteArray("kill -9 $$") << false;
        QTest::newRow("no opener installed") << QByteArray() << false;
        // Some desktops run the application in the foreground of xdg-open.
        QTest::newRow("application still running") << QByteArray("exec /bin/sleep 8") << true;
    }
    void desktopOpener() {
        QFETCH(QByteArray, script);
        QFETCH(bool, opened);
        if (!script.isEmpty())
            fakeOpener(script);
        const QString document = tmp.path() + "/使用 说明书.pdf";
        QCOMPARE(DesktopOpener::open(document), opened);
        if (!script.isEmpty())
            QCOMPARE(openedPath(), document);
    }

    void installedOpenerReplacesTheDesktop() {
        fakeOpener("exit 0");
        QStringList asked;
        DesktopOpener::install([&](const QString& path) {
            asked << path;
            return false;
        });
        QVERIFY(!DesktopOpener::open("/x/a.pdf"));
        QCOMPARE(asked, QStringList{"/x/a.pdf"});
        QVERIFY(openedPath().isEmpty());
        DesktopOpener::install({});
        QVERIFY(DesktopOpener::open("/x/a.pdf"));
        QCOMPARE(openedPath(), QString("/x/a.pdf"));
    }

    // The export through the real opener: quiet when a program took the workbook, the
    // start failure naming the workbook when none did. The workbook stays either way.
    void exportThroughTheDesktop_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("failureShown");
        QTest::newRow("spreadsheet program opens it") << QByteArray("exit 0") << false;
        QTest::newRow("no spreadsheet program") << QByteArray("exit 3") << true;
    }
    void exportThroughTheDesktop() {
        QFETCH(QByteArray, script);
        QFETCH(bool, failureShown);
        fakeOpener(script);
        ScriptedDialogs dialogs;
        const QString path = exportToSpreadsheet(downloadGridExport({{"序号"}, {"1"}}));
        QVERIFY(!path.isEmpty());
        QVERIFY(QFile::exists(path));
        QCOMPARE(openedPath(), path);
        QCOMPARE(path.startsWith(tmp.path() + "/Documents/仪器数据导出/"), true);
        if (!failureShown) {
            QVERIFY(dialogs.calls.isEmpty());
            return;
        }
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.last().caption, QString("Error"));
        QCOMPARE(dialogs.last().icon, Dialogs::Icon::Error);
        QCOMPARE(dialogs.last().text,
                 "初始化EXCEL错误，可能没有安装EXCEL！\n" + QDir::toNativeSeparators(path));
    }
};

QTEST_GUILESS_MAIN(DesktopOpenerTest)
#include "ui_desktopopener_test.moc"
