#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/db/Connection.h"

namespace lumora::db {
inline void PrintTo(Backend backend, std::ostream* os) { *os << backendName(backend).toStdString(); }
} // namespace lumora::db

namespace lumora::test {

// The PostgreSQL server the test command started ("host:port" in LUMORA_TEST_PG, login adm/admpsw).
// Returns false with the reason when there is none.
bool postgresServer(QString* host, int* port, QString* why = nullptr);

// Connection parameters of a database on the backend's server (PostgreSQL) or in `folder` (SQLite).
db::ConnectionParams serverParams(db::Backend backend, const QString& database, const QString& folder);

// On PostgreSQL, the name of the template database of `key` (its letters and digits), made once per
// server: the first caller runs `make`, which creates the database of the name it is given through
// the server connection it is given; the others wait on a server-wide lock and find it made. A
// failed `make` leaves no template behind and throws std::runtime_error.
QString PostgresTemplate(const QString& key, const std::function<void(db::Connection& server, const QString& name)>& make);

// What a new scratch database holds, made by `fill` on its first connection. On PostgreSQL `fill`
// runs once per server into a template (`key` names what it makes) that each scratch copies.
struct ScratchContent {
    QString key;
    std::function<void(db::Connection&)> fill;
};

// A fresh database of its own, empty or holding `content`, dropped again when the object goes.
class ScratchDatabase {
public:
    explicit ScratchDatabase(db::Backend backend, const ScratchContent& content = {});
    ~ScratchDatabase();

    db::Backend backend() const { return m_backend; }
    const QString& name() const { return m_name; }
    // The folder a test may write files into (the SQLite database lives there too).
    QString folder() const { return m_folder.path(); }
    db::ConnectionParams params() const;
    // A new open connection to the database; fails the test when it cannot open.
    std::unique_ptr<db::Connection> connect() const;

private:
    db::Backend m_backend;
    QTemporaryDir m_folder;
    QString m_name;
};

// Base of suites that run each case on SQLite and on PostgreSQL. Without a PostgreSQL server the
// PostgreSQL cases are skipped with a message, or fail when LUMORA_REQUIRE_PG=1 (the test command
// and CI set it).
class BackendTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a scratch database of the suite holds when the case starts (nothing unless a suite says).
    virtual ScratchContent scratchContent() const { return {}; }

    db::Backend backend() const { return GetParam(); }
    ScratchDatabase& scratch() { return *m_scratch; }
    db::Connection& conn() { return *m_connection; }

private:
    std::unique_ptr<ScratchDatabase> m_scratch;
    std::unique_ptr<db::Connection> m_connection;
};

std::string backendCaseName(const ::testing::TestParamInfo<db::Backend>& info);

} // namespace lumora::test

#define LUMORA_INSTANTIATE_BACKENDS(Suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                                          \
                             ::testing::Values(::lumora::db::Backend::Sqlite, ::lumora::db::Backend::Postgres),       \
                             ::lumora::test::backendCaseName)
