#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "documents/postings/procedures/Procedures.h"
#include "documents/postings/stock/Stock.h"
#include "platform/db/Posting.h"
#include "tests/documents/postings/stock/StockFixture.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

// Two workstations on one database, meeting before their first posting.
class StockConcurrencyTest : public test::StockFixture {
protected:
    void runWorkstations(const std::function<void(int, db::Connection&)>& work) { test::RunWorkstations(scratch().params(), 2, work); }

    void meet() { m_meeting.meet(); }

private:
    test::Meeting m_meeting{2, std::chrono::milliseconds(backend() == db::Backend::Postgres ? 20000 : 300)};
};

// The first stock of a goods in a warehouse, posted by two connections at once (no row yet, so no
// row lock can order them, and the goods row is not locked here): one row with the exact sum.
TEST_P(StockConcurrencyTest, FirstStockFromTwoConnectionsEndsInOneRow)
{
    runWorkstations([&](int w, db::Connection& c) {
        bool first = true;
        db::RunTransactionStep(c, [&](db::Connection& step) {
            if (std::exchange(first, false))
                meet();
            P_InOutCurrStock(step, {QStringLiteral("G1"), QStringLiteral("S1"), w == 0 ? 2.5 : 4.25, 1, 0});
            // Hold the new row uncommitted while the other connection inserts the same key.
            QThread::msleep(100);
        });
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore")), 1);
    EXPECT_EQ(stock(QStringLiteral("G1")), 6.75);
}

// The last two open lines of one order received by two workstations at once: the one that
// finishes second sees the other's line, so the order ends finished.
TEST_P(StockConcurrencyTest, LastLinesOfOneOrderReceivedAtOnceFinishIt)
{
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, CheckFlag, FinishFlag) VALUES ('P1', 1, 0)"));
    conn().execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity) VALUES "
                                  "('P1', 1, 'G1', 4), ('P1', 2, 'G2', 2.5)"));
    runWorkstations([&](int w, db::Connection& c) {
        const auto lines = makeLines({w == 0 ? test::TestLine{1, QStringLiteral("G1"), 4, 0, 0, QStringLiteral("P1"), 1}
                                             : test::TestLine{1, QStringLiteral("G2"), 2.5, 0, 0, QStringLiteral("P1"), 2}});
        bool first = true;
        db::RunTransactionStep(c, [&](db::Connection& step) {
            if (std::exchange(first, false))
                meet();
            UpdateOrderFinish(context(PostingKind::Approve, QStringLiteral("R%1").arg(w), &step), *lines, 0, 0, kKeyByRelatedOrder);
            // Hold the received line uncommitted while the other workstation finishes the order.
            QThread::msleep(100);
        });
    });
    EXPECT_EQ(count(QStringLiteral("SELECT FinishFlag FROM JHOrder WHERE OrderNo='P1'")), 1);
}

// Without negative stock, two issues of 3 from a stock of 5 at once: one goes through, the other
// is refused naming the 2 left, and the stock never goes below zero.
TEST_P(StockConcurrencyTest, TwoIssuesThatTogetherExceedTheStockEndWithOneRefusal)
{
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) "
                                  "VALUES ('S1', 'G1', 5, 2, 10), ('S1', 'G2', 5, 1, 5)"));
    std::atomic<int> refusals{0};
    std::mutex textMutex;
    QString refusalText;
    runWorkstations([&](int w, db::Connection& c) {
        const auto lines = makeLines({{1, QStringLiteral("G2"), 0.5, 1}, {2, QStringLiteral("G1"), 3, 2}});
        bool first = true;
        try {
            db::RunTransactionStep(c, [&](db::Connection& step) {
                if (std::exchange(first, false))
                    meet();
                PostStock(context(PostingKind::Approve, QStringLiteral("D%1").arg(w), &step), *lines, 1, false);
                QThread::msleep(50);
            });
        } catch (const NegativeStockRefused& refused) {
            ++refusals;
            const std::lock_guard lock(textMutex);
            refusalText = refused.text();
        }
    });
    EXPECT_EQ(refusals.load(), 1);
    EXPECT_TRUE(refusalText.contains(QStringLiteral("该商品当前库存为2\n"))) << refusalText.toStdString();
    EXPECT_EQ(stock(QStringLiteral("G1")), 2);
    EXPECT_EQ(stock(QStringLiteral("G2")), 4.5) << "the refused issue left nothing";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore WHERE Quantity<0")), 0);
}

// Receipts of one goods from two connections, each with its cost step: the goods' row lock keeps
// every step's read of cost and stock after the other's write, so the moving average ends as the
// average of all receipts, whatever their order.
TEST_P(StockConcurrencyTest, CostStepsOfTwoConnectionsLoseNothing)
{
    constexpr int kReceipts = 10;
    const auto price = [](int w, int i) { return 3.0 + w + 0.25 * i; };
    const auto quantity = [](int w, int i) { return 1.0 + 0.5 * ((w + i) % 3); };
    double value = 0;
    double total = 0;
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kReceipts; ++i) {
            value += quantity(w, i) * price(w, i);
            total += quantity(w, i);
        }
    runWorkstations([&](int w, db::Connection& c) {
        for (int i = 0; i < kReceipts; ++i) {
            const auto lines = makeLines({{1, QStringLiteral("G1"), quantity(w, i), price(w, i)}});
            db::RunTransactionStep(c, [&](db::Connection& step) {
                PostStock(context(PostingKind::Approve, QStringLiteral("R%1-%2").arg(w).arg(i), &step), *lines, 0, true);
                QThread::msleep(2);
            });
        }
    });
    EXPECT_EQ(stock(QStringLiteral("G1")), total);
    EXPECT_NEAR(cost(QStringLiteral("G1")), value / total, 0.00001);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog")), 2 * kReceipts);
}

LUMORA_INSTANTIATE_BACKENDS(StockConcurrencyTest);

} // namespace
