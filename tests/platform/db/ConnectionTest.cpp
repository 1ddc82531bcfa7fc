/*
 * Checks the connection layer on the backends the macro at the end instantiates: how errors are
 * classified, how values are bound, how nested transactions and their hooks end, and what SQL the
 * dialect supplies. The parameterized tests start from the tables and the one unit row that SetUp
 * makes, so the row counts they assert build on that row. Statements expected to fail mostly go
 * through kindOf, which turns the exception into a value that can be compared. The last test calls
 * plain functions and needs no database.
 */
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora::db;
using lumora::test::BackendTest;

namespace {

// The CREATE TABLE statements have no IF NOT EXISTS, so each test must begin in a database without
// these tables. JBUnit comes first because JBGoods refers to it.
class ConnectionTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // The base may have skipped the test or failed fatally, and GoogleTest does not leave this
        // function for that, so the flags are checked before conn() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("CREATE TABLE JBUnit (UnitNo VARCHAR(10) PRIMARY KEY, UnitName VARCHAR(40) NOT NULL UNIQUE)"));
        conn().execute(QStringLiteral("CREATE TABLE JBGoods (GoodsNo VARCHAR(10) PRIMARY KEY, UnitNo VARCHAR(10) "
                                      "REFERENCES JBUnit(UnitNo), Price %1)")
                           .arg(conn().dialect().moneyType()));
        // This row makes unitCount() start at 1, and its key and name are the ones later inserts
        // collide with.
        conn().execute(QStringLiteral("INSERT INTO JBUnit (UnitNo, UnitName) VALUES (?, ?)"), {QStringLiteral("01"), QStringLiteral("个")});
    }

    // Runs a statement that must fail and returns the kind of its DbException; an exception of
    // another type passes through to the test.
    DbErrorKind kindOf(const QString& sql, const QVariantList& values)
    {
        try {
            conn().execute(sql, values);
        } catch (const DbException& e) {
            return e.kind();
        }
        // Some callers expect Other, so returning it alone would let a statement that succeeded
        // pass for one that failed as expected.
        ADD_FAILURE() << "statement did not fail: " << sql.toStdString();
        return DbErrorKind::Other;
    }

    int unitCount() { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBUnit")).toInt(); }
};

TEST_P(ConnectionTest, ClassifiesConstraintErrorsFromNativeCodes)
{
    const QString insertUnit = QStringLiteral("INSERT INTO JBUnit (UnitNo, UnitName) VALUES (?, ?)");
    // A fresh name under the existing key, then a fresh key with the existing name: the primary
    // key and the UNIQUE column must give the same kind.
    EXPECT_EQ(kindOf(insertUnit, {QStringLiteral("01"), QStringLiteral("箱")}), DbErrorKind::UniqueViolation);
    EXPECT_EQ(kindOf(insertUnit, {QStringLiteral("02"), QStringLiteral("个")}), DbErrorKind::UniqueViolation);
    EXPECT_EQ(kindOf(insertUnit, {QStringLiteral("03"), QVariant()}), DbErrorKind::NotNullViolation);
    // No unit 99 exists. Price is left out and stays Null, so the reference is the only constraint
    // broken.
    EXPECT_EQ(kindOf(QStringLiteral("INSERT INTO JBGoods (GoodsNo, UnitNo) VALUES (?, ?)"), {QStringLiteral("g"), QStringLiteral("99")}),
              DbErrorKind::ForeignKeyViolation);
    EXPECT_EQ(kindOf(QStringLiteral("SELECT * FROM NoSuchTable WHERE a=?"), {1}), DbErrorKind::Other);
}

