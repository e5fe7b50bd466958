// The download grid with a full download in it: filling 60,000 rows, and painting
// one screen of it after a scroll, which is what "smooth" comes down to.
#include "ui/StringGrid.h"

#include "BenchMain.h"
#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {
QList<QStringList> rows(int n) {
    QList<QStringList> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << QStringList{QString::number(i + 1),
                           "08901446",
                           "2024-07-13 16:05:35",
                           "QLDM-42",
                           "位移计",
                           "8253.0",
                           "mm",
                           "686.000",
                           "mm",
                           "72.9"};
    return out;
}

void BM_FillGrid(benchmark::State& state) {
    const auto data = rows(int(state.range(0)));
    StringGrid grid;
    grid.setColCount(10);
    for (auto _ : state)
        grid.grid().setDataRows(data);
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_FillGrid)
    ->Arg(7500)
    ->Arg(15000)
    ->Arg(30000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);

// One scroll step and the repaint of the visible rows.
void BM_ScrollAndPaint(benchmark::State& state) {
    StringGrid grid;
    grid.setColCount(10);
    grid.grid().setDataRows(rows(int(state.range(0))));
    grid.resize(1100, 600);
    grid.show();
    QImage frame(grid.viewport()->size(), QImage::Format_ARGB32);
    int step = 0;
    for (auto _ : state) {
        QScrollBar* bar = grid.verticalScrollBar();
        bar->setValue((step += 997) % bar->maximum());
        grid.viewport()->render(&frame);
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_ScrollAndPaint)
    ->Arg(7500)
    ->Arg(15000)
    ->Arg(30000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return runQtBenchmarks<QApplication>(argc, argv);
}
