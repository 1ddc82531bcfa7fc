// The declared transfer summary and transfer detail opened over 1 000 000 transfer lines against
// their statements run bare (a forward-only QSqlQuery reading every value), on SQLite and (when
// LUMORA_TEST_PG names a server) on PostgreSQL. BM_BareSql_<case> runs first and keeps its time;
// BM_Declaration_<case> opens the window as the menu does (statement, grid, footer sums) and reads
// every row, and reports "ratio", its time over the bare run's. Before timing, the declaration
// benchmark opens the window once more as an operator does and measures it: "first_rows_s" is the
// time until the grid has painted its first rows, "all_rows_s" until the event loop has read the
// last, "peak_MB" the peak resident growth meanwhile, "held_MB" what the window holds then (the
// allocator's free pages given back, as before it opened), "raw_MB" the raw values it shows (8
// bytes a number, a text's UTF-8 bytes), "memory_ratio" held over raw; the footer's sums are
// checked against SUM() of the statement.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "accountdb/AccountDatabase.h"
#include "bench/report/DeclaredWindows.h"
#include "bench/support/BenchMain.h"
#include "bench/support/RawWork.h"

using namespace lumora;

namespace {

const int kLines = bench::Sized(1000000, 2000);
constexpr int kLinesPerTransfer = 10;
constexpr int kGoods = 1000;
const int kIterations = bench::Sized(3, 1);

void fillTransfers(db::Connection& c)
{
    accountdb::CreateAccountDatabase(c);
    db::Transaction tx(c);
    for (const char* store : {"S1", "S2"})
        c.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES (?, ?, ?)"),
                  {QString::fromLatin1(store), QString::fromLatin1(store), QString::fromUtf8(store[1] == '1' ? "总仓" : "门店仓")});
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) ");
    c.execute(numbers.arg(kGoods)
                  + QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, Model, BaseUnit) "
                                   "SELECT 'G' || CAST(i AS VARCHAR(10)), 'C' || CAST(i AS VARCHAR(10)), ? || CAST(i AS VARCHAR(10)), "
                                   "'M-' || CAST(i % 30 AS VARCHAR(10)), ? FROM n"),
              {QString::fromUtf8("调拨商品 "), QString::fromUtf8("个")});
    c.execute(
        numbers.arg(kLines / kLinesPerTransfer)
            + QStringLiteral(
                "INSERT INTO CKMove (OrderNo, OrderDate, Operator, OutStoreNo, InStoreNo, Amount, CKAmount, CheckFlag, CheckMan, Memo) "
                "SELECT 'DB' || CAST(i AS VARCHAR(10)), "
                "'2026-11-' || CASE WHEN i % 28 < 9 THEN '0' ELSE '' END || CAST(i % 28 + 1 AS VARCHAR(2)) || ' 00:00:00', "
                "?, 'S1', 'S2', 125.5, 80.25, i % 2, ?, 'transfer ' || CAST(i AS VARCHAR(10)) FROM n"),
        {QString::fromUtf8("系统管理员"), QString::fromUtf8("系统管理员")});
    c.execute(numbers.arg(kLines)
                  + QStringLiteral(
                        "INSERT INTO CKMoveDetail (OrderNo, SerialNo, GoodsNo, Quantity, Unit, Price, Amount, CKPrice, CKAmount, Memo) "
                        "SELECT 'DB' || CAST((i - 1) / %1 + 1 AS VARCHAR(10)), (i - 1) % %1 + 1, 'G' || CAST(i % %2 + 1 AS VARCHAR(10)), "
                        "i % 7 + 1, ?, 2.5, (i % 7 + 1) * 2.5, 1.75, (i % 7 + 1) * 1.75, NULL FROM n")
                        .arg(kLinesPerTransfer)
                        .arg(kGoods),
              {QString::fromUtf8("个")});
    tx.commit();
}

const char* windowOfCase(int queryCase)
{
    return queryCase == 0 ? "TfrmQryCKMoveTotal" : "TfrmQryCKMoveDetail";
}

// The window of a case, opened as the menu opens it, on a day of the transfers' month (or of a month
// without transfers).
std::unique_ptr<reports::TfrmDeclaredQuery> openWindow(const forms::FormContext& context, int queryCase, bool transfersMonth = true)
{
    return bench::OpenDeclaredWindow(context, QString::fromLatin1(windowOfCase(queryCase)),
                                     transfersMonth ? QDate(2026, 11, 15) : QDate(2025, 1, 15));
}

