#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "documents/postings/stock/Stock.h"
#include "tests/documents/postings/stock/StockFixture.h"
#include "tests/support/LedgerSnapshot.h"

using namespace lumora;
using namespace lumora::documents;
using test::TestLine;

namespace {

class StockPostingTest : public test::StockFixture {
protected:
    void openStock(const QString& goods, double quantity, double cost)
    {
        conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('S1', ?, ?, ?, ?)"),
                       {goods, quantity, cost, std::round(quantity * cost * 10000) / 10000});
        conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=? WHERE GoodsNo=?"), {cost, goods});
    }

    // Posts in a transaction of its own, committed unless the posting raises.
    void post(const PostingContext& posting, const QList<TestLine>& lines, int inOutFlag, bool updateCost)
    {
        const auto dataSet = makeLines(lines);
        db::Transaction tx(conn());
        PostStock(posting, *dataSet, inOutFlag, updateCost);
        tx.commit();
    }
    PostingContext approval(const QString& orderNo, bool minusStorage = false, int method = 0)
    {
        PostingContext posting = context(PostingKind::Approve, orderNo);
        posting.minusStorage = minusStorage;
        posting.storageCountType = method;
        return posting;
    }
};

// ---- negative stock ----------------------------------------------------------------------------

struct NegativeCase {
    const char* name;
    double before;
    int inOutFlag;
    double quantity;
    bool minusStorage;
    const char* refusedNaming; // the stock the message gives, or null when the posting goes through
    double after;
};

// A decrease that would end below zero is refused without negative stock, naming the stock before
// it, and the caller's rollback leaves everything as it was; an increase is never refused.
TEST_P(StockPostingTest, NegativeStockCases)
{
    const NegativeCase cases[] = {
        {"7 out of 5 refused", 5, 1, 7, false, "5", 5},
        {"7 out of 5 allowed", 5, 1, 7, true, nullptr, -2},
        {"5 out of 5", 5, 1, 5, false, nullptr, 0},
        {"red receipt after the goods left refused", 0, 0, -5, false, "0", 0},
        {"red receipt after the goods left allowed", 0, 0, -5, true, nullptr, -5},
        {"receipt into negative stock", -3, 0, 2, false, nullptr, -1},
        {"fractional stock named as it stands", 2.25, 1, 3, false, "2.25", 2.25},
    };
    for (const NegativeCase& c : cases) {
        SCOPED_TRACE(c.name);
        conn().execute(QStringLiteral("DELETE FROM CKCurrStore"));
        openStock(QStringLiteral("G1"), c.before, 2);
        openStock(QStringLiteral("G2"), 1, 2);
        // G2 goes first, so that a refusal of G1 also takes G2's posting back.
        const QList<TestLine> lines{{1, QStringLiteral("G2"), 1, 3}, {2, QStringLiteral("G1"), c.quantity, 3}};
        try {
            post(approval(QStringLiteral("R1"), c.minusStorage), lines, c.inOutFlag, true);
            EXPECT_EQ(c.refusedNaming, nullptr) << "not refused";
        } catch (const NegativeStockRefused& refused) {
            ASSERT_NE(c.refusedNaming, nullptr) << refused.what();
            EXPECT_EQ(refused.text(), QStringLiteral("商品\"螺丝\" 的出库数量可能使库存变为负数！该商品当前库存为")
                                          + QString::fromLatin1(c.refusedNaming) + QStringLiteral("\n\n如果允许负库存，请在帐套参数中设置。"));
            EXPECT_EQ(refused.goodsNo(), QStringLiteral("G1"));
            EXPECT_EQ(stock(QStringLiteral("G2")), 1) << "the rollback took the first line back";
            EXPECT_EQ(cost(QStringLiteral("G2")), 2);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog")), 0);
        }
        EXPECT_EQ(stock(QStringLiteral("G1")), c.after);
        conn().execute(QStringLiteral("DELETE FROM CKCostLog"));
    }
}