// Failures that are the statement's own fault must not send the caller into a reconnection.
TEST_P(ConnectionTest, StatementFailuresAreNotTakenForALostConnection)
{
    // SQLite refuses text that is no integer in an INTEGER PRIMARY KEY, but would store it in a
    // plain INTEGER column. The case binding "x" therefore has to aim at CheckNo to fail on both
    // backends.
    conn().execute(QStringLiteral("CREATE TABLE JBCheck (CheckNo INTEGER PRIMARY KEY, Quantity INTEGER CHECK (Quantity >= 0))"));
    const struct {
        const char* sql;
        QVariantList values;
        DbErrorKind kind;
    } cases[] = {
        {"INSERT INTO JBCheck (CheckNo, Quantity) VALUES (?, ?)", {1, -5}, DbErrorKind::CheckViolation},
        {"INSERT INTO JBCheck (CheckNo, Quantity) VALUES (?, ?)", {QStringLiteral("x"), 1}, DbErrorKind::Other}, // not an integer key
        {"SELECT NoSuchColumn FROM JBCheck WHERE CheckNo=?", {1}, DbErrorKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(kindOf(QString::fromLatin1(c.sql), c.values), c.kind);
    }
}

TEST_P(ConnectionTest, TypedQuotesAreBoundNotPasted)
{
    // Pasted between quotes, this text would end at the quote after the O and the rest would be
    // read as SQL. The key holds a quote too, so the lookup below also depends on binding in its
    // WHERE clause.
    const QString name = QStringLiteral("O'Brien'); DROP TABLE JBUnit; --");
    conn().execute(QStringLiteral("INSERT INTO JBUnit (UnitNo, UnitName) VALUES (?, ?)"), {QStringLiteral("0'2"), name});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UnitName FROM JBUnit WHERE UnitNo=?"), {QStringLiteral("0'2")}).toString(), name);
    // The fixture's row and the new one; the count also shows that the table still exists.
    EXPECT_EQ(unitCount(), 2);
}

// A text holding a second statement runs neither, whichever way it is sent: without values, with
// values, cached, prepared.
TEST_P(ConnectionTest, StackedStatementsNeverRun)
{
    // The placeholder stands in the first statement, so one bound value is the right number and
    // the refusal cannot come from a count mismatch. The closing "--" would comment out anything
    // appended to the text.
    const QString stacked = QStringLiteral("SELECT UnitName FROM JBUnit WHERE UnitNo=? ; DELETE FROM JBUnit --");
    const QString unbound = QStringLiteral("SELECT 1 AS x; DELETE FROM JBUnit --");
    EXPECT_THROW(conn().exec(unbound), DbException);
    EXPECT_THROW(conn().scalar(unbound), DbException);
    EXPECT_THROW(conn().exec(stacked, {QStringLiteral("01")}), DbException);
    EXPECT_THROW(conn().execute(stacked, {QStringLiteral("01")}), DbException);
    EXPECT_THROW(conn().scalar(stacked, {QStringLiteral("01")}), DbException);
    // cached() and prepare() must refuse the text themselves, before anything is executed.
    EXPECT_THROW(conn().cached(stacked), DbException);
    EXPECT_THROW(conn().prepare(stacked), DbException);
    // Had any of the seven calls reached its DELETE, this would be 0.
    EXPECT_EQ(unitCount(), 1);
    // One statement with its ";" and a text holding one still runs.
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT UnitName FROM JBUnit WHERE UnitNo=? OR UnitName=';';"), {QStringLiteral("01")}).toString(),
        QStringLiteral("个"));
}

// A server, database or role set to read backslashes as escapes in plain texts (for old
// applications) does not reach the program's sessions: a quote stays the only escape, for texts
// written into a statement and for bound values alike.
TEST_P(ConnectionTest, QuotesAreTheOnlyEscapeWhateverTheDatabaseSays)
{
    if (backend() == Backend::Postgres) {
        // ALTER DATABASE ... SET takes effect for sessions started afterwards, so the checks below
        // run on a new connection and not on conn().
        conn().execute(QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(scratch().name()));
        conn().execute(QStringLiteral("ALTER DATABASE %1 SET escape_string_warning = off").arg(scratch().name()));
    }
    const std::unique_ptr<Connection> session = scratch().connect();
    ASSERT_TRUE(session->isOpen());
    if (backend() == Backend::Postgres) {
        // The database's default is now off, so "on" can only come from a setting made for the
        // session itself.
        EXPECT_EQ(session->scalar(QStringLiteral("SHOW standard_conforming_strings")).toString(), QStringLiteral("on"));
    }
    const QString typed = QStringLiteral("\\'); UPDATE JBUnit SET UnitName='x'; --");
    // With the quote as the only escape, the backslash is an ordinary character and the doubled
    // quote after it yields one quote, which gives exactly the typed text. If the backslash
    // escaped, the first quote would be used up by it, the second would end the text and the
    // UPDATE would become a statement.
    EXPECT_EQ(session->scalar(QStringLiteral("SELECT '\\''); UPDATE JBUnit SET UnitName=''x''; --'")).toString(), typed);
    session->execute(QStringLiteral("INSERT INTO JBUnit (UnitNo, UnitName) VALUES (?, ?)"), {QStringLiteral("02"), typed});
    EXPECT_EQ(session->scalar(QStringLiteral("SELECT UnitName FROM JBUnit WHERE UnitNo='02'")).toString(), typed) << "stored as typed";
    EXPECT_EQ(session->scalar(QStringLiteral("SELECT COUNT(*) FROM JBUnit WHERE UnitName='x'")).toInt(), 0);
    // The pattern looks for a literal percent sign, which neither stored name has, hence 0. If
    // backslashes escaped in plain texts, the quote closing the ESCAPE text would be swallowed and
    // the statement would not parse.
    EXPECT_EQ(session->scalar(QStringLiteral("SELECT COUNT(*) FROM JBUnit WHERE UnitName LIKE '%\\%%' ESCAPE '\\'")).toInt(), 0)
        << "LIKE with its escape character reads as written";
}

