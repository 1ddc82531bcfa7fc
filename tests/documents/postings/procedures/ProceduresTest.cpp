/*
 * Runs the stock, costing and order-progress procedures against an account database and checks
 * both what they return and what they leave in the tables. The fixture seeds two goods and two
 * stores; tests add stock, costs or orders with plain SQL, call a procedure inside a transaction
 * that is never committed, and read the rows back. A receipt is played as a cost step followed by
 * a stock posting, because the average weighs the incoming quantity against the stock held before
 * it. Undo keeps the same order: first the cost, then the issue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "documents/postings/procedures/Procedures.h"
#include "platform/db/Connection.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

class ProceduresTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal assertion in the base SetUp only returns from that function, so without
        // this check the inserts below would still run on a connection that may not be usable.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Goods start at cost 0. Tests that skip setCost rely on it: undoing the first document in
        // UndoOfInterleavedDocuments must lead back to 0.
        for (const char* goods : {"G1", "G2"})
            conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, CostPrice) VALUES (?, ?, ?, 0)"),
                           {QString::fromLatin1(goods), QString::fromLatin1(goods), QStringLiteral("商品") + QString::fromLatin1(goods)});
        // The second store lets CostCases split one goods' stock over two warehouses.
        for (const char* store : {"S1", "S2"})
            conn().execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES (?, ?, ?)"),
                           {QString::fromLatin1(store), QString::fromLatin1(store), QString::fromLatin1(store)});
    }

    // A plain insert, so call it at most once per store and goods within a transaction. The cost
    // goes into the stock row only; JBGoods keeps its own until setCost is called.
    void setStock(const QString& store, const QString& goods, double quantity, double cost = 0)
    {
        conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES (?, ?, ?, ?, ?)"),
                       {store, goods, quantity, cost, quantity * cost});
    }
    // Brings the goods and its existing stock rows to one cost. Call it after setStock: a row
    // inserted later keeps whatever cost setStock was given, 0 by default.
    void setCost(const QString& goods, double cost)
    {
        conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=? WHERE GoodsNo=?"), {cost, goods});
        conn().execute(QStringLiteral("UPDATE CKCurrStore SET CostPrice=?, Amount=Quantity*? WHERE GoodsNo=?"), {cost, cost, goods});
    }
    // NaN when the warehouse has no row of the goods.
    double stock(const QString& store, const QString& goods)
    {
        const QVariant value =
            conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?"), {store, goods});
        // NaN compares unequal to everything, so an expected quantity of 0 fails on a missing row
        // instead of passing by accident.
        return value.isValid() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
    }
    // A missing row reads as 0 here, unlike in stock(), because an invalid QVariant converts to 0.
    double amount(const QString& store, const QString& goods)
    {
        return conn().scalar(QStringLiteral("SELECT Amount FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?"), {store, goods}).toDouble();
    }
    double cost(const QString& goods)
    {
        return conn().scalar(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo=?"), {goods}).toDouble();
    }
    // Counts the log rows of all documents, so an expected 0 also proves that no other order left
    // one behind.
    int logRows() { return count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog")); }

    // serial: the line of the step; Null for goods of the header (an assembly's product).
    CostStep receive(const QString& order, const QVariant& serial, double quantity, double price, int method = kMovingAverage,
                     int inOutFlag = 0)
    {
        // Moves the cost only; the quantity in stock stays as it was until the caller follows with
        // post(). Posting first would count the receipt twice in the average.
        return P_UpdateCostPrice(conn(), {QStringLiteral("G1"), quantity, price, inOutFlag, method, QStringLiteral("CKJHCheck"), order, serial});
    }
    // Passes 0 for the negative-stock check, so the stock may fall below zero, and drops the
    // result. Flag 0 adds the quantity, 1 takes it out.
    void post(double quantity, int inOutFlag = 0)
    {
        P_InOutCurrStock(conn(), {QStringLiteral("G1"), QStringLiteral("S1"), quantity, 0, inOutFlag});
    }
};

// ---- stock ----------------------------------------------------------------------------------------

struct StockCase {
    const char* name;
    double before; // NaN: no row yet
    // 0 receives and 1 issues, but the sign of quantity can turn the effect round: a receipt of -5
    // lowers the stock, an issue of -2.5 raises it.
    int inOutFlag;
    double quantity;
    // 1 refuses a decrease that would end below zero, 0 lets it through.
    int negInFlag;
    int returnMsg;
    double returnQty;
    double after;
};

const double kNoRow = std::numeric_limits<double>::quiet_NaN();

// Every stock case on both engines: the warehouse's stock after the call, the refusal code and
// the stock the procedure reports (the stock before when refused).
TEST_P(ProceduresTest, StockCases)
{
    // Refusal depends on the direction of the change as well as on the result: -3 plus 2 is still
    // -1, yet it passes because the stock rises. Issuing from a missing row is refused with 0 in
    // the after column rather than NaN, so even a refused call leaves a row of 0.
    const StockCase cases[] = {
        {"receipt creates the row", kNoRow, 0, 5, 1, 0, 5, 5},
        {"issue 7 of 5 refused", 5, 1, 7, 1, 1, 5, 5},
        {"issue 7 of 5 allowed", 5, 1, 7, 0, 0, -2, -2},
        {"issue to exactly 0", 5, 1, 5, 1, 0, 0, 0},
        {"issue from no row refused", kNoRow, 1, 3, 1, 1, 0, 0},
        {"red receipt after the goods left refused", 0, 0, -5, 1, 1, 0, 0},
        {"red receipt after the goods left allowed", 0, 0, -5, 0, 0, -5, -5},
        {"an increase is never refused", -3, 0, 2, 1, 0, -1, -1},
        {"red issue raises", 1, 1, -2.5, 1, 0, 3.5, 3.5},
        {"fractions to 6 decimals", 0.1, 0, 0.2, 1, 0, 0.3, 0.3},
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.name);
        db::Transaction tx(conn());
        // NaN cannot be found with ==, hence isnan. Skipping the insert makes the procedure meet a
        // warehouse without a row.
        if (!std::isnan(c.before))
            setStock(QStringLiteral("S1"), QStringLiteral("G1"), c.before);
        const InOutCurrStockResult result =
            P_InOutCurrStock(conn(), {QStringLiteral("G1"), QStringLiteral("S1"), c.quantity, c.negInFlag, c.inOutFlag});
        EXPECT_EQ(result.returnMsg, c.returnMsg);
        EXPECT_EQ(result.returnQty, c.returnQty);
        // Exact comparison is deliberate: 0.1 + 0.2 in doubles is not 0.3, so the fractions case
        // passes only if the stored stock is rounded.
        EXPECT_EQ(stock(QStringLiteral("S1"), QStringLiteral("G1")), c.after);
        // Holds for the cases that start without a row too: one is created, and an existing one is
        // updated rather than doubled.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore")), 1);
        // tx rolls back: each case starts from an empty stock table.
    }
}

// A new row takes the goods' cost; every change keeps Amount = Quantity × CostPrice to 4 decimals.
TEST_P(ProceduresTest, StockValueFollowsQuantity)
{
    // No stock row exists yet, so this sets only the goods' cost, and the row created by the first
    // posting has to pick it up from there.
    setCost(QStringLiteral("G1"), 2.123456);
    db::Transaction tx(conn());
    post(3);
    // 3 × 2.123456 = 6.370368, stored as 6.3704. After the issue 1.5 × 2.123456 = 3.185184 gives
    // 3.1852.
    EXPECT_DOUBLE_EQ(amount(QStringLiteral("S1"), QStringLiteral("G1")), 6.3704);
    post(1.5, 1);
    EXPECT_DOUBLE_EQ(amount(QStringLiteral("S1"), QStringLiteral("G1")), 3.1852);
    // The cost itself keeps six decimals; only the amount is cut to four.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CostPrice FROM CKCurrStore")).toDouble(), 2.123456);
}

// A posting and its reversal cancel exactly, however many fractional postings lie between.
TEST_P(ProceduresTest, PostingAndReversalCancelExactly)
{
    db::Transaction tx(conn());
    post(0.1);
    // The quantities go out in the order they came in, so the stock passes through other values on
    // the way down: up to 14.583334, then 13.883334, 12.883333, 12.55, 0.3 and 0.1. Raw double
    // sums could leave a tiny remainder that the exact check below would catch.
    const double quantities[] = {0.7, 1.000001, 0.333333, 12.25, 0.2};
    for (const double q : quantities)
        post(q);
    for (const double q : quantities)
        post(q, 1);
    EXPECT_EQ(stock(QStringLiteral("S1"), QStringLiteral("G1")), 0.1);
}

// No transaction is open here. The cost step alone writes the goods, their stock rows and a log
// row, which must be kept or dropped together with the caller's document.
TEST_P(ProceduresTest, ProceduresRequireTheCallersTransaction)
{
    EXPECT_THROW(post(1), db::DbException);
    EXPECT_THROW(receive(QStringLiteral("R1"), 1, 1, 1), db::DbException);
    // Order O1 does not exist, but an unknown key is otherwise ignored without an error, so the
    // exception can only come from the transaction check.
    EXPECT_THROW(P_UpdateJXOrderFinishi(conn(), {QStringLiteral("O1"), 1, 1, 0, 0}), db::DbException);
}

// ---- cost ------------------------------------------------------------------------------------------

struct CostCase {
    const char* name;
    int method;
    // Total over both stores; the test splits it three quarters to one quarter.
    double stock;
    double cost;
    int inOutFlag;
    double quantity;
    double price;
    // False means the cost stays as it was and nothing is logged.
    bool applied;
    double after;
};

// The costing rule of each method over stock, cost, direction, quantity and price.
TEST_P(ProceduresTest, CostCases)
{
    // The average receipt is (10×5 + 10×7) / 20 = 6 and the return (20×6 − 10×7) / 10 = 5. With no
    // positive stock to weigh, a receipt simply sets its own price. A return keeps the old cost
    // when nothing is left to divide by, or when the result would be negative: (10×1 − 5×10) / 5 =
    // −8. The fractions case is 4.945 / 3.7, rounded to 1.336486.
    const CostCase cases[] = {
        {"average: receipt", 0, 10, 5, 0, 10, 7, true, 6},
        {"average: receipt into empty stock", 0, 0, 5, 0, 3, 8, true, 8},
        {"average: receipt into negative stock", 0, -2, 5, 0, 3, 8, true, 8},
        {"average: receipt of fractions", 0, 3, 1.1, 0, 0.7, 2.35, true, 1.336486},
        {"average: purchase return", 0, 20, 6, 1, 10, 7, true, 5},
        {"average: return of all the stock", 0, 10, 6, 1, 10, 7, false, 6},
        {"average: return that would make the cost negative", 0, 10, 1, 1, 5, 10, false, 1},
        {"average: nothing moves", 0, 10, 5, 0, 0, 9, false, 5},
        {"method 1 is the average", 1, 10, 5, 0, 10, 7, true, 6},
        {"method 2 is the average", 2, 10, 5, 0, 10, 7, true, 6},
        {"last price: receipt", 3, 10, 5, 0, 10, 7, true, 7},
        {"last price: return", 3, 10, 5, 1, 10, 7, false, 5},
        {"last price: red receipt", 3, 10, 5, 0, -10, 7, false, 5},
    };
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.name);
        db::Transaction tx(conn());
        // The split shows that the average uses the stock of all warehouses: S1's 7.5 alone would
        // turn the first case into 107.5 / 17.5, about 6.14, instead of 6.
        setStock(QStringLiteral("S1"), QStringLiteral("G1"), c.stock * 0.75);
        setStock(QStringLiteral("S2"), QStringLiteral("G1"), c.stock * 0.25);
        setCost(QStringLiteral("G1"), c.cost);
        const CostStep step = receive(QStringLiteral("R1"), 3, c.quantity, c.price, c.method, c.inOutFlag);
        EXPECT_EQ(step.applied, c.applied);
        EXPECT_EQ(step.costBefore, c.cost);
        EXPECT_EQ(step.costAfter, c.after);
        EXPECT_EQ(cost(QStringLiteral("G1")), c.after);
        // Every warehouse's row carries the cost and its value.
        for (const QString& store : {QStringLiteral("S1"), QStringLiteral("S2")}) {
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CostPrice FROM CKCurrStore WHERE StoreNo=?"), {store}).toDouble(), c.after);
            // An amount rounded to four decimals is off by at most half a unit of the fourth,
            // hence the tolerance.
            EXPECT_NEAR(amount(store, QStringLiteral("G1")), stock(store, QStringLiteral("G1")) * c.after, 0.00005);
        }
        EXPECT_EQ(logRows(), c.applied ? 1 : 0);
        if (c.applied) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog WHERE TableName='CKJHCheck' AND OrderNo='R1' "
                                           "AND SerialNo=3 AND GoodsNo='G1' AND CostBefore=? AND CostAfter=?"),
                            {c.cost, c.after}),
                      1);
        }
    }
}

// Undo of two documents' cost steps: in reverse order each gets its cost before back; out of order
// the inverse rule leaves the cost of what stays in stock, for goods of a line and goods of the
// header (an assembly's product, logged without a line) alike.
TEST_P(ProceduresTest, UndoOfInterleavedDocuments)
{
    struct Order {
        const char* name;
        // True undoes A, the earlier document, while B still stands on top of it.
        bool firstUndoneFirst;
        int method;
        double afterFirstUndo;
        double afterSecondUndo;
        bool headerGoods = false;
    };
    // A takes the cost from 0 to 5, B to 6 by average or 7 by last price. Undoing A first by
    // average leaves (20×6 − 10×5) / 10 = 7; undoing B then empties the stock, so 7 stays. By last
    // price, undoing A leaves B's 7 alone, and undoing B returns to the 5 that stood before it.
    const Order orders[] = {
        {"reverse order, average", false, kMovingAverage, 5, 0},
        {"first undone first, average", true, kMovingAverage, 7, 7},
        {"reverse order, last price", false, kLastPurchasePrice, 5, 0},
        {"first undone first, last price", true, kLastPurchasePrice, 7, 5},
        {"reverse order, average, header goods", false, kMovingAverage, 5, 0, true},
        {"first undone first, average, header goods", true, kMovingAverage, 7, 7, true},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        db::Transaction tx(conn());
        // A null serial stands for goods of the header; the undo line must carry the same null to
        // find the logged step.
        const QVariant serial = o.headerGoods ? QVariant() : QVariant(1);
        // A: 10 at 5 into empty stock; B: 10 at 7.
        receive(QStringLiteral("A"), serial, 10, 5, o.method);
        post(10);
        receive(QStringLiteral("B"), serial, 10, 7, o.method);
        post(10);
        EXPECT_EQ(cost(QStringLiteral("G1")), o.method == kMovingAverage ? 6 : 7);
        // The cost is undone while the document's goods are still counted in stock, and only then
        // are they issued. The other way round, the inverse average would start from too small a
        // quantity.
        const auto undo = [&](const char* order, double price) {
            UndoCostStepsArgs args{QStringLiteral("CKJHCheck"), QString::fromLatin1(order), o.method,
                                   {CostLine{serial, QStringLiteral("G1"), 10, price}}};
            UndoCostSteps(conn(), args);
            post(10, 1);
        };
        if (o.firstUndoneFirst) {
            undo("A", 5);
            EXPECT_EQ(cost(QStringLiteral("G1")), o.afterFirstUndo);
            undo("B", 7);
        } else {
            undo("B", 7);
            EXPECT_EQ(cost(QStringLiteral("G1")), o.afterFirstUndo);
            undo("A", 5);
        }
        EXPECT_EQ(cost(QStringLiteral("G1")), o.afterSecondUndo);
        // The log rows go even when a step was undone out of order and its old cost could not
        // simply be put back.
        EXPECT_EQ(logRows(), 0);
    }
}

// Two lines of one goods in one document, another document between approval and undo: each step
// is undone against the stock as that step left it, which gives the cost of what stays in stock.
TEST_P(ProceduresTest, UndoCountsTheLaterLinesOfTheSameGoods)
{
    db::Transaction tx(conn());
    setStock(QStringLiteral("S1"), QStringLiteral("G1"), 10, 2);
    setCost(QStringLiteral("G1"), 2);
    receive(QStringLiteral("D"), 1, 10, 4);
    post(10);
    receive(QStringLiteral("D"), 2, 10, 6);
    post(10);
    EXPECT_EQ(cost(QStringLiteral("G1")), 4);
    receive(QStringLiteral("E"), 1, 30, 8);
    post(30);
    EXPECT_EQ(cost(QStringLiteral("G1")), 6);

    UndoCostSteps(conn(), {QStringLiteral("CKJHCheck"), QStringLiteral("D"), kMovingAverage,
                           {CostLine{1, QStringLiteral("G1"), 10, 4}, CostLine{2, QStringLiteral("G1"), 10, 6}}});
    // What stays: 10 at 2 and 30 at 8.
    EXPECT_EQ(cost(QStringLiteral("G1")), 6.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog WHERE OrderNo='E'")), 1);
    // With E's row confirmed above, a total of one proves that both of D's rows are gone.
    EXPECT_EQ(logRows(), 1);
}

// ---- order and manufacture progress ----------------------------------------------------------------

struct OrderTables {
    // Selects the order kind in the procedure call; the names below are what the test expects that
    // kind to touch.
    int jxFlag;
    const char* header;
    const char* lines;
    const char* progress;
};

// Each order kind moves its own progress column; FinishFlag is 1 exactly while every line's
// progress reaches its quantity, both ways; ReturnQty does not count.
TEST_P(ProceduresTest, OrderProgressAndFinishFlag)
{
    const OrderTables kinds[] = {
        {0, "JHOrder", "JHOrderDetail", "InStoreQty"},
        {1, "JHReOrder", "JHReOrderDetail", "InStoreQty"},
        {2, "XSOrder", "XSOrderDetail", "OutStoreQty"},
        {3, "XSReOrder", "XSReOrderDetail", "OutStoreQty"},
    };
    for (const OrderTables& k : kinds) {
        SCOPED_TRACE(k.header);
        const QString header = QString::fromLatin1(k.header);
        const QString lines = QString::fromLatin1(k.lines);
        const QString progress = QString::fromLatin1(k.progress);
        db::Transaction tx(conn());
        // Table and column names cannot be bound as parameters, so they are spliced in with arg()
        // from the fixed list above; values still go through placeholders.
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, FinishFlag) VALUES ('O1', 0)").arg(header));
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, SerialNo, GoodsNo, Quantity) VALUES ('O1', 1, 'G1', 5), ('O1', 2, 'G2', 0.3)")
                           .arg(lines));
        // addFlag 0 adds the quantity to the progress, 1 takes it back.
        const auto move = [&](int serial, double quantity, int addFlag) {
            P_UpdateJXOrderFinishi(conn(), {QStringLiteral("O1"), serial, quantity, addFlag, k.jxFlag});
        };
        const auto finished = [&] {
            return conn().scalar(QStringLiteral("SELECT FinishFlag FROM %1 WHERE OrderNo='O1'").arg(header)).toInt();
        };
        const auto progressOf = [&](int serial) {
            return conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo='O1' AND SerialNo=?").arg(progress, lines), {serial}).toDouble();
        };
        move(1, 5, 0);
        move(2, 0.1, 0);
        EXPECT_EQ(finished(), 0);
        move(2, 0.2, 0);
        // Needs the sum rounded: a raw 0.1 + 0.2 would differ from 0.3 and fail this exact check.
        EXPECT_EQ(progressOf(2), 0.3);
        EXPECT_EQ(finished(), 1);
        move(1, 1, 1);
        EXPECT_EQ(progressOf(1), 4);
        // Dropping to 4 of 5 must clear the flag again, not merely leave it as last set.
        EXPECT_EQ(finished(), 0);
        move(1, 1, 0);
        EXPECT_EQ(finished(), 1);
        // A red copy's negated quantity takes the progress back.
        move(2, -0.3, 0);
        EXPECT_EQ(finished(), 0);
        EXPECT_EQ(progressOf(2), 0);
        // A key that matches no line changes nothing.
        move(9, 5, 0);
        P_UpdateJXOrderFinishi(conn(), {QString(), 1, 5, 0, k.jxFlag});
        EXPECT_EQ(progressOf(1), 5);
    }
    db::Transaction tx(conn());
    // Kinds run from 0 to 3. The open transaction matters, since without one the call would throw
    // DbException instead.
    EXPECT_THROW(P_UpdateJXOrderFinishi(conn(), {QStringLiteral("O1"), 1, 1, 0, 4}), std::invalid_argument);
}

// A negated order (a red copy) is finished when its progress reaches its quantity downwards; the
// returned quantity is no progress.
TEST_P(ProceduresTest, FinishFlagOfNegatedLinesAndReturnedQuantity)
{
    db::Transaction tx(conn());
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, FinishFlag) VALUES ('N1', 0), ('R1', 0)"));
    conn().execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, Quantity) VALUES ('N1', 1, -4), ('R1', 1, 4)"));
    // -4 of -4 is complete. A plain "progress is at least quantity" test would already call such a
    // line finished at -4 or above, including at 0.
    P_UpdateJXOrderFinishi(conn(), {QStringLiteral("N1"), 1, -4, 0, 0});
    EXPECT_EQ(count(QStringLiteral("SELECT FinishFlag FROM JHOrder WHERE OrderNo='N1'")), 1);
    // Returned 2 plus progress 2 would equal the quantity of 4, so the flag staying 0 shows that
    // the return is left out.
    conn().execute(QStringLiteral("UPDATE JHOrderDetail SET ReturnQty=2 WHERE OrderNo='R1'"));
    P_UpdateJXOrderFinishi(conn(), {QStringLiteral("R1"), 1, 2, 0, 0});
    EXPECT_EQ(count(QStringLiteral("SELECT FinishFlag FROM JHOrder WHERE OrderNo='R1'")), 0);
}

// The manufacture-order line takes the issued quantity and gives it back; other lines stay.
TEST_P(ProceduresTest, ManufactureProgress)
{
    conn().execute(QStringLiteral("INSERT INTO SCManuOrder (OrderNo, CheckFlag) VALUES ('M1', 1)"));
    conn().execute(QStringLiteral("INSERT INTO SCManuOrderDetail (OrderNo, SerialNo, Quantity) VALUES ('M1', 1, 10), ('M1', 2, 10)"));
    db::Transaction tx(conn());
    UpdateManuFinishiProcedure procedure(conn());
    procedure.run({QStringLiteral("M1"), 1, 2.5, 0});
    procedure.run({QStringLiteral("M1"), 1, 1, 1});
    procedure.run({QStringLiteral("M1"), 7, 1, 0});
    // 2.5 − 1 = 1.5, starting from a column that was not filled in, so an empty progress counts as
    // 0.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TakeQuantity FROM SCManuOrderDetail WHERE SerialNo=1")).toDouble(), 1.5);
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT TakeQuantity FROM SCManuOrderDetail WHERE SerialNo=2")).isNull());
}

// TEST_P only defines the test bodies; they run once they are instantiated with parameters, here
// the database backends.
LUMORA_INSTANTIATE_BACKENDS(ProceduresTest);

} // namespace
