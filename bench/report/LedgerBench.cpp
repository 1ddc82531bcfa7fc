// The stock ledger (TfrmQryCKDetail) and the receivables detail (TfrmQryRecDetail) opened over
// 1 000 000 approved movement lines, half of them on purchase receipts, half on sales deliveries,
// with customer receipts beside them, on SQLite and (when LUMORA_TEST_PG names a server) on
// PostgreSQL. Each iteration runs the window's statement bare (its values bound, every value kept
// in a vector of its column) and opens the window as the menu does (declaration, parameters,
// statement, after-open steps with the running balance, the grid's model) until every row is read,
// in turn: "ratio" is the window's time over the bare run's, "fastest" the ratio of the fastest of
// each. Once before, the window is opened and read in the event loop: "held_MB" is what it holds
// then (the allocator's free pages given back, as before it opened), "raw_MB" the raw values it
// shows (8 bytes a number, a text's UTF-8 bytes), "memory_ratio" held over raw, "peak_MB" and
// "bare_peak_MB" the peak resident growth of the window and of the bare run; the rows and footer
// sums are checked against the bare run and SUM() of the statement.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "accountdb/AccountDatabase.h"
#include "bench/report/DeclaredWindows.h"
#include "bench/support/BenchMain.h"
#include "bench/support/RawWork.h"
#include "bench/support/SideBySide.h"

using namespace lumora;

namespace {

const int kLines = bench::Sized(1000000, 2000);
constexpr int kLinesPerReceipt = 10;
constexpr int kLinesPerDelivery = 2;
constexpr int kDeliveriesPerPayment = 2;
constexpr int kGoods = 1000;
constexpr int kClients = 500;
constexpr int kSuppliers = 50;
constexpr int kStores = 3;
constexpr int kEmployees = 10;
const int kIterations = bench::Sized(3, 1);
// The window's month; a tenth of the documents fall in the month before it, into the opening rows.
const QDate kLedgerDay(2026, 11, 15);
const QDate kEmptyDay(2025, 1, 15);

// Rows 1..count of a numbers table, for INSERT … SELECT … FROM n.
QString numbers(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) ").arg(count);
}

// The date of the i-th document: a day of October for every tenth, else of November.
const QString kDocumentDate = QStringLiteral(
    "'2026-' || CASE WHEN i % 10 = 0 THEN '10' ELSE '11' END || '-' || CASE WHEN i % 28 < 9 THEN '0' ELSE '' END "
    "|| CAST(i % 28 + 1 AS VARCHAR(2)) || ' 00:00:00'");

// "P" || i % count + 1: one of `count` keys of a prefix, spread over i.
QString spread(const char* prefix, int count)
{
    return QStringLiteral("'%1' || CAST(i % %2 + 1 AS VARCHAR(10))").arg(QLatin1String(prefix)).arg(count);
}

