// The borehole monitoring window on one borehole of 200 surveys x 100 depths, in an md of
// 10 boreholes (200,000 rows):
//
// - the query: reading the rows, the relative displacements, the summary, the grid, the
//   displacement-time chart and both profiles, as a click on "查询": target under 200 ms;
// - the same computations and charts without the window, and the computations alone;
// - the monitoring report of that query written as a PDF: target under 2 s;
// - estimating the bias shift of a survey of 200 depths and redrawing the corrected views
//   (the applied correction, the summary, the displacement-time chart, both profiles and the
//   before-and-after picture) for a borehole of 20 and of 200 such surveys: target under 50 ms.
//
// The table is built once and cached in the temporary folder under a name that carries
// kFixtureVersion (raise it when the data changes). Nothing here writes to md.
#include "common/SettingsFile.h"
#include "monitoring/BiasShift.h"
#include "monitoring/BoreholeSeries.h"
#include "monitoring/CorrectedSeries.h"
#include "monitoring/DepthProfileChart.h"
#include "monitoring/DisplacementTimeChart.h"
#include "monitoring/MonitoringWindow.h"
#include "monitoring/SurveySummary.h"
#include "monitoring/WarningLevels.h"
#include "store/Database.h"
#include "support/MdFixture.h"
#include "support/ScriptedDialogs.h"
#include "ui/DesktopOpener.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "BenchFixture.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kFixtureVersion = 1;
constexpr int kBoreholes = 10;
constexpr int kSurveys = 200;
constexpr int kDepths = 100;
const QDateTime kOrigin(QDate(2016, 1, 1), QTime(9, 0), Qt::UTC);
const QString kHole = QStringLiteral("H000");

