// The base-data import of 10 000 goods rows naming 50 categories: the import (values checked,
// categories found or made, keys and counters taken per batch, the rows of a batch written in one
// transaction, one memo line per row) against the bare work of the same rows in transactions of
// the same size — one prepared INSERT per row, keys and categories known beforehand — on SQLite
// and (when LUMORA_TEST_PG names a server) on PostgreSQL.
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>

#include "accountdb/AccountDatabase.h"
#include "bench/support/BenchMain.h"
#include "bench/support/SideBySide.h"
#include "framework/messagebox/MessageBox.h"
#include "masterdata/import/BaseInfoImport.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedMessageService.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

const int kRows = bench::Sized(10000, 50);
constexpr int kCategories = 50;

SourceRows goodsRows()
{
    SourceRows source;
    source.columns = {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("GoodsTypeName"),
                      QStringLiteral("Model"), QStringLiteral("BaseUnit"), QStringLiteral("BRefPrice")};
    for (int i = 0; i < kRows; ++i)
        source.rows.push_back({QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("商品 %1 O'Brien").arg(i),
                               QStringLiteral("类别 %1").arg(i % kCategories), QStringLiteral("M-%1").arg(i % 500),
                               QStringLiteral("个"), (i % 1000) * 0.37});
    return source;
}

// Takes the imported rows away again, so that every iteration imports into the same tables.
void clear(db::Connection& c)
{
    c.execute(QStringLiteral("DELETE FROM JBGoods"));
    c.execute(QStringLiteral("DELETE FROM JBGoodsType WHERE GoodsTypeNo NOT LIKE '0000%'"));
    c.execute(QStringLiteral("DELETE FROM XTKeySerial"));
}

// The same end state written bare: the categories first, then one INSERT per row, the rows of a
// batch in one transaction.
void bareImport(db::Connection& c, const SourceRows& source)
{
    for (int k = 0; k < kCategories; ++k) {
        const QString key = QStringLiteral("1111%1").arg(k + 1, 4, 10, QLatin1Char('0'));
        c.execute(QStringLiteral("INSERT INTO JBGoodsType (GoodsTypeNo, ParentNo, GoodsTypeCode, GoodsTypeName, AutoCode) "
                                 "VALUES (?, '0', ?, ?, ?)"),
                  {key, key, QStringLiteral("类别 %1").arg(k), key});
    }
    QSqlQuery insert = c.prepare(QStringLiteral("INSERT INTO JBGoods (GoodsCode, GoodsName, Model, BaseUnit, BRefPrice, GoodsTypeNo, "
                                                "DownLogNo, GoodsNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int first = 0; first < kRows; first += BaseInfoImport::kBatchRows) {
        db::Transaction tx(c);
        for (int i = first; i < std::min(kRows, first + BaseInfoImport::kBatchRows); ++i) {
            const QVariantList& row = source.rows[i];
            const QVariantList values{row[0], row[1], row[3], row[4], row[5],
                                      QStringLiteral("1111%1").arg(i % kCategories + 1, 4, 10, QLatin1Char('0')), i + 1,
                                      QStringLiteral("1111%1").arg(i + 1, 6, 10, QLatin1Char('0'))};
            for (int v = 0; v < values.size(); ++v)
                insert.bindValue(v, values[v]);
            c.execPrepared(insert);
        }
        tx.commit();
    }
}

// The import and the bare work in turn in every iteration, so that the load of the machine weighs
// on both alike. The time reported is the import's; "ratio" is its time over the bare work's.
void BM_ImportGoods(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    const SourceRows source = goodsRows();
    std::vector<FieldPair> mapping;
    for (const QString& column : source.columns)
        mapping.push_back({column, column});
    TAccountOptions options;
    options.OrgDptNo = QStringLiteral("1111");
    const ImportDestination& goods = *FindImportDestination(QStringLiteral("商品资料"));
    bench::SideBySide timing;
    for (auto _ : state) {
        clear(*c);
        qint64 lines = 0;
        const ImportOutcome outcome =
            timing.ours([&] { return BaseInfoImport(*c, options, goods).run(source, mapping, [&lines](const QString&) { ++lines; }); });
        if (outcome.imported != kRows)
            state.SkipWithError("not every row was imported");
        clear(*c);
        timing.bare([&] { bareImport(*c, source); });
        state.SetIterationTime(timing.lastOurs());
        benchmark::DoNotOptimize(lines);
    }
    state.counters["rows"] = kRows;
    state.counters["ratio"] = timing.ratio();
}

BENCHMARK(BM_ImportGoods)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages(messages);
    return bench::RunOnBenchDatabases(argc, argv, [](db::Connection& c) { accountdb::CreateAccountDatabase(c); });
}
