/*
 * Runs the database helpers against an account database, once for each instantiated backend. SetUp
 * adds an operator whose code and name contain a quote, and the tests look it up to show that
 * values are bound and not pasted into the statement. Table and column names cannot be bound, so
 * the helpers must refuse malformed ones with DbException. The expectations also rely on rows the
 * account database already has, such as user 001 and the registered modules.
 */
#include <gtest/gtest.h>

#include "framework/dbhelpers/DbHelpers.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using lumora::db::DbException;

namespace {

class DbHelpersTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        test::AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the insert would still run, with no database prepared for it.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password) VALUES (?, ?, ?, ?)"),
                       {QStringLiteral("1001000001"), QStringLiteral("o'k"), QStringLiteral("O'Brien"), QStringLiteral("x")});
    }
};

TEST_P(DbHelpersTest, MetadataAndExistenceQueries)
{
    const QDateTime server = GetServerTime(conn());
    EXPECT_TRUE(server.isValid());
    // The server's own local time, which on PostgreSQL follows the server's time zone.
    QDateTime expected = QDateTime::currentDateTime();
    // PostgreSQL gives its zone as seconds east of UTC, for example 28800 for UTC+8. Adding them
    // to the current UTC time gives the clock reading in the server's zone.
    if (backend() == db::Backend::Postgres) {
        const int offset = conn().scalar(QStringLiteral("SELECT CAST(EXTRACT(TIMEZONE FROM now()) AS INTEGER)")).toInt();
        expected = QDateTime::currentDateTimeUtc().addSecs(offset);
        // Keeps the clock reading but drops the UTC mark. secsTo compares instants, so a value
        // still marked as UTC would be off by the local zone's offset.
        expected = QDateTime(expected.date(), expected.time());
    }
    // Two minutes either way allow for the time the queries take and for clocks that differ
    // slightly.
    EXPECT_LT(qAbs(server.secsTo(expected)), 120);

    EXPECT_EQ(GetModuleName(conn(), QStringLiteral("frmUserInfo")), QStringLiteral("操作员及权限"));
    EXPECT_EQ(GetModuleName(conn(), QStringLiteral("CostPriceView")), QString()) << "registered, but not a main module";
    // Pasted into the statement, this text would make the condition true for every row; bound, it
    // is a name that no module has.
    EXPECT_EQ(GetModuleName(conn(), QStringLiteral("x' OR '1'='1")), QString());

    // A composite key comes back in one string, joined by a comma without a space. Table names
    // match in another case, and the last query gives empty text instead of an exception.
    EXPECT_EQ(GetPrimaryKeyColumns(conn(), QStringLiteral("XTSqlField")), QStringLiteral("DataNo,SerialNo"));
    EXPECT_EQ(GetPrimaryKeyColumns(conn(), QStringLiteral("jbuser")), QStringLiteral("UserNo"));
    EXPECT_EQ(GetPrimaryKeyColumns(conn(), QStringLiteral("XTFilterTemp")), QString());

    struct Case {
        const char* table;
        const char* column;
        bool table_exists;
        bool column_exists;
    };
    // The last case asks for a column of a table that does not exist: the answer is false, not an
    // error.
    const Case cases[] = {
        {"JBUser", "UserCode", true, true},
        {"jbuser", "usercode", true, true},
        {"JBUser", "Nothing", true, false},
        {"NoTable", "UserCode", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(TableExists(conn(), QString::fromLatin1(c.table)), c.table_exists);
        EXPECT_EQ(ColumnExists(conn(), QString::fromLatin1(c.table), QString::fromLatin1(c.column)), c.column_exists);
    }

    EXPECT_TRUE(RecordExists(conn(), QStringLiteral("JBUser"), QStringLiteral("UserCode"), QStringLiteral("o'k")));
    EXPECT_FALSE(RecordExists(conn(), QStringLiteral("JBUser"), QStringLiteral("UserCode"), QStringLiteral("' OR 1=1 --")));
    EXPECT_EQ(LookupFieldValue(conn(), QStringLiteral("JBUser"), QStringLiteral("UserCode"), QStringLiteral("UserName"), QStringLiteral("o'k")),
              QStringLiteral("O'Brien"));
    // No matching row gives an empty string, so a caller cannot tell it from an empty value by the
    // text alone.
    EXPECT_EQ(LookupFieldValue(conn(), QStringLiteral("JBUser"), QStringLiteral("UserCode"), QStringLiteral("UserName"), QStringLiteral("none")),
              QString());
    EXPECT_EQ(QueryFirstValue(conn(), QStringLiteral("SELECT UserName FROM JBUser WHERE UserNo=?"), {QStringLiteral("001")}),
              QStringLiteral("系统管理员"));
    EXPECT_EQ(QueryFirstValue(conn(), QStringLiteral("SELECT Password FROM JBUser WHERE UserNo='nobody'")), QString());

    // A statement separator, a space, an empty name and a leading digit each break the form of an
    // identifier. Every one is tried as a table name and as a column name.
    for (const char* bad : {"JBUser;DROP TABLE JBUser", "JB User", "", "1JBUser"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(RecordExists(conn(), QString::fromLatin1(bad), QStringLiteral("UserNo"), 1), DbException);
        EXPECT_THROW(LookupFieldValue(conn(), QStringLiteral("JBUser"), QString::fromLatin1(bad), QStringLiteral("UserName"), 1), DbException);
        EXPECT_THROW(DeleteRows(conn(), QString::fromLatin1(bad)), DbException);
        EXPECT_THROW(GetPrimaryKeyColumns(conn(), QString::fromLatin1(bad)), DbException);
    }
    // One of the refused names carried a DROP TABLE for this table, so its survival shows that
    // nothing was executed.
    EXPECT_TRUE(TableExists(conn(), QStringLiteral("JBUser")));
}

TEST_P(DbHelpersTest, CommandsAndDeletesBindTheirValues)
{
    // The text has colons and a quote, which mean something inside a statement; it must be read
    // back unchanged.
    EXPECT_TRUE(ExecCommand(conn(), QStringLiteral("INSERT INTO XTUserLog (UserNo, ActionContent) VALUES (?, ?)"),
                            {QStringLiteral("001"), QStringLiteral("登录: it's 10:30")}));
    EXPECT_TRUE(ExecCommand(conn(), QStringLiteral("INSERT INTO XTUserLog (UserNo, ActionContent) VALUES ('002', 'b')")));
    EXPECT_EQ(QueryFirstValue(conn(), QStringLiteral("SELECT ActionContent FROM XTUserLog WHERE UserNo='001'")),
              QStringLiteral("登录: it's 10:30"));
    EXPECT_THROW(ExecCommand(conn(), QStringLiteral("INSERT INTO NoTable VALUES (1)")), DbException);

    // Of the two log rows only the one of user 001 meets both conditions, which leaves 1. The call
    // without a condition then empties the table.
    DeleteRows(conn(), QStringLiteral("XTUserLog"), QStringLiteral("UserNo=? AND ActionContent LIKE ?"),
               {QStringLiteral("001"), QStringLiteral("%it's%")});
    EXPECT_EQ(QueryFirstValue(conn(), QStringLiteral("SELECT COUNT(*) FROM XTUserLog")), QStringLiteral("1"));
    DeleteRows(conn(), QStringLiteral("XTUserLog"));
    EXPECT_EQ(QueryFirstValue(conn(), QStringLiteral("SELECT COUNT(*) FROM XTUserLog")), QStringLiteral("0"));

    // Errors propagate, so the caller's transaction rolls back whole.
    ExecCommand(conn(), QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES (?, 1, '01')"),
                {QStringLiteral("1001000001")});
    // A plain EXPECT_THROW could not look at the kind of error. ADD_FAILURE covers the case where
    // the delete goes through without an exception.
    try {
        DeleteRows(conn(), QStringLiteral("JBUser"), QStringLiteral("UserNo=?"), {QStringLiteral("1001000001")});
        ADD_FAILURE() << "an operator holding rights was deleted";
    } catch (const DbException& e) {
        EXPECT_EQ(e.kind(), db::DbErrorKind::ForeignKeyViolation);
    }
    // The refused delete must leave the operator in place.
    EXPECT_TRUE(RecordExists(conn(), QStringLiteral("JBUser"), QStringLiteral("UserNo"), QStringLiteral("1001000001")));
}

LUMORA_INSTANTIATE_BACKENDS(DbHelpersTest);

} // namespace
