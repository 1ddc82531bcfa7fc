/*
 * Times RecalculateCostPrices against a hand-written average cost calculation and reports the
 * ratio. prepareAccount writes receipts, returns, assemblies and deliveries, and
 * BM_RecalculateCosts then runs both sides one after the other on that data in each iteration. The
 * bare side derives the costs from receipts and assemblies, carries them into stock and goods, and
 * from there into the delivery lines and headers. It overwrites its results instead of adding to
 * them and leaves its source lines alone, so nothing is reset between iterations.
 */
#include <benchmark/benchmark.h>

#include <QHash>
#include <QSqlQuery>

#include <cstdio>

#include "accountdb/AccountDatabase.h"
#include "bench/support/BenchMain.h"
#include "bench/support/SideBySide.h"
#include "stock/cost/CostRecalculation.h"

// The cost recalculation over 100,000 movement lines (purchase receipts and returns, assemblies,
// sales delivery lines) against the bare statements the same work implies, run straight through
// QSqlQuery on the same data in one run, on both engines.

using namespace lumora;

namespace {

const int kGoods = bench::Sized(500, 20);
constexpr int kLinesPerDocument = 40;
const int kReceipts = bench::Sized(1750, 4);  // 70,000 receipt and return lines
const int kAssemblies = bench::Sized(5000, 5); // 5,000 assembled products
const int kDeliveries = bench::Sized(625, 2); // 25,000 delivery lines

QString goodsKey(int n)
{
    // Four digits with leading zeros, so goods 12 is G0012. Receipts, assemblies and deliveries
    // build their keys here too, which makes them match JBGoods.
    return QStringLiteral("G%1").arg(n, 4, 10, QLatin1Char('0'));
}

void prepareAccount(db::Connection& c)
{
    accountdb::CreateAccountDatabase(c);
    db::Transaction tx(c);
    c.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('W1', 'W1', 'W1'), ('W2', 'W2', 'W2')"));
    for (int n = 1; n <= kGoods; ++n) {
        c.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, CostPrice) VALUES (?, ?, ?, 1)"),
                  {goodsKey(n), goodsKey(n), goodsKey(n)});
        c.execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('W1', ?, 100, 1, 100), "
                                 "('W2', ?, 10, 1, 10)"),
                  {goodsKey(n), goodsKey(n)});
    }
    QSqlQuery line(c.database());
    line.prepare(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, Price, Amount) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int d = 0; d < kReceipts; ++d) {
        const QString orderNo = QStringLiteral("R%1").arg(d, 5, 10, QLatin1Char('0'));
        // Every seventh receipt has type 2, which the bare query counts as negative, and every
        // tenth is unchecked and left out of it. Receipt 7 is a checked return, receipt 10 an
        // unchecked receipt.
        c.execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, OrderDate, StoreNo, InOutTypeNo, CheckFlag) VALUES (?, ?, 'W1', ?, ?)"),
                  {orderNo, QStringLiteral("2026-%1-01 08:00:00").arg(1 + d % 12, 2, 10, QLatin1Char('0')), d % 7 == 0 ? 2 : 1,
                   d % 10 == 0 ? 0 : 1});
        for (int s = 1; s <= kLinesPerDocument; ++s) {
            const double quantity = 1 + (d * 7 + s) % 30;
            // Prices run from 1.00 to 5.99, so the average has to be weighted by quantity to come
            // out right.
            const double price = 1 + ((d * 13 + s * 7) % 500) / 100.0;
            // Goods numbers run on from document to document: receipt 0 starts at goods 2 and
            // receipt 1 at goods 42, wrapping at kGoods. The amount is 1.13 times quantity by
            // price, but the bare average uses the price and not this amount.
            for (const QVariant& value : QVariantList{orderNo, s, goodsKey(1 + (d * kLinesPerDocument + s) % kGoods), quantity, price,
                                                      quantity * price * 1.13})
                line.addBindValue(value);
            line.exec();
        }
    }
    for (int d = 0; d < kAssemblies; ++d)
        c.execute(QStringLiteral("INSERT INTO CKCombine (OrderNo, OrderDate, StoreNo, GoodsNo, Quantity, CKPrice, CKAmount, CheckFlag) "
                                 "VALUES (?, '2026-06-01 08:00:00', 'W1', ?, 2, 3.5, 7, 1)"),
                  {QStringLiteral("A%1").arg(d, 5, 10, QLatin1Char('0')), goodsKey(1 + d % kGoods)});
    QSqlQuery sale(c.database());
    // The lines are written without a cost price or cost amount; the recalculation has to fill
    // both.
    sale.prepare(QStringLiteral("INSERT INTO CKXSCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, Price) VALUES (?, ?, ?, ?, 9)"));
    for (int d = 0; d < kDeliveries; ++d) {
        const QString orderNo = QStringLiteral("X%1").arg(d, 5, 10, QLatin1Char('0'));
        c.execute(QStringLiteral("INSERT INTO CKXSCheck (OrderNo, StoreNo, CheckFlag) VALUES (?, 'W1', 1)"), {orderNo});
        for (int s = 1; s <= kLinesPerDocument; ++s) {
            for (const QVariant& value : QVariantList{orderNo, s, goodsKey(1 + (d + s * 3) % kGoods), double(1 + s % 5)})
                sale.addBindValue(value);
            sale.exec();
        }
    }
    tx.commit();
}