void fillMovements(db::Connection& c)
{
    accountdb::CreateAccountDatabase(c);
    db::Transaction tx(c);
    const QString admin = QString::fromUtf8("系统管理员");
    const QString unit = QString::fromUtf8("个");
    c.execute(numbers(kStores)
                  + QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) SELECT 'S' || CAST(i AS VARCHAR(10)), "
                                   "'S' || CAST(i AS VARCHAR(10)), ? || CAST(i AS VARCHAR(10)) FROM n"),
              {QString::fromUtf8("仓库 ")});
    c.execute(numbers(kStores)
                  + QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, DepartmentCode, DepartmentName) SELECT 'D' || CAST(i AS VARCHAR(10)), "
                                   "'D' || CAST(i AS VARCHAR(10)), ? || CAST(i AS VARCHAR(10)) FROM n"),
              {QString::fromUtf8("部门 ")});
    c.execute(numbers(kEmployees)
                  + QStringLiteral("INSERT INTO JBEmployee (EmployeeNo, EmployeeCode, EmployeeName) SELECT 'E' || CAST(i AS VARCHAR(10)), "
                                   "'E' || CAST(i AS VARCHAR(10)), ? || CAST(i AS VARCHAR(10)) FROM n"),
              {QString::fromUtf8("业务员 ")});
    c.execute(numbers(kGoods)
                  + QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, Model, BaseUnit) "
                                   "SELECT 'G' || CAST(i AS VARCHAR(10)), 'C' || CAST(i AS VARCHAR(10)), ? || CAST(i AS VARCHAR(10)), "
                                   "'M-' || CAST(i % 30 AS VARCHAR(10)), ? FROM n"),
              {QString::fromUtf8("商品 "), unit});
    c.execute(numbers(kSuppliers)
                  + QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName) SELECT 'P' || CAST(i AS VARCHAR(10)), "
                                   "'PC' || CAST(i AS VARCHAR(10)), ? || CAST(i AS VARCHAR(10)) FROM n"),
              {QString::fromUtf8("供应商 ")});
    c.execute(numbers(kClients)
                  + QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, PreAmount) SELECT 'K' || CAST(i AS VARCHAR(10)), "
                                   "'KC' || CAST(i AS VARCHAR(10)), ? || CAST(i AS VARCHAR(10)), i % 3 * 100 FROM n"),
              {QString::fromUtf8("客户 ")});

    // Purchase receipts (every twentieth a return) and sales deliveries (every twenty-fifth a return),
    // approved, their headers' amounts the sums of their lines.
    const int receipts = kLines / 2 / kLinesPerReceipt;
    const int deliveries = kLines / 2 / kLinesPerDelivery;
    c.execute(numbers(receipts)
                  + QStringLiteral("INSERT INTO CKJHCheck (OrderNo, OrderDate, Operator, SupplierNo, StoreNo, DepartmentNo, EmployeeNo, "
                                   "InOutTypeNo, CheckFlag, CheckMan, Memo) SELECT 'JH' || CAST(i AS VARCHAR(10)), %1, ?, %2, %3, %4, %5, "
                                   "CASE WHEN i % 20 = 0 THEN 2 ELSE 1 END, 1, ?, 'receipt ' || CAST(i AS VARCHAR(10)) FROM n")
                        .arg(kDocumentDate, spread("P", kSuppliers), spread("S", kStores), spread("D", kStores), spread("E", kEmployees)),
              {admin, admin});
    c.execute(numbers(receipts * kLinesPerReceipt)
                  + QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, Unit, Price, BuyAmount, Amount, CKPrice, "
                                   "CKAmount) SELECT 'JH' || CAST((i - 1) / %1 + 1 AS VARCHAR(10)), (i - 1) % %1 + 1, %2, i % 7 + 1, ?, 2.5, "
                                   "(i % 7 + 1) * 2.5, (i % 7 + 1) * 2.5, 2.5, (i % 7 + 1) * 2.5 FROM n")
                        .arg(kLinesPerReceipt)
                        .arg(spread("G", kGoods)),
              {unit});
    c.execute(numbers(deliveries)
                  + QStringLiteral("INSERT INTO CKXSCheck (OrderNo, OrderDate, Operator, ClientNo, StoreNo, DepartmentNo, EmployeeNo, "
                                   "InOutTypeNo, CheckFlag, CheckMan, Memo) SELECT 'XS' || CAST(i AS VARCHAR(10)), %1, ?, %2, %3, %4, %5, "
                                   "CASE WHEN i % 25 = 0 THEN 2 ELSE 1 END, 1, ?, 'delivery ' || CAST(i AS VARCHAR(10)) FROM n")
                        .arg(kDocumentDate, spread("K", kClients), spread("S", kStores), spread("D", kStores), spread("E", kEmployees)),
              {admin, admin});
    c.execute(numbers(deliveries * kLinesPerDelivery)
                  + QStringLiteral("INSERT INTO CKXSCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, Unit, Price, SaleAmount, Amount, CKPrice, "
                                   "CKAmount) SELECT 'XS' || CAST((i - 1) / %1 + 1 AS VARCHAR(10)), (i - 1) % %1 + 1, %2, i % 5 + 1, ?, 4, "
                                   "(i % 5 + 1) * 4, (i % 5 + 1) * 4, 2.5, (i % 5 + 1) * 2.5 FROM n")
                        .arg(kLinesPerDelivery)
                        .arg(QStringLiteral("'G' || CAST(i * 13 % %1 + 1 AS VARCHAR(10))").arg(kGoods)),
              {unit});
    for (const char* table : {"CKJHCheck", "CKXSCheck"})
        c.execute(QStringLiteral("UPDATE %1 SET Amount=(SELECT SUM(d.Amount) FROM %1Detail d WHERE d.OrderNo=%1.OrderNo), "
                                 "CKAmount=(SELECT SUM(d.CKAmount) FROM %1Detail d WHERE d.OrderNo=%1.OrderNo), "
                                 "RecordCount=(SELECT COUNT(*) FROM %1Detail d WHERE d.OrderNo=%1.OrderNo)")
                      .arg(QLatin1String(table)));
    // Customer receipts: settlements (some with a written-off amount), advances and direct receipts.
    c.execute(numbers(deliveries / kDeliveriesPerPayment)
                  + QStringLiteral("INSERT INTO XSReceive (OrderNo, OrderDate, Operator, ClientNo, EmployeeNo, PayType, Amount, TAdjustAmount, "
                                   "CheckFlag, CheckMan) SELECT 'SK' || CAST(i AS VARCHAR(10)), %1, ?, %2, %3, "
                                   "CASE i % 10 WHEN 0 THEN 2 WHEN 5 THEN 5 ELSE 1 END, 10.5 + i % 13, CASE WHEN i % 7 = 0 THEN 0.5 ELSE 0 END, "
                                   "1, ? FROM n")
                        .arg(kDocumentDate, spread("K", kClients), spread("E", kEmployees)),
              {admin, admin});
    tx.commit();
}

