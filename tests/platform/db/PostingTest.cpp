/*
 * Exercises the posting helpers against a scratch database on each backend: money arithmetic done
 * in SQL, the additive upsert, guarded state claims, savepoints, the transaction step runner,
 * ordered row locks and the mapping of driver errors to kinds. The fixture creates the posting
 * tables before a test body runs, so tests insert just the rows they need. Where two workstations
 * are needed, a second connection to the same scratch database plays the rival on the same thread,
 * so a blocked statement has to time out instead of waiting for its rival to finish. Error
 * classification runs without a database, on hand-built driver errors.
 */
#include <gtest/gtest.h>

#include <QSqlError>

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/db/Posting.h"
#include "tests/platform/db/PostingTables.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::db;
using lumora::test::Money;

namespace {

class PostingTest : public test::PostingTablesTest {
protected:
    int count(const QString& table)
    {
        // A table name cannot be bound as a parameter, so it is joined into the SQL text and has
        // to pass the identifier check first.
        Dialect::requireSafeIdentifier(table);
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
};

// Sets the kind directly instead of deriving it from a driver code, so the step runner can be
// shown a deadlock or a timeout without two connections really colliding.
DbException simulated(DbErrorKind kind)
{
    return DbException(kind, QSqlError(QStringLiteral("simulated"), QStringLiteral("simulated"), QSqlError::StatementError), QStringLiteral("UPDATE"));
}

TEST_P(PostingTest, TenAdditionsOfOneTenthMakeExactlyOneAndTheReversalExactlyZero)
{
    // The SQL fragment and the bound value both come from the dialect and belong together:
    // addMoney writes the expression around the placeholder, moneyValue gives the amount in the
    // form that expression takes.
    const QString add = QStringLiteral("UPDATE TstBalance SET ") + conn().dialect().addMoney(QStringLiteral("Amount"))
                        + QStringLiteral(" WHERE AccNo=?");
    // A null balance counts as 0.
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('A', NULL)"));
    // executeOne throws unless exactly one row changed, so each pass also proves that the row was
    // found.
    for (int i = 0; i < 10; ++i)
        conn().executeOne(add, {conn().dialect().moneyValue(Money("0.1")), QStringLiteral("A")});
    const QString read = QStringLiteral("SELECT Amount FROM TstBalance WHERE AccNo='A'");
    EXPECT_EQ(conn().scalar(read).toDouble(), 1.0);
    // Currency counts ten-thousandths, so 10000 units are 1.0000.
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("A")), Currency::fromUnits(10000));
    for (int i = 0; i < 10; ++i)
        conn().executeOne(add, {conn().dialect().moneyValue(Money("-0.1")), QStringLiteral("A")});
    EXPECT_EQ(conn().scalar(read).toDouble(), 0.0);
    // The comparison runs in the database on the stored value itself: a residue as small as 1e-17
    // would make Amount=0 false and the count 0.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TstBalance WHERE Amount=0")).toInt(), 1);

    // Without the rounding SQLite's REAL column drifts: this is what the helper prevents.
    if (backend() == Backend::Sqlite) {
        conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('B', 0)"));
        // Plain binary addition of 0.1 ten times ends at 0.9999999999999999, not 1.
        for (int i = 0; i < 10; ++i)
            conn().execute(QStringLiteral("UPDATE TstBalance SET Amount=Amount+? WHERE AccNo='B'"), {0.1});
        EXPECT_NE(conn().scalar(QStringLiteral("SELECT Amount FROM TstBalance WHERE AccNo='B'")).toDouble(), 1.0);
    }
}

