// Two copies of the program computing the same pair again and again at the same moment, one
// by vertical and one by profile pairing, while a third queries the borehole's results: md
// always holds exactly one computation's rows, and every query sees one whole computation,
// never none, both, or a mixture. The copies are processes: this test program started again
// with "--compute".
#include "processing/PairComputation.h"
#include "query/ResultQuery.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Statement.h"
#include "support/SurveyFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

namespace {

constexpr int kDepths = 200;
constexpr int kRounds = 25;
const QString kHole = QStringLiteral("北孔");
const QString kT0 = QStringLiteral("2021-03-01 10:00:00");
const QString kT180 = QStringLiteral("2021-03-01 10:20:00");

PairComputation::Pair thePair() {
    return {QStringLiteral("P1"), kT0, QStringLiteral("P1"), kT180, kHole, kDepths * 0.5f};
}

// X reads 2 on the 0° pass and 0 on the 180° pass: every half-difference is 1, so a
// profile row's addx is 1 and a vertical row's counts the depths from the bottom up to it.
void addPasses(Database& db) {
    Statement insert(db);
    SurveyFixture::prepareInsert(insert);
    SurveyFixture::addSurvey(insert, "P1", kT0, kDepths, 0.5, [](int) { return 2.0; });
    SurveyFixture::addSurvey(insert, "P1", kT180, kDepths, 0.5, [](int) { return 0.0; });
}

// "vertical" or "profile" when the rows, (depth, addx) in ascending depth, are exactly one
// computation's; otherwise what is wrong with them.
QString whichComputation(const std::vector<std::pair<double, double>>& rows) {
    if (rows.size() != size_t(kDepths))
        return QStringLiteral("%1 rows").arg(rows.size());
    bool vertical = true, profile = true;
    for (int k = 0; k < kDepths; ++k) {
        const auto [depth, addx] = rows[size_t(k)];
        if (std::abs(depth - 0.5 * (k + 1)) > 1e-9)
            return QStringLiteral("depth %1 at row %2").arg(depth).arg(k);
        vertical = vertical && addx == kDepths - k;
        profile = profile && addx == 1;
    }
    return vertical  ? QStringLiteral("vertical")
           : profile ? QStringLiteral("profile")
                     : QStringLiteral("a mixture");
}

std::vector<std::pair<double, double>> depthAndAddx(Database& db, const QString& table) {
    std::vector<std::pair<double, double>> rows;
    Statement st(db);
    st.run(QStringLiteral("select depth,addx from %1 order by depth").arg(table));
    while (st.next())
        rows.emplace_back(st.value(0).toDouble(), st.value(1).toDouble());
    return rows;
}

// The child: waits for the go file so that both copies start together, then computes the
// pair round after round.
int computeAsCopy(const QString& folder, PairComputation::Mode mode) {
    Database db;
    if (!db.open(folder)) {
        std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
        return 2;
    }
    QFile(QDir(folder).filePath(QStringLiteral("ready-%1").arg(QCoreApplication::applicationPid())))
        .open(QIODevice::WriteOnly);
    while (!QFile::exists(QDir(folder).filePath("go")))
        QThread::msleep(1);
    try {
        for (int round = 0; round < kRounds; ++round)
            if (PairComputation::store(db, thePair(), mode).rows != kDepths)
                return 3;
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

} // namespace

class ProcessingConcurrentPairsTest : public QObject {
    Q_OBJECT
private slots:
    void oneWholeComputationAtATime() {
        TestSupport::ProgramDir dir;
        Database reader;
        QVERIFY2(reader.open(dir.path()), qPrintable(reader.errorText()));
        addPasses(reader);
        PairComputation::store(reader, thePair(), PairComputation::Mode::Profile);
        ResultQuery::usePrivateWorkingTable(reader);
        const ResultQuery::Period period =
            ResultQuery::periodOf(QDate(2021, 3, 1), QDate(2021, 3, 1));

        QProcess copies[2];
        for (int i = 0; i < 2; ++i) {
            copies[i].start(QCoreApplication::applicationFilePath(),
                            {"--compute", dir.path(), QString::number(i)});
            QVERIFY(copies[i].waitForStarted());
        }
        QVERIFY(TestSupport::waitFor(
            [&] { return QDir(dir.path()).entryList({"ready-*"}).size() == 2; }, 20000));
        QFile go(dir.file("go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();

        // Queries the hole for as long as the copies compute.
        int queries = 0;
        QStringList seen;
        const auto running = [&] {
            return std::any_of(std::begin(copies), std::end(copies), [](QProcess& p) {
                p.waitForFinished(0); // notices an ended copy
                return p.state() != QProcess::NotRunning;
            });
        };
        while (running()) {
            const int filled = ResultQuery::fillResults(reader, kHole, period);
            const QString what = whichComputation(depthAndAddx(reader, "temp"));
            ++queries;
            if (filled != kDepths || (what != "vertical" && what != "profile"))
                seen << QStringLiteral("query %1 filled %2 rows: %3")
                            .arg(queries)
                            .arg(filled)
                            .arg(what);
        }
        for (QProcess& p : copies) {
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
        QVERIFY2(seen.isEmpty(), qPrintable(seen.mid(0, 5).join('\n')));
        QVERIFY(queries > 0);

        const QString stored = whichComputation(depthAndAddx(reader, "md"));
        QVERIFY2(stored == "vertical" || stored == "profile", qPrintable(stored));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--compute")
        return computeAsCopy(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt() == 0
                                                                  ? PairComputation::Mode::Vertical
                                                                  : PairComputation::Mode::Profile);
    ProcessingConcurrentPairsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "processing_concurrentpairs_test.moc"
