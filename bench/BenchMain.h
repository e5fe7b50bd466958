#pragma once
// The main() of every benchmark program that needs a Qt application object (the SQL
// driver is a plugin found through it; windows need a GUI one). Widgets draw on the
// offscreen platform unless one is chosen. `afterRun` releases what must go before the
// application object does (database connections, windows).
#include <QString>
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <functional>

template <class App>
int runQtBenchmarks(int argc, char** argv, const std::function<void()>& afterRun = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform says this at every window shown; it says nothing about the run.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.contains(QLatin1String("propagateSizeHints")))
                previous(type, context, text);
        });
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