// Amounts of 14 integer digits do not fit a double exactly: on PostgreSQL they travel as decimal
// text and come back exact.
TEST_P(PostingTest, LargeAmountsStayExactOnPostgres)
{
    if (backend() != Backend::Postgres)
        GTEST_SKIP() << "SQLite keeps money in REAL columns";
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('A', 0)"));
    // The unit count lies far above 2^53, and as a decimal amount the nearest doubles are about
    // 0.002 apart, so the last digits survive only if no step goes through a double.
    const Currency large = Currency::fromUnits(123456789012345678LL); // 12345678901234.5678
    test::AddBalance(conn(), QStringLiteral("A"), large);
    // One unit is 0.0001, smaller than the gap between doubles of this size; a detour through
    // double would lose this subtraction.
    test::AddBalance(conn(), QStringLiteral("A"), -Currency::fromUnits(1));
    // The cast makes the database print the number, which keeps the check itself away from
    // doubles.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CAST(Amount AS VARCHAR(30)) FROM TstBalance WHERE AccNo='A'")).toString(),
              QStringLiteral("12345678901234.5677"));
    // The empty list means no quantity columns. The row stands at 12345678901234.5677, so adding
    // one unit must return the large amount again, and taking that off must return exactly zero.
    AdditiveUpsert upsert(conn(), QStringLiteral("TstBalance"), {QStringLiteral("AccNo")}, {}, {QStringLiteral("Amount")});
    EXPECT_EQ(upsert.add({QStringLiteral("A")}, {}, {Currency::fromUnits(1)}).money, QList<Currency>{large});
    EXPECT_EQ(upsert.add({QStringLiteral("A")}, {}, {-large}).money, QList<Currency>{Currency()});
}

TEST_P(PostingTest, AdditiveUpsertCreatesTheRowThenAddsAndReturnsTheNewValues)
{
    // The lists name the key, quantity and money columns; add() takes its values in the same three
    // groups and order, and Result returns the new quantities and money likewise.
    AdditiveUpsert upsert(conn(), QStringLiteral("TstStock"), {QStringLiteral("StoreNo"), QStringLiteral("GoodsNo")},
                          {QStringLiteral("Quantity")}, {QStringLiteral("Amount")});
    const QVariantList key{QStringLiteral("01"), QStringLiteral("G1")};
    // No row has this key yet, so the added amounts become the row's first values.
    AdditiveUpsert::Result r = upsert.add(key, {5.0}, {Money("12.3456")});
    EXPECT_EQ(r.quantities, QList<double>{5.0});
    EXPECT_EQ(r.money, QList<Currency>{Money("12.3456")});
    // Now the row exists and the amounts are added: 5.0 - 2.5 = 2.5 and 12.3456 - 0.0056 =
    // 12.3400. The count below shows that no second row appeared.
    r = upsert.add(key, {-2.5}, {Money("-0.0056")});
    EXPECT_EQ(r.quantities, QList<double>{2.5});
    EXPECT_EQ(r.money, QList<Currency>{Money("12.34")});
    EXPECT_EQ(count(QStringLiteral("TstStock")), 1);

    // Nulls count as 0; ten tenths make exactly one, in the returned value and in the row.
    conn().execute(QStringLiteral("INSERT INTO TstStock (StoreNo, GoodsNo, Quantity, Amount) VALUES ('01', 'G2', NULL, NULL)"));
    // Each pass replaces r, so the checks below see the tenth result: 10 * 0.5 = 5.0 and 10 * 0.1
    // = 1.0000.
    for (int i = 0; i < 10; ++i)
        r = upsert.add({QStringLiteral("01"), QStringLiteral("G2")}, {0.5}, {Money("0.1")});
    EXPECT_EQ(r.quantities, QList<double>{5.0});
    EXPECT_EQ(r.money, QList<Currency>{Currency::fromUnits(10000)});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Amount FROM TstStock WHERE GoodsNo='G2'")).toDouble(), 1.0);

    // Quantities only, and a key the upsert never saw.
    AdditiveUpsert quantities(conn(), QStringLiteral("TstStock"), {QStringLiteral("StoreNo"), QStringLiteral("GoodsNo")},
                              {QStringLiteral("Quantity")});
    // A negative amount for a missing key is stored as it is, not refused or cut to 0. With 01/G1
    // and 01/G2 this makes the third row.
    EXPECT_EQ(quantities.add({QStringLiteral("02"), QStringLiteral("G1")}, {-7.0}).quantities, QList<double>{-7.0});
    EXPECT_EQ(count(QStringLiteral("TstStock")), 3);

    // The number of values must match the columns named at construction: here the money value is
    // missing, in the next line the second key value.
    EXPECT_THROW(upsert.add(key, {1.0}), std::invalid_argument);
    EXPECT_THROW(upsert.add({QStringLiteral("01")}, {1.0}, {Currency()}), std::invalid_argument);
    // Names are checked in the constructor, before any add(). An unsafe name raises DbException,
    // while a wrong shape, such as no column to add to, raises std::invalid_argument.
    EXPECT_THROW(AdditiveUpsert(conn(), QStringLiteral("TstStock; DROP TABLE TstStock"), {QStringLiteral("StoreNo")},
                                {QStringLiteral("Quantity")}),
                 DbException);
    EXPECT_THROW(AdditiveUpsert(conn(), QStringLiteral("TstStock"), {QStringLiteral("StoreNo")}, {}), std::invalid_argument);
}