TEST_P(ConnectionTest, OwnerCommitsAndFailedInnerStepRollsBackWhole)
{
    {
        Transaction outer(conn());
        conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES ('02', '箱')"));
        {
            // A guard made while a transaction is open joins it: it is not the owner, and its
            // commit() leaves the transaction open for the outer guard to decide.
            Transaction inner(conn());
            EXPECT_FALSE(inner.owner());
            conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES ('03', '包')"));
            inner.commit();
        }
        EXPECT_TRUE(conn().inTransaction());
        outer.commit();
    }
    EXPECT_EQ(unitCount(), 3);

    // An inner guard left without commit (an error thrown past it) must not be committed by the owner.
    {
        Transaction outer(conn());
        conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES ('04', '袋')"));
        try {
            Transaction inner(conn());
            // The duplicate key throws past inner.commit(), so the inner guard is destroyed
            // uncommitted and marks the whole transaction as failed, although the error is caught
            // here.
            conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES ('01', '重复')"));
            inner.commit();
        } catch (const DbException& e) {
            EXPECT_EQ(e.kind(), DbErrorKind::UniqueViolation);
        }
        // The owner's commit must throw and not return quietly, or the caller would believe that
        // unit 04 was stored.
        EXPECT_THROW(outer.commit(), DbException);
    }
    EXPECT_FALSE(conn().inTransaction());
    // Still 01, 02 and 03: unit 04 was inserted without error but went with the failed inner step.
    EXPECT_EQ(unitCount(), 3);

    {
        Transaction dropped(conn());
        conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES ('05', '瓶')"));
    }
    EXPECT_EQ(unitCount(), 3);
}

TEST_P(ConnectionTest, HooksFollowTheOutcomeOfTheWholeTransaction)
{
    // The hooks hold this list by reference and may run while a guard is being destroyed, so it is
    // declared before the guards.
    QStringList ran;
    // Outside a transaction there is no outcome to wait for, so registering a hook is an error.
    EXPECT_THROW(conn().afterCommit([] {}), DbException);

    // A hook added by a joined step waits for the owner; only the outcome's list runs.
    {
        Transaction outer(conn());
        {
            Transaction inner(conn());
            conn().afterCommit([&] { ran << QStringLiteral("committed"); });
            conn().afterRollback([&] { ran << QStringLiteral("rolled back"); });
            inner.commit();
        }
        // The inner commit alone must run nothing, since the owner could still roll back.
        EXPECT_TRUE(ran.isEmpty());
        outer.commit();
    }
    EXPECT_EQ(ran, QStringList{QStringLiteral("committed")});

    // A failed inner step: the owner's commit rolls back and runs the rollback hooks.
    ran.clear();
    {
        Transaction outer(conn());
        conn().afterCommit([&] { ran << QStringLiteral("committed"); });
        conn().afterRollback([&] { ran << QStringLiteral("rolled back"); });
        try {
            Transaction inner(conn());
            conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES ('01', '重复')"));
            inner.commit();
        } catch (const DbException&) {
        }
        EXPECT_THROW(outer.commit(), DbException);
    }
    EXPECT_EQ(ran, QStringList{QStringLiteral("rolled back")});

    // A guard left without commit; the next transaction starts with no hooks of the last one.
    ran.clear();
    {
        Transaction dropped(conn());
        conn().afterRollback([&] { ran << QStringLiteral("rolled back"); });
        conn().afterCommit([&] { ran << QStringLiteral("committed"); });
    }
    {
        Transaction next(conn());
        next.commit();
    }
    // One entry shows both halves: the dropped guard ran its rollback hook once, and the commit of
    // the next transaction ran neither of the old hooks again.
    EXPECT_EQ(ran, QStringList{QStringLiteral("rolled back")});
}

TEST_P(ConnectionTest, HelpersRequireTheCallersTransaction)
{
    EXPECT_THROW(conn().requireTransaction(), DbException);
    Transaction tx(conn());
    EXPECT_NO_THROW(conn().requireTransaction());
}

