#include <gtest/gtest.h>

#include <QSqlRecord>

#include "platform/db/Connection.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora::db;
using lumora::test::BackendTest;

namespace {

class StatementCacheTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("CREATE TABLE JBUnit (UnitNo VARCHAR(10) PRIMARY KEY, UnitName VARCHAR(40) NOT NULL UNIQUE)"));
        for (const char* no : {"01", "02", "03", "04"})
            conn().execute(kInsert, {QString::fromLatin1(no), QStringLiteral("单位") + QString::fromLatin1(no)});
    }

    // On PostgreSQL, the statements this session holds prepared on the server.
    int serverStatements()
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt();
    }

    const QString kInsert = QStringLiteral("INSERT INTO JBUnit (UnitNo, UnitName) VALUES (?, ?)");
    const QString kName = QStringLiteral("SELECT UnitName FROM JBUnit WHERE UnitNo=?");
};

TEST_P(StatementCacheTest, StatementRunAgainIsPreparedOnceAndGivesItsOwnResults)
{
    const quint64 before = conn().preparedCount();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(conn().scalar(kName, {QStringLiteral("02")}).toString(), QStringLiteral("单位02"));
        EXPECT_FALSE(conn().scalar(kName, {QStringLiteral("99")}).isValid());
        EXPECT_EQ(conn().execute(QStringLiteral("UPDATE JBUnit SET UnitName=UnitName WHERE UnitNo>=?"), {QStringLiteral("03")}), 2);
        EXPECT_EQ(conn().execute(QStringLiteral("UPDATE JBUnit SET UnitName=UnitName WHERE UnitNo>=?"), {QStringLiteral("05")}), 0);
    }
    // SQLite prepares in the process, each time.
    EXPECT_EQ(conn().preparedCount() - before, conn().backend() == Backend::Postgres ? 2u : 12u);

    // A statement a caller holds is not run again under it: the same text runs apart meanwhile.
    const QString from = QStringLiteral("SELECT UnitNo FROM JBUnit WHERE UnitNo>=? ORDER BY UnitNo");
    CachedQuery held = conn().cached(from);
    ASSERT_TRUE(held.run({QStringLiteral("02")}).next());
    EXPECT_EQ(conn().scalar(from, {QStringLiteral("04")}).toString(), QStringLiteral("04"));
    EXPECT_EQ(held.query().value(0).toString(), QStringLiteral("02"));
    QSqlQuery& rows = held.run({QStringLiteral("03")});
    QStringList read;
    while (rows.next())
        read << rows.value(0).toString();
    EXPECT_EQ(read, (QStringList{QStringLiteral("03"), QStringLiteral("04")}));
}

TEST_P(StatementCacheTest, FailedStatementDoesNotPoisonLaterUse)
{
    EXPECT_EQ(conn().scalar(kName, {QStringLiteral("01")}).toString(), QStringLiteral("单位01"));
    // Failing inside a transaction (on PostgreSQL the transaction is then aborted) and rolled back.
    {
        Transaction tx(conn());
        conn().execute(kInsert, {QStringLiteral("05"), QStringLiteral("五")});
        EXPECT_THROW(conn().execute(kInsert, {QStringLiteral("06"), QStringLiteral("五")}), DbException);
    }
    EXPECT_EQ(conn().execute(kInsert, {QStringLiteral("06"), QStringLiteral("六")}), 1);
    EXPECT_EQ(conn().scalar(kName, {QStringLiteral("06")}).toString(), QStringLiteral("六"));
    EXPECT_FALSE(conn().scalar(kName, {QStringLiteral("05")}).isValid());

    // Undone to a savepoint, the transaction goes on with the same statements.
    {
        Transaction tx(conn());
        {
            Savepoint savepoint(conn());
            EXPECT_THROW(conn().execute(kInsert, {QStringLiteral("07"), QStringLiteral("六")}), DbException);
            savepoint.rollback();
        }
        EXPECT_EQ(conn().execute(kInsert, {QStringLiteral("07"), QStringLiteral("七")}), 1);
        EXPECT_EQ(conn().scalar(kName, {QStringLiteral("07")}).toString(), QStringLiteral("七"));
        tx.commit();
    }
    EXPECT_EQ(conn().scalar(kName, {QStringLiteral("07")}).toString(), QStringLiteral("七"));

    // Prepared inside a transaction that rolled back, a statement stays usable.
    const QString count = QStringLiteral("SELECT COUNT(*) FROM JBUnit WHERE UnitNo<>?");
    {
        Transaction tx(conn());
        EXPECT_EQ(conn().scalar(count, {QStringLiteral("x")}).toInt(), 6);
    }
    EXPECT_EQ(conn().scalar(count, {QStringLiteral("01")}).toInt(), 5);
}

