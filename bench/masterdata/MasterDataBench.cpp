// The goods list over 100 000 goods items: opening it, its quick query and its category-tree filter,
// each against a bare QSqlQuery of the same statement reading every column, on SQLite and (when
// LUMORA_TEST_PG names a server) on PostgreSQL.
#include <QLineEdit>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>

#include <functional>

#include "accountdb/AccountDatabase.h"
#include "bench/support/BenchMain.h"
#include "bench/support/RawWork.h"
#include "bench/support/SideBySide.h"
#include "framework/messagebox/MessageBox.h"
#include "masterdata/goods/GoodsInfo.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedMessageService.h"

using namespace lumora;

namespace {

const int kGoods = bench::Sized(100000, 200);
constexpr int kTopTypes = 10;
constexpr int kSubTypes = 10;

// The goods list of each engine, made once and shared by the benchmarks.
struct GoodsList {
    std::unique_ptr<masterdata::TfrmGoodsInfo> list;
    forms::FormContext context;
};

GoodsList g_lists[2];

QString typeKey(int top, int sub)
{
    return QStringLiteral("1234%1").arg(1 + top * (kSubTypes + 1) + sub, 4, 10, QLatin1Char('0'));
}

void fill(db::Connection& c)
{
    accountdb::CreateAccountDatabase(c);
    db::Transaction tx(c);
    for (int top = 0; top < kTopTypes; ++top) {
        const QString topKey = typeKey(top, 0);
        c.execute(QStringLiteral("INSERT INTO JBGoodsType (GoodsTypeNo, ParentNo, GoodsTypeCode, GoodsTypeName, AutoCode) "
                                 "VALUES (?, '0', ?, ?, ?)"),
                  {topKey, topKey, QStringLiteral("类别 %1").arg(top), topKey});
        for (int sub = 1; sub <= kSubTypes; ++sub) {
            const QString key = typeKey(top, sub);
            c.execute(QStringLiteral("INSERT INTO JBGoodsType (GoodsTypeNo, ParentNo, GoodsTypeCode, GoodsTypeName, AutoCode) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {key, topKey, key, QStringLiteral("类别 %1-%2").arg(top).arg(sub), topKey + key});
        }
    }
    QSqlQuery insert = c.prepare(QStringLiteral(
        "INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, GoodsTypeNo, Model, BaseUnit, BRefPrice, SRefPrice, CostPrice) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kGoods; ++i) {
        const QVariantList values{QStringLiteral("1234%1").arg(i + 1, 6, 10, QLatin1Char('0')), QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')),
                                  QStringLiteral("商品 %1 O'Brien").arg(i), typeKey(i % kTopTypes, 1 + (i / kTopTypes) % kSubTypes),
                                  QStringLiteral("M-%1").arg(i % 500), QStringLiteral("个"), (i % 1000) * 0.37, (i % 1000) * 0.51,
                                  (i % 1000) * 0.3};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values[v]);
        c.execPrepared(insert);
    }
    tx.commit();
}

GoodsList* listFor(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return nullptr;
    GoodsList& b = g_lists[state.range(0)];
    if (!b.list) {
        b.context.connection = c;
        b.context.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QStringLiteral("Admin"), true};
        b.context.AccountOptions.OrgDptNo = QStringLiteral("1234");
        b.context.strClientRightFilter = QStringLiteral(" 1=1 ");
        b.list = std::make_unique<masterdata::TfrmGoodsInfo>(b.context, masterdata::ListServices{});
        b.list->setAttribute(Qt::WA_DeleteOnClose, false);
        b.list->show();
    }
    return &b;
}

// The window's step and the bare query of the statement it ran, in turn in every iteration so that
// the load of the machine weighs on both alike. The time reported is the window's; "ratio" is its
// time over the bare query's, "fastest" the fastest window step over the fastest bare query.
void compare(benchmark::State& state, const std::function<void(masterdata::TfrmGoodsInfo&)>& step)
{
    GoodsList* b = listFor(state);
    if (!b)
        return;
    bench::SideBySide timing;
    qint64 rows = 0;
    for (auto _ : state) {
        timing.ours([&] { step(*b->list); });
        rows = timing.bare([&] { return bench::ReadEveryValue(*b->context.connection, b->list->dtsBaseData.sql()); });
        state.SetIterationTime(timing.lastOurs());
        if (b->list->dtsBaseData.recordCount() != rows)
            state.SkipWithError("the window and the bare query disagree");
    }
    state.counters["rows"] = double(rows);
    state.counters["ratio"] = timing.ratio();
    state.counters["fastest"] = timing.fastestRatio();
}

void BM_GoodsListOpen(benchmark::State& state)
{
    compare(state, [](masterdata::TfrmGoodsInfo& list) { list.OpenList(QString()); });
}

void BM_GoodsListQuickQuery(benchmark::State& state)
{
    compare(state, [](masterdata::TfrmGoodsInfo& list) {
        list.suiEdtName->setText(QStringLiteral("1 O'B"));
        list.SpeedButton1Click();
    });
}

void BM_GoodsListTreeFilter(benchmark::State& state)
{
    compare(state, [](masterdata::TfrmGoodsInfo& list) {
        // The first top category: a tenth of the goods, through its subcategories.
        list.suitreeTypeClick(list.suitreeType->topLevelItem(0)->child(0));
    });
}

void backendArgs(benchmark::internal::Benchmark* b)
{
    b->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_GoodsListOpen)->Apply(backendArgs);
BENCHMARK(BM_GoodsListQuickQuery)->Apply(backendArgs);
BENCHMARK(BM_GoodsListTreeFilter)->Apply(backendArgs);

} // namespace

int main(int argc, char** argv)
{
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages(messages);
    // The lists close before their connections.
    return bench::RunOnBenchDatabases(argc, argv, fill, bench::BenchApp::Widgets, [] {
        for (GoodsList& b : g_lists)
            b.list.reset();
    });
}