// The statement a case's window runs on opening, as it ran it.
QString statementOf(db::Connection& c, int queryCase)
{
    static std::map<std::pair<db::Connection*, int>, QString> statements;
    QString& sql = statements[{&c, queryCase}];
    if (sql.isEmpty())
        sql = openWindow(bench::AdministratorContext(c), queryCase)->dtsReport.sql();
    return sql;
}

std::map<std::pair<int, int>, double>& bareSeconds()
{
    static std::map<std::pair<int, int>, double> seconds;
    return seconds;
}

void BM_BareSql(benchmark::State& state, int queryCase)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    const QString sql = statementOf(*c, queryCase);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bench::ReadEveryValue(*c, sql));
        const double seconds = bench::SecondsSince(start);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    bareSeconds()[{queryCase, static_cast<int>(state.range(0))}] = total / static_cast<double>(state.iterations());
}

void BM_Declaration(benchmark::State& state, int queryCase)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    const forms::FormContext context = bench::AdministratorContext(*c);
    // What the process loads once for its first window (styles, fonts, tables) is not the window's.
    openWindow(context, queryCase, false)->grab();
    {
        malloc_trim(0);
        const double before = bench::StatusMegabytes("VmRSS:");
        bench::ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<reports::TfrmDeclaredQuery> window = openWindow(context, queryCase);
        window->grab();
        state.counters["first_rows_s"] = bench::SecondsSince(start);
        while (window->dtsReport.isFetching())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        state.counters["all_rows_s"] = bench::SecondsSince(start);
        state.counters["peak_MB"] = bench::StatusMegabytes("VmHWM:") - before;
        malloc_trim(0);
        const double held = bench::StatusMegabytes("VmRSS:") - before;
        const double raw = bench::RawMegabytes(window->dtsReport);
        state.counters["held_MB"] = held;
        state.counters["raw_MB"] = raw;
        state.counters["memory_ratio"] = raw > 0 ? held / raw : 0;
        if (window->dbgReportModel->rowCount() == 0 || window->dbgReportModel->rowCount() != window->dtsReport.recordCount()) {
            state.SkipWithError("the window does not show every row");
            return;
        }
        for (const QString& field : window->slstSumFields.mid(1)) {
            QSqlQuery sum = c->exec(QStringLiteral("SELECT SUM(") + field + QStringLiteral(") FROM (") + statementOf(*c, queryCase)
                                    + QStringLiteral(") t"));
            sum.next();
            if (!bench::FooterShowsSum(*window, field, sum.value(0).toDouble())) {
                state.SkipWithError("a footer sum is not the statement's");
                return;
            }
        }
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<reports::TfrmDeclaredQuery> window = openWindow(context, queryCase);
        benchmark::DoNotOptimize(window->dtsReport.recordCount());
        const double seconds = bench::SecondsSince(start);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    const double bare = bareSeconds()[{queryCase, static_cast<int>(state.range(0))}];
    state.counters["ratio"] = bare > 0 ? total / static_cast<double>(state.iterations()) / bare : 0;
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_BareSql_TransferSummary(benchmark::State& state)
{
    BM_BareSql(state, 0);
}
void BM_Declaration_TransferSummary(benchmark::State& state)
{
    BM_Declaration(state, 0);
}
void BM_BareSql_TransferDetail(benchmark::State& state)
{
    BM_BareSql(state, 1);
}
void BM_Declaration_TransferDetail(benchmark::State& state)
{
    BM_Declaration(state, 1);
}

// Both engines, a fixed number of iterations, timed by the benchmark itself.
void bothEngines(benchmark::internal::Benchmark* b)
{
    b->ArgName("pg")->Arg(0)->Arg(1)->Iterations(kIterations)->Unit(benchmark::kMillisecond)->UseManualTime();
}

// Each bare run before its declaration: the ratio reads the bare time of the same run.
BENCHMARK(BM_BareSql_TransferSummary)->Apply(bothEngines);
BENCHMARK(BM_Declaration_TransferSummary)->Apply(bothEngines);
BENCHMARK(BM_BareSql_TransferDetail)->Apply(bothEngines);
BENCHMARK(BM_Declaration_TransferDetail)->Apply(bothEngines);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnBenchDatabases(argc, argv, fillTransfers, bench::BenchApp::Widgets);
}
