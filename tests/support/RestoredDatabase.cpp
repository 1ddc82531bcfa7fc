#include "tests/support/RestoredDatabase.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>

#include "accountdb/Schema.h"
#include "platform/db/DbAdmin.h"

namespace lumora::test {

namespace {

// On PostgreSQL a file is restored once per server into a template database named after its
// contents and the schema; each test then copies that template, which takes a tenth of the time a
// restore takes. The templates are made one at a time under a server-wide lock (advisory locks
// belong to a database, so it is taken on "postgres").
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
    const QString templateName = QStringLiteral("lumora_tpl_") + QString::fromLatin1(hash.result().toHex().left(16));

    db::Connection admin(db::databaseParams(server.params(), QStringLiteral("postgres")));
    if (!admin.open(error))
        return false;
    try {
        admin.scalar(QStringLiteral("SELECT pg_advisory_lock(hashtext('lumora test templates'))"));
        bool made = db::DatabaseExists(admin, templateName);
        if (!made) {
            made = db::RestoreDatabase(admin, file, templateName, schema, error);
            if (!made)
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(templateName));
        }
        admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(hashtext('lumora test templates'))"));
        if (!made)
            return false;
        admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db::serverDatabaseName(db::Backend::Postgres, name), templateName));
    } catch (const db::DbException& failure) {
        *error = failure.errorText();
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