// The refusal names the stock of the warehouse the document takes from, not the stock another
// warehouse holds: 385 in S1, none or 2 in S2, 5 taken from S2.
TEST_P(StockPostingTest, NegativeStockNamesTheIssuingWarehouse)
{
    openStock(QStringLiteral("G1"), 385, 2);
    for (const auto& [held, named] : {std::pair{0.0, "0"}, std::pair{2.0, "2"}}) {
        SCOPED_TRACE(named);
        if (held > 0)
            conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('S2', 'G1', ?, 2, ?)"),
                           {held, held * 2});
        PostingContext issue = approval(QStringLiteral("D1"));
        issue.storeNo = QStringLiteral("S2");
        try {
            post(issue, {{1, QStringLiteral("G1"), 5, 3}}, 1, false);
            ADD_FAILURE() << "not refused";
        } catch (const NegativeStockRefused& refused) {
            EXPECT_TRUE(refused.text().contains(QStringLiteral("该商品当前库存为") + QString::fromLatin1(named) + QLatin1Char('\n')))
                << refused.text().toStdString();
        }
        EXPECT_EQ(stock(QStringLiteral("G1"), QStringLiteral("S1")), 385);
        EXPECT_EQ(stock(QStringLiteral("G1"), QStringLiteral("S2")), held);
    }
}

// Nothing to post is no error; padding rows without goods post nothing.
TEST_P(StockPostingTest, EmptyAndPaddingLinesPostNothing)
{
    post(approval(QStringLiteral("R1")), {}, 0, true);
    post(approval(QStringLiteral("R1")), {{1, QString(), 5, 3}, {2, QString(), 0, 0}}, 0, true);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore")), 0);
    const auto lines = makeLines({});
    EXPECT_THROW(PostStock(approval(QStringLiteral("R1")), *lines, 0, true), db::DbException) << "outside a transaction";
}

// ---- costing through the postings ----------------------------------------------------------------

// A receipt of 5 into a warehouse that has no row of the goods creates the row; the cost step of
// each line runs before its stock, so a second line of the same goods averages with the first.
TEST_P(StockPostingTest, ReceiptCostsLineByLine)
{
    post(approval(QStringLiteral("R1")), {{1, QStringLiteral("G1"), 5, 4}, {2, QStringLiteral("G1"), 5, 6}}, 0, true);
    EXPECT_EQ(stock(QStringLiteral("G1")), 10);
    EXPECT_EQ(cost(QStringLiteral("G1")), 5);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Amount FROM CKCurrStore WHERE GoodsNo='G1'")).toDouble(), 50);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog WHERE TableName='CKJHCheck' AND OrderNo='R1'")), 2);
}

// The opening stock is costed from CKPrice, every other document from Price; a delivery without
// cost update leaves cost and log alone; a purchase return costs by the issue rule.
TEST_P(StockPostingTest, PriceOfTheCostStep)
{
    PostingContext opening = approval(QStringLiteral("I1"));
    opening.documentTable = QStringLiteral("CKInitStore");
    opening.traits.openingStock = true;
    post(opening, {{1, QStringLiteral("G1"), 10, 9, 4}}, 0, true);
    EXPECT_EQ(cost(QStringLiteral("G1")), 4);

    post(approval(QStringLiteral("R1")), {{1, QStringLiteral("G1"), 10, 8, 1}}, 0, true);
    EXPECT_EQ(cost(QStringLiteral("G1")), 6);

    PostingContext delivery = approval(QStringLiteral("D1"));
    delivery.documentTable = QStringLiteral("CKXSCheck");
    post(delivery, {{1, QStringLiteral("G1"), 5, 100}}, 1, false);
    EXPECT_EQ(cost(QStringLiteral("G1")), 6);
    EXPECT_EQ(stock(QStringLiteral("G1")), 15);

    // 15 at 6 less 5 returned at 9: 10 at 4.5.
    post(approval(QStringLiteral("R2")), {{1, QStringLiteral("G1"), 5, 9}}, 1, true);
    EXPECT_EQ(cost(QStringLiteral("G1")), 4.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog")), 3);
}

// ---- approval taken back -------------------------------------------------------------------------

struct TakeBack {
    const char* name;
    int inOutFlag;
    int method;
    bool redCopy;
};

// Approve, then un-approve or post the red copy: stock, cost and stock value exactly as before,
// over fractional quantities and prices, with a second line of the same goods, both directions,
// both costing methods; the cost log is empty again.
TEST_P(StockPostingTest, ApprovalTakenBackLeavesEverythingAsBefore)
{
    const TakeBack cases[] = {
        {"receipt un-approved", 0, 0, false},
        {"receipt red copy", 0, 0, true},
        {"purchase return un-approved", 1, 0, false},
        {"purchase return red copy", 1, 0, true},
        {"receipt at last price, red copy", 0, 3, true},
        {"receipt at last price, un-approved", 0, 3, false},
    };
    const QList<TestLine> lines{{1, QStringLiteral("G1"), 3.333333, 7.123456},
                                {2, QStringLiteral("G2"), 0.5, 1.1},
                                {3, QStringLiteral("G1"), 1.25, 6.54321}};
    for (const TakeBack& c : cases) {
        SCOPED_TRACE(c.name);
        conn().execute(QStringLiteral("DELETE FROM CKCurrStore"));
        openStock(QStringLiteral("G1"), 12.75, 5.4321);
        openStock(QStringLiteral("G2"), 3.1, 0.7);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());

        post(approval(QStringLiteral("R1"), false, c.method), lines, c.inOutFlag, true);
        EXPECT_NE(test::TakeLedgerSnapshot(conn()), before);
        PostingContext back = context(c.redCopy ? PostingKind::RedCopy : PostingKind::UnApprove,
                                      c.redCopy ? QStringLiteral("R2") : QStringLiteral("R1"));
        back.storageCountType = c.method;
        back.reversedOrderNo = c.redCopy ? QStringLiteral("R1") : QString();
        if (c.redCopy)
            post(back, negated(lines), c.inOutFlag, true);
        else
            post(back, lines, 1 - c.inOutFlag, true);
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog")), 0);
    }
}

