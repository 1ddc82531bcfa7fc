#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/db/Posting.h"
#include "tests/platform/db/PostingTables.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::db;
using lumora::test::Money;

namespace {

class LaterStatementsTest : public test::PostingTablesTest {
protected:
    int orders(const QString& condition = QStringLiteral("1=1"))
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TstOrder WHERE ") + condition).toInt();
    }

    QString addToBalance() { return QStringLiteral("UPDATE TstBalance SET ") + conn().dialect().addMoney(QStringLiteral("Amount")) + QStringLiteral(" WHERE AccNo=?"); }

    const QString kInsert = QStringLiteral("INSERT INTO TstOrder (OrderNo, CheckFlag) VALUES (?, ?)");
};

// Statements sent later run in their order before the statement that needs an answer, which sees
// them; on PostgreSQL BEGIN, the later statements and the read go in one round trip, the rest with
// COMMIT in another.
TEST_P(LaterStatementsTest, LaterStatementsRunInOrderBeforeTheNextAnswer)
{
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('A', 0)"));
    const QString add = addToBalance();
    const quint64 roundTrips = conn().roundTripCount();
    const quint64 executed = conn().executedCount();
    QList<QVariantList> returned;
    RunTransactionStep(conn(), [&](Connection& c) {
        c.executeLater(kInsert, {QStringLiteral("JH1"), 0});
        c.executeLater(QStringLiteral("UPDATE TstOrder SET CheckFlag=CheckFlag+1 WHERE OrderNo=? RETURNING CheckFlag"), {QStringLiteral("JH1")},
                       [&](const StatementRows& rows) {
                           EXPECT_EQ(rows.changed, 1);
                           returned = rows.rows;
                       });
        c.executeLater(add, {c.dialect().moneyValue(Money("2.5")), QStringLiteral("A")});
        const StatementRows seen = c.rows(QStringLiteral("SELECT o.CheckFlag, b.Amount FROM TstOrder o, TstBalance b WHERE o.OrderNo=? AND b.AccNo=?"),
                                          {QStringLiteral("JH1"), QStringLiteral("A")}, QSql::HighPrecision);
        ASSERT_EQ(seen.rows.size(), 1);
        EXPECT_EQ(seen.rows.first().value(0).toInt(), 1);
        EXPECT_EQ(moneyFromDatabase(seen.rows.first().value(1)), Money("2.5"));
        EXPECT_EQ(seen.changed, 0);
        c.executeLater(add, {c.dialect().moneyValue(Money("0.25")), QStringLiteral("A")});
    });
    EXPECT_EQ(conn().executedCount() - executed, 5u);
    // BEGIN and COMMIT counted on both engines.
    EXPECT_EQ(conn().roundTripCount() - roundTrips, backend() == Backend::Postgres ? 2u : 7u);
    ASSERT_EQ(returned.size(), 1);
    EXPECT_EQ(returned.first().value(0).toInt(), 1);
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("A")), Money("2.75"));
}