TEST_P(PostingTest, AStateClaimMustChangeExactlyOneRow)
{
    conn().execute(QStringLiteral("INSERT INTO TstOrder (OrderNo, CheckFlag) VALUES ('JH001', 0)"));
    conn().execute(QStringLiteral("INSERT INTO TstOrder (OrderNo, CheckFlag) VALUES ('JH002', 0)"));
    // The guard repeats the state the caller last read. Once another workstation has moved
    // CheckFlag on, the statement matches no row, and executeOne turns that into ConcurrentChange.
    const QString claim = QStringLiteral("UPDATE TstOrder SET CheckFlag=1 WHERE OrderNo=? AND CheckFlag=0");

    // A second workstation read the document as unapproved before the first one approved it.
    auto other = scratch().connect();
    // No transaction is open on this connection, so the claim is committed by itself before the
    // second connection tries the same one.
    conn().executeOne(claim, {QStringLiteral("JH001")});
    try {
        Transaction tx(*other);
        other->executeOne(claim, {QStringLiteral("JH001")});
        tx.commit();
        ADD_FAILURE() << "the document was claimed twice";
    } catch (const ConcurrentChange& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::ConcurrentChange);
        EXPECT_EQ(e.rowsChanged(), 0);
        EXPECT_EQ(e.errorText(), QStringLiteral("单据已被其他工作站修改，请刷新后重试！"));
        EXPECT_EQ(e.statement(), claim);
    }
    // The exception left the block before commit(), so the Transaction destructor must have ended
    // the transaction.
    EXPECT_FALSE(other->inTransaction());

    // An unknown document changes 0 rows just as a lost claim does; both give the same exception
    // type.
    EXPECT_THROW(conn().executeOne(claim, {QStringLiteral("JH404")}), ConcurrentChange);

    // A guard that catches several rows is no claim of one document: refused, and rolled back with
    // the transaction.
    try {
        Transaction tx(conn());
        // Matches JH001 with flag 1 and JH002 with flag 0. Both rows are already written when
        // executeOne counts 2 and throws, so only the rollback takes them back.
        conn().executeOne(QStringLiteral("UPDATE TstOrder SET CheckFlag=2 WHERE CheckFlag IN (0, 1) AND OrderNo<>?"), {QStringLiteral("JH404")});
        tx.commit();
        ADD_FAILURE() << "a claim of two rows passed";
    } catch (const ConcurrentChange& e) {
        EXPECT_EQ(e.rowsChanged(), 2);
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TstOrder WHERE CheckFlag=2")).toInt(), 0);
}

TEST_P(PostingTest, AFailureCaughtInASavepointLetsTheTransactionGoOn)
{
    const QString insert = QStringLiteral("INSERT INTO TstOrder (OrderNo, CheckFlag) VALUES (?, 0)");
    {
        Transaction tx(conn());
        conn().execute(insert, {QStringLiteral("A")});
        try {
            // The second insert of A throws before release(), so the destructor goes back to the
            // savepoint and undoes B as well, although B itself was stored without error.
            Savepoint savepoint(conn());
            conn().execute(insert, {QStringLiteral("B")});
            conn().execute(insert, {QStringLiteral("A")});
            savepoint.release();
        } catch (const DbException& e) {
            EXPECT_EQ(e.kind(), DbErrorKind::UniqueViolation);
        }
        // On PostgreSQL a failed statement blocks the rest of its transaction until a rollback to
        // a savepoint; this insert works only because that rollback has happened.
        conn().execute(insert, {QStringLiteral("C")});
        {
            Savepoint kept(conn());
            conn().execute(insert, {QStringLiteral("D")});
            // Releasing keeps the work, but D still depends on the outer commit.
            kept.release();
        }
        tx.commit();
    }
    QStringList stored;
    QSqlQuery rows = conn().exec(QStringLiteral("SELECT OrderNo FROM TstOrder ORDER BY OrderNo"));
    while (rows.next())
        stored << rows.value(0).toString();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));

    // Without the savepoint PostgreSQL refuses the rest of the transaction; SQLite goes on.
    Transaction tx(conn());
    // A was committed above, so this is a duplicate, this time with no savepoint around it.
    EXPECT_THROW(conn().execute(insert, {QStringLiteral("A")}), DbException);
    try {
        conn().execute(insert, {QStringLiteral("E")});
        // Reached only when the insert after the failure was accepted; the catch branch holds the
        // opposite expectation.
        EXPECT_EQ(backend(), Backend::Sqlite);
    } catch (const DbException& e) {
        EXPECT_EQ(backend(), Backend::Postgres);
        EXPECT_EQ(e.kind(), DbErrorKind::TransactionAborted);
    }
}

