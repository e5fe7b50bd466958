// The import window reached from the main window's menu: refused before any file is asked for
// when there is no server, an import run to its summary while the window stays responsive,
// and the stop button ending it with the window kept open until the import has ended.
#include "app/MainWindow.h"
#include "store/Database.h"
#include "storeimport/StoreImportWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A small local data.db with readings in it.
QString makeSource(const QTemporaryDir& dir, int readings) {
    const QString path = dir.filePath(QStringLiteral("data.db"));
    Database db;
    if (!db.openFile(path))
        qFatal("source: %s", qPrintable(db.errorText()));
    for (int i = 0; i < readings; ++i)
        db.ExecSQL1("insert into mc(sensorno,meatime,data1) values(?,?,?)",
                    {QStringLiteral("S%1").arg(i), "2021-05-01 00:00:00", "1.5"});
    return path;
}

} // namespace

class StoreImportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void menuEntryRefusesWithoutAServer() {
        if (TestSupport::onServer())
            QSKIP("about a folder whose store is its SQLite file");
        TestSupport::ProgramDir dir;
        ScriptedDialogs dialogs;
        MainWindow main(dir.path());
        auto* entry = main.findChild<QAction*>(QStringLiteral("N_ImportToServer"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("导入本地数据库到服务器"));
        dialogs.clear();
        entry->trigger();
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.last().kind, QStringLiteral("message"));
        QCOMPARE(dialogs.last().caption, QStringLiteral("错误提示"));
        QVERIFY(dialogs.last().text.startsWith(QStringLiteral("现在使用的是本机的 SQLite 数据库")));
    }

    // The file dialog's choice is imported in the window, which shows where it goes and
    // ends with the summary.
    void menuEntryImportsTheChosenFile() {
        if (!TestSupport::onServer())
            QSKIP("imports into a server");
        QTemporaryDir sourceDir;
        const QString source = makeSource(sourceDir, 30);
        TestSupport::ProgramDir dir;
        ScriptedDialogs dialogs;
        MainWindow main(dir.path());
        dialogs.clear();
        dialogs.openWith(source);
        QString summary, target;
        int progress = -1;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<StoreImportWindow*>(QApplication::activeModalWidget());
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), QStringLiteral("导入本地数据库到服务器"));
            target = w->findChild<QLabel*>(QStringLiteral("Label_Target"))->text();
            auto finish = [&, w] {
                summary = w->summary();
                progress = w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value();
                w->findChild<QPushButton*>(QStringLiteral("Btn_Close"))->click();
            };
            if (w->isRunning())
                connect(w, &StoreImportWindow::importEnded, w, finish);
            else
                finish();
        });
        main.findChild<QAction*>(QStringLiteral("N_ImportToServer"))->trigger();
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.last().kind, QStringLiteral("openFile"));
        QCOMPARE(dialogs.last().caption, QStringLiteral("选择要导入的数据库文件"));
        QVERIFY2(target.contains(TestSupport::serverDatabaseOf(dir.path())), qPrintable(target));
        QVERIFY2(summary.startsWith(QStringLiteral("导入完成：复制 30 行，服务器上已有 0 行。")),
                 qPrintable(summary));
        QCOMPARE(progress, 1000);
    }

    // Stopped at once: nothing is copied, the window could not be closed while the import
    // ran, and a second start completes it.
    void stopButtonEndsTheImport() {
        if (!TestSupport::onServer())
            QSKIP("imports into a server");
        QTemporaryDir sourceDir;
        const QString source = makeSource(sourceDir, 20);
        TestSupport::ProgramDir dir;
        StoreImportWindow window(dir.path(), source);
        window.show();
        QSignalSpy ended(&window, &StoreImportWindow::importEnded);
        auto* stop = window.findChild<QPushButton*>(QStringLiteral("Btn_Stop"));
        auto* close = window.findChild<QPushButton*>(QStringLiteral("Btn_Close"));
        window.start();
        QVERIFY(stop->isEnabled());
        QVERIFY(!close->isEnabled());
        stop->click();
        window.close();
        QVERIFY(window.isVisible());
        QVERIFY(ended.wait(10000));
        QVERIFY2(window.summary().startsWith(QStringLiteral("导入已停止：复制 0 行")),
                 qPrintable(window.summary()));
        QVERIFY(!stop->isEnabled());
        QVERIFY(close->isEnabled());

        window.start();
        QVERIFY(ended.wait(10000));
        QVERIFY2(window.summary().startsWith(QStringLiteral("导入完成：复制 20 行")),
                 qPrintable(window.summary()));
        close->click();
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(StoreImportWindowTest)
#include "storeimport_window_test.moc"
