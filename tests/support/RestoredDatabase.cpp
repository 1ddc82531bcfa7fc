#include "tests/support/RestoredDatabase.h"

#include <gtest/gtest.h>

#include <QUuid>

#include "accountdb/Schema.h"
#include "platform/db/DbAdmin.h"

namespace lumora::test {

RestoredDatabase::RestoredDatabase(db::Connection& server, const QString& file, const QString& prefix)
    : m_server(server)
    , m_name(prefix + QStringLiteral("_") + QUuid::createUuid().toString(QUuid::Id128).left(10))
{
    QString error;
    const bool restored = db::RestoreDatabase(server, file, m_name, accountdb::Schema::account().statementsFor(), &error);
    EXPECT_TRUE(restored) << file.toStdString() << ": " << error.toStdString();
    m_connection = std::make_unique<db::Connection>(db::databaseParams(server.params(), m_name));
    if (restored) {
        EXPECT_TRUE(m_connection->open(&error)) << error.toStdString();
    }
}

RestoredDatabase::~RestoredDatabase()
{
    m_connection.reset();
    try {
        // FORCE: a test that failed half-way may leave a session of its own behind.
        if (m_server.backend() == db::Backend::Postgres)
            m_server.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name.toLower()));
        else if (db::DatabaseExists(m_server, m_name))
            db::DropDatabase(m_server, m_name);
    } catch (const std::exception& failure) {
        ADD_FAILURE() << "the restored database stays behind: " << failure.what();
    }
}

} // namespace lumora::test