TEST_P(PostingTest, UndoingToASavepointUndoesTheHooksAndTheRollbackMarkOfItsWork)
{
    // A savepoint exists only inside a transaction, so creating one outside is refused.
    EXPECT_THROW(Savepoint outside(conn()), DbException);
    // Collects the hook messages in the order they run, which is what the checks below compare.
    QStringList ran;
    {
        Transaction tx(conn());
        conn().afterCommit([&] { ran << QStringLiteral("before savepoint committed"); });
        {
            Savepoint outer(conn());
            conn().afterCommit([&] { ran << QStringLiteral("kept committed"); });
            try {
                // Declared before the joined transaction, so unwinding destroys the joined one
                // first: it sets the rollback mark, and then this savepoint undoes the insert, the
                // hooks and that mark.
                Savepoint inner(conn());
                conn().afterCommit([&] { ran << QStringLiteral("undone committed"); });
                conn().afterRollback([&] { ran << QStringLiteral("undone rolled back"); });
                // A joined step that fails marks the transaction for rollback; the savepoint took its work back.
                Transaction joined(conn());
                conn().execute(QStringLiteral("INSERT INTO TstOrder (OrderNo, CheckFlag) VALUES ('A', NULL)"));
                joined.commit();
            } catch (const DbException& e) {
                EXPECT_EQ(e.kind(), DbErrorKind::NotNullViolation);
            }
            // Checked while the outer transaction is still open: undoing the savepoint runs its
            // rollback hook at once and drops its commit hook.
            EXPECT_EQ(ran, QStringList{QStringLiteral("undone rolled back")});
            // Releasing hands the hook registered inside to the transaction, so it waits for the
            // real commit.
            outer.release();
        }
        EXPECT_TRUE(conn().inTransaction());
        // Can succeed only if the failed joined step left no rollback mark behind.
        tx.commit();
    }
    EXPECT_EQ(ran, (QStringList{QStringLiteral("undone rolled back"), QStringLiteral("before savepoint committed"),
                                QStringLiteral("kept committed")}));

    // A savepoint that outlives its transaction leaves the next transaction alone.
    std::optional<Savepoint> stale;
    {
        Transaction tx(conn());
        // The optional lets the savepoint live past this block, in which the transaction ends
        // without a commit.
        stale.emplace(conn());
    }
    Transaction next(conn());
    conn().execute(QStringLiteral("INSERT INTO TstOrder (OrderNo, CheckFlag) VALUES ('N', 0)"));
    // Destroys the old savepoint while an unrelated transaction is open. Had it rolled back or
    // marked that one, row N would be missing below.
    stale.reset();
    next.commit();
    EXPECT_EQ(count(QStringLiteral("TstOrder")), 1);
}

