#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// A fresh, empty database of its own, dropped again when the object goes.
class ScratchDatabase {
public:
    explicit ScratchDatabase(db::Backend backend);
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
