#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "platform/db/Connection.h"

namespace lumora::bench {

// The application a benchmark program runs in: windows and painting want a QApplication, on the
// offscreen platform unless QT_QPA_PLATFORM names one.
enum class BenchApp { Core, Widgets };

// Whether the program runs as a smoke run (LUMORA_BENCH_SMOKE=1, as the test suite runs it): on
// small data, once, to show that every benchmark still builds and runs; a benchmark that fails then
// fails the program. The figures of a smoke run mean nothing.
bool SmokeRun();
// The size of a benchmark's data: `full` for a measurement, `smoke` for a smoke run. Read from the
// environment, so it may size data made while the program's statics are made.
int Sized(int full, int smoke);

// The body of a benchmark program's main that needs no database: the application, the benchmarks run.
int RunBenchmarks(int argc, char** argv, BenchApp app = BenchApp::Core);

// The body of a benchmark program's main over both engines: the application, the databases opened
// (see BenchDatabases) and each prepared, the benchmarks run. `finish` is called after them while
// the databases are still open, so that whatever holds on to a connection lets go of it first.
// 1 when a database cannot be opened.
int RunOnBenchDatabases(int argc, char** argv, const std::function<void(db::Connection&)>& prepare, BenchApp app = BenchApp::Core,
                        const std::function<void()>& finish = {});

// The connection of an engine (0 SQLite, 1 PostgreSQL) while RunOnBenchDatabases runs. Without a
// PostgreSQL server the benchmark is skipped with the reason, and null comes back.
db::Connection* EngineConnection(benchmark::State& state, int engine);

// The connection of the engine the benchmark's first argument names.
inline db::Connection* EngineConnection(benchmark::State& state)
{
    return EngineConnection(state, static_cast<int>(state.range(0)));
}

} // namespace lumora::bench