TEST_P(PostingTest, StepRunnerRerunsDeadlocksAndSerializationFailuresOnly)
{
    const struct {
        const char* name;
        // An empty list means the first attempt succeeds; with two entries attempts 1 and 2 fail
        // and attempt 3 passes.
        std::vector<DbErrorKind> failures; // thrown by the attempts in turn, after their write
        int calls;
        int rows;
        // The kind that reaches the caller, or nothing if the step succeeds in the end.
        std::optional<DbErrorKind> thrown;
        // Tells giving up after repeated attempts, reported as RetriesExhausted, from an error
        // passed on after the first attempt.
        bool exhausted;
    } cases[] = {
        {"succeeds at once", {}, 1, 1, std::nullopt, false},
        {"one deadlock", {DbErrorKind::Deadlock}, 2, 1, std::nullopt, false},
        {"deadlock then serialization failure", {DbErrorKind::Deadlock, DbErrorKind::SerializationFailure}, 3, 1, std::nullopt, false},
        {"three serialization failures",
         {DbErrorKind::SerializationFailure, DbErrorKind::SerializationFailure, DbErrorKind::SerializationFailure},
         3,
         0,
         DbErrorKind::SerializationFailure,
         true},
        {"lock timeout", {DbErrorKind::LockTimeout}, 1, 0, DbErrorKind::LockTimeout, false},
        {"busy", {DbErrorKind::Busy}, 1, 0, DbErrorKind::Busy, false},
        {"concurrent change", {DbErrorKind::ConcurrentChange}, 1, 0, DbErrorKind::ConcurrentChange, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case inserts the same key, so the row of the case before has to go.
        conn().execute(QStringLiteral("DELETE FROM TstOrder"));
        int calls = 0;
        try {
            RunTransactionStep(conn(), [&](Connection& connection) {
                EXPECT_TRUE(connection.inTransaction());
                // The same key every time: a write an earlier attempt left behind would collide.
                connection.execute(QStringLiteral("INSERT INTO TstOrder (OrderNo, CheckFlag) VALUES ('JH001', 1)"));
                ++calls;
                // Attempt n throws failures[n - 1] after its insert, so a rerun also depends on
                // the rollback of the attempt before it.
                if (calls <= static_cast<int>(c.failures.size()))
                    throw simulated(c.failures[static_cast<std::size_t>(calls - 1)]);
            });
            EXPECT_FALSE(c.thrown.has_value());
        } catch (const RetriesExhausted& e) {
            EXPECT_TRUE(c.exhausted);
            EXPECT_EQ(e.attempts(), kStepAttempts);
            // thrown is optional, and an empty optional never equals a kind, so an exception in a
            // case that should succeed fails here too.
            EXPECT_EQ(e.kind(), c.thrown);
            EXPECT_EQ(e.errorText(), QStringLiteral("其他工作站正在修改相同的数据，请稍后重试！"));
        } catch (const DbException& e) {
            EXPECT_FALSE(c.exhausted);
            EXPECT_EQ(e.kind(), c.thrown);
        }
        EXPECT_EQ(calls, c.calls);
        // One row after success however many attempts it took, none after a failure, since each
        // failed attempt is rolled back.
        EXPECT_EQ(count(QStringLiteral("TstOrder")), c.rows);
        EXPECT_FALSE(conn().inTransaction());
        // The retry mark must be cleared on the failing paths as well as after success.
        EXPECT_FALSE(conn().retryingStep());
    }

    // A step cannot be rerun on its own inside someone else's transaction.
    Transaction tx(conn());
    bool ran = false;
    // The refusal comes before the callback is called, as the flag shows; rerunning inside an open
    // transaction would also have to repeat the work done before the step.
    EXPECT_THROW(RunTransactionStep(conn(), [&](Connection&) { ran = true; }), DbException);
    EXPECT_FALSE(ran);
}

TEST_P(PostingTest, LockRowsInOrderLocksEachKeyOnceInsideATransaction)
{
    for (const char* acc : {"A", "B", "C"})
        conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES (?, 0)"), {QString::fromLatin1(acc)});
    // Unsorted, with C twice and Z without a row: two existing keys remain, A and C, hence the 2
    // below.
    const QStringList keys{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Z")};
    // Row locks last until the transaction ends, so without one there would be nothing to hold
    // them, and the call is refused.
    EXPECT_THROW(LockRowsInOrder(conn(), QStringLiteral("TstBalance"), QStringLiteral("AccNo"), keys), DbException);
    Transaction tx(conn());
    EXPECT_EQ(LockRowsInOrder(conn(), QStringLiteral("TstBalance"), QStringLiteral("AccNo"), keys), 2);
    EXPECT_EQ(LockRowsInOrder(conn(), QStringLiteral("TstBalance"), QStringLiteral("AccNo"), {}), 0);
    // The column name becomes part of the SQL text, so an expression in its place is refused.
    EXPECT_THROW(LockRowsInOrder(conn(), QStringLiteral("TstBalance"), QStringLiteral("AccNo=AccNo OR 1"), keys), DbException);
}

TEST_P(PostingTest, DialectLocksRowsOnlyWherePostgresNeedsIt)
{
    // The clause starts with a space so it can be appended straight to a SELECT. SQLite has no FOR
    // UPDATE, and an empty string leaves the statement valid there.
    EXPECT_EQ(conn().dialect().forUpdate(), backend() == Backend::Postgres ? QStringLiteral(" FOR UPDATE") : QString());
    EXPECT_EQ(Dialect::addQuantity(QStringLiteral("Quantity")), QStringLiteral("Quantity=COALESCE(Quantity,0)+?"));
    // Starts from NULL, for which plain addition would give NULL again; COALESCE makes it 0 + 2.5
    // = 2.5.
    conn().execute(QStringLiteral("INSERT INTO TstStock (StoreNo, GoodsNo, Quantity) VALUES ('01', 'G1', NULL)"));
    Transaction tx(conn());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT GoodsNo FROM TstStock WHERE StoreNo=?") + conn().dialect().forUpdate(),
                            {QStringLiteral("01")})
                  .toString(),
              QStringLiteral("G1"));
    conn().executeOne(QStringLiteral("UPDATE TstStock SET ") + Dialect::addQuantity(QStringLiteral("Quantity")) + QStringLiteral(" WHERE GoodsNo=?"),
                      {2.5, QStringLiteral("G1")});
    tx.commit();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM TstStock")).toDouble(), 2.5);
}