QString holeName(int i) {
    return QStringLiteral("H%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Surveys at uneven intervals: a day, then a day and a half, and so on.
QDateTime surveyTime(int s) {
    return kOrigin.addSecs(qint64(s) * 86400 + (s % 2) * 43200);
}

void build(Database& db) {
    MdFixture::Writer writer(db);
    std::vector<double> depths(kDepths), subx(kDepths), suby(kDepths);
    for (int k = 0; k < kDepths; ++k)
        depths[size_t(k)] = 0.5 * (k + 1);
    for (int h = 0; h < kBoreholes; ++h)
        for (int s = 0; s < kSurveys; ++s) {
            for (int k = 0; k < kDepths; ++k) {
                subx[size_t(k)] = 0.01 * s * std::sin(k / 10.0 + h);
                suby[size_t(k)] = 0.01 * s * std::cos(k / 12.0 + h);
            }
            writer.store(
                MdFixture::pairOf(holeName(h), QStringLiteral("P%1").arg(h),
                                  surveyTime(s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                  kDepths * 0.5, depths, subx, suby));
        }
    writer.flush();
}

const Monitoring::Period kPeriod{QStringLiteral("2015-12-31 00:00:00"),
                                 QStringLiteral("2016-12-31 00:00:00")};

struct Setup {
    QString folder;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<MonitoringWindow> window;
    std::unique_ptr<Database> db;
};

// Windows and connections must go while Qt's SQL layer still exists, so main() resets this
// before returning rather than leaving it to static destruction.
std::unique_ptr<Setup>& setup() {
    static std::unique_ptr<Setup> s;
    if (!s) {
        s = std::make_unique<Setup>();
        s->folder = BenchFixture::cachedFolder(QStringLiteral("monitoring_bench"), kFixtureVersion,
                                               kBoreholes, build);
        s->settings = std::make_unique<SettingsFile>(s->folder + QStringLiteral("系统配置.ini"));
        s->settings->writeString(Monitoring::kDisplacementWarningSection, kHole,
                                 QStringLiteral("10"));
        s->settings->writeString(Monitoring::kDisplacementAlarmSection, kHole,
                                 QStringLiteral("20"));
        s->settings->writeString(Monitoring::kRateWarningSection, kHole, QStringLiteral("0.5"));
        s->db = std::make_unique<Database>();
        s->db->open(s->folder);
    }
    return s;
}

MonitoringWindow& window() {
    Setup& s = *setup();
    if (!s.window) {
        s.window = std::make_unique<MonitoringWindow>(
            s.folder, *s.settings, kHole, QDateTime(QDate(2015, 12, 31), QTime(0, 0), Qt::UTC),
            QDateTime(QDate(2016, 12, 31), QTime(0, 0), Qt::UTC));
        s.window->show();
    }
    return *s.window;
}

void check(benchmark::State& state, const ScriptedDialogs& dialogs, const MonitoringWindow& w) {
    if (!dialogs.calls.isEmpty() && dialogs.calls.last().kind == QStringLiteral("message"))
        state.SkipWithError(
            ("unexpected message: " + dialogs.calls.last().text).toStdString().c_str());
    else if (w.series().surveys.size() != size_t(kSurveys))
        state.SkipWithError("the window does not hold the borehole's surveys");
    state.counters["surveys"] = double(w.series().surveys.size());
}

void BM_WindowQuery(benchmark::State& state) {
    MonitoringWindow& w = window();
    ScriptedDialogs dialogs;
    for (auto _ : state)
        w.findChild<QPushButton*>(QStringLiteral("queryButton"))->click();
    check(state, dialogs, w);
}

void BM_LoadAndSummary(benchmark::State& state) {
    Setup& s = *setup();
    const Monitoring::WarningLevels levels = Monitoring::WarningLevels::read(*s.settings, kHole);
    for (auto _ : state) {
        const Monitoring::Series series = Monitoring::load(*s.db, kHole, kPeriod, QString());
        benchmark::DoNotOptimize(Monitoring::summarize(series, levels));
    }
}

void BM_SummaryAndCharts(benchmark::State& state) {
    Setup& s = *setup();
    const Monitoring::WarningLevels levels = Monitoring::WarningLevels::read(*s.settings, kHole);
    size_t surveys = 0;
    for (auto _ : state) {
        const Monitoring::Series series = Monitoring::load(*s.db, kHole, kPeriod, QString());
        const Monitoring::Summary summary = Monitoring::summarize(series, levels);
        using Monitoring::DepthProfileChart;
        using Monitoring::DisplacementTimeChart;
        benchmark::DoNotOptimize(DisplacementTimeChart::draw(
            DisplacementTimeChart::build(series,
                                         DisplacementTimeChart::defaultDepths(series, summary),
                                         Monitoring::Quantity::Resultant, levels.displacement),
            QSize(940, 540)));
        for (auto kind :
             {DepthProfileChart::Kind::Cumulative, DepthProfileChart::Kind::Incremental})
            benchmark::DoNotOptimize(DepthProfileChart::draw(
                DepthProfileChart::build(series, DepthProfileChart::defaultSurveys(series), kind,
                                         levels.displacement),
                QSize(465, 620)));
        surveys = series.surveys.size();
    }
    state.counters["surveys"] = double(surveys);
}

void BM_Report(benchmark::State& state) {
    MonitoringWindow& w = window();
    QTemporaryDir out;
    DesktopOpener::install([](const QString&) { return true; });
    ScriptedDialogs dialogs;
    int n = 0;
    for (auto _ : state) {
        dialogs.saveAs(out.filePath(QStringLiteral("report%1.pdf").arg(n++)));
        w.findChild<QPushButton*>(QStringLiteral("reportButton"))->click();
    }
    DesktopOpener::install({});
    if (!QFile::exists(out.filePath(QStringLiteral("report0.pdf"))))
        state.SkipWithError("no report written");
    check(state, dialogs, w);
}

// A borehole of 200 depths, computed in memory: a shear zone growing with time, and in every
// survey a bias shift of 0.04 mm per reading.
Monitoring::Series shiftedSeries(int surveys) {
    constexpr int depths = 200;
    std::vector<Monitoring::MdRow> rows;
    rows.reserve(size_t(surveys) * depths);
    for (int s = 0; s < surveys; ++s) {
        const QString time = surveyTime(s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        for (int k = 0; k < depths; ++k) {
            const double depth = 0.5 * (k + 1);
            const double shear = depth > 5 && depth < 8 ? 0.01 * s : 0.0;
            rows.push_back({QStringLiteral("P1"), time, depths * 0.5, depth,
                            float(shear + (s ? 0.04 : 0.0) + 0.001 * std::sin(k)),
                            float(shear / 2 + 0.001 * std::cos(k))});
        }
    }
    return Monitoring::compute(kHole, rows, kPeriod, QString());
}

void BM_EstimateAndRedrawCorrected(benchmark::State& state) {
    using Monitoring::DepthProfileChart;
    using Monitoring::DisplacementTimeChart;
    const Monitoring::Series measured = shiftedSeries(int(state.range(0)));
    const Monitoring::WarningLevels levels;
    double constant = 0;
    for (auto _ : state) {
        const RelativeProfile p = Monitoring::profileOf(measured.surveys.back());
        const std::optional<BiasShift::Estimate> e =
            BiasShift::estimate(p, CorrectionAxis::X, BiasShift::defaultStableRange(p));
        if (!e) {
            state.SkipWithError("no estimate");
            break;
        }
        constant = e->constant;
        Correction c;
        c.number0 = measured.surveys.back().number0;
        c.time0 = measured.surveys.back().time0;
        c.constant = e->constant;
        c.stableRange = e->range;
        const Monitoring::Series shown = Monitoring::corrected(measured, {c});
        const Monitoring::Summary summary = Monitoring::summarize(shown, levels);
        benchmark::DoNotOptimize(DisplacementTimeChart::draw(
            DisplacementTimeChart::build(shown,
                                         DisplacementTimeChart::defaultDepths(shown, summary),
                                         Monitoring::Quantity::Resultant, levels.displacement),
            QSize(940, 540)));
        for (auto kind :
             {DepthProfileChart::Kind::Cumulative, DepthProfileChart::Kind::Incremental})
            benchmark::DoNotOptimize(DepthProfileChart::draw(
                DepthProfileChart::build(shown, DepthProfileChart::defaultSurveys(shown), kind,
                                         levels.displacement),
                QSize(465, 620)));
        Monitoring::Series pair;
        pair.surveys = {measured.surveys.back(), shown.surveys.back()};
        benchmark::DoNotOptimize(DepthProfileChart::draw(
            DepthProfileChart::build(pair, {0, 1}, DepthProfileChart::Kind::Cumulative, {}),
            QSize(465, 620)));
    }
    if (std::abs(constant - 0.04) > 0.001)
        state.SkipWithError("the shift was not recovered");
}

BENCHMARK(BM_WindowQuery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndSummary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SummaryAndCharts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EstimateAndRedrawCorrected)
    ->Arg(20)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<QApplication>(argc, argv, [] { setup().reset(); });
}
