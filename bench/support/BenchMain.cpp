/*
 * Holds the single registered child entry and runs either that entry or the benchmarks.
 */
#include "BenchChild.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {
const char* childFlag = nullptr;
BenchChildEntry childEntry = nullptr;
} // namespace

bool RegisterBenchChild(const char* flag, BenchChildEntry entry)
{
    // A later registration replaces an earlier one.
    childFlag = flag;
    childEntry = entry;
    return true;
}

bool RunBenchChildIfAsked(int& exitCode)
{
    if (!childEntry || !childFlag || !std::getenv(childFlag))
        return false;
    exitCode = childEntry();
    return true;
}

// Drawing and widgets need an application object; benchmarks run headless.
int main(int argc, char** argv)
{
    int childExit = 0;
    // The child runs before any QApplication or benchmark setup exists.
    if (RunBenchChildIfAsked(childExit))
        return childExit;
    // Offscreen is set only when no platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown arguments end the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
