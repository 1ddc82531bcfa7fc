#include "bench/support/BenchMain.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

#include "bench/support/BenchDatabases.h"

namespace lumora::bench {

namespace {

// Benchmarks are free functions: they find the open databases here.
db::Connection* g_engines[2] = {nullptr, nullptr};

// The application of the program, with the command line handed to the benchmark library. `argc`
// outlives it: Qt keeps a reference.
std::unique_ptr<QCoreApplication> start(int& argc, char** argv, BenchApp app)
{
    std::unique_ptr<QCoreApplication> application;
    if (app == BenchApp::Widgets) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    return application;
}

} // namespace

int RunBenchmarks(int argc, char** argv, BenchApp app)
{
    const auto application = start(argc, argv, app);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int RunOnBenchDatabases(int argc, char** argv, const std::function<void(db::Connection&)>& prepare, BenchApp app,
                        const std::function<void()>& finish)
{
    const auto application = start(argc, argv, app);
    BenchDatabases databases;
    if (!databases.open(prepare))
        return 1;
    g_engines[0] = databases.sqlite();
    g_engines[1] = databases.postgres();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish)
        finish();
    g_engines[0] = nullptr;
    g_engines[1] = nullptr;
    return 0;
}

db::Connection* EngineConnection(benchmark::State& state, int engine)
{
    db::Connection* c = g_engines[engine];
    if (!c)
        state.SkipWithError("LUMORA_TEST_PG is not set: no PostgreSQL server");
    return c;
}

} // namespace lumora::bench