// Two receipts, the first un-approved after the second was approved: what stays is costed as the
// second receipt; un-approving that one too leaves the cost it had (nothing stays to cost).
TEST_P(StockPostingTest, InterleavedUnApproval)
{
    post(approval(QStringLiteral("A")), {{1, QStringLiteral("G1"), 10, 5}}, 0, true);
    post(approval(QStringLiteral("B")), {{1, QStringLiteral("G1"), 10, 7}}, 0, true);
    EXPECT_EQ(cost(QStringLiteral("G1")), 6);
    post(context(PostingKind::UnApprove, QStringLiteral("A")), {{1, QStringLiteral("G1"), 10, 5}}, 1, true);
    EXPECT_EQ(cost(QStringLiteral("G1")), 7);
    EXPECT_EQ(stock(QStringLiteral("G1")), 10);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Amount FROM CKCurrStore WHERE GoodsNo='G1'")).toDouble(), 70);
    post(context(PostingKind::UnApprove, QStringLiteral("B")), {{1, QStringLiteral("G1"), 10, 7}}, 1, true);
    EXPECT_EQ(cost(QStringLiteral("G1")), 7);
    EXPECT_EQ(stock(QStringLiteral("G1")), 0);
}

TEST_P(StockPostingTest, RedCopyNeedsTheReversedNumber)
{
    const auto lines = makeLines({{1, QStringLiteral("G1"), -1, 5}});
    db::Transaction tx(conn());
    EXPECT_THROW(PostStock(context(PostingKind::RedCopy, QStringLiteral("R2")), *lines, 0, true), std::invalid_argument);
}

// The single-line entries: the stock procedure's answer and the cost step logged under the line.
TEST_P(StockPostingTest, SingleLineEntries)
{
    db::Transaction tx(conn());
    const PostingContext posting = approval(QStringLiteral("R1"));
    UpdateCostPrice(posting, QStringLiteral("G1"), 0, 4, 2.5, 7);
    EXPECT_EQ(cost(QStringLiteral("G1")), 2.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog WHERE OrderNo='R1' AND SerialNo=7")), 1);
    double current = -1;
    EXPECT_EQ(InOutCurrStock(posting, QStringLiteral("G1"), QStringLiteral("S2"), 0, 1, 4, current), 0);
    EXPECT_EQ(current, 4);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Amount FROM CKCurrStore WHERE StoreNo='S2'")).toDouble(), 10);
    EXPECT_EQ(InOutCurrStock(posting, QStringLiteral("G1"), QStringLiteral("S2"), 1, 1, 5, current), 1);
    EXPECT_EQ(current, 4);
    EXPECT_EQ(stock(QStringLiteral("G1"), QStringLiteral("S2")), 4);
}

// ---- order progress ------------------------------------------------------------------------------

class OrderProgressTest : public StockPostingTest {
protected:
    void SetUp() override
    {
        StockPostingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, CheckFlag, FinishFlag) VALUES ('P1', 1, 0)"));
        conn().execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity) VALUES "
                                      "('P1', 1, 'G1', 4), ('P1', 2, 'G2', 2.5)"));
    }
    double received(int serial)
    {
        return conn().scalar(QStringLiteral("SELECT InStoreQty FROM JHOrderDetail WHERE OrderNo='P1' AND SerialNo=?"), {serial}).toDouble();
    }
    int finished() { return count(QStringLiteral("SELECT FinishFlag FROM JHOrder WHERE OrderNo='P1'")); }
    void progress(const PostingContext& posting, const QList<TestLine>& lines, int addFlag, int keyMode)
    {
        const auto dataSet = makeLines(lines);
        db::Transaction tx(conn());
        UpdateOrderFinish(posting, *dataSet, addFlag, 0, keyMode);
        tx.commit();
    }
};

