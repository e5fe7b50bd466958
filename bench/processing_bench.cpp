// The processing window against an mb of up to 1,000,000 readings:
//
// - listing 1,000 surveys of 100 readings each (md holding 50,000 result rows): target under
//   100 ms at every mb size;
// - scrolling the list one page: target under 30 ms, at four list lengths up to 1,000;
// - computing 500 vertical pairs of 100 depths each: target under 1 s, at four pair counts.
//
// Beside the listing and the computation runs the per-row statement pattern they replace (a
// statement per survey for its depth range, one per whole metre for the duplicate check, one
// per row for the borehole names; one autocommitted insert per result row), with the ratio
// of its time to ours as the counter "x_slower" (the computation's pattern at smaller pair
// counts, since it syncs the disk at every row).
//
// The listed surveys are the same at every size: 1,000 in June 2021, every 30 minutes. The
// rest of mb is surveys of 2019 and 2020, outside the period. Fixtures are built once into
// the temporary folder under a name carrying kFixtureVersion; nothing writes to them (the
// computation works on a copy).
#include "common/SettingsFile.h"
#include "processing/PairComputation.h"
#include "processing/ProcessingWindow.h"
#include "processing/SurveyList.h"
#include "store/Database.h"
#include "store/SkippingInsert.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/ScriptedDialogs.h"
#include "ui/StringGrid.h"

#include <QApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>

#include "BenchFixture.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kFixtureVersion = 2;
constexpr int kListed = 1000;
constexpr int kReadings = 100; // per survey, every 0.5 m
constexpr int kPoints = 50;
constexpr int kPairs = 500;
const QDateTime kListedFrom(QDate(2021, 6, 1), QTime(0, 30));
const QDateTime kOlderFrom(QDate(2019, 1, 1), QTime(0, 30));
const QDate kPeriodStart(2021, 6, 2); // the listing includes the day before
const QDate kPeriodEnd(2021, 6, 30);

QString pointNumber(int i) {
    return QStringLiteral("P%1").arg(i % kPoints, 3, 10, QLatin1Char('0'));
}
QString timeText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
QString listedTime(int i) {
    return timeText(kListedFrom.addSecs(qint64(i) * 1800));
}

void addSurvey(SkippingInsert& ins, const QString& number, const QString& time, int seed) {
    for (int k = 0; k < kReadings; ++k)
        ins.add({number, time, 50.0, 0.5 * (k + 1), std::round(100 * std::sin(seed + k)) / 10,
                 std::round(100 * std::cos(seed - k)) / 10});
}

void build(Database& db, int total) {
    SkippingInsert ins(db, QStringLiteral("mb"),
                       {"sensorno", "meatime", "holelong", "deep", "Xmm", "Ymm"});
    for (int i = 0; i < kListed; ++i)
        addSurvey(ins, pointNumber(i), listedTime(i), i);
    for (int i = 0; i < (total - kListed * kReadings) / kReadings; ++i)
        addSurvey(ins, pointNumber(i), timeText(kOlderFrom.addSecs(qint64(i) * 1800)), i);
    // Every 50th listed survey holds a second reading at 5 m (to the millimetre): abnormal.
    for (int i = 0; i < kListed; i += 50)
        ins.add({pointNumber(i), listedTime(i), 50.0, 5.0004, 1.0, 1.0});
    ins.flush();
    Statement names(db);
    names.prepare(QStringLiteral("insert into ma(ma01,ma02) values(?,?)"));
    for (int p = 0; p < kPoints; ++p)
        names.exec({QStringLiteral("孔%1").arg(p / 5), pointNumber(p)});
    // Results of 500 pairs of listed surveys, 100 depths each.
    SkippingInsert md(db, QStringLiteral("md"),
                      {"holename", "number0", "time0", "number180", "time180", "holedepth", "depth",
                       "subx", "suby", "addx", "addy", "sumx", "sumy"});
    for (int pair = 0; pair < kPairs; ++pair)
        for (int k = 0; k < kReadings; ++k)
            md.add({QStringLiteral("孔0"), pointNumber(2 * pair), listedTime(2 * pair),
                    pointNumber(2 * pair + 1), listedTime(2 * pair + 1), 50, 0.5 * (k + 1), 1, 1, 1,
                    1, 1, 1});
    md.flush();
}

QString fixture(int total) {
    QString folder = BenchFixture::cachedFolder(QStringLiteral("processing_bench"), kFixtureVersion,
                                                total, [=](Database& db) { build(db, total); });
    return folder;
}

struct Setup {
    QString folder;
    Database db;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<ProcessingWindow> window;
};

// Connections and windows must go while Qt's SQL layer and the application still exist, so
// main() empties this before returning.
std::map<int, std::unique_ptr<Setup>>& setups() {
    static std::map<int, std::unique_ptr<Setup>> cache;
    return cache;
}

