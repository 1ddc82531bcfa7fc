/*
 * Opens and prepares a SQLite file first and then, when a server is named, a PostgreSQL database
 * of its own, created through a short-lived admin connection and dropped by the destructor.
 */
#include "bench/support/BenchDatabases.h"

#include <QUuid>

namespace lumora::bench {

bool BenchDatabases::open(const std::function<void(db::Connection&)>& prepare)
{
    m_sqlite = std::make_unique<db::Connection>(db::ConnectionParams::sqliteFile(m_folder.filePath(QStringLiteral("bench.db"))));
    if (!m_sqlite->open())
        return false;
    prepare(*m_sqlite);
    const QString server = qEnvironmentVariable("LUMORA_TEST_PG");
    if (server.isEmpty())
        return true;
    QString host;
    int port = 5432;
    db::splitHostPort(server, &host, &port);
    m_admin = db::ConnectionParams::postgres(host, port, QStringLiteral("postgres"), QStringLiteral("adm"), QStringLiteral("admpsw"));
    m_pgDatabase = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
        db::Connection admin(m_admin);
        if (!admin.open())
            return false;
        // A database name cannot be a bound value, so it goes into the text; above it was built
        // from a fixed prefix and hex digits.
        admin.execute(QStringLiteral("CREATE DATABASE %1").arg(m_pgDatabase));
    }
    m_postgres = std::make_unique<db::Connection>(m_admin.withDatabase(m_pgDatabase));
    if (!m_postgres->open())
        return false;
    prepare(*m_postgres);
    return true;
}

BenchDatabases::~BenchDatabases()
{
    // Both connections are let go before the drop; as members they would otherwise outlive this
    // body.
    m_sqlite.reset();
    m_postgres.reset();
    if (m_pgDatabase.isEmpty())
        return;
    db::Connection admin(m_admin);
    if (admin.open())
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
}

} // namespace lumora::bench
