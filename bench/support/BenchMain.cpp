#include "bench/support/BenchMain.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchDatabases.h"
#include "platform/core/Hashing.h"

namespace lumora::bench {

namespace {

// Prints as the console does and remembers a benchmark that failed; one skipped for want of a
// PostgreSQL server does not count unless a server is required (LUMORA_REQUIRE_PG=1).
class CheckingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        const bool serverRequired = qEnvironmentVariableIntValue("LUMORA_REQUIRE_PG") == 1;
        for (const Run& run : runs) {
            const bool noServer = run.error_message.rfind(kNoServer, 0) == 0;
            if (run.error_occurred && (serverRequired || !noServer))
                m_failed = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed() const { return m_failed; }

    static constexpr const char* kNoServer = "LUMORA_TEST_PG is not set";

private:
    bool m_failed = false;
};

// Runs the benchmarks the command line names; in a smoke run each runs once and a failure fails.
int runSpecified()
{
    if (!SmokeRun()) {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    CheckingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.failed() ? 1 : 0;
}

// Benchmarks are free functions: they find the open databases here.
db::Connection* g_engines[2] = {nullptr, nullptr};

// The application of the program, with the command line handed to the benchmark library. `argc`
// outlives it: Qt keeps a reference.
std::unique_ptr<QCoreApplication> start(int& argc, char** argv, BenchApp app)
{
    // As the programs measured hash.
    UseUnsaltedHashes();
    std::unique_ptr<QCoreApplication> application;
    if (app == BenchApp::Widgets) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (SmokeRun()) {
        // Each benchmark once, however long a measurement would take.
        static char minTime[] = "--benchmark_min_time=0.000001";
        static std::vector<char*> arguments;
        arguments.assign(argv, argv + argc);
        arguments.push_back(minTime);
        int count = static_cast<int>(arguments.size());
        benchmark::Initialize(&count, arguments.data());
    } else {
        benchmark::Initialize(&argc, argv);
    }
    return application;
}

} // namespace

bool SmokeRun()
{
    return qEnvironmentVariableIntValue("LUMORA_BENCH_SMOKE") == 1;
}

int Sized(int full, int smoke)
{
    return SmokeRun() ? smoke : full;
}

int RunBenchmarks(int argc, char** argv, BenchApp app)
{
    const auto application = start(argc, argv, app);
    const int result = runSpecified();
    benchmark::Shutdown();
    return result;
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
    const int result = runSpecified();
    benchmark::Shutdown();
    if (finish)
        finish();
    g_engines[0] = nullptr;
    g_engines[1] = nullptr;
    return result;
}

db::Connection* EngineConnection(benchmark::State& state, int engine)
{
    db::Connection* c = g_engines[engine];
    if (!c) {
        std::string message = CheckingReporter::kNoServer;
        message += ": no PostgreSQL server";
        state.SkipWithError(message.c_str());
    }
    return c;
}

} // namespace lumora::bench
