// Two copies of the program keeping corrections at the same moment, as two engineers of a
// team correcting the same borehole do: every correction gets an id of its own and, for one
// survey and axis, exactly one stays in force, whichever store they share. The copies are two
// processes: this test program started again with "--keep".
#include "store/Correction.h"
#include "store/CorrectionStore.h"
#include "store/Database.h"
#include "support/Copies.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QtTest>

namespace {

constexpr int kRounds = 20;

Correction shiftOf(const QString& number0, const QString& by) {
    Correction c;
    c.holename = QStringLiteral("K1");
    c.number0 = number0;
    c.time0 = QStringLiteral("2024-05-01 09:05:00");
    c.axis = CorrectionAxis::X;
    c.constant = 0.1;
    c.stableRange = {40, 50};
    c.madeBy = by;
    return c;
}

// The child: once both copies are ready, keeps a correction of its own survey and one of the
// survey both copies correct, round after round, each in a call of its own.
int keepAsCopy(const QString& folder, const QString& name) {
    Database db;
    if (!db.open(folder)) {
        std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
        return 2;
    }
    CorrectionStore store(db);
    TestSupport::readyAndWaitForGo(folder);
    try {
        for (int i = 0; i < kRounds; ++i) {
            store.keep(shiftOf(name, name));
            store.keep(shiftOf(QStringLiteral("P0"), name));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

class StoreConcurrentCorrectionsTest : public QObject {
    Q_OBJECT
private slots:
    void eachCorrectionKeptOnceWithItsOwnId() {
        TestSupport::ProgramDir dir;
        {
            Database db;
            QVERIFY2(db.open(dir.path()), qPrintable(db.errorText()));
        }
        TestSupport::Copies copies(dir.path(),
                                   {{"--keep", dir.path(), "P1"}, {"--keep", dir.path(), "P2"}});
        QVERIFY(copies.go());
        for (const auto& p : copies.processes()) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }

        Database db;
        QVERIFY(db.open(dir.path()));
        db.OpenSQL1("select count(*), count(distinct id) from corrections");
        QCOMPARE(db.field(0).toInt(), 4 * kRounds);
        QCOMPARE(db.field(1).toInt(), 4 * kRounds);
        // Each survey's corrections form one chain: one in force, each other one replaced.
        for (const char* number : {"P0", "P1", "P2"}) {
            db.OpenSQL1("select count(*) from corrections where number0=? and in_force=1",
                        {QString::fromLatin1(number)});
            QCOMPARE(db.field(0).toInt(), 1);
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--keep")
        return keepAsCopy(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    StoreConcurrentCorrectionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "store_concurrentcorrections_test.moc"
