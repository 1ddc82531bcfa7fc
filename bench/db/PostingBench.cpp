#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <stdexcept>

#include "platform/db/Posting.h"

// A posting-like step: claim one document, add to 20 stock rows, add to one balance; through the
// posting toolkit, and as the bare prepared statements it implies, in one run. On PostgreSQL too
// when LUMORA_TEST_PG=host:port points at a server (login adm/admpsw).

using namespace lumora;
using namespace lumora::db;

namespace {

constexpr int kGoods = 20;

const QString kClaim = QStringLiteral("UPDATE BenchOrder SET CheckFlag=? WHERE OrderNo=? AND CheckFlag=?");

// One database with the posting's tables: a SQLite file, or a PostgreSQL database dropped again.
class Database {
public:
    explicit Database(Backend backend)
        : m_backend(backend)
    {
        ConnectionParams params;
        if (backend == Backend::Sqlite) {
            params = ConnectionParams::sqliteFile(m_folder.filePath(QStringLiteral("bench.db")));
        } else {
            QString host;
            int port = 5432;
            splitHostPort(qEnvironmentVariable("LUMORA_TEST_PG"), &host, &port);
            m_server = ConnectionParams::postgres(host, port, QStringLiteral("postgres"), QStringLiteral("adm"), QStringLiteral("admpsw"));
            m_name = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
            onServer(QStringLiteral("CREATE DATABASE %1").arg(m_name));
            params = m_server.withDatabase(m_name);
        }
        connection = std::make_unique<Connection>(params);
        QString error;
        if (!connection->open(&error))
            throw std::runtime_error(error.toStdString());
        const QString money = connection->dialect().moneyType();
        connection->execute(QStringLiteral("CREATE TABLE BenchOrder (OrderNo VARCHAR(20) PRIMARY KEY, CheckFlag INTEGER NOT NULL)"));
        connection->execute(QStringLiteral("CREATE TABLE BenchStock (StoreNo VARCHAR(20) NOT NULL, GoodsNo VARCHAR(20) NOT NULL, "
                                           "Quantity DOUBLE PRECISION, Amount %1, PRIMARY KEY (StoreNo, GoodsNo))")
                                .arg(money));
        connection->execute(QStringLiteral("CREATE TABLE BenchBalance (AccNo VARCHAR(20) PRIMARY KEY, Amount %1)").arg(money));
        connection->execute(QStringLiteral("INSERT INTO BenchOrder VALUES ('JH001', 0)"));
        connection->execute(QStringLiteral("INSERT INTO BenchBalance VALUES ('001', 0)"));
        for (int g = 0; g < kGoods; ++g)
            goods << QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0'));
    }

    ~Database()
    {
        connection.reset();
        if (m_backend == Backend::Postgres)
            onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }

    std::unique_ptr<Connection> connection;
    QStringList goods;

private:
    void onServer(const QString& sql)
    {
        Connection server(m_server);
        QString error;
        if (!server.open(&error))
            throw std::runtime_error(error.toStdString());
        server.execute(sql);
    }

    Backend m_backend;
    QTemporaryDir m_folder;
    ConnectionParams m_server;
    QString m_name;
};

void BM_PostingToolkit(benchmark::State& state, Backend backend)
{
    Database database(backend);
    Connection& c = *database.connection;
    AdditiveUpsert stock(c, QStringLiteral("BenchStock"), {QStringLiteral("StoreNo"), QStringLiteral("GoodsNo")},
                         {QStringLiteral("Quantity")}, {QStringLiteral("Amount")});
    const QString balance = QStringLiteral("UPDATE BenchBalance SET ") + c.dialect().addMoney(QStringLiteral("Amount"))
                            + QStringLiteral(" WHERE AccNo=?");
    int flag = 0;
    for (auto _ : state) {
        RunTransactionStep(c, [&](Connection& step) {
            step.executeOne(kClaim, {1 - flag, QStringLiteral("JH001"), flag});
            for (const QString& goodsNo : database.goods)
                stock.add({QStringLiteral("01"), goodsNo}, {1.5}, {Currency::fromUnits(12345)});
            step.executeOne(balance, {step.dialect().moneyValue(Currency::fromUnits(246900)), QStringLiteral("001")});
        });
        flag = 1 - flag;
    }
    state.SetItemsProcessed(state.iterations());
}

// The same statements on bare Qt SQL: prepared once, bound and run, one transaction.
void BM_BareStatements(benchmark::State& state, Backend backend)
{
    Database database(backend);
    Connection& c = *database.connection;
    QSqlDatabase db = c.database();
    const AdditiveUpsert shape(c, QStringLiteral("BenchStock"), {QStringLiteral("StoreNo"), QStringLiteral("GoodsNo")},
                               {QStringLiteral("Quantity")}, {QStringLiteral("Amount")});
    QSqlQuery claim(db);
    QSqlQuery stock(db);
    QSqlQuery balance(db);
    QSqlQuery control(db);
    claim.prepare(kClaim);
    stock.prepare(shape.sql());
    balance.prepare(QStringLiteral("UPDATE BenchBalance SET ") + c.dialect().addMoney(QStringLiteral("Amount")) + QStringLiteral(" WHERE AccNo=?"));
    const QVariant amount = c.dialect().moneyValue(Currency::fromUnits(12345));
    const QVariant total = c.dialect().moneyValue(Currency::fromUnits(246900));
    int flag = 0;
    for (auto _ : state) {
        if (backend == Backend::Sqlite)
            control.exec(QStringLiteral("BEGIN IMMEDIATE"));
        else
            db.transaction();
        claim.bindValue(0, 1 - flag);
        claim.bindValue(1, QStringLiteral("JH001"));
        claim.bindValue(2, flag);
        if (!claim.exec() || claim.numRowsAffected() != 1)
            state.SkipWithError("the claim failed");
        for (const QString& goodsNo : database.goods) {
            stock.bindValue(0, QStringLiteral("01"));
            stock.bindValue(1, goodsNo);
            stock.bindValue(2, 1.5);
            stock.bindValue(3, amount);
            stock.exec();
            stock.next();
            benchmark::DoNotOptimize(stock.value(0));
            stock.finish();
        }
        balance.bindValue(0, total);
        balance.bindValue(1, QStringLiteral("001"));
        balance.exec();
        if (backend == Backend::Sqlite)
            control.exec(QStringLiteral("COMMIT"));
        else
            db.commit();
        flag = 1 - flag;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QList<Backend> backends{Backend::Sqlite};
    if (!qEnvironmentVariableIsEmpty("LUMORA_TEST_PG"))
        backends << Backend::Postgres;
    for (const Backend backend : backends) {
        const std::string suffix = backend == Backend::Sqlite ? "/Sqlite" : "/Postgres";
        benchmark::RegisterBenchmark(("BM_PostingToolkit" + suffix).c_str(), BM_PostingToolkit, backend)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_BareStatements" + suffix).c_str(), BM_BareStatements, backend)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
