// The database settings window, offscreen with scripted dialogs: it shows and writes the
// keys of the section "数据库", tests a connection with what is typed and says what failed,
// and a save that cannot be written leaves the window open. Through the main window: the
// menu entry opens it, a saved choice is used at once, and a server that cannot be reached
// is named in the start and retry messages while the program goes on without a store.
#include "app/MainWindow.h"
#include "common/SettingsFile.h"
#include "store/Database.h"
#include "storesettings/StoreSettingsWindow.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const QString kIni = QStringLiteral("系统配置.ini");
const QString kSection = QStringLiteral("数据库");

template <class T> T* part(const QWidget& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT_X(found, "part", name);
    return found;
}

struct Shown {
    QString kind, host;
    int port;
    QString database, user, ssl;
    bool serverBoxesEnabled;
    bool operator==(const Shown&) const = default;
};
char* toString(const Shown& s) {
    return qstrdup(QString("%1 %2 %3 %4 %5 %6 enabled=%7")
                       .arg(s.kind, s.host)
                       .arg(s.port)
                       .arg(s.database, s.user, s.ssl)
                       .arg(s.serverBoxesEnabled)
                       .toUtf8());
}
Shown shownIn(const QWidget& w) {
    return {
        part<QComboBox>(w, "kindBox")->currentText(), part<QLineEdit>(w, "hostEdit")->text(),
        part<QSpinBox>(w, "portBox")->value(),        part<QLineEdit>(w, "databaseEdit")->text(),
        part<QLineEdit>(w, "userEdit")->text(),       part<QComboBox>(w, "sslBox")->currentText(),
        part<QLineEdit>(w, "hostEdit")->isEnabled()};
}

void fill(QWidget& w, const QString& kind, const QString& host, int port, const QString& db,
          const QString& user, const QString& ssl) {
    auto* kindBox = part<QComboBox>(w, "kindBox");
    kindBox->setCurrentIndex(kindBox->findText(kind));
    part<QLineEdit>(w, "hostEdit")->setText(host);
    part<QSpinBox>(w, "portBox")->setValue(port);
    part<QLineEdit>(w, "databaseEdit")->setText(db);
    part<QLineEdit>(w, "userEdit")->setText(user);
    auto* sslBox = part<QComboBox>(w, "sslBox");
    sslBox->setCurrentIndex(sslBox->findText(ssl));
}

// What a user does in the window to switch the kind of store, the rest as it was.
std::function<void(QWidget&)> chooseAndSave(const QString& kind) {
    return [kind](QWidget& window) {
        auto* box = part<QComboBox>(window, "kindBox");
        box->setCurrentIndex(box->findText(kind));
        part<QPushButton>(window, "saveButton")->click();
    };
}

} // namespace

Q_DECLARE_METATYPE(Shown)

class StoreSettingsWindowTest : public QObject {
    Q_OBJECT
    // A fresh program folder and dialog script for each test.
    struct Fixture {
        TestSupport::ProgramDir dir;
        ScriptedDialogs dialogs;
    };
    std::unique_ptr<Fixture> fx;
    // A folder where no server has its socket.
    QTemporaryDir silent;

    QString stored(const QString& key) const {
        return SettingsFile(fx->dir.file(kIni)).readString(kSection, key);
    }
    void writeServerSettings(const QString& host, const QString& database) {
        SettingsFile s(fx->dir.file(kIni));
        QVERIFY(s.writeString(kSection, "类型", "PostgreSQL"));
        QVERIFY(s.writeString(kSection, "主机", host));
        QVERIFY(s.writeString(kSection, "数据库名", database));
    }
    // Runs action while the modal window opened by trigger is showing.
    void whileModal(const std::function<void()>& trigger,
                    const std::function<void(QWidget&)>& action) {
        bool ran = false;
        QTimer::singleShot(0, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            QCOMPARE(modal->windowTitle(), QString("数据库设置"));
            action(*modal);
            ran = true;
        });
        trigger();
        QVERIFY(ran);
        QVERIFY(!QApplication::activeModalWidget());
    }

