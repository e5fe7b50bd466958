// Two copies of the program computing the same pair again and again at the same moment, one
// by vertical and one by profile pairing, while a third queries the borehole's results: md
// always holds exactly one computation's rows, and every query sees one whole computation,
// never none, both, or a mixture. Copies computing the same pairs listed in opposite orders
// never wait for each other for good. The copies are processes: this test program started
// again with "--compute".
#include "processing/PairComputation.h"
#include "query/ResultQuery.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/Copies.h"
#include "support/SurveyFixture.h"
#include "support/TestSupport.h"
#include <algorithm>

#include <QApplication>
#include <QtTest>

namespace {

constexpr int kDepths = 200;
const QString kHole = QStringLiteral("北孔");
const QString kT0 = QStringLiteral("2021-03-01 10:00:00");
const QString kT180 = QStringLiteral("2021-03-01 10:20:00");

// The pair of surveys of point `number`.
PairComputation::Pair pairOf(const QString& number) {
    return {number, kT0, number, kT180, kHole, kDepths * 0.5f};
}

// X reads 2 on the 0° pass and 0 on the 180° pass: every half-difference is 1, so a
// profile row's addx is 1 and a vertical row's counts the depths from the bottom up to it.
void addPasses(Database& db, const QString& number) {
    Transaction tx(db);
    Statement insert(db);
    SurveyFixture::prepareInsert(insert);
    SurveyFixture::addSurvey(insert, number, kT0, kDepths, 0.5, [](int) { return 2.0; });
    SurveyFixture::addSurvey(insert, number, kT180, kDepths, 0.5, [](int) { return 0.0; });
    tx.commit();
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

// The rows of point `number` in `table`.
std::vector<std::pair<double, double>> depthAndAddx(Database& db, const QString& table,
                                                    const QString& number = "P1") {
    std::vector<std::pair<double, double>> rows;
    Statement st(db);
    st.run(QStringLiteral("select depth,addx from %1 where number0=? order by depth").arg(table),
           {number});
    while (st.next())
        rows.emplace_back(st.value(0).toDouble(), st.value(1).toDouble());
    return rows;
}

// The (depth, addx) of a results view's rows, in ascending depth.
std::vector<std::pair<double, double>> depthAndAddxOf(const ResultQuery::TempView& view) {
    std::vector<std::pair<double, double>> rows;
    for (const ResultQuery::TempRow& row : view.rows)
        rows.emplace_back(row.cells.at(6).toDouble(), row.cells.at(9).toDouble());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The child: once both copies are ready, computes the pairs of the points, in the order
// given, round after round.
int computeAsCopy(const QString& folder, PairComputation::Mode mode, const QStringList& points,
                  int rounds) {
    std::vector<PairComputation::Pair> pairs;
    for (const QString& point : points)
        pairs.push_back(pairOf(point));
    Database db;
    if (!db.open(folder)) {
        std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
        return 2;
    }
    TestSupport::readyAndWaitForGo(folder);
    try {
        for (int round = 0; round < rounds; ++round)
            for (const PairComputation::Outcome& o : PairComputation::storeAll(db, pairs, mode))
                if (o.rows != kDepths)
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
        addPasses(reader, "P1");
        PairComputation::store(reader, pairOf("P1"), PairComputation::Mode::Profile);
        const ResultQuery::Period period =
            ResultQuery::periodOf(QDate(2021, 3, 1), QDate(2021, 3, 1));

        TestSupport::Copies copies(dir.path(), {{"--compute", dir.path(), "vertical", "P1", "25"},
                                                {"--compute", dir.path(), "profile", "P1", "25"}});
        QVERIFY(copies.go());

        // Queries the hole for as long as the copies compute.
        int queries = 0;
        QStringList seen;
        while (copies.running()) {
            const ResultQuery::TempView view = ResultQuery::readResults(reader, kHole, period);
            const int filled = int(view.rows.size());
            const QString what = whichComputation(depthAndAddxOf(view));
            ++queries;
            if (filled != kDepths || (what != "vertical" && what != "profile"))
                seen << QStringLiteral("query %1 filled %2 rows: %3")
                            .arg(queries)
                            .arg(filled)
                            .arg(what);
        }
        for (const auto& p : copies.processes()) {
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        QVERIFY2(seen.isEmpty(), qPrintable(seen.mid(0, 5).join('\n')));
        QVERIFY(queries > 0);

        const QString stored = whichComputation(depthAndAddx(reader, "md"));
        QVERIFY2(stored == "vertical" || stored == "profile", qPrintable(stored));
    }

    void severalPairsInOppositeOrders() {
        TestSupport::ProgramDir dir;
        Database db;
        QVERIFY2(db.open(dir.path()), qPrintable(db.errorText()));
        for (const char* point : {"P1", "P2", "P3"})
            addPasses(db, point);
        TestSupport::Copies copies(dir.path(),
                                   {{"--compute", dir.path(), "vertical", "P1,P2,P3", "5"},
                                    {"--compute", dir.path(), "profile", "P3,P2,P1", "5"}});
        QVERIFY(copies.go());
        for (const auto& p : copies.processes()) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        for (const char* point : {"P1", "P2", "P3"}) {
            const QString stored = whichComputation(depthAndAddx(db, "md", point));
            QVERIFY2(stored == "vertical" || stored == "profile", qPrintable(stored));
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--compute") {
        const PairComputation::Mode mode = QByteArray(argv[3]) == "vertical"
                                               ? PairComputation::Mode::Vertical
                                               : PairComputation::Mode::Profile;
        return computeAsCopy(QString::fromLocal8Bit(argv[2]), mode,
                             QString::fromLatin1(argv[4]).split(','), QByteArray(argv[5]).toInt());
    }
    ProcessingConcurrentPairsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "processing_concurrentpairs_test.moc"