TEST_P(ConnectionTest, DialectDifferencesBehaveAlike)
{
    const Dialect& d = conn().dialect();
    // The table was created as JBUnit and is asked for in lower case. PostgreSQL folds unquoted
    // names to lower case while SQLite keeps them as written, so the answer is lowered before it
    // is compared.
    EXPECT_EQ(conn().scalar(d.objectExistsSql(), {QStringLiteral("jbunit")}).toString().toLower(), QStringLiteral("jbunit"));
    // A missing object gives no row, which scalar() reports as an invalid QVariant.
    EXPECT_FALSE(conn().scalar(d.objectExistsSql(), {QStringLiteral("JBNone")}).isValid());

    const QString now = conn().scalar(QStringLiteral("SELECT ") + d.nowExpression()).toString();
    EXPECT_TRUE(QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << now.toStdString();

    // Unescaped, the "_" of box_50% would match the 1 of Box150x and its "%" the final x, so both
    // rows would be counted. Escaped, only the first matches; the plain pattern box% finds both.
    conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES ('10', 'Box_50%')"));
    conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES ('11', 'Box150x')"));
    const QString like = QStringLiteral("SELECT COUNT(*) FROM JBUnit WHERE ") + d.caseInsensitiveLike(QStringLiteral("UnitName"));
    EXPECT_EQ(conn().scalar(like, {QStringLiteral("%") + Dialect::escapeLike(QStringLiteral("box_50%")) + QStringLiteral("%")}).toInt(), 1);
    EXPECT_EQ(conn().scalar(like, {QStringLiteral("box%")}).toInt(), 2);

    // The second argument names the key columns, the third all columns written. Key 01 exists and
    // is renamed, key 12 is new and is inserted, so the units are then 01, 10, 11 and 12.
    const QString upsert = d.upsertSql(QStringLiteral("JBUnit"), {QStringLiteral("UnitNo")}, {QStringLiteral("UnitNo"), QStringLiteral("UnitName")});
    conn().execute(upsert, {QStringLiteral("01"), QStringLiteral("只")});
    conn().execute(upsert, {QStringLiteral("12"), QStringLiteral("台")});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UnitName FROM JBUnit WHERE UnitNo='01'")).toString(), QStringLiteral("只"));
    EXPECT_EQ(unitCount(), 4);

    const QVariant returned = conn().scalar(QStringLiteral("UPDATE JBUnit SET UnitName=UnitName||'!' WHERE UnitNo=? RETURNING UnitName"),
                                            {QStringLiteral("12")});
    EXPECT_EQ(returned.toString(), QStringLiteral("台!"));
}

// Whole days between two date texts, the times of day ignored, across months, a leap day and a
// year's end.
TEST_P(ConnectionTest, DaysBetweenDateTextsCountWholeDays)
{
    // The first pair would give -1 if times counted. 2028 is a leap year, so 28 February to 1
    // March is 2 days. An end before the start gives a negative number.
    const struct {
        const char* from;
        const char* to;
        int days;
    } cases[] = {
        {"2026-11-15 23:59:59", "2026-11-15 00:00:00", 0}, {"2026-11-01 10:00:00", "2026-11-30", 29},
        {"2028-02-28", "2028-03-01 08:00:00", 2},          {"2026-12-31 18:00:00", "2027-01-01", 1},
        {"2026-11-20", "2026-11-15", -5},
    };
    // The casts give the placeholders a text type, and the subquery turns them into columns, as
    // daysBetween() takes column expressions and not values.
    const QString sql = QStringLiteral("SELECT %1 FROM (SELECT CAST(? AS VARCHAR(19)) AS F, CAST(? AS VARCHAR(19)) AS T) d")
                            .arg(conn().dialect().daysBetween(QStringLiteral("d.F"), QStringLiteral("d.T")));
    for (const auto& c : cases) {
        const QVariant days = conn().scalar(sql, {QString::fromLatin1(c.from), QString::fromLatin1(c.to)});
        EXPECT_EQ(days.toInt(), c.days) << c.from << " → " << c.to;
        // toInt() would hide a fraction, so the text form is compared as well.
        EXPECT_EQ(days.toString(), QString::number(c.days)) << "an integer, not a fraction";
    }
}

TEST_P(ConnectionTest, ForeignKeysAreReadFromTheCatalogue)
{
    conn().execute(QStringLiteral("CREATE TABLE JBPack (UnitNo VARCHAR(10), Size INTEGER, PRIMARY KEY (UnitNo, Size))"));
    conn().execute(QStringLiteral("CREATE TABLE CKLine (LineNo INTEGER PRIMARY KEY, GoodsNo VARCHAR(10) REFERENCES JBGoods (GoodsNo), "
                                  "UnitNo VARCHAR(10), Size INTEGER, Memo VARCHAR(40), "
                                  "FOREIGN KEY (UnitNo, Size) REFERENCES JBPack (UnitNo, Size))"));
    // Lists the single-column references of a table as "column table column", lowered because the
    // backends report names in different case.
    const auto keysOf = [this](const QString& table) {
        QStringList keys;
        QSqlQuery rows = conn().exec(conn().dialect().foreignKeysSql(), {table});
        while (rows.next())
            keys << QStringList{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()}.join(QLatin1Char(' ')).toLower();
        return keys;
    };
    // A key of two columns names no one column's master: it is left out.
    EXPECT_EQ(keysOf(QStringLiteral("ckline")), QStringList{QStringLiteral("goodsno jbgoods goodsno")});
    EXPECT_EQ(keysOf(QStringLiteral("JBGoods")), QStringList{QStringLiteral("unitno jbunit unitno")});
    // JBUnit is referred to by JBGoods but refers to nothing: only a table's own references are
    // listed.
    EXPECT_TRUE(keysOf(QStringLiteral("JBUnit")).isEmpty());
}

TEST_P(ConnectionTest, BoundDatesKeepTheirWallClockTime)
{
    conn().execute(QStringLiteral("CREATE TABLE XTUserLog (LogNo INTEGER, ActionDate VARCHAR(19))"));
    // Half an hour before midnight, a conversion to UTC would change the hour in most zones and
    // the date in those west of Greenwich. Both ways of binding are tried, through execute() and
    // through a prepared query.
    const QDateTime when(QDate(2026, 12, 12), QTime(23, 30, 5));
    conn().execute(QStringLiteral("INSERT INTO XTUserLog VALUES (?, ?)"), {1, when});
    QSqlQuery prepared = conn().prepare(QStringLiteral("INSERT INTO XTUserLog VALUES (?, ?)"));
    prepared.addBindValue(2);
    prepared.addBindValue(when);
    conn().execPrepared(prepared);
    // A date without a time is stored as ten characters, with no midnight added.
    conn().execute(QStringLiteral("INSERT INTO XTUserLog VALUES (?, ?)"), {3, QDate(2026, 1, 2)});
    QSqlQuery read = conn().exec(QStringLiteral("SELECT ActionDate FROM XTUserLog ORDER BY LogNo"));
    QStringList stored;
    while (read.next())
        stored << read.value(0).toString();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("2026-12-12 23:30:05"), QStringLiteral("2026-12-12 23:30:05"), QStringLiteral("2026-01-02")}));
}

