#include "tests/support/RestoredDatabase.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>

#include "accountdb/Schema.h"
#include "platform/db/DbAdmin.h"
#include "tests/support/ScratchDatabase.h"

namespace lumora::test {

namespace {

// On PostgreSQL a file is restored once per server into a template named after its contents and
// the schema; each test copies the template, a tenth of the time a restore takes.
bool restoreFromTemplate(db::Connection& server, const QString& file, const QString& name, QString* error)
{
    const db::SchemaStatements schema = accountdb::Schema::account().statementsFor();
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = file + QStringLiteral(": ") + source.errorString();
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&source);
    hash.addData(schema(server.dialect()).join(QLatin1Char('\n')).toUtf8());
    try {
        const QString templateName =
            PostgresTemplate(QStringLiteral("file_") + QString::fromLatin1(hash.result().toHex().left(16)), [&](db::Connection& admin, const QString& made) {
                QString why;
                if (!db::RestoreDatabase(admin, file, made, schema, &why))
                    throw std::runtime_error(why.toStdString());
            });
        server.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db::serverDatabaseName(db::Backend::Postgres, name), templateName));
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
    return true;
}

} // namespace

RestoredDatabase::RestoredDatabase(db::Connection& server, const QString& file, const QString& prefix)
    : m_server(server)
    , m_name(prefix + QStringLiteral("_") + QUuid::createUuid().toString(QUuid::Id128).left(10))
{
    QString error;
    const bool restored = server.backend() == db::Backend::Postgres
                              ? restoreFromTemplate(server, file, m_name, &error)
                              : db::RestoreDatabase(server, file, m_name, accountdb::Schema::account().statementsFor(), &error);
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
