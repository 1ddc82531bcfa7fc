/*
 * Checks the table registry at three levels: what it knows about names, types and keys, how it
 * parses portable SQL and converts values, and whether the DDL built from it works in a live
 * database. The first two tests need no connection. The backend tests create the account tables
 * and the catalogue table through conn(), then compare what the engine reports with the registry
 * by position and name. After that they read seed rows and try statements the constraints must
 * refuse. Those refusals depend on the seed rows and on two rows inserted just before them.
 */
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "accountdb/AccountDatabase.h"
#include "accountdb/Schema.h"
#include "platform/db/DbAdmin.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora::accountdb;
using lumora::db::Backend;
using lumora::db::DbErrorKind;
using lumora::db::DbException;

namespace {

TEST(Schema, KnowsEveryTableWithCanonicalSpellingAndType)
{
    const Schema& schema = Schema::account();
    for (const char* name : {"JBUser", "JBOrgan", "JBBill", "XTUserLog", "XTSqlData", "XTSqlField", "XTFCondition", "XTFilterTemp",
                             "XTModule", "XTModuleGroup", "XTSysRight", "XTGroupRight", "XTOPRight", "XTTables", "XTUpgrade",
                             "XTReport", "FZOAInfo"}) {
        // The key is lowered while the expected name keeps its capitals, so a pass shows that
        // lookup ignores case and that the registry returns its own spelling. The null check is an
        // ASSERT because the next lines dereference the pointer.
        const Table* table = schema.table(QString::fromLatin1(name).toLower());
        ASSERT_NE(table, nullptr) << name;
        EXPECT_EQ(table->name.toStdString(), name);
        EXPECT_FALSE(table->columns.isEmpty()) << name;
    }
    EXPECT_EQ(schema.table(QStringLiteral("AccountInfo")), nullptr) << "the catalogue has a schema of its own";
    EXPECT_NE(Schema::catalogue().table(QStringLiteral("accountinfo")), nullptr);

    struct Case {
        const char* table;
        const char* lower;
        const char* canonical;
        ColumnType type;
    };
    // Spellings such as GropName and SendOperaterID are the real column names; tidying them here
    // or in the schema breaks the match.
    const Case cases[] = {
        {"xtsqlfield", "sqcfieldname", "SqCFieldName", ColumnType::Text},
        {"xtsqlfield", "clientvisibleflag", "ClientVisibleFlag", ColumnType::Integer},
        {"jborgan", "organno", "OrganNO", ColumnType::Text},
        {"xtmodulegroup", "gropname", "GropName", ColumnType::Text},
        {"xtreport", "report", "Report", ColumnType::Blob},
        {"xtuserlog", "actiondate", "ActionDate", ColumnType::DateTime},
        {"fzoainfo", "sendoperaterid", "SendOperaterID", ColumnType::Text},
        {"xtupgrade", "proceviewsql", "ProceViewSQL", ColumnType::Text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower);
        EXPECT_EQ(schema.canonicalColumnName(QString::fromLatin1(c.table), QString::fromLatin1(c.lower)).toStdString(), c.canonical);
        EXPECT_EQ(schema.table(QString::fromLatin1(c.table))->column(QString::fromLatin1(c.lower))->type, c.type);
    }
    // An unknown column comes back exactly as passed in, neither empty nor an error.
    EXPECT_EQ(schema.canonicalColumnName(QStringLiteral("JBUser"), QStringLiteral("NotAColumn")), QStringLiteral("NotAColumn"));
    EXPECT_EQ(Schema::catalogue().table(QStringLiteral("AccountInfo"))->column(QStringLiteral("cpricex"))->type, ColumnType::Double);

    // List equality includes order, so DataNo has to come before SerialNo in the composite key.
    EXPECT_EQ(schema.table(QStringLiteral("XTSqlField"))->primaryKey, (QStringList{QStringLiteral("DataNo"), QStringLiteral("SerialNo")}));
    EXPECT_EQ(schema.table(QStringLiteral("JBUser"))->primaryKey, QStringList{QStringLiteral("UserNo")});
    const Column* logNo = schema.table(QStringLiteral("XTUserLog"))->column(QStringLiteral("LogNo"));
    EXPECT_TRUE(logNo->identity);
    EXPECT_EQ(schema.table(QStringLiteral("XTUserLog"))->primaryKey, QStringList{QStringLiteral("LogNo")});
}

TEST(Schema, RoundsMoneyBeforeWriting)
{
    // The semicolon inside the leading comment must not end a statement. Splitting there would
    // break the CREATE TABLE text and the count of two statements expected below.
    const Schema schema = Schema::fromPortableSql(QStringLiteral(
        "-- a note; with a semicolon\nCREATE TABLE Doc (\n  OrderNo VARCHAR(20) NOT NULL,\n  Amount {money},\n  Qty DOUBLE PRECISION,\n"
        "  PRIMARY KEY (OrderNo)\n);\nCREATE INDEX IX_Doc ON Doc (Amount);"));
    ASSERT_NE(schema.table(QStringLiteral("doc")), nullptr);
    EXPECT_EQ(schema.table(QStringLiteral("doc"))->primaryKey, QStringList{QStringLiteral("OrderNo")});
    EXPECT_EQ(schema.table(QStringLiteral("doc"))->column(QStringLiteral("amount"))->type, ColumnType::Money);
    // Money keeps four decimals, so 1.23455 becomes 1.2346. The column is passed as "amount"
    // although it is declared "Amount", so this path ignores case too.
    EXPECT_DOUBLE_EQ(schema.storableValue(QStringLiteral("Doc"), QStringLiteral("amount"), 1.23455).toDouble(), 1.2346);
    // A negative half goes away from zero: -2.00005 gives -2.0001, where rounding halves upwards
    // would give -2.0000.
    EXPECT_DOUBLE_EQ(schema.storableValue(QStringLiteral("Doc"), QStringLiteral("Amount"), -2.00005).toDouble(), -2.0001);
    // A null stays null instead of turning into 0.
    EXPECT_TRUE(schema.storableValue(QStringLiteral("Doc"), QStringLiteral("Amount"), QVariant()).isNull());
    // Rounding depends on the column type: the same 1.23455 keeps its fifth decimal in a DOUBLE
    // PRECISION column.
    EXPECT_DOUBLE_EQ(schema.storableValue(QStringLiteral("Doc"), QStringLiteral("Qty"), 1.23455).toDouble(), 1.23455);
    // One parsed schema yields DDL for either engine; {money} becomes REAL for SQLite and
    // NUMERIC(18,4) for PostgreSQL.
    const QStringList sqlite = schema.statements(lumora::db::Dialect::forBackend(Backend::Sqlite));
    const QStringList postgres = schema.statements(lumora::db::Dialect::forBackend(Backend::Postgres));
    ASSERT_EQ(sqlite.size(), 2);
    EXPECT_TRUE(sqlite.first().contains(QLatin1String("Amount REAL")));
    EXPECT_TRUE(postgres.first().contains(QLatin1String("Amount NUMERIC(18,4)")));
}

// TEST_P needs a fixture class of its own name; the connection comes from the base class.
class AccountSchemaTest : public lumora::test::BackendTest {};

// The DDL runs on both engines and the tables there have exactly the registry's columns.
TEST_P(AccountSchemaTest, CreatesTheSchemaWithSeedRowsAndConstraints)
{
    CreateAccountDatabase(conn());
    EnsureCatalogueTable(conn());
    // The repeated call must succeed with the table already there.
    EnsureCatalogueTable(conn());
    for (const Schema* schema : {&Schema::account(), &Schema::catalogue()}) {
        for (const Table& table : schema->tables()) {
            SCOPED_TRACE(table.name.toStdString());
            // The condition 1=2 returns no rows, yet the result still describes the columns, so
            // tables without data can be checked too.
            const QSqlRecord record = conn().exec(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table.name)).record();
            // Sizes must agree before the loop indexes both lists with the same i. A mismatch ends
            // the whole test, refusals included.
            ASSERT_EQ(record.count(), table.columns.size());
            // PostgreSQL folds unquoted names to lower case, so the reported name is mapped to the
            // registry's spelling before comparing.
            for (int i = 0; i < record.count(); ++i)
                EXPECT_EQ(schema->canonicalColumnName(table.name, record.fieldName(i)), table.columns.at(i).name);
        }
    }

    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UserCode FROM JBUser WHERE SystemFlag=1 AND Password=''")).toString(),
              QStringLiteral("system"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString(), QStringLiteral("1111"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT PreNo FROM JBBill WHERE BillName='JHOrder'")).toString(), QStringLiteral("CG"));
    EXPECT_EQ(lumora::db::GetDatabaseVersion(conn()), lumora::accountdb::ProgramVersion());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTSysRight WHERE SysFlag=1")).toInt(), 1);
    // Every table of the account set is listed for copying and emptying.
    for (const Table& table : Schema::account().tables())
        EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT 1 FROM XTTables WHERE TableName=?"), {table.name}).isValid()) << table.name.toStdString();

    struct Refusal {
        const char* what;
        const char* sql;
        DbErrorKind kind;
    };
    // Each statement is meant to break one rule. The first uses the new number 002 with the taken
    // code "system", and the last uses the new number 2 with the taken name "A", so the key itself
    // does not collide.
    const Refusal refusals[] = {
        {"duplicate operator code", "INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('002', 'system', 'x')", DbErrorKind::UniqueViolation},
        {"right of a missing operator", "INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('999', 1, '01')", DbErrorKind::ForeignKeyViolation},
        {"operator holding rights", "DELETE FROM JBUser WHERE UserNo='001'", DbErrorKind::ForeignKeyViolation},
        {"duplicate counter", "INSERT INTO JBBill (BillName) VALUES ('JHOrder')", DbErrorKind::UniqueViolation},
        {"duplicate account-set name", "INSERT INTO AccountInfo (AccountNo, AccountName, DBName) VALUES (2, 'A', 'B')", DbErrorKind::UniqueViolation},
    };
    // These two rows must exist before the loop: the right refers to operator 001, whose deletion
    // is then refused, and account set "A" is the name the last case repeats. The first insert
    // also differs from the refused one for 999 only in the operator.
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('001', 1, '01')"));
    conn().execute(QStringLiteral("INSERT INTO AccountInfo (AccountNo, AccountName, DBName) VALUES (1, 'A', 'Pruk3')"));
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // An accepted statement is recorded as a failure without stopping the loop, so the
        // remaining cases still run. The error kind is compared rather than the message, which
        // lets one table of cases serve both engines.
        try {
            conn().execute(QString::fromUtf8(r.sql));
            ADD_FAILURE() << "accepted";
        } catch (const DbException& e) {
            EXPECT_EQ(e.kind(), r.kind) << e.what();
        }
    }
    // The insert above left OrderNoLength out, so the 4 is a value the database filled in.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OrderNoLength FROM AccountInfo WHERE AccountNo=1")).toInt(), 4);
}

LUMORA_INSTANTIATE_BACKENDS(AccountSchemaTest);

} // namespace