// Waiting for another workstation's lock ends alike on both engines, after the same patience.
TEST_P(PostingTest, WaitingForALockGivesUpWithAClassifiedError)
{
    if (backend() == Backend::Postgres) {
        EXPECT_EQ(conn().scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("10s"));
    }
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('A', 0)"));
    auto other = scratch().connect();
    // Both settings count in milliseconds. The holder sits on this same thread and cannot commit
    // while the other connection waits, so the whole timeout is spent every time.
    other->execute(backend() == Backend::Sqlite ? QStringLiteral("PRAGMA busy_timeout=200") : QStringLiteral("SET lock_timeout TO 200"));
    Transaction holder(conn());
    test::AddBalance(conn(), QStringLiteral("A"), Money("1"));
    try {
        // Neither expected kind is rerun by the step runner, so a single timeout ends the call.
        RunTransactionStep(*other, [](Connection& c) { test::AddBalance(c, QStringLiteral("A"), Money("2")); });
        ADD_FAILURE() << "the locked row was written";
    } catch (const DbException& e) {
        EXPECT_EQ(e.kind(), backend() == Backend::Sqlite ? DbErrorKind::Busy : DbErrorKind::LockTimeout) << e.what();
    }
    holder.commit();
    // Only the holder's 1 arrived; the attempt to add 2 left nothing.
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("A")), Money("1"));
}

TEST_P(PostingTest, ConcurrentUpdateUnderRepeatableReadIsASerializationFailure)
{
    if (backend() != Backend::Postgres)
        GTEST_SKIP() << "SQLite serialises writers whole";
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('A', 0)"));
    auto other = scratch().connect();
    Transaction tx(conn());
    // PostgreSQL accepts this only before the first query of the transaction.
    conn().execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    // This read fixes the snapshot. Without it the snapshot would be taken at the later update,
    // which would then see the 5 and succeed.
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("A")), Currency());
    // Commits by itself and does not wait, because the open transaction has only read the row so
    // far.
    test::AddBalance(*other, QStringLiteral("A"), Money("5"));
    try {
        // The row has changed since the snapshot, so PostgreSQL refuses the update instead of
        // adding to a value this transaction cannot see.
        test::AddBalance(conn(), QStringLiteral("A"), Money("1"));
        ADD_FAILURE() << "the stale snapshot wrote";
    } catch (const DbException& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::SerializationFailure) << e.what();
        EXPECT_TRUE(isRetryable(e.kind()));
    }
}

