#include "app/Application.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Postgres.h"
#include "support/TestSupport.h"
#include "ui/ErrorReport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// An exception escaping an event handler must reach the general error report with
// the failing layer's own text, and the event loop must go on.
class ErrorReportTest : public QObject {
    Q_OBJECT
private slots:
    void escapingExceptionIsReportedAndLoopGoesOn() {
        ScriptedDialogs dialogs;
        bool after = false;
        QTimer::singleShot(0, [] { throw DbError("no such table: mx"); });
        QTimer::singleShot(5, [&] { after = true; });
        QVERIFY(TestSupport::waitFor([&] { return after; }));
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.last().text, ErrorReport::kDatabaseFailureLine + "\nno such table: mx");
        QCOMPARE(dialogs.last().caption, ErrorReport::kAppTitle);
        QCOMPARE(dialogs.last().icon, Dialogs::Icon::Error);
    }

    void guardedReportsAndReturnsFalse() {
        ScriptedDialogs dialogs;
        QVERIFY(!ErrorReport::guarded([] { throw std::runtime_error("disk full"); }));
        QVERIFY(ErrorReport::guarded([] {}));
        QCOMPARE(dialogs.texts(), QStringList{"disk full"});
    }

    // A window whose connection did not open says which store and why in the user's words,
    // with the store's own text on the last line.
    void notOpenTextNamesTheStore() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        Database file;
        const QString notADatabase = folder.filePath("data.db");
        QFile f(notADatabase);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QVERIFY(!file.openFile(notADatabase));
        const QStringList fileLines = ErrorReport::notOpenText(file).split('\n');
        QVERIFY2(fileLines.first().startsWith("现在不能打开数据库文件 " +
                                              QDir::toNativeSeparators(notADatabase)),
                 qPrintable(fileLines.first()));
        QCOMPARE(fileLines.last(), file.errorText());

        // A socket folder where no server listens.
        StoreConfig away;
        away.kind = StoreConfig::Kind::Postgres;
        away.host = folder.path();
        away.port = 1;
        away.databaseName = "monitoring";
        Database server;
        QVERIFY(!server.openServer(away));
        const QStringList serverLines = ErrorReport::notOpenText(server).split('\n');
        QCOMPARE(serverLines.first(),
                 StorePostgres::describe(StorePostgres::ConnectFailure::HostUnreachable,
                                         away.serverText()));
        QCOMPARE(serverLines.at(1), "这一步没有完成；服务器可以连接后再试即可。");
        QCOMPARE(serverLines.last(), server.errorText());
    }
};

int main(int argc, char** argv) {
    Application app(argc, argv);
    ErrorReportTest t;
    return QTest::qExec(&t, argc, argv);
}
#include "app_errorreport_test.moc"
