#include <benchmark/benchmark.h>

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "accountdb/AccountDatabase.h"
#include "bench/support/BenchMain.h"
#include "bench/support/SideBySide.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/stock/Stock.h"
#include "documents/postings/step/DocumentStep.h"
#include "platform/db/Posting.h"
#include "trade/checks/CheckService.h"

// Approving a purchase receipt on account (stock and moving-average cost of every line, the
// supplier's payable, the order's progress, the last purchase prices, the state): through the
// document step and the receipt's own postings (those of its window), against the bare prepared
// statements the approval implies, in one run; 1 and 20 lines on both engines and 500 lines
// against 20.
// On PostgreSQL also the 1-line approval against one pgbench TPC-B transaction on one connection,
// and 1-line receipts approved by 8 connections at once against pgbench -c 8, on the same server.
// Un-approval and red reversal of receipts of 1, 20 and 500 lines against their approval.

using namespace lumora;
using namespace lumora::documents;

namespace {

const int kGoods = bench::Sized(600, 30);
int g_nextReceipt = 0;

QString goodsKey(int n)
{
    return QStringLiteral("G%1").arg(n, 4, 10, QLatin1Char('0'));
}

void prepareAccount(db::Connection& c)
{
    accountdb::CreateAccountDatabase(c);
    c.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('W1', 'W1', 'Store')"));
    for (int s = 1; s <= 8; ++s)
        c.execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName) VALUES (?, ?, 'Supplier')"),
                  {QStringLiteral("S%1").arg(s), QStringLiteral("S%1").arg(s)});
    c.execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, SupplierNo, CheckFlag) VALUES ('O1', 'S1', 1)"));
    db::Transaction tx(c);
    for (int n = 1; n <= kGoods; ++n) {
        c.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, CostPrice) VALUES (?, ?, ?, 1)"),
                  {goodsKey(n), goodsKey(n), goodsKey(n)});
        c.execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('W1', ?, 100, 1, 100)"),
                  {goodsKey(n)});
        c.execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity) VALUES ('O1', ?, ?, 100000000)"),
                  {n, goodsKey(n)});
    }
    tx.commit();
}

// Stores a receipt of `lines` lines over goods first..first+lines-1, made from order O1.
QString addReceipt(db::Connection& c, int lines, int first, const QString& supplierNo = QStringLiteral("S1"), bool fromOrder = true)
{
    const QString orderNo = QStringLiteral("R%1").arg(++g_nextReceipt, 6, 10, QLatin1Char('0'));
    const db::Dialect& d = c.dialect();
    Currency total;
    db::Transaction tx(c);
    QSqlQuery insert = c.prepare(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, Price, BuyAmount, "
                                                "Amount, CKPrice, CKAmount, RelatedOrderNo, OrderSerialNo) "
                                                "VALUES (?, ?, ?, ?, ?, %1, %1, ?, %1, ?, ?)")
                                     .arg(d.moneyParameter()));
    c.execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, OrderDate, SupplierNo, StoreNo, InOutTypeNo) "
                             "VALUES (?, '2026-12-13 10:00:00', ?, 'W1', 1)"),
              {orderNo, supplierNo});
    for (int i = 0; i < lines; ++i) {
        const int goods = (first + i - 1) % kGoods + 1;
        const double quantity = 1.5 + i % 7;
        const double price = 2.25 + i % 5;
        const Currency amount = Currency::fromDouble(quantity * price);
        total += amount;
        const QVariantList values{orderNo, i + 1, goodsKey(goods), quantity, price, d.moneyValue(amount), d.moneyValue(amount),
                                  price, d.moneyValue(amount), fromOrder ? QVariant(QStringLiteral("O1")) : QVariant(),
                                  fromOrder ? QVariant(goods) : QVariant()};
        for (int p = 0; p < values.size(); ++p)
            insert.bindValue(p, values[p]);
        c.execPrepared(insert);
    }
    c.execute(QStringLiteral("UPDATE CKJHCheck SET Amount=%1 WHERE OrderNo=?").arg(d.moneyParameter()), {d.moneyValue(total), orderNo});
    tx.commit();
    return orderNo;
}

DocumentKind receiptKind()
{
    return trade::ReceiptKind().kind();
}

// The receipt's own postings, as its window and the windowless service run them.
const Postings postReceipt = trade::ReceiptKind().postings.approve;