// A failed statement throws, so a broken step cannot pass as a quick one.
void exec(QSqlQuery& query, const QString& sql)
{
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
}

// The same work as bare statements: the receipts summed per goods, the costs written per goods,
// the sales lines and headers rewritten.
void bareRecalculation(db::Connection& c)
{
    QSqlDatabase database = c.database();
    database.transaction();
    QSqlQuery query(database);
    // Each goods gets its signed quantity and the value of that quantity. Ten received at 2 and
    // two assembled at 3.5 give 12 and 27, an average cost of 2.25. A return of four at 3 would
    // take 4 from the first sum and 12 from the second.
    exec(query, QStringLiteral(
                    "SELECT m.GoodsNo, SUM(m.Qty), SUM(m.Qty*m.Price) FROM ("
                    "SELECT d.GoodsNo AS GoodsNo, CASE WHEN h.InOutTypeNo=1 THEN d.Quantity ELSE -d.Quantity END AS Qty, d.Price AS Price "
                    "FROM CKJHCheckDetail d JOIN CKJHCheck h ON h.OrderNo=d.OrderNo WHERE h.CheckFlag=1 AND d.Quantity<>0 "
                    "UNION ALL SELECT h.GoodsNo, h.Quantity, h.CKPrice FROM CKCombine h WHERE h.CheckFlag=1 AND h.Quantity<>0) m "
                    "GROUP BY m.GoodsNo"));
    QHash<QString, double> costs;
    while (query.next())
        if (query.value(1).toDouble() > 0)
            costs.insert(query.value(0).toString(), query.value(2).toDouble() / query.value(1).toDouble());
    QSqlQuery stores(database);
    // There is no condition on the store, so W1 and W2 get the same cost.
    stores.prepare(QStringLiteral("UPDATE CKCurrStore SET CostPrice=? WHERE GoodsNo=?"));
    QSqlQuery goods(database);
    goods.prepare(QStringLiteral("UPDATE JBGoods SET CostPrice=? WHERE GoodsNo=?"));
    for (auto it = costs.cbegin(); it != costs.cend(); ++it) {
        stores.addBindValue(it.value());
        stores.addBindValue(it.key());
        stores.exec();
        goods.addBindValue(it.value());
        goods.addBindValue(it.key());
        goods.exec();
    }
    // Runs after the loop because it multiplies by the new cost. The cast is there for PostgreSQL,
    // whose round with a number of digits takes numeric and not double precision.
    exec(query, QStringLiteral("UPDATE CKCurrStore SET Amount=ROUND(CAST(COALESCE(Quantity,0)*COALESCE(CostPrice,0) AS NUMERIC),4)"));
    exec(query, QStringLiteral("UPDATE CKXSCheckDetail SET CKPrice=(SELECT g.CostPrice FROM JBGoods g WHERE g.GoodsNo=CKXSCheckDetail.GoodsNo)"));
    // Kept apart from the statement before it, since an UPDATE computes its right-hand sides from
    // the old row and would use the previous CKPrice.
    exec(query, QStringLiteral("UPDATE CKXSCheckDetail SET CKAmount=ROUND(CAST(COALESCE(CKPrice,0)*COALESCE(Quantity,0) AS NUMERIC),4)"));
    // Comes last because it sums the line amounts just written. The outer COALESCE gives 0 to a
    // delivery without lines.
    exec(query, QStringLiteral("UPDATE CKXSCheck SET CKAmount=COALESCE((SELECT SUM(COALESCE(d.CKAmount,0)) FROM CKXSCheckDetail d "
                               "WHERE d.OrderNo=CKXSCheck.OrderNo),0)"));
    database.commit();
}

void BM_RecalculateCosts(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    bench::SideBySide timing;
    for (auto _ : state) {
        // Both sides work on the same connection in turn, so they meet the same data and the same
        // engine.
        timing.ours([&] { stock::RecalculateCostPrices(*c, QStringLiteral("system"), 0); });
        timing.bare([&] { bareRecalculation(*c); });
        // Only the first side's time is reported for the iteration; the bare time enters through
        // the ratio and the printed line.
        state.SetIterationTime(timing.lastOurs());
    }
    state.counters["ratio"] = timing.ratio();
    std::printf("%s: recalculation %.1f ms, bare statements %.1f ms, ratio %.2f\n", state.range(0) == 0 ? "SQLite" : "PostgreSQL",
                timing.oursTotal() * 1000 / state.iterations(), timing.bareTotal() * 1000 / state.iterations(), timing.ratio());
}

// Argument 0 stands for SQLite and 1 for PostgreSQL, as in the printed label. Manual time is
// needed because the loop body also holds the bare run.
BENCHMARK(BM_RecalculateCosts)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnBenchDatabases(argc, argv, prepareAccount);
}
