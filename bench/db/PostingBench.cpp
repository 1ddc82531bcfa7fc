/*
 * Runs the same group of updates in two ways, through RunTransactionStep and AdditiveUpsert and
 * through hand-bound Qt queries, to show what the toolkit costs. createTables supplies the schema,
 * and freshTables puts the rows back to their start before each benchmark. Both ways take their
 * SQL from the same constant and helpers, so the statements do not differ. The document's flag
 * flips in each iteration, which lets the next one claim it again.
 */
#include <benchmark/benchmark.h>

#include "bench/support/BenchMain.h"
#include "platform/db/Posting.h"

// A posting-like step: claim one document, add to 20 stock rows, add to one balance; through the
// posting toolkit, and as the bare prepared statements it implies, in one run. On PostgreSQL too
// when LUMORA_TEST_PG=host:port points at a server (login adm/admpsw).

using namespace lumora;
using namespace lumora::db;

namespace {

constexpr int kGoods = 20;

// The expected flag stands in the WHERE clause, so the affected row count tells whether the claim
// succeeded: 1 when the document was in that state, 0 when it was not.
const QString kClaim = QStringLiteral("UPDATE BenchOrder SET CheckFlag=? WHERE OrderNo=? AND CheckFlag=?");

void createTables(Connection& c)
{
    const QString money = c.dialect().moneyType();
    c.execute(QStringLiteral("CREATE TABLE BenchOrder (OrderNo VARCHAR(20) PRIMARY KEY, CheckFlag INTEGER NOT NULL)"));
    c.execute(QStringLiteral("CREATE TABLE BenchStock (StoreNo VARCHAR(20) NOT NULL, GoodsNo VARCHAR(20) NOT NULL, "
                             "Quantity DOUBLE PRECISION, Amount %1, PRIMARY KEY (StoreNo, GoodsNo))")
                  .arg(money));
    c.execute(QStringLiteral("CREATE TABLE BenchBalance (AccNo VARCHAR(20) PRIMARY KEY, Amount %1)").arg(money));
    // The one document and the one balance that the runs update; the claim and the balance step
    // need these rows to exist.
    c.execute(QStringLiteral("INSERT INTO BenchOrder VALUES ('JH001', 0)"));
    c.execute(QStringLiteral("INSERT INTO BenchBalance VALUES ('001', 0)"));
}

// The engine's connection with its tables as they were created: each benchmark starts with the
// document not claimed and no stock.
Connection* freshTables(benchmark::State& state, int engine)
{
    // Null when there is no connection for this engine; the benchmarks then return before their
    // timed loop.
    Connection* c = bench::EngineConnection(state, engine);
    if (!c)
        return nullptr;
    c->execute(QStringLiteral("UPDATE BenchOrder SET CheckFlag=0"));
    c->execute(QStringLiteral("DELETE FROM BenchStock"));
    c->execute(QStringLiteral("UPDATE BenchBalance SET Amount=0"));
    return c;
}

// Made once, outside the timing, so that formatting the keys does not count; 7 becomes "G0007".
const QStringList kGoodsKeys = [] {
    QStringList goods;
    for (int g = 0; g < kGoods; ++g)
        goods << QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'));
    return goods;
}();

// The stock step of the posting; the bare run takes its statement.
AdditiveUpsert stockUpsert(Connection& c)
{
    // Key columns, then the plain quantity, then the money amount: the bare run binds its four
    // placeholders in this order.
    return AdditiveUpsert(c, QStringLiteral("BenchStock"), {QStringLiteral("StoreNo"), QStringLiteral("GoodsNo")}, {QStringLiteral("Quantity")},
                          {QStringLiteral("Amount")});
}

QString balanceSql(const Connection& c)
{
    // The amount to add is the first placeholder and the account number the second; both runs pass
    // them in that order.
    return QStringLiteral("UPDATE BenchBalance SET ") + c.dialect().addMoney(QStringLiteral("Amount")) + QStringLiteral(" WHERE AccNo=?");
}

void BM_PostingToolkit(benchmark::State& state, int engine)
{
    Connection* connection = freshTables(state, engine);
    if (!connection)
        return;
    Connection& c = *connection;
    // Built once and used by all iterations, to match the bare run, which prepares its statements
    // before its loop.
    AdditiveUpsert stock = stockUpsert(c);
    const QString balance = balanceSql(c);
    int flag = 0;
    for (auto _ : state) {
        RunTransactionStep(c, [&](Connection& step) {
            // With flag 0 this sets 1 where it finds 0; the next iteration has flag 1 and sets 0
            // where it finds 1. So each claim finds its row without a reset inside the timing.
            step.executeOne(kClaim, {1 - flag, QStringLiteral("JH001"), flag});
            // The first iteration meets an empty stock table and inserts the 20 rows; later ones
            // add to them.
            for (const QString& goodsNo : kGoodsKeys)
                stock.add({QStringLiteral("01"), goodsNo}, {1.5}, {Currency::fromUnits(12345)});
            // 246900 is 20 × 12345, so the balance grows by the sum of the stock amounts. It must
            // change with kGoods or the unit amount.
            step.executeOne(balance, {step.dialect().moneyValue(Currency::fromUnits(246900)), QStringLiteral("001")});
        });
        flag = 1 - flag;
    }
    state.SetItemsProcessed(state.iterations());
}

// The same statements on bare Qt SQL: prepared once, bound and run, one transaction.
void BM_BareStatements(benchmark::State& state, int engine)
{
    Connection* connection = freshTables(state, engine);
    if (!connection)
        return;
    Connection& c = *connection;
    QSqlDatabase db = c.database();
    QSqlQuery claim(db);
    QSqlQuery stock(db);
    QSqlQuery balance(db);
    QSqlQuery control(db);
    claim.prepare(kClaim);
    stock.prepare(stockUpsert(c).sql());
    balance.prepare(balanceSql(c));
    // Converted once before the loop, while the toolkit run converts its total in each iteration.
    const QVariant amount = c.dialect().moneyValue(Currency::fromUnits(12345));
    const QVariant total = c.dialect().moneyValue(Currency::fromUnits(246900));
    int flag = 0;
    for (auto _ : state) {
        // On SQLite, BEGIN IMMEDIATE takes the write lock at the start rather than at the first
        // write. It goes through a query of its own, and so must the COMMIT below.
        if (c.backend() == Backend::Sqlite)
            control.exec(QStringLiteral("BEGIN IMMEDIATE"));
        else
            db.transaction();
        claim.bindValue(0, 1 - flag);
        claim.bindValue(1, QStringLiteral("JH001"));
        claim.bindValue(2, flag);
        if (!claim.exec() || claim.numRowsAffected() != 1)
            state.SkipWithError("the claim failed");
        for (const QString& goodsNo : kGoodsKeys) {
            stock.bindValue(0, QStringLiteral("01"));
            stock.bindValue(1, goodsNo);
            stock.bindValue(2, 1.5);
            stock.bindValue(3, amount);
            stock.exec();
            // The statement gives back a row. Its value is read so that fetching counts in the
            // time, and finish then releases the result before the query is bound again for the
            // next goods.
            stock.next();
            benchmark::DoNotOptimize(stock.value(0));
            stock.finish();
        }
        balance.bindValue(0, total);
        balance.bindValue(1, QStringLiteral("001"));
        balance.exec();
        if (c.backend() == Backend::Sqlite)
            control.exec(QStringLiteral("COMMIT"));
        else
            db.commit();
        // Flipped only after the commit, so that it matches the flag now stored.
        flag = 1 - flag;
    }
    state.SetItemsProcessed(state.iterations());
}

// The last argument is the engine handed to freshTables: 0 for SQLite here, 1 for PostgreSQL
// below.
BENCHMARK_CAPTURE(BM_PostingToolkit, Sqlite, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareStatements, Sqlite, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PostingToolkit, Postgres, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareStatements, Postgres, 1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // createTables is passed on rather than called here, because it needs an open connection;
    // freshTables relies on its tables being there.
    return bench::RunOnBenchDatabases(argc, argv, createTables);
}