Setup& setupFor(int total) {
    auto& s = setups()[total];
    if (!s) {
        s = std::make_unique<Setup>();
        s->folder = fixture(total);
        if (!s->db.open(s->folder))
            throw std::runtime_error(s->db.errorText().toStdString());
        s->settings = std::make_unique<SettingsFile>(s->folder + QStringLiteral("系统配置.ini"));
    }
    return *s;
}

ProcessingWindow& windowOf(Setup& s) {
    if (!s.window) {
        s.window = std::make_unique<ProcessingWindow>(s.folder, *s.settings);
        s.window->show();
        QCoreApplication::processEvents();
    }
    return *s.window;
}

void checkNoMessage(benchmark::State& state, const ScriptedDialogs& dialogs) {
    if (!dialogs.calls.isEmpty())
        state.SkipWithError(
            ("unexpected message: " + dialogs.calls.first().text).toStdString().c_str());
}

template <class F> double secondsOf(F&& f, int runs = 3) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

const SurveyList::Period kPeriod = StoreTime::dayPeriod(kPeriodStart, kPeriodEnd);

void BM_ListSurveys(benchmark::State& state) {
    Setup& s = setupFor(int(state.range(0)));
    size_t listed = 0;
    for (auto _ : state)
        listed = SurveyList::list(s.db, QString(), kPeriod).size();
    if (listed != size_t(kListed))
        state.SkipWithError("the list does not hold the 1,000 surveys");
    state.counters["surveys"] = double(listed);
}

// "确定" in the window: the statements, the grid and the boxes.
void BM_ListInWindow(benchmark::State& state) {
    Setup& s = setupFor(int(state.range(0)));
    ScriptedDialogs dialogs;
    ProcessingWindow& w = windowOf(s);
    w.findChild<QDateTimeEdit*>(QStringLiteral("datepstart"))->setDate(kPeriodStart);
    w.findChild<QDateTimeEdit*>(QStringLiteral("datepend"))->setDate(kPeriodEnd);
    auto* confirm = w.findChild<QPushButton*>(QStringLiteral("BitTimeEnter"));
    auto* grid = w.findChild<StringGrid*>(QStringLiteral("StringGrid1"));
    for (auto _ : state) {
        confirm->click();
        grid->viewport()->repaint();
    }
    checkNoMessage(state, dialogs);
    if (grid->gridRowCount() != kListed + 1)
        state.SkipWithError("the window does not list the 1,000 surveys");
}

// The listing as one statement per survey, per whole metre and per row's borehole box.
void BM_ListPerRowPattern(benchmark::State& state) {
    Setup& s = setupFor(int(state.range(0)));
    Database& db = s.db;
    size_t statements = 0;
    double perRow = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        statements = 0;
        Statement surveys(db);
        surveys.run(QStringLiteral("select distinct sensorno,meatime,holelong from mb where "
                                   "(meatime>? and meatime<?) order by meatime"),
                    {kPeriod.after, kPeriod.before});
        ++statements;
        while (surveys.next()) {
            const QString number = surveys.value(0).toString();
            const QString time = surveys.value(1).toString();
            const double hole = surveys.value(2).toDouble();
            db.OpenSQL1(QStringLiteral("select distinct ma01 from ma"));
            db.OpenSQL1(QStringLiteral("select max(deep) as max1,min(deep) as min1 from mb "
                                       "where (sensorno=?) and (meatime=?) and (flag is null or "
                                       "flag='')"),
                        {number, time});
            statements += 2;
            bool abnormal = false;
            for (int d = 0; d <= int(std::nearbyint(hole / 2)) && !abnormal; ++d) {
                db.OpenSQL1(QStringLiteral("select count(sensorno) as count1 from mb where "
                                           "sensorno=? and meatime=? and deep=? and (flag is "
                                           "null or flag<>'已删除')"),
                            {number, time, d});
                ++statements;
                abnormal = db.field(0).toInt() >= 2;
            }
            if (!abnormal) {
                db.OpenSQL1(QStringLiteral("select * from md where (number0=? and time0=?) or "
                                           "(number180=? and time180=?)"),
                            {number, time, number, time});
                ++statements;
            }
        }
        perRow = timer.nsecsElapsed() / 1e9;
    }
    const double ours = secondsOf([&] { SurveyList::list(db, QString(), kPeriod); });
    state.counters["statements"] = double(statements);
    state.counters["ours_ms"] = ours * 1000;
    state.counters["x_slower"] = perRow / ours;
}

