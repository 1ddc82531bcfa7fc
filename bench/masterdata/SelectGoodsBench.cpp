// Opening the goods picker on 100 000 goods with a preset search text against a bare query of the
// same statement reading every column, on SQLite and (when LUMORA_TEST_PG names a server) on
// PostgreSQL. Both run in turn in every iteration; the counter "ratio" is the picker's time over
// the bare query's, "fastest" the fastest picker open over the fastest bare query.
#include <benchmark/benchmark.h>

#include <memory>

#include "accountdb/AccountDatabase.h"
#include "bench/support/BenchMain.h"
#include "bench/support/RawWork.h"
#include "bench/support/SideBySide.h"
#include "masterdata/pickers/TfrmSelectGoods.h"

using namespace lumora;

namespace {

const int kGoods = bench::Sized(100000, 200);
constexpr int kCategories = 50;
// Found in every goods name: the picker lists all rows.
const QString kPreset = QString::fromUtf8("商品");

void fillGoods(db::Connection& c)
{
    accountdb::CreateAccountDatabase(c);
    db::Transaction tx(c);
    QSqlQuery type = c.prepare(QStringLiteral("INSERT INTO JBGoodsType (GoodsTypeNo, ParentNo, GoodsTypeCode, GoodsTypeName, AutoCode) "
                                              "VALUES (?, '0', ?, ?, ?)"));
    for (int i = 0; i < kCategories; ++i) {
        const QString key = QStringLiteral("1111%1").arg(i, 4, 10, QLatin1Char('0'));
        type.bindValue(0, key);
        type.bindValue(1, QStringLiteral("T%1").arg(i));
        type.bindValue(2, QString::fromUtf8("类别 %1").arg(i));
        type.bindValue(3, key);
        c.execPrepared(type);
    }
    QSqlQuery goods = c.prepare(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, GoodsTypeNo, BarCode, Model, BaseUnit, "
                                               "BRefPrice, SRefPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kGoods; ++i) {
        goods.bindValue(0, QStringLiteral("1111%1").arg(i, 6, 10, QLatin1Char('0')));
        goods.bindValue(1, QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')));
        goods.bindValue(2, QString::fromUtf8("商品 %1 O'Brien").arg(i));
        goods.bindValue(3, QStringLiteral("1111%1").arg(i % kCategories, 4, 10, QLatin1Char('0')));
        goods.bindValue(4, QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
        goods.bindValue(5, QStringLiteral("M-%1").arg(i % 300));
        goods.bindValue(6, QString::fromUtf8("个"));
        goods.bindValue(7, (i % 1000) * 0.37);
        goods.bindValue(8, (i % 1000) * 0.51);
        c.execPrepared(goods);
    }
    tx.commit();
}

forms::FormContext contextFor(db::Connection& c)
{
    forms::FormContext context;
    context.connection = &c;
    context.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QString::fromUtf8("系统管理员"), true};
    context.AccountOptions.OrgDptNo = QStringLiteral("1111");
    context.strClientRightFilter = QStringLiteral(" 1=1 ");
    return context;
}

void BM_SelectGoodsOverQuery(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    const forms::FormContext context = contextFor(*c);
    QString sql;
    {
        masterdata::TfrmSelectGoods probe(context);
        probe.strCodeFieldValue = kPreset;
        probe.strNameFieldValue = kPreset;
        probe.show();
        sql = probe.dtsSelect.sql();
        if (probe.dtsSelect.recordCount() != kGoods) {
            state.SkipWithError("the preset text does not list every goods item");
            return;
        }
    }
    bench::SideBySide timing;
    for (auto _ : state) {
        benchmark::DoNotOptimize(timing.bare([&] { return bench::ReadEveryValue(*c, sql); }));
        // Made within the timing, closed after it at the end of the iteration.
        std::unique_ptr<masterdata::TfrmSelectGoods> picker;
        timing.ours([&] {
            picker = std::make_unique<masterdata::TfrmSelectGoods>(context);
            picker->strCodeFieldValue = kPreset;
            picker->strNameFieldValue = kPreset;
            picker->show();
            benchmark::DoNotOptimize(picker->dtsSelect.recordCount());
        });
        state.SetIterationTime(timing.lastOurs());
    }
    state.counters["ratio"] = timing.ratio();
    state.counters["fastest"] = timing.fastestRatio();
    state.SetItemsProcessed(state.iterations() * kGoods);
}

BENCHMARK(BM_SelectGoodsOverQuery)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnBenchDatabases(argc, argv, fillGoods, bench::BenchApp::Widgets);
}
