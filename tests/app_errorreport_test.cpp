#include "app/Application.h"
#include "store/DbError.h"
#include "support/TestSupport.h"
#include "ui/ErrorReport.h"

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
};

int main(int argc, char** argv) {
    Application app(argc, argv);
    ErrorReportTest t;
    return QTest::qExec(&t, argc, argv);
}
#include "app_errorreport_test.moc"