struct Shown {
    std::unique_ptr<data::DataSet> header = std::make_unique<data::DataSet>();
    std::unique_ptr<data::DataSet> lines = std::make_unique<data::DataSet>();
};

Shown show(db::Connection& c, const QString& orderNo)
{
    Shown shown;
    shown.header->open(c, QStringLiteral("SELECT * FROM CKJHCheck WHERE OrderNo=?"), {orderNo});
    shown.lines->open(c, QStringLiteral("SELECT * FROM CKJHCheckDetail WHERE OrderNo=? ORDER BY SerialNo"), {orderNo});
    return shown;
}

// The statements the approval implies, by set as the postings write them, prepared once for
// receipts of `lines` lines over `goods` goods (the lines of a goods added up): claim, goods locks, the goods' cost and stock
// read, the new costs and last prices written to the goods and the costs to their stock rows in
// other warehouses, the cost log, the stock with its cost, the payable, the order lines locked and
// moved and the order's finish flag.
class BareApproval {
public:
    BareApproval(db::Connection& c, int lines, int goods)
        : m_c(c)
        , m_lines(lines)
    {
        const db::Dialect& d = c.dialect();
        const QString in = db::Placeholders(goods);
        const QString keyRows = db::Placeholders(goods, QStringLiteral("(CAST(? AS VARCHAR(30)),CAST(? AS INTEGER))"));
        m_claim = c.prepare(QStringLiteral("UPDATE CKJHCheck SET CheckFlag=1, CheckMan=?, CheckDate=? WHERE OrderNo=? AND "
                                           "COALESCE(CheckFlag,0)<>1"));
        m_lock = c.prepare(QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE GoodsNo IN (%1) ORDER BY GoodsNo").arg(in) + d.forUpdate());
        m_read = c.prepare(QStringLiteral("SELECT g.GoodsNo, g.CostPrice, (SELECT COALESCE(SUM(s.Quantity),0) FROM CKCurrStore s WHERE "
                                          "s.GoodsNo=g.GoodsNo) FROM JBGoods g WHERE g.GoodsNo IN (%1)")
                               .arg(in));
        m_cost = c.prepare(QStringLiteral("UPDATE JBGoods SET CostPrice=v.column2, LastBuyDate=?, LastBuyPrice=v.column3 FROM (VALUES %1) AS v "
                                          "WHERE JBGoods.GoodsNo=v.column1")
                               .arg(db::Placeholders(goods, QStringLiteral("(CAST(? AS VARCHAR(20)),CAST(? AS DOUBLE PRECISION),"
                                                                           "CAST(? AS DOUBLE PRECISION))"))));
        m_stockCost = c.prepare(QStringLiteral("UPDATE CKCurrStore SET CostPrice=(SELECT g.CostPrice FROM JBGoods g WHERE "
                                               "g.GoodsNo=CKCurrStore.GoodsNo), Amount=ROUND(CAST(Quantity*(SELECT g.CostPrice FROM "
                                               "JBGoods g WHERE g.GoodsNo=CKCurrStore.GoodsNo) AS NUMERIC),4) WHERE GoodsNo IN (%1) AND StoreNo<>'W1'")
                                    .arg(in));
        m_log = c.prepare(QStringLiteral("INSERT INTO CKCostLog (TableName, OrderNo, SerialNo, GoodsNo, CostBefore, CostAfter) "
                                         "SELECT 'CKJHCheck', ?, v.column1, v.column2, v.column3, v.column4 FROM (VALUES %1) AS v")
                              .arg(db::Placeholders(lines, QStringLiteral("(CAST(? AS INTEGER),CAST(? AS VARCHAR(20)),"
                                                                          "CAST(? AS DOUBLE PRECISION),CAST(? AS DOUBLE PRECISION))"))));
        m_stock = c.prepare(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) SELECT 'W1', v.column1, "
                                           "v.column2, v.column3, 0 FROM (VALUES %1) AS v WHERE 1=1 "
                                           "ON CONFLICT (StoreNo, GoodsNo) DO UPDATE SET Quantity=ROUND(CAST(CKCurrStore.Quantity+"
                                           "excluded.Quantity AS NUMERIC),6), CostPrice=excluded.CostPrice, "
                                           "Amount=ROUND(CAST((CKCurrStore.Quantity+excluded.Quantity)*excluded.CostPrice AS NUMERIC),4) "
                                           "RETURNING GoodsNo, Quantity")
                                .arg(db::Placeholders(goods, QStringLiteral("(CAST(? AS VARCHAR(20)),CAST(? AS DOUBLE PRECISION),"
                                                                            "CAST(? AS DOUBLE PRECISION))"))));
        m_payable = c.prepare(QStringLiteral("UPDATE JBSupplier SET ") + d.addMoney(QStringLiteral("NeedPay"))
                              + QStringLiteral(" WHERE SupplierNo=?"));
        m_lockLines = c.prepare(QStringLiteral("SELECT OrderNo FROM JHOrderDetail WHERE (OrderNo, SerialNo) IN (SELECT v.column1, v.column2 FROM "
                                               "(VALUES %1) AS v) ORDER BY OrderNo, SerialNo")
                                    .arg(keyRows)
                                + d.forUpdate());
        m_progress = c.prepare(QStringLiteral("UPDATE JHOrderDetail SET InStoreQty=ROUND(CAST(COALESCE(InStoreQty,0)+v.column3 AS NUMERIC),6) "
                                              "FROM (VALUES %1) AS v WHERE JHOrderDetail.OrderNo=v.column1 AND JHOrderDetail.SerialNo=v.column2")
                                   .arg(db::Placeholders(goods, QStringLiteral("(CAST(? AS VARCHAR(30)),CAST(? AS INTEGER),"
                                                                               "CAST(? AS DOUBLE PRECISION))"))));
        m_finish = c.prepare(QStringLiteral("UPDATE JHOrder SET FinishFlag=CASE WHEN EXISTS (SELECT 1 FROM JHOrderDetail l WHERE "
                                            "l.OrderNo=JHOrder.OrderNo AND ABS(COALESCE(l.InStoreQty,0))<ABS(l.Quantity)) THEN 0 ELSE 1 END "
                                            "WHERE OrderNo=?"));
    }

    void approve(const QString& orderNo, const Shown& shown)
    {
        const data::DataSet& l = *shown.lines;
        const int goods = l.fieldIndex(QStringLiteral("GoodsNo"));
        const int quantity = l.fieldIndex(QStringLiteral("Quantity"));
        const int price = l.fieldIndex(QStringLiteral("Price"));
        const int serial = l.fieldIndex(QStringLiteral("SerialNo"));
        const int orderSerial = l.fieldIndex(QStringLiteral("OrderSerialNo"));
        QStringList order;
        QSet<QString> seen;
        for (int row = 0; row < m_lines; ++row) {
            const QString goodsNo = l.valueAt(row, goods).toString();
            if (!seen.contains(goodsNo)) {
                seen.insert(goodsNo);
                order << goodsNo;
            }
        }
        QVariantList keys;
        for (const QString& goodsNo : order)
            keys << goodsNo;
        db::RunTransactionStep(m_c, [&](db::Connection& c) {
            // Row locks exist on PostgreSQL alone (SQLite's transaction holds the write lock).
            const bool locks = c.backend() == db::Backend::Postgres;
            run(m_claim, {QStringLiteral("bench"), QStringLiteral("2026-12-13"), orderNo});
            if (locks)
                run(m_lock, keys);
            run(m_read, keys);
            // Per goods: cost, stock in all warehouses, stock added here, last price, order line.
            struct Moved {
                double cost = 0;
                double onHand = 0;
                double added = 0;
                double price = 0;
                QVariant orderSerial;
            };
            QHash<QString, Moved> moved;
            while (m_read.next()) {
                Moved& m = moved[m_read.value(0).toString()];
                m.cost = m_read.value(1).toDouble();
                m.onHand = m_read.value(2).toDouble();
            }
            m_read.finish();
            QVariantList log{orderNo};
            for (int row = 0; row < m_lines; ++row) {
                const QVariant goodsNo = l.valueAt(row, goods);
                const double q = l.valueAt(row, quantity).toDouble();
                const double p = l.valueAt(row, price).toDouble();
                Moved& m = moved[goodsNo.toString()];
                const double newCost = std::round((m.onHand <= 0 ? p : (m.onHand * m.cost + q * p) / (m.onHand + q)) * 1e6) / 1e6;
                log << l.valueAt(row, serial) << goodsNo << m.cost << newCost;
                m.cost = newCost;
                m.onHand += q;
                m.added += q;
                m.price = p;
                m.orderSerial = l.valueAt(row, orderSerial);
            }
            QVariantList costs{QStringLiteral("2026-12-13 10:00:00")};
            QVariantList stock;
            QVariantList lockLines;
            QVariantList progress;
            for (const QString& goodsNo : order) {
                const Moved& m = moved[goodsNo];
                costs << goodsNo << m.cost << m.price;
                stock << goodsNo << m.added << m.cost;
                lockLines << QStringLiteral("O1") << m.orderSerial;
                progress << QStringLiteral("O1") << m.orderSerial << m.added;
            }
            run(m_cost, costs);
            run(m_stockCost, keys);
            run(m_log, log);
            run(m_stock, stock);
            while (m_stock.next()) {
            }
            m_stock.finish();
            run(m_payable, {c.dialect().moneyValue(Currency::fromVariant(shown.header->value(QStringLiteral("Amount")))),
                            QStringLiteral("S1")});
            if (locks)
                run(m_lockLines, lockLines);
            run(m_progress, progress);
            run(m_finish, {QStringLiteral("O1")});
        });
    }