private slots:
    void init() { fx = std::make_unique<Fixture>(); }
    void cleanup() { fx.reset(); }

    void showsTheSettings_data() {
        QTest::addColumn<QStringList>("lines"); // of the section; none: no file
        QTest::addColumn<Shown>("shown");
        QTest::newRow("no settings file")
            << QStringList{} << Shown{"SQLite", "", 5432, "", "", "prefer", false};
        QTest::newRow("a server") << QStringList{"类型=PostgreSQL",  "主机=db.site", "端口=6543",
                                                 "数据库名=monitor", "用户=field",   "加密=require"}
                                  << Shown{"PostgreSQL", "db.site", 6543, "monitor",
                                           "field",      "require", true};
        QTest::newRow("the file, with a server kept for later")
            << QStringList{"类型=SQLite", "主机=db.site", "加密=verify-full"}
            << Shown{"SQLite", "db.site", 5432, "", "", "verify-full", false};
    }
    void showsTheSettings() {
        QFETCH(QStringList, lines);
        QFETCH(Shown, shown);
        SettingsFile settings(fx->dir.file(kIni));
        for (const QString& l : lines)
            QVERIFY(settings.writeString(kSection, l.section('=', 0, 0), l.section('=', 1)));
        StoreSettingsWindow w(settings, fx->dir.path());
        QCOMPARE(shownIn(w), shown);
        // The server's boxes follow the kind both ways.
        auto* kindBox = part<QComboBox>(w, "kindBox");
        kindBox->setCurrentIndex(1 - kindBox->currentIndex());
        QCOMPARE(part<QSpinBox>(w, "portBox")->isEnabled(), !shown.serverBoxesEnabled);
        QCOMPARE(part<QComboBox>(w, "sslBox")->isEnabled(), !shown.serverBoxesEnabled);
        // There is nowhere to type a password.
        for (QLineEdit* e : w.findChildren<QLineEdit*>())
            QCOMPARE(e->echoMode(), QLineEdit::Normal);
    }

    void saveWritesTheSection() {
        SettingsFile settings(fx->dir.file(kIni));
        StoreSettingsWindow w(settings, fx->dir.path());
        w.show();
        fill(w, "PostgreSQL", " db.site ", 6543, "monitor", "field", "require");
        part<QPushButton>(w, "saveButton")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(fx->dialogs.calls.isEmpty());
        QCOMPARE(settings.readSection(kSection),
                 (QStringList{"类型=PostgreSQL", "主机=db.site", "端口=6543", "数据库名=monitor",
                              "用户=field", "加密=require"}));
        const StoreConfig c = StoreConfig::read(settings);
        QVERIFY(c.isServer());
        QCOMPARE(c.port, 6543);
    }

    void unwritableSettingsKeepTheWindow() {
        // The settings file's folder is a plain file: nothing can be written there.
        QFile blocker(fx->dir.file("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SettingsFile settings(fx->dir.file("blocker/" + kIni));
        StoreSettingsWindow w(settings, fx->dir.path());
        w.show();
        fill(w, "PostgreSQL", "db.site", 5432, "monitor", "field", "prefer");
        part<QPushButton>(w, "saveButton")->click();
        QCOMPARE(fx->dialogs.calls.size(), 1);
        QCOMPARE(fx->dialogs.last().caption, QString("错误提示"));
        QCOMPARE(fx->dialogs.last().text, settings.lastError());
        QVERIFY(w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(shownIn(w).host, QString("db.site"));
    }

    // The test uses what is typed, saves nothing, and says what failed in full.
    void testButtonSaysWhatHappened_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("firstLine"); // %1: the folder, %2: the silent socket folder
        QTest::addColumn<bool>("detail");
        QTest::newRow("the file") << false << "成功提示"
                                  << "数据库文件 %1data.db 可以使用。" << false;
        QTest::newRow("no server there")
            << true << "失败提示"
            << "连接不到PostgreSQL 服务器 %2:5432 上的数据库 monitor：主机或端口不可达，"
               "请检查服务器是否开启、主机名和端口是否正确。"
            << true;
    }
    void testButtonSaysWhatHappened() {
        QFETCH(bool, server);
        QFETCH(QString, caption);
        QFETCH(QString, firstLine);
        QFETCH(bool, detail);
        SettingsFile settings(fx->dir.file(kIni));
        StoreSettingsWindow w(settings, fx->dir.path());
        w.show();
        fill(w, server ? "PostgreSQL" : "SQLite", silent.path(), 5432, "monitor", "", "prefer");
        part<QPushButton>(w, "testButton")->click();
        QCOMPARE(fx->dialogs.calls.size(), 1);
        QCOMPARE(fx->dialogs.last().caption, caption);
        const QStringList lines = fx->dialogs.last().text.split('\n');
        QCOMPARE(lines.first(), QString(firstLine)
                                    .replace("%1", QDir::toNativeSeparators(fx->dir.path()))
                                    .replace("%2", silent.path()));
        QCOMPARE(lines.size() > 1, detail);
        QVERIFY(w.isVisible());
        QVERIFY(!QFile::exists(fx->dir.file(kIni)));
    }

    // The program starts with a server that is not there: the message names the server and
    // the cause, the program runs without a store, says it again when a save needs it, and
    // a choice saved in the window is used at once.
    void mainWindowWithoutItsServer() {
        if (TestSupport::onServer())
            QSKIP("the test server takes every folder's store on this pass");
        writeServerSettings(silent.path(), "monitor");
        const QString cause = QStringLiteral("连接不到PostgreSQL 服务器 %1:5432 上的数据库 "
                                             "monitor：主机或端口不可达，请检查服务器是否开启、"
                                             "主机名和端口是否正确。")
                                  .arg(silent.path());
        MainWindow w(fx->dir.path());
        w.show();
        QCOMPARE(fx->dialogs.calls.size(), 1);
        QStringList lines = fx->dialogs.last().text.split('\n');
        QCOMPARE(lines.value(0), cause);
        QCOMPARE(lines.value(1),
                 QString("下载的数据可以显示，但暂时不能保存；保存或查询时会再次尝试连接服务器。"));
        QVERIFY(!lines.value(2).isEmpty()); // libpq's own words
        QVERIFY(!w.database().isOpen());
        QVERIFY(!QFile::exists(fx->dir.file("data.db")));

        w.findChild<QAction*>("N_save")->trigger();
        QCOMPARE(fx->dialogs.calls.size(), 2);
        lines = fx->dialogs.last().text.split('\n');
        QCOMPARE(lines.value(0),
                 QString("再次连接服务器没有成功，这一步没有完成；下载的数据仍在表格中。"));
        QCOMPARE(lines.value(1), cause);

        // 【系统设置】 holds the window; going back to the file takes effect at once.
        QAction* entry = w.findChild<QAction*>("N_database");
        QVERIFY(entry);
        QCOMPARE(entry->text(), QString("数据库设置"));
        QMenu* menu = nullptr;
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == "【系统设置】")
                menu = a->menu();
        QVERIFY(menu && menu->actions().contains(entry));
        whileModal([&] { entry->trigger(); }, chooseAndSave("SQLite"));
        QCOMPARE(fx->dialogs.calls.size(), 2);
        QVERIFY(w.database().isOpen());
        QVERIFY(!w.database().isServer());
        QVERIFY(QFile::exists(fx->dir.file("data.db")));
        QCOMPARE(stored("类型"), QString("SQLite"));
        QCOMPARE(stored("主机"), silent.path());

        // And to the server again: said at once, not at the next save.
        whileModal([&] { entry->trigger(); }, chooseAndSave("PostgreSQL"));
        QCOMPARE(fx->dialogs.calls.size(), 3);
        QCOMPARE(fx->dialogs.last().text.split('\n').value(0), cause);
        QVERIFY(!w.database().isOpen());
    }

    // Cancelling changes nothing: the file stays unwritten and the connection open.
    void cancelKeepsTheStore() {
        if (TestSupport::onServer())
            QSKIP("the test server takes every folder's store on this pass");
        MainWindow w(fx->dir.path());
        w.show();
        QVERIFY(w.database().isOpen());
        const QString connection = w.database().connectionName();
        whileModal([&] { w.findChild<QAction*>("N_database")->trigger(); },
                   [this](QWidget& window) {
                       fill(window, "PostgreSQL", silent.path(), 5432, "monitor", "", "prefer");
                       part<QPushButton>(window, "cancelButton")->click();
                   });
        QVERIFY(fx->dialogs.calls.isEmpty());
        QCOMPARE(stored("类型"), QString());
        QCOMPARE(w.database().connectionName(), connection);
    }
};

QTEST_MAIN(StoreSettingsWindowTest)
#include "storesettings_window_test.moc"
