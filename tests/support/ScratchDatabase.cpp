/*
 * Gives each test a database of its own and removes it afterwards. On SQLite that is a file in a
 * temporary folder, filled anew each time. On PostgreSQL the content is made once into a template
 * database, under a server-wide lock, and each scratch database is created as a copy of it.
 * BackendTest ties this to a test case: SetUp creates the database and opens a connection, and
 * TearDown releases them in the opposite order.
 */
#include "tests/support/ScratchDatabase.h"

#include <QDir>
#include <QUuid>

namespace lumora::test {

namespace {
const QString kPgUser = QStringLiteral("adm");
const QString kPgPassword = QStringLiteral("admpsw");

// An open connection to the server's "postgres" database.
std::unique_ptr<db::Connection> connectToServer()
{
    QString host;
    int port = 0;
    QString why;
    if (!postgresServer(&host, &port, &why))
        throw std::runtime_error(why.toStdString());
    auto admin = std::make_unique<db::Connection>(db::ConnectionParams::postgres(host, port, QStringLiteral("postgres"), kPgUser, kPgPassword));
    if (!admin->open(&why))
        throw std::runtime_error(why.toStdString());
    return admin;
}

void runOnServer(const QString& sql)
{
    // The temporary connection lasts for this one statement, so no session to "postgres" is left
    // behind.
    connectToServer()->execute(sql);
}
} // namespace

bool postgresServer(QString* host, int* port, QString* why)
{
    const QString address = qEnvironmentVariable("LUMORA_TEST_PG");
    if (address.isEmpty()) {
        if (why)
            *why = QStringLiteral("LUMORA_TEST_PG is not set: start the tests with scripts/test.sh");
        return false;
    }
    db::splitHostPort(address, host, port);
    return true;
}

db::ConnectionParams serverParams(db::Backend backend, const QString& database, const QString& folder)
{
    if (backend == db::Backend::Sqlite)
        return db::ConnectionParams::sqliteFile(QDir(folder).filePath(database + QStringLiteral(".db")));
    QString host;
    int port = 0;
    postgresServer(&host, &port);
    return db::ConnectionParams::postgres(host, port, database, kPgUser, kPgPassword);
}

QString PostgresTemplate(const QString& key, const std::function<void(db::Connection& server, const QString& name)>& make)
{
    const std::unique_ptr<db::Connection> server = connectToServer();
    db::Connection& admin = *server;
    // PostgreSQL folds unquoted names to lower case, while the lookup in pg_database compares
    // exactly. A key "Demo" therefore has to become lumora_tpl_demo here, or the template would
    // never be found again.
    const QString name = QStringLiteral("lumora_tpl_") + key.toLower();
    // Advisory locks belong to the database they are taken in: every caller takes it in "postgres".
    // It ends with the session, however the caller ends. Making a template (restoring the
    // demonstration set) may take longer than the sessions' lock wait on a loaded machine: the
    // others wait for it as long as it takes.
    admin.execute(QStringLiteral("SET lock_timeout TO 0"));
    admin.scalar(QStringLiteral("SELECT pg_advisory_lock(hashtext('lumora test templates'))"));
    // The lookup comes after the lock, so a caller that waited sees the template its predecessor
    // finished and skips the making.
    if (!admin.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname=?"), {name}).isValid()) {
        // Made under another name and renamed when whole: a run killed half-way leaves no template
        // that looks made.
        const QString part = name + QStringLiteral("_part");
        // Clears what a run killed during the making may have left, since CREATE DATABASE fails on
        // an existing name.
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(part));
        try {
            make(admin, part);
        } catch (...) {
            // The half-made database is dropped before the error goes on to the caller. The lock
            // needs no release here, because the session ends as the stack unwinds.
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(part));
            throw;
        }
        admin.execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(part, name));
    }
    admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(hashtext('lumora test templates'))"));
    return name;
}

// The name is "t_" and 16 hex digits of a random UUID. It starts with a letter and has no hyphens,
// so it can stand unquoted in the SQL below.
ScratchDatabase::ScratchDatabase(db::Backend backend, const ScratchContent& content)
    : m_backend(backend)
    , m_name(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16))
{
    if (backend == db::Backend::Sqlite) {
        if (content.fill)
            content.fill(*connect());
        return;
    }
    if (!content.fill) {
        runOnServer(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        return;
    }
    const QString templateName = PostgresTemplate(content.key, [&](db::Connection& server, const QString& name) {
        server.execute(QStringLiteral("CREATE DATABASE %1").arg(name));
        // Filling needs a second connection, because a PostgreSQL session is bound to one
        // database. It goes out of scope with this lambda, before the rename, which PostgreSQL
        // refuses while other sessions use the database.
        db::Connection filled(serverParams(db::Backend::Postgres, name, QString()));
        QString error;
        if (!filled.open(&error))
            throw std::runtime_error(error.toStdString());
        content.fill(filled);
    });
    runOnServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templateName));
}

ScratchDatabase::~ScratchDatabase()
{
    // The SQLite file needs no drop: it is removed together with the temporary folder.
    if (m_backend != db::Backend::Postgres)
        return;
    // An exception leaving a destructor would end the whole test program, so a failed drop is
    // reported as a test failure instead. FORCE ends sessions a case left open, which would
    // otherwise block the drop.
    try {
        runOnServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "could not drop " << m_name.toStdString() << ": " << e.what();
    }
}

db::ConnectionParams ScratchDatabase::params() const
{
    return serverParams(m_backend, m_name, m_folder.path());
}

std::unique_ptr<db::Connection> ScratchDatabase::connect() const
{
    auto connection = std::make_unique<db::Connection>(params());
    QString error;
    // ADD_FAILURE does not stop the test, so the caller still receives the connection, unopened.
    if (!connection->open(&error))
        ADD_FAILURE() << "cannot open " << m_name.toStdString() << ": " << error.toStdString();
    return connection;
}

void BackendTest::SetUp()
{
    if (backend() == db::Backend::Postgres) {
        QString host, why;
        int port = 0;
        if (!postgresServer(&host, &port, &why)) {
            // FAIL and GTEST_SKIP both return from SetUp, leaving scratch and connection null. A
            // derived SetUp has to check for this before it calls conn() or scratch().
            if (qEnvironmentVariableIntValue("LUMORA_REQUIRE_PG") != 0)
                FAIL() << why.toStdString();
            GTEST_SKIP() << why.toStdString();
        }
    }
    m_scratch = std::make_unique<ScratchDatabase>(backend(), scratchContent());
    m_connection = m_scratch->connect();
}

void BackendTest::TearDown()
{
    // The connection closes before the database it uses is removed.
    m_connection.reset();
    m_scratch.reset();
}

std::string backendCaseName(const ::testing::TestParamInfo<db::Backend>& info)
{
    return info.param == db::Backend::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace lumora::test
