#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "platform/db/Connection.h"

namespace lumora::bench {

// The databases a benchmark runs on: a SQLite file in a temporary folder always, and a PostgreSQL
// database when LUMORA_TEST_PG=host:port names a server (login adm/admpsw), dropped again at the end.
class BenchDatabases {
public:
    // Opens them and prepares each; false when one cannot be opened.
    bool open(const std::function<void(db::Connection&)>& prepare);
    ~BenchDatabases();

    db::Connection* sqlite() const { return m_sqlite.get(); }
    // Null without a server.
    db::Connection* postgres() const { return m_postgres.get(); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<db::Connection> m_sqlite;
    std::unique_ptr<db::Connection> m_postgres;
    db::ConnectionParams m_admin;
    QString m_pgDatabase;
};

} // namespace lumora::bench
