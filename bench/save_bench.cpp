// Saving the download grid into a database that already holds years of readings.
//
// - a full tester download (51,199 rows) into an mc of 1,000,000 rows, every row checked
//   for a duplicate: target under 2 s;
// - the same grid saved again, every row a duplicate: target under 1 s;
// - 20,000 survey rows into an mb of 500,000 rows: target under 1 s;
// - the statement pattern the save replaced (one autocommitted select and insert per row,
//   each statement prepared afresh, no index) against the save, on a smaller table, with
//   the ratio of their per-row times.
//
// The large tables take a while to build, so each is built once (see BenchFixture.h) under a
// name that carries kFixtureVersion (raise it when the data changes); every iteration that
// writes works on a fresh copy. Only the save itself is timed.
#include "app/GridSave.h"
#include "store/Database.h"
#include "store/SkippingInsert.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Transaction.h"
#include "ui/StringGrid.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include "BenchFixture.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kFixtureVersion = 4;
constexpr int kTesterRows = 51199;
constexpr int kStoredReadings = 1000000;
constexpr int kSurveyRows = 20000;
constexpr int kStoredSurveyRows = 500000;
constexpr int kSmallTable = 20000;
constexpr int kSmallSave = 1000;
constexpr int kPoints = 119; // measuring points of one survey

const QDateTime kOrigin(QDate(2015, 1, 1), QTime(0, 0));

QString sensorNumber(int i) {
    return QStringLiteral("%1").arg(10000000 + i);
}

// The cached fixture `name` of `rows` rows, built on first use.
QString fixture(const QString& name, int rows, const std::function<void(Database&)>& build) {
    return BenchFixture::cachedFolder(QStringLiteral("save_bench_") + name, kFixtureVersion, rows,
                                      build);
}

// 200 sensors read every ten minutes from 2015 on.
void buildReadings(Database& db, int count) {
    SkippingInsert ins(db, QStringLiteral("mc"),
                       {"sensorno", "meatime", "sensortype", "sensorname", "data1", "unit1",
                        "data2", "unit2", "temper"});
    for (int i = 0; i < count; ++i) {
        const QDateTime t = kOrigin.addSecs(qint64(i / 200) * 600);
        ins.add({sensorNumber(i % 200), StoreTime::format(t), QStringLiteral("VW-1"),
                 QStringLiteral("应变计"), QString::number(1000 + i % 997) + QStringLiteral(".5"),
                 QStringLiteral("με"), QStringLiteral("2.5"), QStringLiteral("MPa"),
                 QStringLiteral("23.5")});
    }
    ins.flush();
}

// Surveys of 119 points, one every hour, on 40 boreholes.
void buildSurveys(Database& db, int count) {
    SkippingInsert ins(db, QStringLiteral("mb"),
                       {"sensorno", "meatime", "holelong", "deep", "Xmm", "Ymm"});
    for (int i = 0; i < count; ++i) {
        const int survey = i / kPoints, point = i % kPoints;
        ins.add({QStringLiteral("%1").arg(51200 + survey % 40, 6, 10, QLatin1Char('0')),
                 StoreTime::format(kOrigin.addSecs(qint64(survey) * 3600)), 60.0,
                 60.0 - 0.5 * point, 0.01 * (i % 500), -0.01 * (i % 300)});
    }
    ins.flush();
}

// A tester download as the decoder leaves it: 64 sensors, read every minute in 2019.
StringGridModel& testerGrid() {
    static StringGridModel* grid = [] {
        auto* g = new StringGridModel;
        g->setColCount(10);
        QList<QStringList> rows;
        rows.reserve(kTesterRows);
        const QDateTime start(QDate(2019, 3, 1), QTime(8, 0));
        for (int i = 0; i < kTesterRows; ++i)
            rows.append({QString::number(i + 1), sensorNumber(500 + i % 64),
                         StoreTime::format(start.addSecs(qint64(i / 64) * 60)),
                         QStringLiteral("VW-1"), QStringLiteral("应变计"),
                         QString::number(1000 + i % 911) + QStringLiteral(".5"),
                         QStringLiteral("με"), QStringLiteral("2.5"), QStringLiteral("MPa"),
                         QStringLiteral("23.5")});
        g->setDataRows(rows);
        return g;
    }();
    return *grid;
}

