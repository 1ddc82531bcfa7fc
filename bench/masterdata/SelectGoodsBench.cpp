// Opening the goods picker on 100 000 goods with a preset search text against a bare query of the
// same statement reading every column, on SQLite and (when LUMORA_TEST_PG names a server) on
// PostgreSQL. Both run in turn in every iteration; the counter "ratio" is the picker's time over
// the bare query's, "fastest" the fastest picker open over the fastest bare query.
#include <QApplication>
#include <QSqlRecord>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "accountdb/AccountDatabase.h"
#include "bench/support/BenchDatabases.h"
#include "masterdata/pickers/TfrmSelectGoods.h"
#include "platform/db/Backend.h"

using namespace lumora;

namespace {

constexpr int kGoods = 100000;
constexpr int kCategories = 50;
// Found in every goods name: the picker lists all rows.
const QString kPreset = QString::fromUtf8("商品");

struct Backend {
    db::Connection* connection = nullptr;
};

Backend g_sqlite;
Backend g_postgres;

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

db::Connection* connectionFor(int backend, benchmark::State& state)
{
    db::Connection* c = backend == 0 ? g_sqlite.connection : g_postgres.connection;
    if (!c)
        state.SkipWithError("LUMORA_TEST_PG is not set: no PostgreSQL server");
    return c;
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

// The minimal raw work: every value of every row of the picker's statement read once.
qint64 iterateQuery(db::Connection& c, const QString& sql)
{
    QSqlQuery query(c.database());
    query.setForwardOnly(true);
    query.exec(sql);
    const int columns = query.record().count();
    qint64 rows = 0;
    while (query.next()) {
        for (int i = 0; i < columns; ++i) {
            QVariant v = query.value(i);
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    return rows;
}

void BM_SelectGoodsOverQuery(benchmark::State& state)
{
    db::Connection* c = connectionFor(static_cast<int>(state.range(0)), state);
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
    using Clock = std::chrono::steady_clock;
    double queryTime = 0;
    double openTime = 0;
    double fastestQuery = 1e9;
    double fastestOpen = 1e9;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(iterateQuery(*c, sql));
        const auto t1 = Clock::now();
        {
            masterdata::TfrmSelectGoods picker(context);
            picker.strCodeFieldValue = kPreset;
            picker.strNameFieldValue = kPreset;
            picker.show();
            benchmark::DoNotOptimize(picker.dtsSelect.recordCount());
            const auto t2 = Clock::now();
            const double query = std::chrono::duration<double>(t1 - t0).count();
            const double open = std::chrono::duration<double>(t2 - t1).count();
            queryTime += query;
            openTime += open;
            fastestQuery = std::min(fastestQuery, query);
            fastestOpen = std::min(fastestOpen, open);
            state.SetIterationTime(open);
        }
    }
    state.counters["ratio"] = openTime / queryTime;
    state.counters["fastest"] = fastestOpen / fastestQuery;
    state.SetItemsProcessed(state.iterations() * kGoods);
}

BENCHMARK(BM_SelectGoodsOverQuery)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::BenchDatabases databases;
    if (!databases.open(fillGoods))
        return 1;
    g_sqlite.connection = databases.sqlite();
    g_postgres.connection = databases.postgres();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