const char* const kWindows[] = {"TfrmQryCKDetail", "TfrmQryRecDetail"};

void BM_Ledger(benchmark::State& state, int ledger)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    const QString className = QString::fromLatin1(kWindows[ledger]);
    const forms::FormContext context = bench::AdministratorContext(*c);
    // What the process loads once for its first window (styles, fonts, tables) is not the window's.
    const QString sql = bench::OpenDeclaredWindow(context, className, kEmptyDay)->dtsReport.sql();
    QVariantList values;
    {
        malloc_trim(0);
        const double before = bench::StatusMegabytes("VmRSS:");
        bench::ResetPeak();
        const std::unique_ptr<reports::TfrmDeclaredQuery> window = bench::OpenDeclaredWindow(context, className, kLedgerDay);
        while (window->dtsReport.isFetching())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        state.counters["peak_MB"] = bench::StatusMegabytes("VmHWM:") - before;
        malloc_trim(0);
        const double held = bench::StatusMegabytes("VmRSS:") - before;
        const double raw = bench::RawMegabytes(window->dtsReport);
        state.counters["held_MB"] = held;
        state.counters["raw_MB"] = raw;
        state.counters["memory_ratio"] = raw > 0 ? held / raw : 0;
        values = window->dtsReport.sqlValues();

        malloc_trim(0);
        const double bareBefore = bench::StatusMegabytes("VmRSS:");
        bench::ResetPeak();
        const bench::RawRows bare = bench::ReadIntoVectors(*c, window->dtsReport.sql(), values);
        state.counters["bare_peak_MB"] = bench::StatusMegabytes("VmHWM:") - bareBefore;
        state.counters["rows"] = static_cast<double>(bare.rows);
        if (bare.rows == 0 || window->dtsReport.recordCount() != bare.rows || window->dbgReportModel->rowCount() != bare.rows) {
            state.SkipWithError("the window does not show the statement's rows");
            return;
        }
        for (const QString& field : window->slstSumFields.mid(1)) {
            QSqlQuery sum = c->exec(QStringLiteral("SELECT SUM(") + field + QStringLiteral(") FROM (") + window->dtsReport.sql()
                                        + QStringLiteral(") t"),
                                    values);
            sum.next();
            if (!bench::FooterShowsSum(*window, field, sum.value(0).toDouble())) {
                state.SkipWithError("a footer sum is not the statement's");
                return;
            }
        }
    }
    bench::SideBySide timing;
    for (auto _ : state) {
        {
            const bench::RawRows bare = timing.bare([&] { return bench::ReadIntoVectors(*c, sql, values); });
            benchmark::DoNotOptimize(bare.rows);
        }
        const std::unique_ptr<reports::TfrmDeclaredQuery> window = timing.ours([&] {
            auto opened = bench::OpenDeclaredWindow(context, className, kLedgerDay);
            benchmark::DoNotOptimize(opened->dtsReport.recordCount());
            benchmark::DoNotOptimize(opened->dbgReportModel->rowCount());
            return opened;
        });
        state.SetIterationTime(timing.lastOurs());
    }
    state.counters["bare_s"] = timing.bareTotal() / static_cast<double>(state.iterations());
    state.counters["ratio"] = timing.ratio();
    state.counters["fastest"] = timing.fastestRatio();
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_StockLedger(benchmark::State& state)
{
    BM_Ledger(state, 0);
}
void BM_ReceivablesDetail(benchmark::State& state)
{
    BM_Ledger(state, 1);
}

// Both engines, a fixed number of iterations, timed by the benchmark itself.
void bothEngines(benchmark::internal::Benchmark* b)
{
    b->ArgName("pg")->Arg(0)->Arg(1)->Iterations(kIterations)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_StockLedger)->Apply(bothEngines);
BENCHMARK(BM_ReceivablesDetail)->Apply(bothEngines);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnBenchDatabases(argc, argv, fillMovements, bench::BenchApp::Widgets);
}