TEST_P(StatementCacheTest, BoundedClearedOnCloseAndSafeAfterSchemaChanges)
{
    for (int i = 0; i < Connection::kStatementCacheSize + 10; ++i)
        conn().scalar(QStringLiteral("SELECT %1 FROM JBUnit WHERE UnitNo=?").arg(i), {QStringLiteral("01")});
    const bool kept = conn().backend() == Backend::Postgres;
    EXPECT_EQ(conn().cachedStatementCount(), kept ? Connection::kStatementCacheSize : 0);
    if (kept) {
        EXPECT_EQ(serverStatements(), Connection::kStatementCacheSize);
        // The oldest went first: running it again prepares it again.
        const quint64 before = conn().preparedCount();
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT %1 FROM JBUnit WHERE UnitNo=?").arg(Connection::kStatementCacheSize + 9),
                                {QStringLiteral("01")})
                      .toInt(),
                  Connection::kStatementCacheSize + 9);
        EXPECT_EQ(conn().preparedCount(), before);
        conn().scalar(QStringLiteral("SELECT 0 FROM JBUnit WHERE UnitNo=?"), {QStringLiteral("01")});
        EXPECT_EQ(conn().preparedCount(), before + 1);
    }

    // A schema change on this connection: the statement sees the table as it now is.
    const QString all = QStringLiteral("SELECT * FROM JBUnit WHERE UnitNo=?");
    {
        CachedQuery select = conn().cached(all);
        EXPECT_EQ(select.run({QStringLiteral("01")}).record().count(), 2);
    }
    conn().execute(QStringLiteral("ALTER TABLE JBUnit ADD COLUMN Memo VARCHAR(20)"));
    {
        CachedQuery select = conn().cached(all);
        EXPECT_EQ(select.run({QStringLiteral("01")}).record().count(), 3);
    }
    // Another workstation's schema change: at worst one failure, then the statement as it now is.
    // (Qt's SQLite driver cannot follow a table another connection changed under any statement.)
    if (kept) {
        Connection other(conn().params());
        ASSERT_TRUE(other.open());
        EXPECT_EQ(other.scalar(all, {QStringLiteral("01")}).toString(), QStringLiteral("01"));
        conn().execute(QStringLiteral("ALTER TABLE JBUnit ADD COLUMN Memo2 VARCHAR(20)"));
        const auto columns = [&] {
            CachedQuery select = other.cached(all);
            return select.run({QStringLiteral("01")}).record().count();
        };
        try {
            columns();
        } catch (const DbException&) {
        }
        EXPECT_EQ(columns(), 4);
    }

    conn().close();
    EXPECT_EQ(conn().cachedStatementCount(), 0);
    ASSERT_TRUE(conn().open());
    EXPECT_EQ(conn().scalar(kName, {QStringLiteral("04")}).toString(), QStringLiteral("单位04"));
    if (conn().backend() == Backend::Postgres) {
        EXPECT_EQ(serverStatements(), 1);
    }
}

LUMORA_INSTANTIATE_BACKENDS(StatementCacheTest);

} // namespace
