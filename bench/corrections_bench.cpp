// Bias-shift corrections of one borehole:
//
// - estimating the shift of a survey of 200 depths from its bottom fifth and working out the
//   corrected profile beside the uncorrected one: target under 50 ms;
// - the view's part of a redraw: reading a hole's corrections in force from a table of 10,000
//   (50 boreholes) and applying them to 200 surveys of 200 depths;
// - checksum statistics of 200 surveys of 200 depths against the reference survey.
//
// The corrections table is built once and cached in the temporary folder under a name that
// carries kFixtureVersion (raise it when the data changes).
#include "monitoring/BiasShift.h"
#include "monitoring/ChecksumStatistics.h"
#include "store/CorrectionStore.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDateTime>

#include "BenchFixture.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kFixtureVersion = 1;
constexpr int kDepths = 200;
constexpr int kSurveys = 200;
constexpr int kBoreholes = 50;
const QDateTime kOrigin(QDate(2016, 1, 1), QTime(9, 0), Qt::UTC);

QString surveyTime(int s) {
    return kOrigin.addDays(s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A shear zone near the top and a shift of 0.04 mm per reading, summed from the bottom.
RelativeProfile profile(int survey) {
    RelativeProfile p;
    p.number0 = QStringLiteral("P1");
    p.time0 = surveyTime(survey);
    p.holedepth = kDepths * 0.5;
    p.depths.resize(kDepths);
    double sum = 0;
    for (int k = kDepths; k-- > 0;) {
        const double depth = 0.5 * (k + 1);
        sum += (depth > 5 && depth < 8 ? 0.3 : 0.0) + 0.04 + 0.001 * std::sin(k);
        p.depths[size_t(k)] = {depth, sum, sum / 2};
    }
    return p;
}

void build(Database& db) {
    CorrectionStore store(db);
    for (int h = 0; h < kBoreholes; ++h)
        for (int s = 0; s < kSurveys; ++s) {
            Correction c;
            c.holename = QStringLiteral("H%1").arg(h, 3, 10, QLatin1Char('0'));
            c.number0 = QStringLiteral("P1");
            c.time0 = surveyTime(s);
            c.axis = s % 2 ? CorrectionAxis::Y : CorrectionAxis::X;
            c.constant = 0.04;
            c.stableRange = {80, 100};
            c.madeBy = QStringLiteral("bench");
            store.keep(c);
        }
}

std::unique_ptr<Database> g_db;

Database& database() {
    if (!g_db) {
        const QString folder = BenchFixture::cachedFolder(QStringLiteral("corrections_bench"),
                                                          kFixtureVersion, kBoreholes, build);
        g_db = std::make_unique<Database>();
        if (!g_db->open(folder))
            throw std::runtime_error(g_db->errorText().toStdString());
    }
    return *g_db;
}

void BM_EstimateAndCorrect(benchmark::State& state) {
    const RelativeProfile p = profile(0);
    for (auto _ : state) {
        const std::optional<BiasShift::Estimate> e =
            BiasShift::estimate(p, CorrectionAxis::X, BiasShift::defaultStableRange(p));
        const std::vector<BiasShift::ComparedDepth> both =
            BiasShift::compare(p, CorrectionAxis::X, e ? e->constant : 0);
        benchmark::DoNotOptimize(both.data());
        if (!e || std::abs(e->constant - 0.04) > 0.001)
            state.SkipWithError("the shift was not recovered");
    }
}

void BM_ApplyInForceToAHole(benchmark::State& state) {
    Database& db = database();
    std::vector<RelativeProfile> surveys;
    for (int s = 0; s < kSurveys; ++s)
        surveys.push_back(profile(s));
    for (auto _ : state) {
        const std::vector<Correction> inForce = CorrectionStore(db).inForce(QStringLiteral("H007"));
        int corrected = 0;
        for (const RelativeProfile& p : surveys)
            corrected += Corrections::apply(p, inForce).corrected() ? 1 : 0;
        if (corrected != kSurveys)
            state.SkipWithError("not every survey was corrected");
    }
}

void BM_ChecksumsOfAHole(benchmark::State& state) {
    std::vector<ChecksumSurvey> surveys;
    for (int s = 0; s < kSurveys; ++s) {
        ChecksumSurvey c{QStringLiteral("P1"), surveyTime(s), {}};
        for (int k = 0; k < kDepths; ++k)
            c.rows.push_back({0.5 * (k + 1), 0.1 * std::sin(k + s), 0.1 * std::cos(k + s)});
        surveys.push_back(std::move(c));
    }
    for (auto _ : state) {
        const SurveyChecksum reference = ChecksumStatistics::of(surveys.front());
        int abnormal = 0;
        for (const ChecksumSurvey& s : surveys)
            abnormal +=
                ChecksumStatistics::judge(ChecksumStatistics::of(s), reference).xAbnormal ? 1 : 0;
        benchmark::DoNotOptimize(abnormal);
    }
}

} // namespace

BENCHMARK(BM_EstimateAndCorrect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyInForceToAHole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChecksumsOfAHole)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return runQtBenchmarks<QCoreApplication>(argc, argv, [] { g_db.reset(); });
}
