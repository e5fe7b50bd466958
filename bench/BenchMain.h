#pragma once
// The main() of every benchmark program that needs a Qt application object (the SQL
// driver is a plugin found through it; windows need a GUI one). Widgets draw on the
// offscreen platform unless one is chosen. `afterRun` releases what must go before the
// application object does (database connections, windows).
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <functional>

template <class App>
int runQtBenchmarks(int argc, char** argv, const std::function<void()>& afterRun = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (afterRun)
        afterRun();
    return 0;
}
