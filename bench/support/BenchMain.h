#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <functional>

#include "bench/support/BenchDatabases.h"

namespace lumora::bench {

// The body of a benchmark program's main over both engines: the databases opened and prepared,
// connections[0] set to the SQLite one and connections[1] to the PostgreSQL one (null without a
// server), then the benchmarks run. 1 when a database cannot be opened.
inline int RunOnBenchDatabases(int argc, char** argv, const std::function<void(db::Connection&)>& prepare,
                               db::Connection* (&connections)[2])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchDatabases databases;
    if (!databases.open(prepare))
        return 1;
    connections[0] = databases.sqlite();
    connections[1] = databases.postgres();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    connections[0] = nullptr;
    connections[1] = nullptr;
    return 0;
}

} // namespace lumora::bench