private:
    void run(QSqlQuery& query, const QVariantList& values)
    {
        for (int p = 0; p < values.size(); ++p)
            query.bindValue(p, values[p]);
        m_c.execPrepared(query);
    }

    db::Connection& m_c;
    int m_lines;
    QSqlQuery m_claim, m_lock, m_read, m_cost, m_stockCost, m_log, m_stock, m_payable, m_lockLines, m_progress, m_finish;
};

// pgbench's TPC-B at scale 8 in a database of its own on the same server: the transactions per
// second of -c 8 -j 8 -T 30 and the latency of one transaction on one connection (-c 1 -T 30, ms);
// zeros when it cannot run. Run once per program.
struct PgbenchFigures {
    double tps8 = 0;
    double latencyMs = 0;
};

PgbenchFigures runPgbench(const db::ConnectionParams& server)
{
    const QString database = QStringLiteral("pgbench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
        db::Connection admin(server);
        if (!admin.open())
            return {};
        admin.execute(QStringLiteral("CREATE DATABASE %1").arg(database));
    }
    const QStringList login{QStringLiteral("-h"), server.host, QStringLiteral("-p"), QString::number(server.port), QStringLiteral("-U"),
                            server.user};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), server.password);
    const auto pgbench = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("pgbench"), login + arguments + QStringList{database});
        process.waitForFinished(600000);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    };
    const auto figure = [](const QString& output, const QString& pattern) {
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(output);
        return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    };
    pgbench({QStringLiteral("-i"), QStringLiteral("-q"), QStringLiteral("-s"), QString::number(bench::Sized(8, 1))});
    const QString seconds = QString::number(bench::Sized(30, 1));
    PgbenchFigures figures;
    figures.tps8 = figure(pgbench({QStringLiteral("-c"), QStringLiteral("8"), QStringLiteral("-j"), QStringLiteral("8"), QStringLiteral("-T"), seconds}),
                          QStringLiteral("tps = ([0-9.]+)"));
    figures.latencyMs = figure(pgbench({QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-T"), seconds}),
                               QStringLiteral("latency average = ([0-9.]+) ms"));
    {
        db::Connection admin(server);
        if (admin.open())
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    }
    return figures;
}

// The processor time the calling thread has used, in seconds.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

const PgbenchFigures& pgbenchFigures(const db::Connection& c)
{
    static const PgbenchFigures figures = runPgbench(c.params().withDatabase(QStringLiteral("postgres")));
    return figures;
}

// The approval and the bare statements in turn in every iteration, each on a receipt of its own,
// so the load of the machine weighs on both alike. The time reported is the approval's; "ratio"
// is its time over the bare statements'.
void BM_ApproveReceipt(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    const int lines = static_cast<int>(state.range(1));
    BareApproval bare(*c, lines, std::min(lines, kGoods));
    DocumentStep step(*c, TAccountOptions{}, QStringLiteral("bench"), receiptKind());
    bench::SideBySide timing;
    int first = 1;
    // One receipt each way before the clock, so that both are timed with their statements prepared,
    // as a program's are after its first document of that size (the bare ones are prepared above).
    {
        const QString mine = addReceipt(*c, lines, first);
        const QString other = addReceipt(*c, lines, first);
        first += lines;
        Shown shownMine = show(*c, mine);
        Shown shownOther = show(*c, other);
        if (!step.Approve(*shownMine.header, *shownMine.lines, postReceipt))
            state.SkipWithError("the first approval failed");
        bare.approve(other, shownOther);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString mine = addReceipt(*c, lines, first);
        const QString other = addReceipt(*c, lines, first);
        first += lines;
        Shown shownMine = show(*c, mine);
        Shown shownOther = show(*c, other);
        state.ResumeTiming();
        const StepResult result = timing.ours([&] { return step.Approve(*shownMine.header, *shownMine.lines, postReceipt); });
        if (!result)
            state.SkipWithError(result.errorText.toStdString().c_str());
        timing.bare([&] { bare.approve(other, shownOther); });
        state.SetIterationTime(timing.lastOurs());
    }
    state.counters["lines"] = lines;
    state.counters["ratio"] = timing.ratio();
    state.counters["ms_per_line"] = timing.oursTotal() * 1000 / (lines * static_cast<double>(state.iterations()));
    // A 1-line approval on PostgreSQL against one pgbench transaction on one connection.
    if (state.range(0) == 1 && lines == 1) {
        const double pgbenchMs = pgbenchFigures(*c).latencyMs;
        const double approvalMs = timing.oursTotal() * 1000 / static_cast<double>(state.iterations());
        state.counters["pgbench_ms"] = pgbenchMs;
        state.counters["pgbench_ratio"] = pgbenchMs > 0 ? approvalMs / pgbenchMs : 0;
    }
}

BENCHMARK(BM_ApproveReceipt)
    ->ArgNames({"pg", "lines"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 20})
    ->Args({1, 20})
    ->Args({0, 500})
    ->Args({1, 500})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// Taking a receipt back: its un-approval (red = 0) or red reversal (red = 1) against its own
// approval just before, on the same receipt, so that the load of the machine weighs on both
// alike. The time reported is the reversal's; "ratio" is its time over the approval's and
// "round_trips" the reversal's round trips (on PostgreSQL they do not grow with the lines).
void BM_ReverseReceipt(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    const int lines = static_cast<int>(state.range(1));
    const bool red = state.range(2) == 1;
    const DocumentKind kind = receiptKind();
    const Postings takeBack = red ? trade::ReceiptKind().postings.red : trade::ReceiptKind().postings.unApprove;
    DocumentStep step(*c, TAccountOptions{}, QStringLiteral("bench"), kind);
    bench::SideBySide timing;
    quint64 roundTrips = 0;
    int first = 1;
    // One receipt approved and taken back before the clock, so that both are timed with their
    // statements prepared.
    {
        const QString orderNo = addReceipt(*c, lines, first);
        first += lines;
        Shown toApprove = show(*c, orderNo);
        const StepResult approved = step.Approve(*toApprove.header, *toApprove.lines, postReceipt);
        Shown approvedReceipt = show(*c, orderNo);
        const StepResult result = red ? step.Red(*approvedReceipt.header, *approvedReceipt.lines, takeBack)
                                      : step.UnApprove(*approvedReceipt.header, *approvedReceipt.lines, takeBack);
        if (!approved || !result)
            state.SkipWithError((approved ? result : approved).errorText.toStdString().c_str());
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString orderNo = addReceipt(*c, lines, first);
        first += lines;
        Shown toApprove = show(*c, orderNo);
        state.ResumeTiming();
        const StepResult approved = timing.bare([&] { return step.Approve(*toApprove.header, *toApprove.lines, postReceipt); });
        state.PauseTiming();
        Shown approvedReceipt = show(*c, orderNo);
        const quint64 before = c->roundTripCount();
        state.ResumeTiming();
        const StepResult result = timing.ours([&] {
            return red ? step.Red(*approvedReceipt.header, *approvedReceipt.lines, takeBack)
                       : step.UnApprove(*approvedReceipt.header, *approvedReceipt.lines, takeBack);
        });
        roundTrips = c->roundTripCount() - before;
        if (!approved || !result)
            state.SkipWithError((approved ? result : approved).errorText.toStdString().c_str());
        state.SetIterationTime(timing.lastOurs());
    }
    state.counters["lines"] = lines;
    state.counters["ratio"] = timing.ratio();
    state.counters["round_trips"] = static_cast<double>(roundTrips);
}

BENCHMARK(BM_ReverseReceipt)
    ->ArgNames({"pg", "lines", "red"})
    ->ArgsProduct({{0, 1}, {1, 20, 500}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// 1-line receipts approved by 8 PostgreSQL connections at once, every receipt shown on its
// connection before the clock starts (as the single approvals are timed): with shared = 1 all of
// one supplier and made from one order (the payable and the order's row are taken in turn), with
// 0 each connection's of its own supplier, entered by hand. As pgbench counts the transactions of
// its clients while all of them run, the rate counts the approvals done until the first connection
// is through its 3 000 receipts. "approvals_per_s" against "pgbench_tps" of the same server (run
// once).
void BM_ParallelApprovals(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state, 1);
    if (!c)
        return;
    constexpr int kConnections = 8;
    const int perConnection = bench::Sized(3000, 3);
    const int goodsEach = kGoods / kConnections;
    const bool shared = state.range(0) == 1;
    double rate = 0;
    // The program's own processor time an approval (the connections' threads, kernel included).
    std::atomic<long long> clientCpuMicroseconds{0};
    std::atomic<long long> runApprovals{0};
    std::atomic<long long> timedApprovals{0};
    for (auto _ : state) {
        clientCpuMicroseconds = 0;
        runApprovals = 0;
        timedApprovals = 0;
        std::vector<QStringList> receipts(kConnections);
        for (int t = 0; t < kConnections; ++t)
            for (int i = 0; i < perConnection; ++i)
                // Each connection takes its goods in turn from an eighth of the goods of its own, so
                // that the connections never meet on a goods row, however their paces differ.
                receipts[static_cast<size_t>(t)] << addReceipt(*c, 1, t * goodsEach + i % goodsEach + 1,
                                                               shared ? QStringLiteral("S1") : QStringLiteral("S%1").arg(t + 1), shared);
        std::atomic<int> failures{0};
        std::atomic<bool> oneThrough{false};
        std::chrono::steady_clock::time_point t0;
        std::chrono::steady_clock::time_point t1;
        std::barrier shownEverywhere(kConnections, [&]() noexcept { t0 = std::chrono::steady_clock::now(); });
        std::vector<std::thread> threads;
        for (int t = 0; t < kConnections; ++t) {
            threads.emplace_back([&, t] {
                db::Connection own(c->params(), QStringLiteral("bench%1").arg(t));
                const bool opened = own.open();
                std::vector<Shown> shown;
                if (opened)
                    for (const QString& orderNo : receipts[static_cast<size_t>(t)])
                        shown.push_back(show(own, orderNo));
                shownEverywhere.arrive_and_wait();
                if (!opened) {
                    ++failures;
                    return;
                }
                DocumentStep step(own, TAccountOptions{}, QStringLiteral("bench"), receiptKind());
                const double cpuBefore = threadCpuSeconds();
                long long run = 0;
                long long done = 0;
                for (Shown& receipt : shown) {
                    if (!step.Approve(*receipt.header, *receipt.lines, postReceipt))
                        ++failures;
                    ++run;
                    if (oneThrough.load())
                        break;
                    ++done;
                }
                clientCpuMicroseconds += static_cast<long long>((threadCpuSeconds() - cpuBefore) * 1e6);
                runApprovals += run;
                timedApprovals += done;
                if (!oneThrough.exchange(true))
                    t1 = std::chrono::steady_clock::now();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        rate = static_cast<double>(timedApprovals.load()) / seconds;
        if (failures.load() > 0)
            state.SkipWithError("an approval failed");
    }
    const double tps = pgbenchFigures(*c).tps8;
    state.counters["approvals_per_s"] = rate;
    state.counters["pgbench_tps"] = tps;
    state.counters["ratio"] = tps > 0 ? rate / tps : 0;
    const double clientUs = static_cast<double>(clientCpuMicroseconds.load()) / static_cast<double>(std::max(runApprovals.load(), 1LL));
    state.counters["client_cpu_us"] = clientUs;
    std::printf("8 connections%s: %.0f receipt approvals/s (the program's processor time %.0f us an approval); "
                "pgbench -c 8 -j 8 -T 30 -s 8: %.0f tps\n",
                shared ? " (one supplier, one order)" : " (a supplier each, no order)", rate, clientUs, tps);
}

BENCHMARK(BM_ParallelApprovals)->ArgName("shared")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnBenchDatabases(argc, argv, prepareAccount);
}
