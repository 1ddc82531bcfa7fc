/*
 * Times the copy of one table between two SQLite files, through CopyTableRows and through a plain
 * select-and-insert loop, so that the two can be compared. Each benchmark fills its own Files
 * before the timed loop starts. Emptying the target is part of every iteration, so its cost is in
 * both results.
 */
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench/support/BenchMain.h"
#include "platform/db/DbAdmin.h"

using namespace lumora::db;

namespace {

const int kRows = lumora::bench::Sized(5000, 50);

struct Files {
    // Declared first because both connections take their paths from it. Members are destroyed in
    // reverse order, so the connections go before the directory is removed.
    QTemporaryDir dir;
    Connection source{ConnectionParams::sqliteFile(dir.filePath(QStringLiteral("source.db")))};
    Connection target{ConnectionParams::sqliteFile(dir.filePath(QStringLiteral("target.db")))};

    Files()
    {
        source.open();
        target.open();
        const QString ddl = QStringLiteral("CREATE TABLE Item (ItemNo VARCHAR(20) PRIMARY KEY, Name VARCHAR(100), Qty DOUBLE PRECISION, "
                                           "Price REAL, Pic BLOB)");
        source.execute(ddl);
        target.execute(ddl);
        Transaction tx(source);
        QSqlQuery insert = source.prepare(QStringLiteral("INSERT INTO Item VALUES (?,?,?,?,?)"));
        for (int i = 0; i < kRows; ++i) {
            insert.bindValue(0, QStringLiteral("I%1").arg(i));
            insert.bindValue(1, QStringLiteral("name %1").arg(i));
            insert.bindValue(2, i * 0.5);
            insert.bindValue(3, i * 1.25);
            insert.bindValue(4, QByteArray(64, 'x'));
            source.execPrepared(insert);
        }
        tx.commit();
    }
};

// Our path: CopyTableRows matches the columns by name and copies every row in one transaction.
void BM_CopyTableRows(benchmark::State& state)
{
    Files files;
    for (auto _ : state) {
        // ItemNo is the primary key, so a second copy into a filled table would fail on
        // duplicates.
        files.target.execute(QStringLiteral("DELETE FROM Item"));
        CopyTableRows(files.source, files.target, QStringLiteral("Item"), QStringLiteral("Item"));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CopyTableRows)->Unit(benchmark::kMillisecond);

// The minimal work on the same data: one SELECT, one prepared INSERT, one transaction.
void BM_RawSelectInsert(benchmark::State& state)
{
    Files files;
    for (auto _ : state) {
        files.target.execute(QStringLiteral("DELETE FROM Item"));
        QSqlQuery rows = files.source.exec(QStringLiteral("SELECT ItemNo, Name, Qty, Price, Pic FROM Item"));
        Transaction tx(files.target);
        // Prepared inside the loop, so preparing counts in the time, as one statement for all the
        // rows of an iteration.
        QSqlQuery insert = files.target.prepare(QStringLiteral("INSERT INTO Item VALUES (?,?,?,?,?)"));
        while (rows.next()) {
            // The five selected columns stand in the table's own order, so a position in the
            // result is also the position of its placeholder.
            for (int i = 0; i < 5; ++i)
                insert.bindValue(i, rows.value(i));
            files.target.execPrepared(insert);
        }
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawSelectInsert)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumora::bench::RunBenchmarks(argc, argv);
}
