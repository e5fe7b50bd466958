// The result query window's part of redrawing a corrected relative view: taking each survey's
// bias-shift correction off the rows and curves read for the view (RelativeCorrections), alone
// and with drawing the chart, for surveys of 200 depths. Target for the corrected views of a survey
// of 200 depths: under 50 ms; measured with 1 to 200 surveys to show how the work grows.
//
// Works on rows built in memory: reading them from temp is measured by query_bench.
#include "query/ProfileChart.h"
#include "query/RelativeCorrections.h"
#include "query/SurveyColors.h"

#include <QApplication>
#include <QDateTime>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kDepths = 200;
const QDateTime kOrigin(QDate(2016, 1, 1), QTime(9, 0), Qt::UTC);

QString surveyTime(int s) {
    return kOrigin.addDays(s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString text(double v) {
    return QString::number(std::round(v * 100) / 100, 'g', 15);
}

// Surveys of 200 depths with a shift of 0.04 mm per reading, as the view reads them (rows in
// ascending depth per survey), and an X correction in force for each.
struct Fixture {
    ResultQuery::TempView view;
    std::vector<Correction> corrections;
};

Fixture fixture(int surveys) {
    Fixture f;
    for (int s = 0; s < surveys; ++s) {
        ProfileSurvey curve;
        curve.number0 = QStringLiteral("P1");
        curve.time0 = surveyTime(s);
        curve.holedepth = kDepths * 0.5f;
        curve.colour = SurveyColors::of(s);
        std::vector<double> sums(kDepths);
        double sum = 0;
        for (int k = kDepths; k-- > 0;)
            sums[size_t(k)] = sum += 0.04 + 0.001 * std::sin(k + s);
        for (int k = 0; k < kDepths; ++k) {
            const double depth = 0.5 * (k + 1);
            f.view.rows.push_back(
                {{QStringLiteral("K1"), curve.number0, curve.time0, curve.number0, curve.time0,
                  text(curve.holedepth), text(depth), QStringLiteral("0.04"), QStringLiteral("0"),
                  text(sums[size_t(k)]), QStringLiteral("0")},
                 {},
                 {}});
            curve.xs.push_back(float(sums[size_t(k)]));
            curve.ys.push_back(0);
            curve.depths.push_back(float(depth));
        }
        f.view.chart.add(std::move(curve));
        Correction c;
        c.holename = QStringLiteral("K1");
        c.number0 = QStringLiteral("P1");
        c.time0 = surveyTime(s);
        c.constant = 0.04;
        f.corrections.push_back(c);
    }
    f.view.chart.hole = QStringLiteral("K1");
    return f;
}

void BM_CorrectRelativeView(benchmark::State& state) {
    const Fixture f = fixture(int(state.range(0)));
    for (auto _ : state) {
        ResultQuery::TempView view = f.view;
        RelativeCorrections::apply(view, f.corrections);
        benchmark::DoNotOptimize(view.rows.data());
    }
}

void BM_CorrectAndDrawRelativeView(benchmark::State& state) {
    const Fixture f = fixture(int(state.range(0)));
    for (auto _ : state) {
        ResultQuery::TempView view = f.view;
        RelativeCorrections::apply(view, f.corrections);
        if (!view.chart.surveys.back().corrected)
            state.SkipWithError("the surveys were not corrected");
        benchmark::DoNotOptimize(ProfileChart::draw(view.chart, QSize(1041, 578)));
    }
}

} // namespace

BENCHMARK(BM_CorrectRelativeView)
    ->Arg(1)
    ->Arg(25)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CorrectAndDrawRelativeView)
    ->Arg(1)
    ->Arg(25)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    return runQtBenchmarks<QApplication>(argc, argv, [] {});
}
