// The inclinometer result query against an md of up to 2,000,000 rows (100 boreholes x 200
// surveys x 100 depths):
//
// - results query of one borehole's 200 surveys (20,000 rows into temp, grid, survey list
//   and chart): target under 50 ms;
// - relative view of the same against a zero survey: target under 100 ms;
// - one reversal click (update of temp, grid, survey list, redraw): target under 200 ms;
// - drawing the chart of 200 surveys: target under 100 ms.
//
// The first three run on four table sizes (10, 25, 50 and 100 boreholes); the queried
// borehole always holds its 200 surveys, so the figures show how the work grows with the
// table while the rows shown stay the same. The drawing runs with 25 to 200 surveys.
//
// The tables take a while to build, so each is built once and cached in the temporary folder
// under a name that carries kFixtureVersion (raise it when the data changes). Nothing here
// writes to md.
#include "common/SettingsFile.h"
#include "query/ProfileChart.h"
#include "query/ResultQuery.h"
#include "query/ResultQueryWindow.h"
#include "query/SurveyColors.h"
#include "store/Database.h"
#include "store/Transaction.h"
#include "support/MdFixture.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "BenchFixture.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kFixtureVersion = 2;
constexpr int kSurveys = 200;
constexpr int kDepths = 100;
const QDateTime kOrigin(QDate(2016, 1, 1), QTime(9, 0), Qt::UTC);
const QString kHole = QStringLiteral("H000");

QString holeName(int i) {
    return QStringLiteral("H%1").arg(i, 3, 10, QLatin1Char('0'));
}

QString surveyTime(int s) {
    return kOrigin.addDays(s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void build(Database& db, int boreholes) {
    MdFixture::Writer writer(db);
    std::vector<double> depths(kDepths), subx(kDepths), suby(kDepths);
    for (int k = 0; k < kDepths; ++k)
        depths[size_t(k)] = 0.5 * (k + 1);
    for (int h = 0; h < boreholes; ++h)
        for (int s = 0; s < kSurveys; ++s) {
            for (int k = 0; k < kDepths; ++k) {
                subx[size_t(k)] = 0.01 * s * std::sin(k / 10.0 + h);
                suby[size_t(k)] = 0.01 * s * std::cos(k / 12.0 + h);
            }
            writer.store(MdFixture::pairOf(holeName(h), QStringLiteral("P%1").arg(h), surveyTime(s),
                                           kDepths * 0.5, depths, subx, suby));
        }
    writer.flush();
}

QString fixture(int boreholes) {
    QString folder =
        BenchFixture::cachedFolder(QStringLiteral("query_bench"), kFixtureVersion, boreholes,
                                   [=](Database& db) { build(db, boreholes); });
    SettingsFile settings(folder + QStringLiteral("系统配置.ini"));
    settings.writeString(ResultQuery::kZeroSection, kHole, surveyTime(0));
    return folder;
}

struct Setup {
    QString folder;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<ResultQueryWindow> window;
};

// Windows (and their connections) must go while Qt's SQL layer still exists, so main()
// empties this before returning rather than leaving it to static destruction.
std::map<int, std::unique_ptr<Setup>>& setups() {
    static std::map<int, std::unique_ptr<Setup>> cache;
    return cache;
}

// A window on the table of `boreholes` boreholes with H000 and its whole period chosen.
ResultQueryWindow& windowFor(int boreholes) {
    auto& s = setups()[boreholes];
    if (!s) {
        s = std::make_unique<Setup>();
        s->folder = fixture(boreholes);
        s->settings = std::make_unique<SettingsFile>(s->folder + QStringLiteral("系统配置.ini"));
        s->window = std::make_unique<ResultQueryWindow>(s->folder, *s->settings);
        s->window->show();
        s->window->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(kHole);
        s->window->findChild<QDateTimeEdit*>(QStringLiteral("DatePEnd"))
            ->setDateTime(kOrigin.addDays(kSurveys + 1));
    }
    return *s->window;
}

void click(ResultQueryWindow& w, const char* name) {
    w.findChild<QPushButton*>(QLatin1String(name))->click();
}

void check(benchmark::State& state, const ScriptedDialogs& dialogs, const ResultQueryWindow& w) {
    if (!dialogs.calls.isEmpty())
        state.SkipWithError(
            ("unexpected message: " + dialogs.calls.first().text).toStdString().c_str());
    else if (w.chartData().surveys.size() != size_t(kSurveys))
        state.SkipWithError("the chart does not hold the borehole's surveys");
    state.counters["surveys"] = double(w.chartData().surveys.size());
}

void BM_ResultsQuery(benchmark::State& state) {
    ResultQueryWindow& w = windowFor(int(state.range(0)));
    ScriptedDialogs dialogs;
    for (auto _ : state)
        click(w, "BitBtn1");
    check(state, dialogs, w);
}

void BM_RelativeView(benchmark::State& state) {
    ResultQueryWindow& w = windowFor(int(state.range(0)));
    ScriptedDialogs dialogs;
    for (auto _ : state)
        click(w, "BitBtn2");
    check(state, dialogs, w);
}

void BM_ReverseOneSurvey(benchmark::State& state) {
    ResultQueryWindow& w = windowFor(int(state.range(0)));
    ScriptedDialogs dialogs;
    click(w, "BitBtn3");
    for (auto _ : state)
        w.findChild<QCheckBox*>(QStringLiteral("reverseX100"))->click();
    check(state, dialogs, w);
}

void BM_DrawChart(benchmark::State& state) {
    ProfileData data;
    data.hole = kHole;
    for (int s = 0; s < state.range(0); ++s) {
        ProfileSurvey p;
        p.number0 = QStringLiteral("P0");
        p.time0 = surveyTime(s);
        p.holedepth = kDepths * 0.5f;
        p.colour = SurveyColors::of(s);
        for (int k = 0; k < kDepths; ++k) {
            p.depths.push_back(0.5f * (k + 1));
            p.xs.push_back(0.2f * s * std::sin(k / 10.0f));
            p.ys.push_back(0.2f * s * std::cos(k / 12.0f));
        }
        data.add(std::move(p));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfileChart::draw(data, QSize(1041, 578)));
    state.counters["points"] = double(state.range(0) * kDepths);
}

void tableSizes(benchmark::internal::Benchmark* b) {
    for (int boreholes : {10, 25, 50, 100})
        b->Arg(boreholes);
    b->ArgName("boreholes")->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ResultsQuery)->Apply(tableSizes);
BENCHMARK(BM_RelativeView)->Apply(tableSizes);
BENCHMARK(BM_ReverseOneSurvey)->Apply(tableSizes);
BENCHMARK(BM_DrawChart)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->ArgName("surveys")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<QApplication>(argc, argv, [] { setups().clear(); });
}
