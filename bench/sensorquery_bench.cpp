// The sensor query window against an mc of up to 1,000,000 readings of 100 sensors:
//
// - opening the window (create, fill the check list, show): target under 300 ms;
// - listing one sensor's 10,000 readings into the table: target under 200 ms;
// - drawing nine sensors of 10,000 readings each: target under 300 ms.
//
// Each runs on four table sizes (100,000 to 1,000,000 readings). The nine sensors used by
// the listing and the chart always hold 10,000 readings each; the other 91 sensors share the
// rest, so the figures show how the work grows with the table while the readings shown stay
// the same.
//
// The tables take a while to build, so each is built once and cached in the temporary folder
// under a name that carries kFixtureVersion (raise it when the data changes). Nothing here
// writes to a fixture.
#include "common/SettingsFile.h"
#include "sensorquery/SensorQueryWindow.h"
#include "store/Database.h"
#include "store/SkippingInsert.h"
#include "store/Transaction.h"
#include "support/ScriptedDialogs.h"
#include "ui/ChartPictureView.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

#include "BenchFixture.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kFixtureVersion = 3;
constexpr int kSensors = 100;
constexpr int kShownSensors = 9;
constexpr int kShownReadings = 10000;
const QDateTime kOrigin(QDate(2016, 1, 1), QTime(0, 0));

QString sensorNumber(int i) {
    return QStringLiteral("3%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Readings of sensor i: the first nine have 10,000 each, the others share the rest.
int readingsOf(int i, int total) {
    if (i < kShownSensors)
        return kShownReadings;
    const int rest = total - kShownSensors * kShownReadings;
    const int others = kSensors - kShownSensors;
    return rest / others + (i - kShownSensors < rest % others ? 1 : 0);
}

void build(Database& db, int total) {
    SkippingInsert ins(db, QStringLiteral("mc"),
                       {"sensorno", "meatime", "sensortype", "sensorname", "data1", "unit1",
                        "data2", "unit2", "temper"});
    for (int i = 0; i < kSensors; ++i) {
        const int n = readingsOf(i, total);
        const QString no = sensorNumber(i);
        for (int k = 0; k < n; ++k) {
            // Every ten minutes from the origin, values drifting with the days.
            const QDateTime t = kOrigin.addSecs(qint64(k) * 600);
            const double day = k / 144.0;
            ins.add({no, t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     QStringLiteral("JMZX-215"), QStringLiteral("应变计"),
                     QString::number(100 + 20 * std::sin(day / 7 + i), 'f', 1),
                     QStringLiteral("με"), QString::number(1500 + day + i, 'f', 2),
                     QStringLiteral("Hz"), QString::number(15 + 5 * std::sin(day), 'f', 1)});
        }
    }
    ins.flush();
}

// The program folder of a table of `total` readings, with its data.db and a settings file
// that names half of the sensors.
QString fixture(int total) {
    QString folder =
        BenchFixture::cachedFolder(QStringLiteral("sensorquery_bench"), kFixtureVersion, total,
                                   [=](Database& db) { build(db, total); });
    SettingsFile settings(folder + QStringLiteral("系统配置.ini"));
    QList<QPair<QString, QString>> names;
    for (int i = 0; i < kSensors; i += 2)
        names.append({sensorNumber(i), QStringLiteral("测点%1").arg(i)});
    settings.replaceSection(QStringLiteral("传感器名称"), names);
    return folder;
}

struct Setup {
    QString folder;
    Database db;
    std::unique_ptr<SettingsFile> settings;
};

// Connections must close while Qt's SQL layer still exists, so main() empties this
// before returning rather than leaving it to static destruction.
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

std::unique_ptr<SensorQueryWindow> openWindow(Setup& s) {
    auto w = std::make_unique<SensorQueryWindow>(s.db, *s.settings, s.folder);
    w->show();
    return w;
}

void checkNoMessage(benchmark::State& state, const ScriptedDialogs& dialogs) {
    if (!dialogs.calls.isEmpty())
        state.SkipWithError(
            ("unexpected message: " + dialogs.calls.first().text).toStdString().c_str());
}

void BM_OpenWindow(benchmark::State& state) {
    Setup& s = setupFor(int(state.range(0)));
    ScriptedDialogs dialogs;
    int items = 0;
    for (auto _ : state) {
        auto w = openWindow(s);
        items = w->findChild<QListWidget*>("CheckListBox1")->count();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    checkNoMessage(state, dialogs);
    if (items != kSensors)
        state.SkipWithError("the check list does not hold every sensor");
    state.counters["sensors"] = items;
}

void BM_ListOneSensor(benchmark::State& state) {
    Setup& s = setupFor(int(state.range(0)));
    ScriptedDialogs dialogs;
    auto w = openWindow(s);
    w->setTicked(1, true); // a sensor without a name: listed under its number
    auto* listButton = w->findChild<QPushButton*>("BitData");
    for (auto _ : state) {
        SensorQueryWindow::runState().tableStale = true;
        listButton->click();
    }
    checkNoMessage(state, dialogs);
    const int rows = w->findChild<StringGrid*>("StringGrid1")->gridRowCount() - 1;
    if (rows != kShownReadings)
        state.SkipWithError("the table does not hold the sensor's readings");
    state.counters["rows"] = rows;
}

void BM_DrawNineSensors(benchmark::State& state) {
    Setup& s = setupFor(int(state.range(0)));
    ScriptedDialogs dialogs;
    auto w = openWindow(s);
    for (int i = 0; i < kShownSensors; ++i)
        w->setTicked(i, true);
    auto* drawButton = w->findChild<QPushButton*>("BitDraw");
    for (auto _ : state) {
        SensorQueryWindow::runState().chartStale = true;
        drawButton->click();
    }
    checkNoMessage(state, dialogs);
    size_t points = 0;
    for (const ChartSeries& c : w->chartData().series)
        points += c.values.size();
    if (points != size_t(kShownSensors) * kShownReadings)
        state.SkipWithError("the chart does not hold the nine sensors' readings");
    state.counters["points"] = double(points);
    state.counters["width"] = w->findChild<ChartPictureView*>("Image1")->picture().width();
}

// The grid toggle: the same chart drawn again from its data, without querying.
void BM_RedrawNineSensors(benchmark::State& state) {
    Setup& s = setupFor(int(state.range(0)));
    ScriptedDialogs dialogs;
    auto w = openWindow(s);
    for (int i = 0; i < kShownSensors; ++i)
        w->setTicked(i, true);
    w->findChild<QPushButton*>("BitDraw")->click();
    auto* gridAction = w->findChild<QAction*>("tb_grid");
    for (auto _ : state)
        gridAction->trigger();
    checkNoMessage(state, dialogs);
}

// A tick change: the period and units of the ticked sensors.
void BM_TickChange(benchmark::State& state) {
    Setup& s = setupFor(int(state.range(0)));
    ScriptedDialogs dialogs;
    auto w = openWindow(s);
    bool on = true;
    for (auto _ : state) {
        w->setTicked(0, on);
        on = !on;
    }
    checkNoMessage(state, dialogs);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int total : {100000, 250000, 500000, 1000000})
        b->Arg(total);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_OpenWindow)->Apply(sizes);
BENCHMARK(BM_ListOneSensor)->Apply(sizes);
BENCHMARK(BM_DrawNineSensors)->Apply(sizes);
BENCHMARK(BM_RedrawNineSensors)->Apply(sizes);
BENCHMARK(BM_TickChange)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<QApplication>(argc, argv, [] { setups().clear(); });
}