// Whatever fails in a statement sent later (the engine, or a check of its rows) fails the step
// where it surfaces, and nothing of the step remains; the connection then runs the same
// statements again.
TEST_P(LaterStatementsTest, AFailureSentLaterRollsBackTheWholeStep)
{
    conn().execute(QStringLiteral("INSERT INTO TstOrder (OrderNo, CheckFlag) VALUES ('JH0', 0)"));
    conn().execute(QStringLiteral("INSERT INTO TstBalance (AccNo, Amount) VALUES ('A', 0)"));
    const QString add = addToBalance();
    struct Case {
        const char* name;
        bool duplicate;      // a later insert meets a unique key
        bool refusedRows;    // a check refuses the rows of a later statement
        bool answerAfter;    // a statement that needs an answer follows (else the failure surfaces at commit)
    };
    const Case cases[] = {
        {"duplicate at commit", true, false, false},
        {"duplicate before the next answer", true, false, true},
        {"rows refused at commit", false, true, false},
        {"rows refused before the next answer", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        const auto step = [&](Connection& connection) {
            connection.executeLater(add, {connection.dialect().moneyValue(Money("7")), QStringLiteral("A")});
            connection.executeLater(kInsert, {QStringLiteral("JH1"), 0});
            if (c.duplicate)
                connection.executeLater(kInsert, {QStringLiteral("JH0"), 0});
            connection.executeLater(QStringLiteral("SELECT OrderNo FROM TstOrder WHERE OrderNo=?"), {QStringLiteral("JH1")},
                                    [&](const StatementRows& rows) {
                                        if (c.refusedRows && rows.rows.size() == 1)
                                            throw std::runtime_error("refused");
                                    });
            if (c.answerAfter) {
                connection.rows(QStringLiteral("SELECT COUNT(*) FROM TstOrder"));
                answered = true;
            }
        };
        if (c.duplicate) {
            try {
                RunTransactionStep(conn(), step);
                ADD_FAILURE() << "the step went through";
            } catch (const DbException& error) {
                EXPECT_EQ(error.kind(), DbErrorKind::UniqueViolation);
            }
        } else {
            EXPECT_THROW(RunTransactionStep(conn(), step), std::runtime_error);
        }
        EXPECT_FALSE(answered);
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(orders(), 1);
        EXPECT_EQ(test::Balance(conn(), QStringLiteral("A")), Currency());
    }
    // The statements that failed run again on the connection.
    RunTransactionStep(conn(), [&](Connection& connection) {
        connection.executeLater(add, {connection.dialect().moneyValue(Money("7")), QStringLiteral("A")});
        connection.executeLater(kInsert, {QStringLiteral("JH1"), 0});
        connection.executeLater(kInsert, {QStringLiteral("JH2"), 0});
    });
    EXPECT_EQ(orders(), 3);
    EXPECT_EQ(test::Balance(conn(), QStringLiteral("A")), Money("7"));
}

// Work undone to a savepoint is undone whether or not it was sent; what was done before the
// savepoint stays. A statement can only be sent later inside a transaction.
TEST_P(LaterStatementsTest, UndoingToASavepointUndoesTheStatementsNotYetSent)
{
    EXPECT_THROW(conn().executeLater(kInsert, {QStringLiteral("JH1"), 0}), DbException);
    {
        Transaction tx(conn());
        conn().executeLater(kInsert, {QStringLiteral("JH1"), 0});
        {
            Savepoint savepoint(conn());
            conn().executeLater(kInsert, {QStringLiteral("JH2"), 0});
            savepoint.rollback();
        }
        conn().executeLater(kInsert, {QStringLiteral("JH3"), 0});
        tx.commit();
    }
    EXPECT_EQ(orders(QStringLiteral("OrderNo IN ('JH1', 'JH3')")), 2);
    EXPECT_EQ(orders(), 2);
}

// Values are bound by position, each as it is: thousands of them in one statement (Qt's SQLite
// driver would name each one), text with quotes and question marks, nulls, integers, doubles; the
// rows come back typed as Qt's drivers give them.
TEST_P(LaterStatementsTest, ManyValuesBoundByPosition)
{
    constexpr int kRows = 1500;
    QVariantList values;
    for (int i = 0; i < kRows; ++i)
        values << QStringLiteral("K'%1?").arg(i, 4, 10, QLatin1Char('0')) << (i % 3 == 0 ? QVariant() : QVariant(i * 0.5)) << i;
    const StatementRows rows = conn().rows(
        QStringLiteral("SELECT v.column1, v.column2, v.column3, '?' FROM (VALUES %1) AS v ORDER BY v.column3 DESC")
            .arg(Placeholders(kRows, QStringLiteral("(CAST(? AS VARCHAR(20)),CAST(? AS DOUBLE PRECISION),CAST(? AS INTEGER))"))),
        values);
    ASSERT_EQ(rows.rows.size(), kRows);
    const QVariantList& first = rows.rows.first();
    EXPECT_EQ(first.value(0).toString(), QStringLiteral("K'1499?"));
    EXPECT_EQ(first.value(1).typeId(), QMetaType::Double);
    EXPECT_EQ(first.value(1).toDouble(), 749.5);
    EXPECT_EQ(first.value(2).toInt(), 1499);
    EXPECT_EQ(first.value(3).toString(), QStringLiteral("?"));
    EXPECT_TRUE(rows.rows.last().value(1).isNull());
    EXPECT_EQ(rows.rows.last().value(2).toInt(), 0);

}

LUMORA_INSTANTIATE_BACKENDS(LaterStatementsTest);

} // namespace