void listSizes(benchmark::internal::Benchmark* b) {
    for (int total : {100000, 250000, 500000, 1000000})
        b->Arg(total);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// One page down the list (back to the top at the end), painted: the boxes of the rows in
// view follow. The list holds the surveys of the first `days` days of June.
void BM_ScrollPage(benchmark::State& state) {
    Setup& s = setupFor(100000);
    ScriptedDialogs dialogs;
    ProcessingWindow& w = windowOf(s);
    w.findChild<QDateTimeEdit*>(QStringLiteral("datepstart"))->setDate(kPeriodStart);
    w.findChild<QDateTimeEdit*>(QStringLiteral("datepend"))
        ->setDate(kPeriodStart.addDays(state.range(0) - 2));
    w.findChild<QPushButton*>(QStringLiteral("BitTimeEnter"))->click();
    auto* grid = w.findChild<StringGrid*>(QStringLiteral("StringGrid1"));
    QScrollBar* bar = grid->verticalScrollBar();
    bar->setValue(0);
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        grid->viewport()->repaint();
    }
    checkNoMessage(state, dialogs);
    state.counters["surveys"] = grid->gridRowCount() - 1;
}

void scrollSizes(benchmark::internal::Benchmark* b) {
    for (int days : {3, 6, 11, 21}) // about 140, 290, 530 and 1,000 surveys
        b->Arg(days);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A scratch copy of a 100,000-reading fixture, for the computations that write md. The
// listings keep their connections to fixture(100000) open, so the copy is made from a twin.
std::unique_ptr<BenchFixture::WorkCopy>& scratchSlot() {
    static std::unique_ptr<BenchFixture::WorkCopy> s;
    return s;
}
BenchFixture::WorkCopy& scratch() {
    if (!scratchSlot())
        scratchSlot() = std::make_unique<BenchFixture::WorkCopy>(
            BenchFixture::cachedFolder(QStringLiteral("processing_bench_scratch"), kFixtureVersion,
                                       100000, [](Database& db) { build(db, 100000); }));
    return *scratchSlot();
}

std::vector<PairComputation::Pair> pairsOf(int count) {
    std::vector<PairComputation::Pair> out;
    out.reserve(size_t(count));
    for (int p = 0; p < count; ++p)
        out.push_back({pointNumber(2 * p), listedTime(2 * p), pointNumber(2 * p + 1),
                       listedTime(2 * p + 1), QStringLiteral("孔0"), 50.0f});
    return out;
}

void BM_ComputeVertical(benchmark::State& state) {
    Database& db = scratch().db;
    const auto pairs = pairsOf(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const auto& outcome :
             PairComputation::storeAll(db, pairs, PairComputation::Mode::Vertical))
            rows += outcome.rows;
    }
    state.counters["rows"] = rows;
}

// The computation with one autocommitted statement per result row.
void BM_ComputePerRowPattern(benchmark::State& state) {
    Database& db = scratch().db;
    const auto pairs = pairsOf(int(state.range(0)));
    auto perRow = [&] {
        for (const auto& pair : pairs) {
            db.ExecSQL1(QStringLiteral("delete from md where (number0=? and time0=?) or "
                                       "(number0=? and time0=?) or (number180=? and time180=?) "
                                       "or (number180=? and time180=?)"),
                        {pair.number0, pair.time0, pair.number180, pair.time180, pair.number0,
                         pair.time0, pair.number180, pair.time180});
            const auto result = PairComputation::compute(
                PairComputation::readPass(db, pair.number0, pair.time0),
                PairComputation::readPass(db, pair.number180, pair.time180),
                PairComputation::Mode::Vertical);
            for (const auto& r : result.rows)
                db.ExecSQL1(QStringLiteral("insert into md(holename,number0,time0,number180,"
                                           "time180,holedepth,depth,subx,suby,addx,addy,sumx,"
                                           "sumy) values(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                            {pair.holeName, pair.number0, pair.time0, pair.number180, pair.time180,
                             50.0, r.depth, r.subx, r.suby, r.addx, r.addy, r.sumx, r.sumy});
        }
    };
    double perRowSeconds = 0;
    for (auto _ : state)
        perRowSeconds = secondsOf(perRow, 1);
    const double ours = secondsOf(
        [&] { PairComputation::storeAll(db, pairs, PairComputation::Mode::Vertical); }, 2);
    state.counters["ours_ms"] = ours * 1000;
    state.counters["x_slower"] = perRowSeconds / ours;
}

void pairSizes(benchmark::internal::Benchmark* b) {
    for (int pairs : {62, 125, 250, 500})
        b->Arg(pairs);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void patternPairSizes(benchmark::internal::Benchmark* b) {
    for (int pairs : {4, 8, 16, 31})
        b->Arg(pairs);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ListSurveys)->Apply(listSizes);
BENCHMARK(BM_ListInWindow)->Apply(listSizes);
BENCHMARK(BM_ListPerRowPattern)->Apply(listSizes)->Iterations(1);
BENCHMARK(BM_ScrollPage)->Apply(scrollSizes);
BENCHMARK(BM_ComputeVertical)->Apply(pairSizes);
// A disk sync per row makes the pattern take minutes beyond a few dozen pairs.
BENCHMARK(BM_ComputePerRowPattern)->Apply(patternPairSizes)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<QApplication>(argc, argv, [] {
        setups().clear();
        scratchSlot().reset();
    });
}