TEST_P(PostingTest, MoneyFromTheDatabaseIsExact)
{
    // A null value, such as an empty balance, reads as zero.
    EXPECT_EQ(moneyFromDatabase(QVariant()), Currency());
    EXPECT_EQ(moneyFromDatabase(QStringLiteral("12345678901234.5678")), Currency::fromUnits(123456789012345678LL));
    EXPECT_EQ(moneyFromDatabase(QStringLiteral("-0.1000")), Currency::fromUnits(-1000));
    // A fifth decimal is rounded, not cut off: 2.00005 becomes 2.0001, which is 20001 units.
    EXPECT_EQ(moneyFromDatabase(QStringLiteral("2.00005")), Currency::fromUnits(20001));
    EXPECT_EQ(moneyFromDatabase(QStringLiteral(".5")), Currency::fromUnits(5000));
    // A double is rounded to the nearest unit, which removes binary noise: 0.30000000000000004
    // gives 3000 units.
    EXPECT_EQ(moneyFromDatabase(0.30000000000000004), Currency::fromUnits(3000));
}

// A plain TEST, since no connection is involved; the codes of both engines are checked in one run.
TEST(DbErrorClassification, LockingAndConstraintCodes)
{
    const struct {
        Backend backend;
        // SQLite's extended codes carry the primary code in the low byte: 261 = 256 + 5 and 517 =
        // 2 * 256 + 5 are both forms of 5, yet only 517 counts as a serialization failure, so the
        // low byte alone cannot decide. Code 19 covers every constraint, which leaves the message
        // text to tell which one failed.
        const char* code;
        const char* text;
        DbErrorKind kind;
    } cases[] = {
        {Backend::Sqlite, "5", "database is locked", DbErrorKind::Busy},
        {Backend::Sqlite, "261", "database is locked", DbErrorKind::Busy},   // SQLITE_BUSY_RECOVERY
        {Backend::Sqlite, "773", "database is locked", DbErrorKind::Busy},   // SQLITE_BUSY_TIMEOUT
        {Backend::Sqlite, "6", "database table is locked", DbErrorKind::Busy},
        {Backend::Sqlite, "262", "database table is locked", DbErrorKind::Busy},
        {Backend::Sqlite, "517", "database is locked", DbErrorKind::SerializationFailure}, // SQLITE_BUSY_SNAPSHOT
        {Backend::Sqlite, "275", "CHECK constraint failed: Quantity >= 0", DbErrorKind::CheckViolation},
        {Backend::Sqlite, "19", "CHECK constraint failed: Quantity >= 0", DbErrorKind::CheckViolation},
        {Backend::Sqlite, "", "database is locked", DbErrorKind::Busy},
        {Backend::Sqlite, "2067", "UNIQUE constraint failed: T.K", DbErrorKind::UniqueViolation},
        {Backend::Postgres, "40P01", "deadlock detected", DbErrorKind::Deadlock},
        {Backend::Postgres, "40001", "could not serialize access due to concurrent update", DbErrorKind::SerializationFailure},
        {Backend::Postgres, "55P03", "canceling statement due to lock timeout", DbErrorKind::LockTimeout},
        {Backend::Postgres, "23514", "new row violates check constraint", DbErrorKind::CheckViolation},
        {Backend::Postgres, "25P02", "current transaction is aborted", DbErrorKind::TransactionAborted},
        {Backend::Postgres, "23505", "duplicate key value", DbErrorKind::UniqueViolation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // QSqlError takes the driver text, the database text, the type and then the native code,
        // so the engine's message goes second.
        const QSqlError error(QStringLiteral("driver"), QString::fromLatin1(c.text), QSqlError::StatementError, QString::fromLatin1(c.code));
        EXPECT_EQ(classifyError(c.backend, error), c.kind);
    }
    for (DbErrorKind kind : {DbErrorKind::Deadlock, DbErrorKind::SerializationFailure})
        EXPECT_TRUE(isRetryable(kind));
    // Errors of these kinds go to the caller after the first attempt, as the lock timeout, busy
    // and concurrent change cases of the step runner test show.
    for (DbErrorKind kind : {DbErrorKind::Busy, DbErrorKind::LockTimeout, DbErrorKind::TransactionAborted, DbErrorKind::ConcurrentChange,
                             DbErrorKind::UniqueViolation, DbErrorKind::Other})
        EXPECT_FALSE(isRetryable(kind));
}

// Supplies the backends as parameters for the TEST_P cases above; without an instantiation their
// bodies would not run.
LUMORA_INSTANTIATE_BACKENDS(PostingTest);

} // namespace