// Surveys downloaded from the inclinometer, in the 8-column layout.
StringGridModel& surveyGrid() {
    static StringGridModel* grid = [] {
        auto* g = new StringGridModel;
        g->setColCount(8);
        QList<QStringList> rows;
        rows.reserve(kSurveyRows);
        const QDateTime start(QDate(2019, 3, 1), QTime(8, 0));
        for (int i = 0; i < kSurveyRows; ++i) {
            const int survey = i / kPoints, point = i % kPoints;
            rows.append({QString::number(i + 1), QString(),
                         QStringLiteral("%1").arg(51200 + survey % 40, 6, 10, QLatin1Char('0')),
                         start.addSecs(qint64(survey) * 3600).toString("yyyy-MM-dd HH:mm"),
                         QStringLiteral("60"), QString::number(60.0 - 0.5 * point, 'f', 1),
                         QString::number(0.01 * (i % 500), 'f', 2),
                         QString::number(-0.01 * (i % 300), 'f', 2)});
        }
        g->setDataRows(rows);
        return g;
    }();
    return *grid;
}

using BenchFixture::WorkCopy;

// Times one save; false (with the reason set on state) when it did not store as expected.
bool timedSave(benchmark::State& state, Database& db, const StringGridModel& grid, int expectStored,
               int expectDuplicates) {
    const double serverBefore = BenchFixture::serverCpuSeconds(db);
    QElapsedTimer timer;
    timer.start();
    const GridSave::Outcome out = GridSave(db).store(
        grid, grid.colCount() == 10 ? Decode::GridTable::Sensors : Decode::GridTable::Surveys);
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    if (db.isServer()) {
        benchmark::Counter& server = state.counters["server_cpu_ms"];
        server.value += (BenchFixture::serverCpuSeconds(db) - serverBefore) * 1000;
        server.flags = benchmark::Counter::kAvgIterations;
    }
    if (out.result != GridSave::Outcome::Result::Saved || out.stored != expectStored ||
        out.duplicates != expectDuplicates) {
        state.SkipWithError(QStringLiteral("stored %1, duplicates %2: %3")
                                .arg(out.stored)
                                .arg(out.duplicates)
                                .arg(out.errorText)
                                .toUtf8()
                                .constData());
        return false;
    }
    return true;
}

QString readingsFixture() {
    return fixture(QStringLiteral("mc"), kStoredReadings,
                   [](Database& db) { buildReadings(db, kStoredReadings); });
}

