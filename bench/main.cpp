// SPDX-License-Identifier: MIT
// The benchmark program: a state folder of its own for the simulated adapter (plugged
// in, wire timing off), an application object, then the figures asked for.
#include "BenchSupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before anything loads the library, which reads it once.
    QTemporaryDir stateDir;
    if (!stateDir.isValid())
        return 2;
    qputenv("CORVANEX_SIM_STATE_DIR", QFile::encodeName(stateDir.path()));
    bench::sim().reset();

    int code = 0;
    {
        QApplication app(argc, argv);
        bench::installBoxCounter();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        bench::shutDownRigs();
        code = bench::anyFailed() ? 1 : 0;
    }
    return code;
}