// A receipt made from the order moves its lines by RelatedOrderNo/OrderSerialNo and finishes the
// order when every line is received; its red copy takes that back; a line not made from an order
// changes no order.
TEST_P(OrderProgressTest, ReceiptsMoveTheOrder)
{
    const QList<TestLine> receipt{{1, QStringLiteral("G1"), 4, 0, 0, QStringLiteral("P1"), 1},
                                  {2, QStringLiteral("G2"), 2.5, 0, 0, QStringLiteral("P1"), 2},
                                  {3, QStringLiteral("G3"), 9}};
    progress(approval(QStringLiteral("R1")), receipt, 0, kKeyByRelatedOrder);
    EXPECT_EQ(received(1), 4);
    EXPECT_EQ(received(2), 2.5);
    EXPECT_EQ(finished(), 1);
    PostingContext red = context(PostingKind::RedCopy, QStringLiteral("R2"));
    red.reversedOrderNo = QStringLiteral("R1");
    progress(red, negated(receipt), 0, kKeyByRelatedOrder);
    EXPECT_EQ(received(1), 0);
    EXPECT_EQ(finished(), 0);
    progress(approval(QStringLiteral("R3")), {{1, QStringLiteral("G1"), 4}}, 0, kKeyByRelatedOrder);
    EXPECT_EQ(received(1), 0);
    EXPECT_THROW(progress(approval(QStringLiteral("R3")), receipt, 0, 3), std::invalid_argument);
}

// One receipt from two orders, their lines interleaved: each order moves and finishes on its own.
TEST_P(OrderProgressTest, ReceiptFromTwoOrders)
{
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, CheckFlag, FinishFlag) VALUES ('P0', 1, 0)"));
    conn().execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity) VALUES ('P0', 1, 'G3', 1)"));
    progress(approval(QStringLiteral("R1")),
             {{1, QStringLiteral("G2"), 2.5, 0, 0, QStringLiteral("P1"), 2},
              {2, QStringLiteral("G3"), 1, 0, 0, QStringLiteral("P0"), 1},
              {3, QStringLiteral("G1"), 3, 0, 0, QStringLiteral("P1"), 1}},
             0, kKeyByRelatedOrder);
    EXPECT_EQ(count(QStringLiteral("SELECT FinishFlag FROM JHOrder WHERE OrderNo='P0'")), 1);
    EXPECT_EQ(received(1), 3);
    EXPECT_EQ(finished(), 0);
}

