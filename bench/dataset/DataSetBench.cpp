// Opening a dataset against iterating the same query, and inserting a dataset's rows against a bare
// prepared-insert loop, on SQLite and (when LUMORA_TEST_PG names a server) on PostgreSQL; reading
// every cell through the grid model against reading the dataset's values.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/BenchMain.h"
#include "bench/support/RawWork.h"
#include "bench/support/SideBySide.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataSetModel.h"

using namespace lumora;

namespace {

const int kOpenRows = bench::Sized(100000, 200);
const int kInsertRows = bench::Sized(10000, 50);
const QString kSelect = QStringLiteral("SELECT GoodsNo, GoodsName, Quantity, Price, Amount, OrderDate FROM BenchLine");
const QString kInsert = QStringLiteral("INSERT INTO BenchCopy (GoodsNo, GoodsName, Quantity, Price, Amount, OrderDate) "
                                       "VALUES (?, ?, ?, ?, ?, ?)");

QVariantList rowValues(int i)
{
    return {QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("商品 %1 O'Brien").arg(i), i % 97,
            (i % 1000) * 0.37, (i % 5000) * 1.2345, QStringLiteral("2024-%1-%2 10:11:12").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'))};
}

void createSchema(db::Connection& c)
{
    const auto& d = c.dialect();
    for (const char* table : {"BenchLine", "BenchCopy"})
        c.execute(QStringLiteral("CREATE TABLE %1 (GoodsNo VARCHAR(20), GoodsName VARCHAR(60), Quantity INTEGER, "
                                 "Price DOUBLE PRECISION, Amount %2, OrderDate TIMESTAMP)")
                      .arg(QLatin1String(table), d.moneyType()));
    db::Transaction tx(c);
    QSqlQuery insert = c.prepare(QString(kInsert).replace(QLatin1String("BenchCopy"), QLatin1String("BenchLine")));
    for (int i = 0; i < kOpenRows; ++i) {
        const QVariantList values = rowValues(i);
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values[v]);
        c.execPrepared(insert);
    }
    tx.commit();
}

// The minimal raw work of an open.
void iterateQuery(db::Connection& c)
{
    benchmark::DoNotOptimize(bench::ReadEveryValue(c, kSelect));
}

void openDataSet(db::Connection& c)
{
    data::DataSet ds;
    ds.open(c, kSelect);
    benchmark::DoNotOptimize(ds.recordCount());
}

// Every row of the statement read by `read`, on the engine of the benchmark's argument.
void readRows(benchmark::State& state, void (*read)(db::Connection&))
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    for (auto _ : state)
        read(*c);
    state.SetItemsProcessed(state.iterations() * kOpenRows);
}

void BM_IterateQuery(benchmark::State& state)
{
    readRows(state, iterateQuery);
}

void BM_OpenDataSet(benchmark::State& state)
{
    readRows(state, openDataSet);
}

// Both in turn in every iteration, so that a changing load on the machine weighs on both alike. The
// time reported is the open's; the counter "ratio" is open time over bare-query time, "fastest" the
// fastest open over the fastest bare query (the runs the rest of the machine disturbed least), and
// "with_free" the ratio when freeing the rows again (a close, or the start of a reopen) is counted.
void BM_OpenOverQuery(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    bench::SideBySide timing;
    double freeTime = 0;
    for (auto _ : state) {
        timing.bare([&] { iterateQuery(*c); });
        data::DataSet ds;
        timing.ours([&] { ds.open(*c, kSelect); });
        benchmark::DoNotOptimize(ds.recordCount());
        const auto closing = std::chrono::steady_clock::now();
        ds.close();
        freeTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
        state.SetIterationTime(timing.lastOurs());
    }
    state.counters["ratio"] = timing.ratio();
    state.counters["fastest"] = timing.fastestRatio();
    state.counters["with_free"] = (timing.oursTotal() + freeTime) / timing.bareTotal();
    state.SetItemsProcessed(state.iterations() * kOpenRows);
}

