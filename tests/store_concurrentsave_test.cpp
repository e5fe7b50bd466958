// Two copies of the program saving the same downloaded grid at the same moment, as two
// engineers of a team do after downloading the same instrument: every reading is stored
// once, whichever store they share. The copies are two processes: this test program started
// again with "--save".
#include "app/GridSave.h"
#include "store/Database.h"
#include "support/Copies.h"
#include "support/TestSupport.h"
#include "ui/StringGrid.h"

#include <QApplication>
#include <QtTest>

namespace {

constexpr int kReadings = 10000;

// 100 sensors with 100 readings each, or 100 surveys of 100 depths each.
QList<QStringList> rowsOf(Decode::GridTable table) {
    QList<QStringList> rows;
    const QDateTime start(QDate(2021, 5, 1), QTime(8, 0));
    for (int i = 0; i < kReadings; ++i) {
        const int a = i / 100, b = i % 100;
        const QString n = QString::number(i + 1);
        if (table == Decode::GridTable::Sensors)
            rows << QStringList{n,
                                QStringLiteral("S%1").arg(a, 3, 10, QLatin1Char('0')),
                                start.addSecs(b * 600).toString("yyyy-MM-dd HH:mm:ss"),
                                "VW-1",
                                "应变计",
                                QString::number(b * 0.5, 'f', 1),
                                "με",
                                "2.5",
                                "MPa",
                                "21.5"};
        else
            rows << QStringList{n,
                                "",
                                QStringLiteral("P%1").arg(a, 3, 10, QLatin1Char('0')),
                                start.addSecs(a * 3600).toString("yyyy-MM-dd HH:mm:ss"),
                                "50.0",
                                QString::number(0.5 * (b + 1), 'f', 1),
                                QString::number(b * 0.01, 'f', 2),
                                QString::number(-b * 0.01, 'f', 2)};
    }
    return rows;
}

// The child: waits for the go file so that both copies start together, saves, and prints
// how many readings it stored.
int saveAsCopy(const QString& folder, Decode::GridTable table) {
    Database db;
    if (!db.open(folder)) {
        std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
        return 2;
    }
    StringGridModel grid;
    grid.setColCount(table == Decode::GridTable::Sensors ? 10 : 8);
    grid.setDataRows(rowsOf(table));
    TestSupport::readyAndWaitForGo(folder);
    const GridSave::Outcome out = GridSave(db).store(grid, table);
    if (out.result != GridSave::Outcome::Result::Saved) {
        std::fprintf(stderr, "%s\n", qPrintable(out.errorText));
        return 1;
    }
    std::printf("%d\n", out.stored);
    return 0;
}

} // namespace

class StoreConcurrentSaveTest : public QObject {
    Q_OBJECT
private slots:
    void eachReadingStoredOnce_data() {
        QTest::addColumn<int>("table");
        QTest::newRow("sensor readings") << int(Decode::GridTable::Sensors);
        QTest::newRow("inclinometer readings") << int(Decode::GridTable::Surveys);
    }
    void eachReadingStoredOnce() {
        QFETCH(int, table);
        TestSupport::ProgramDir dir;
        {
            Database db; // the tables exist before the copies race to fill them
            QVERIFY2(db.open(dir.path()), qPrintable(db.errorText()));
        }
        const QStringList args{"--save", dir.path(), QString::number(table)};
        TestSupport::Copies copies(dir.path(), {args, args});
        QVERIFY(copies.go());
        int stored = 0;
        for (const auto& p : copies.processes()) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            stored += p->readAllStandardOutput().trimmed().toInt();
        }
        QCOMPARE(stored, kReadings);

        Database db;
        QVERIFY(db.open(dir.path()));
        const bool sensors = table == int(Decode::GridTable::Sensors);
        db.OpenSQL1(sensors ? "select count(*) as n, count(distinct sensorno||meatime||data1) as "
                              "d from mc"
                            : "select count(*) as n, count(distinct sensorno||meatime||deep) as "
                              "d from mb");
        QCOMPARE(db.field("n").toInt(), kReadings);
        QCOMPARE(db.field("d").toInt(), kReadings);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--save")
        return saveAsCopy(QString::fromLocal8Bit(argv[2]),
                          Decode::GridTable(QByteArray(argv[3]).toInt()));
    StoreConcurrentSaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "store_concurrentsave_test.moc"