TEST(Dialect, SafeIdentifiersAndServerNames)
{
    EXPECT_TRUE(Dialect::isSafeIdentifier(QStringLiteral("JBGoods")));
    EXPECT_TRUE(Dialect::isSafeIdentifier(QStringLiteral("_x1")));
    EXPECT_TRUE(Dialect::isSafeIdentifier(QString(128, QLatin1Char('a'))));
    EXPECT_FALSE(Dialect::isSafeIdentifier(QString(129, QLatin1Char('a'))));
    // The names with a line break matter because a pattern ending in "$" can match before a final
    // newline and so accept "JBGoods\n".
    for (const char* bad : {"", "1abc", "a b", "a;b", "a'b", "a-b", "表", "JBGoods\n", "JBGoods\nDROP"})
        EXPECT_FALSE(Dialect::isSafeIdentifier(QString::fromUtf8(bad))) << bad;

    for (const char* embedded : {"", " ", ".", "(local)", "(LOCAL)"})
        EXPECT_TRUE(isEmbeddedServerName(QString::fromUtf8(embedded))) << embedded;
    EXPECT_FALSE(isEmbeddedServerName(QStringLiteral("db1")));

    QString host;
    int port = 0;
    splitHostPort(QStringLiteral("db1:6543"), &host, &port);
    EXPECT_EQ(host, QStringLiteral("db1"));
    EXPECT_EQ(port, 6543);
    // Without a port the default is written, replacing the 6543 that the call before left in the
    // variable.
    splitHostPort(QStringLiteral("db2"), &host, &port);
    EXPECT_EQ(host, QStringLiteral("db2"));
    EXPECT_EQ(port, 5432);
}

LUMORA_INSTANTIATE_BACKENDS(ConnectionTest);

} // namespace