// The rows a grid shows, opened once on SQLite.
data::DataSet& gridRows(benchmark::State& state)
{
    static data::DataSet ds;
    if (!ds.isActive())
        ds.open(*bench::EngineConnection(state, 0), kSelect);
    return ds;
}

void BM_RawValueAt(benchmark::State& state)
{
    data::DataSet& ds = gridRows(state);
    const int rows = ds.recordCount();
    const int columns = ds.fieldCount();
    for (auto _ : state) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                QVariant v = ds.valueAt(r, c);
                benchmark::DoNotOptimize(v);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * rows * columns);
}

void BM_GridModelRead(benchmark::State& state)
{
    data::DataSet& ds = gridRows(state);
    grid::DataSetModel model(&ds);
    QList<grid::ColumnSpec> columns;
    for (const QString& name : ds.fieldNames()) {
        grid::ColumnSpec column;
        column.fieldName = name;
        columns.append(column);
    }
    model.setColumns(columns);
    const int role = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c) {
                QVariant v = model.data(model.index(r, c), role);
                benchmark::DoNotOptimize(v);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * model.rowCount() * model.columnCount());
}

std::unique_ptr<data::DataSet> insertSource()
{
    auto ds = std::make_unique<data::DataSet>();
    ds->openLocal({{QStringLiteral("GoodsNo"), data::FieldType::Text},
                   {QStringLiteral("GoodsName"), data::FieldType::Text},
                   {QStringLiteral("Quantity"), data::FieldType::Integer},
                   {QStringLiteral("Price"), data::FieldType::Double},
                   {QStringLiteral("Amount"), data::FieldType::Double},
                   {QStringLiteral("OrderDate"), data::FieldType::DateTime},
                   {QStringLiteral("LookedUpName"), data::FieldType::Text}});
    ds->setMoneyFields({QStringLiteral("Amount")});
    for (int i = 0; i < kInsertRows; ++i) {
        const QVariantList values = rowValues(i);
        ds->append();
        for (int v = 0; v < values.size(); ++v)
            ds->fieldAt(v).setValue(values[v]);
        ds->post();
    }
    return ds;
}

void BM_BarePreparedInsert(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    std::vector<QVariantList> rows;
    for (int i = 0; i < kInsertRows; ++i)
        rows.push_back(rowValues(i));
    for (auto _ : state) {
        db::Transaction tx(*c); // rolled back: every run inserts into the same empty table
        QSqlQuery insert(c->database());
        insert.prepare(kInsert);
        for (const QVariantList& values : rows) {
            for (int v = 0; v < values.size(); ++v)
                insert.bindValue(v, values[v]);
            insert.exec();
        }
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

void BM_ExecInsertRows(benchmark::State& state)
{
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    auto ds = insertSource();
    const QString sql = data::MakeInsertSql(*c, QStringLiteral("BenchCopy"), *ds);
    for (auto _ : state) {
        db::Transaction tx(*c);
        data::ExecInsertRows(*c, sql, *ds);
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

void backendArgs(benchmark::internal::Benchmark* b)
{
    b->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_IterateQuery)->Apply(backendArgs);
BENCHMARK(BM_OpenDataSet)->Apply(backendArgs);
BENCHMARK(BM_OpenOverQuery)->Apply(backendArgs)->UseManualTime();
BENCHMARK(BM_RawValueAt)->Unit(benchmark::kMillisecond);
// The values a delegate edits (EditRole) and the texts it shows (DisplayRole).
BENCHMARK(BM_GridModelRead)->ArgName("role")->Arg(Qt::EditRole)->Arg(Qt::DisplayRole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePreparedInsert)->Apply(backendArgs);
BENCHMARK(BM_ExecInsertRows)->Apply(backendArgs);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnBenchDatabases(argc, argv, createSchema);
}
