// Importing a local data.db of 1,000,000 rows into a PostgreSQL server (over its local
// socket): into an empty server database, and again into the same one, where every row is
// present already. Target: seconds, not minutes. Only the server run measures (BENCH_STORE=
// postgresql, as scripts/bench runs it, with libpq's PGHOST, PGPORT, PGUSER naming a
// throw-away server); the SQLite run reports that and skips.
//
// The file is built once and cached in the temporary folder (raise kFixtureVersion when its
// data changes); every iteration imports into a fresh server database.
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreImport.h"
#include "store/StoreTime.h"

#include "BenchFixture.h"
#include "BenchMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFixtureVersion = 1;
constexpr int kReadings = 600000; // mc
constexpr int kPoints = 119;
constexpr int kSurveyRows = kPoints * 2940; // mb, 349,860 rows
constexpr int kPairRows = kPoints * 420;    // md, 49,980 rows
constexpr int kRows = kReadings + kSurveyRows + kPairRows;

const QDateTime kOrigin(QDate(2015, 1, 1), QTime(0, 0));

void build(Database& db) {
    Statement mc(db);
    mc.prepare(QStringLiteral("insert into mc(sensorno,meatime,sensortype,sensorname,data1,"
                              "unit1,data2,unit2,temper) values(?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < kReadings; ++i)
        mc.exec({QString::number(10000000 + i % 200),
                 StoreTime::format(kOrigin.addSecs(qint64(i / 200) * 600)), QStringLiteral("VW-1"),
                 QStringLiteral("应变计"), QString::number(1000 + i % 997) + QStringLiteral(".5"),
                 QStringLiteral("με"), QStringLiteral("2.5"), QStringLiteral("MPa"),
                 QStringLiteral("23.5")});
    Statement mb(db);
    mb.prepare(QStringLiteral(
        "insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm) values(?,?,?,?,?,?)"));
    for (int i = 0; i < kSurveyRows; ++i) {
        const int survey = i / kPoints, point = i % kPoints;
        mb.exec({QString::number(51200 + survey % 40),
                 StoreTime::format(kOrigin.addSecs(qint64(survey) * 3600)), 60.0,
                 60.0 - 0.5 * point, 0.01 * (i % 500), -0.01 * (i % 300)});
    }
    Statement md(db);
    md.prepare(QStringLiteral("insert into md values(?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < kPairRows; ++i) {
        const int pair = i / kPoints, point = i % kPoints;
        const QString t0 = StoreTime::format(kOrigin.addSecs(qint64(pair) * 7200));
        md.exec({QStringLiteral("孔%1").arg(pair % 20), QString::number(51200 + pair % 40), t0,
                 QString::number(51200 + pair % 40),
                 StoreTime::format(kOrigin.addSecs(qint64(pair) * 7200 + 1800)), 60.0,
                 60.0 - 0.5 * point, 0.01, -0.01, 0.1 * point, 0.2 * point, 1.0, 2.0});
    }
}

QString source() {
    static const QString folder =
        BenchFixture::fileFolder(QStringLiteral("import_bench"), kFixtureVersion, kRows, build);
    return folder + Database::fileName();
}

bool needsServer(benchmark::State& state) {
    if (BenchFixture::onServer())
        return true;
    state.SkipWithError("imports into a server: measured by the PostgreSQL run");
    return false;
}

void report(benchmark::State& state, const StoreImport::Outcome& out) {
    if (out.result != StoreImport::Outcome::Result::Done)
        state.SkipWithError(out.message.toStdString().c_str());
    state.counters["copied"] = double(out.copied());
    state.counters["present"] = double(out.present());
}

void BM_ImportIntoEmptyServer(benchmark::State& state) {
    if (!needsServer(state))
        return;
    const QString path = source();
    for (auto _ : state) {
        state.PauseTiming();
        BenchFixture::EmptyStore target;
        {
            Database schema; // created before the clock runs, as a first start does
            schema.open(target.folder());
        }
        state.ResumeTiming();
        const StoreImport::Outcome out = StoreImport(target.folder(), path, {}).run();
        report(state, out);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportIntoEmptyServer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ImportAgainEverythingPresent(benchmark::State& state) {
    if (!needsServer(state))
        return;
    const QString path = source();
    BenchFixture::EmptyStore target;
    report(state, StoreImport(target.folder(), path, {}).run());
    for (auto _ : state)
        report(state, StoreImport(target.folder(), path, {}).run());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportAgainEverythingPresent)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