void BM_SaveTesterDownload(benchmark::State& state) {
    const QString fixtureFolder = readingsFixture();
    const StringGridModel& grid = testerGrid();
    for (auto _ : state) {
        state.PauseTiming();
        WorkCopy copy(fixtureFolder);
        state.ResumeTiming();
        if (!timedSave(state, copy.db, grid, kTesterRows, 0))
            break;
    }
    state.counters["rows"] = kTesterRows;
    state.counters["stored before"] = kStoredReadings;
}
BENCHMARK(BM_SaveTesterDownload)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SaveTesterDownloadAgain(benchmark::State& state) {
    WorkCopy copy(readingsFixture());
    const StringGridModel& grid = testerGrid();
    if (GridSave(copy.db)
            .store(grid,
                   grid.colCount() == 10 ? Decode::GridTable::Sensors : Decode::GridTable::Surveys)
            .stored != kTesterRows) {
        state.SkipWithError("the first save did not store the grid");
        return;
    }
    // A save of nothing but duplicates writes nothing, so one copy serves every iteration.
    for (auto _ : state)
        if (!timedSave(state, copy.db, grid, 0, kTesterRows))
            break;
    state.counters["rows"] = kTesterRows;
}
BENCHMARK(BM_SaveTesterDownloadAgain)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_SaveSurveys(benchmark::State& state) {
    const QString fixtureFolder =
        fixture(QStringLiteral("mb"), kStoredSurveyRows,
                [](Database& db) { buildSurveys(db, kStoredSurveyRows); });
    const StringGridModel& grid = surveyGrid();
    for (auto _ : state) {
        state.PauseTiming();
        WorkCopy copy(fixtureFolder);
        state.ResumeTiming();
        if (!timedSave(state, copy.db, grid, kSurveyRows, 0))
            break;
    }
    state.counters["rows"] = kSurveyRows;
    state.counters["stored before"] = kStoredSurveyRows;
}
BENCHMARK(BM_SaveSurveys)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The first kSmallSave rows of the tester grid, stored the way the save used to: for each
// row a select and an insert, each its own transaction, prepared afresh, on a table
// without an index. Values are still bound, as every statement of this system does.
double originalPatternSeconds(Database& db, const StringGridModel& grid) {
    QElapsedTimer timer;
    timer.start();
    for (int r = 1; r <= kSmallSave; ++r) {
        auto cell = [&](int c) { return grid.cell(c, r).trimmed(); };
        const QString time = StoreTime::param(cell(2));
        db.OpenSQL1(QStringLiteral("select sensorno From mc where sensorno=? and meatime=? and "
                                   "data1=?"),
                    {cell(1), time, cell(5)});
        if (db.recordCount() > 0)
            continue;
        db.ExecSQL1(QStringLiteral("Insert into mc(sensorno,meatime,sensortype,sensorname,data1,"
                                   "unit1,data2,unit2,temper) values(?,?,?,?,?,?,?,?,?)"),
                    {cell(1), time, cell(3), cell(4), cell(5), cell(6), cell(7), cell(8), cell(9)});
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_OriginalPatternVersusSave(benchmark::State& state) {
    const QString withIndex = fixture(QStringLiteral("mc"), kSmallTable,
                                      [](Database& db) { buildReadings(db, kSmallTable); });
    const QString withoutIndex =
        fixture(QStringLiteral("mc_noindex"), kSmallTable, [](Database& db) {
            buildReadings(db, kSmallTable);
            db.ExecSQL1(QStringLiteral("drop index if exists mc_sensorno_meatime"));
            db.ExecSQL1(QStringLiteral("drop index if exists mc_sensorno_meatime_data1"));
        });
    StringGridModel grid;
    grid.setColCount(10);
    QList<QStringList> rows;
    for (int r = 1; r <= kSmallSave; ++r)
        rows << testerGrid().rowTexts(r);
    grid.setDataRows(rows);

    double original = 0, save = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto before = std::make_unique<WorkCopy>(withoutIndex);
        state.ResumeTiming();
        original = originalPatternSeconds(before->db, grid);
        state.SetIterationTime(original);
        state.PauseTiming();
        before.reset();
        WorkCopy now(withIndex);
        QElapsedTimer timer;
        timer.start();
        const GridSave::Outcome out = GridSave(now.db).store(
            grid, grid.colCount() == 10 ? Decode::GridTable::Sensors : Decode::GridTable::Surveys);
        save = double(timer.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
        if (out.stored != kSmallSave) {
            state.SkipWithError("the save did not store every row");
            break;
        }
    }
    state.counters["rows"] = kSmallSave;
    state.counters["stored before"] = kSmallTable;
    state.counters["original ms/row"] = original * 1000 / kSmallSave;
    state.counters["save ms/row"] = save * 1000 / kSmallSave;
    state.counters["ratio"] = save > 0 ? original / save : 0;
}
BENCHMARK(BM_OriginalPatternVersusSave)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