// The order's own lines (an order that generates its receipt): the approval moves them, the
// un-approval takes it back, and the red copy's lines take it back from the reversed order, not
// from the red copy's own lines.
TEST_P(OrderProgressTest, OrdersOwnLinesAndItsRedCopy)
{
    const QList<TestLine> order{{1, QStringLiteral("G1"), 4, 0, 0, {}, 0, QStringLiteral("P1")},
                                {2, QStringLiteral("G2"), 2.5, 0, 0, {}, 0, QStringLiteral("P1")}};
    progress(approval(QStringLiteral("P1")), order, 0, kKeyByOwnLine);
    EXPECT_EQ(finished(), 1);
    progress(context(PostingKind::UnApprove, QStringLiteral("P1")), order, 1, kKeyByOwnLine);
    EXPECT_EQ(received(2), 0);
    EXPECT_EQ(finished(), 0);

    progress(approval(QStringLiteral("P1")), order, 0, kKeyByOwnLine);
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, RedFlag, FinishFlag) VALUES ('P2', 1, 0)"));
    conn().execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity) VALUES "
                                  "('P2', 1, 'G1', -4), ('P2', 2, 'G2', -2.5)"));
    QList<TestLine> redLines = negated(order);
    for (TestLine& line : redLines)
        line.orderNo = QStringLiteral("P2");
    PostingContext red = context(PostingKind::RedCopy, QStringLiteral("P2"));
    red.reversedOrderNo = QStringLiteral("P1");
    progress(red, redLines, 0, kKeyByOwnLine);
    EXPECT_EQ(received(1), 0);
    EXPECT_EQ(received(2), 0);
    EXPECT_EQ(finished(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHOrderDetail WHERE OrderNo='P2' AND COALESCE(InStoreQty,0)<>0")), 0);
}

// Return orders raise ReturnQty of the order lines they return, directly or through the return-order
// line a stock document was made from; ReturnQty does not finish an order.
TEST_P(OrderProgressTest, ReturnedQuantities)
{
    conn().execute(QStringLiteral("INSERT INTO XSOrder (OrderNo) VALUES ('X1')"));
    conn().execute(QStringLiteral("INSERT INTO XSOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity) VALUES ('X1', 1, 'G1', 6)"));
    conn().execute(QStringLiteral("INSERT INTO XSReOrder (OrderNo) VALUES ('XR1')"));
    conn().execute(QStringLiteral("INSERT INTO XSReOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity, RelateOrderNo, OrderSerialNo) "
                                  "VALUES ('XR1', 3, 'G1', 2, 'X1', 1)"));
    const auto returned = [&](const QString& table, const QString& order) {
        return conn().scalar(QStringLiteral("SELECT ReturnQty FROM %1 WHERE OrderNo=? AND SerialNo=1").arg(table), {order}).toDouble();
    };
    db::Transaction tx(conn());
    const PostingContext posting = approval(QStringLiteral("RET"));
    const auto returnLines = makeLines({{1, QStringLiteral("G1"), 1.5, 0, 0, {}, 1, QStringLiteral("JR1"), QStringLiteral("P1")},
                                        {2, QStringLiteral("G2"), 1, 0, 0, {}, 0, QStringLiteral("JR1")}});
    AddOrderReturnQty(posting, kPurchaseReturn, *returnLines, true);
    EXPECT_EQ(returned(QStringLiteral("JHOrderDetail"), QStringLiteral("P1")), 1.5);
    AddOrderReturnQty(posting, kPurchaseReturn, *returnLines, false);
    EXPECT_EQ(returned(QStringLiteral("JHOrderDetail"), QStringLiteral("P1")), 0);
    EXPECT_THROW(AddOrderReturnQty(posting, 3, *returnLines, true), std::invalid_argument);

    // A sales return into stock made from return-order line XR1/3 returns sales order line X1/1.
    const auto stockLines = makeLines({{1, QStringLiteral("G1"), 2, 0, 0, QStringLiteral("XR1"), 3}});
    AddReturnQtyViaReturnOrder(posting, kSalesReturn, *stockLines, true);
    EXPECT_EQ(returned(QStringLiteral("XSOrderDetail"), QStringLiteral("X1")), 2);
    AddReturnQtyViaReturnOrder(posting, 3, *stockLines, true);
    EXPECT_EQ(returned(QStringLiteral("XSOrderDetail"), QStringLiteral("X1")), 2);

    // Received in full but partly returned: the order is finished by what was received.
    conn().execute(QStringLiteral("UPDATE JHOrderDetail SET ReturnQty=1"));
    UpdateOrderFinish(posting, *makeLines({{1, QStringLiteral("G1"), 4, 0, 0, QStringLiteral("P1"), 1},
                                           {2, QStringLiteral("G2"), 1.5, 0, 0, QStringLiteral("P1"), 2}}),
                      0, 0, kKeyByRelatedOrder);
    EXPECT_EQ(finished(), 0);
}

// Issues against a manufacture order move its lines; lines without a manufacture order are skipped.
TEST_P(OrderProgressTest, ManufactureIssues)
{
    conn().execute(QStringLiteral("INSERT INTO SCManuOrder (OrderNo, CheckFlag) VALUES ('M1', 1)"));
    conn().execute(QStringLiteral("INSERT INTO SCManuOrderDetail (OrderNo, SerialNo, Quantity, TakeQuantity) VALUES ('M1', 2, 10, 1)"));
    const auto lines = makeLines({{1, QStringLiteral("G1"), 3.5, 0, 0, QStringLiteral("M1"), 2}, {2, QStringLiteral("G2"), 8}});
    db::Transaction tx(conn());
    UpdateManuFinish(approval(QStringLiteral("T1")), *lines, true);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TakeQuantity FROM SCManuOrderDetail")).toDouble(), 4.5);
    UpdateManuFinish(approval(QStringLiteral("T1")), *lines, false);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT TakeQuantity FROM SCManuOrderDetail")).toDouble(), 1);
}

LUMORA_INSTANTIATE_BACKENDS(StockPostingTest);
LUMORA_INSTANTIATE_BACKENDS(OrderProgressTest);

} // namespace
