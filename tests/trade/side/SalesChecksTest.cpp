/*
 * Checks two sales rules against a database: a client's credit figures, and the search for a line
 * sold below cost. The fixture adds one client to the stock data; the below-cost test sets the
 * cost prices it needs and builds its lines with makeLines().
 */
#include <gtest/gtest.h>

#include "trade/side/SalesChecks.h"
#include "tests/documents/postings/stock/StockFixture.h"

using namespace lumora;
using namespace lumora::trade;
using test::TestLine;

namespace {

class SalesChecksTest : public test::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The amounts are in ten-thousandths: 12345 is 1.2345 and reads back as 1.23, while -50050
        // is -5.005, a tie that goes away from zero to -5.01.
        conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, NeedRecive, SDayMax, SAmountMax) "
                                      "VALUES ('C1', 'C1', 'Client', ?, 30, ?)"),
                       {conn().dialect().moneyValue(Currency::fromUnits(12345)), conn().dialect().moneyValue(Currency::fromUnits(-50050))});
    }
};

// Receivable and credit amount to 2 decimals (half away from zero), credit days; 0 for an unknown
// client or kind.
TEST_P(SalesChecksTest, ClientCredit)
{
    EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C1"), kClientReceivable), 1.23);
    EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C1"), kClientCreditDays), 30);
    EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C1"), kClientCreditAmount), -5.01);
    // The known kinds are 0 to 2, the ones the loop below runs through; 3 is the first unknown
    // one.
    EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C1"), 3), 0);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C9"), kind), 0);
}

// Below-cost sales: allowed means no check; a price equal to the cost passes; the first line below
// cost is named, without moving the lines' cursor.
TEST_P(SalesChecksTest, BelowCostSale)
{
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=5 WHERE GoodsNo='G1'"));
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=2.5 WHERE GoodsNo='G2'"));
    // Reported rows count from 0. Row 1 has no goods and is passed over; G2 at 2.49 against 2.5 is
    // row 2 and is reported, although G1 at 4 against 5 in the row after it is below cost too.
    const auto lines = makeLines({{1, QStringLiteral("G1"), 1, 5}, {2, QString(), 0, 0}, {3, QStringLiteral("G2"), 1, 2.49},
                                  {4, QStringLiteral("G1"), 1, 4}});
    lines->setRecNo(1);
    EXPECT_FALSE(CheckBelowCostSale(conn(), true, *lines));
    const std::optional<BelowCostLine> below = CheckBelowCostSale(conn(), false, *lines);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->row, 2);
    EXPECT_EQ(below->goodsNo, QStringLiteral("G2"));
    EXPECT_EQ(below->goodsName, QStringLiteral("name of G2"));
    EXPECT_EQ(below->cost, 2.5);
    EXPECT_EQ(lines->recNo(), 1);
    EXPECT_EQ(BelowCostSaleMessage(*below),
              QStringLiteral("商品【name of G2】的销售价低于成本价！\n本帐套不允许低于成本销售,若允许低于成本销售请在帐套选项设置."));

    const auto atCost = makeLines({{1, QStringLiteral("G1"), 1, 5}, {2, QStringLiteral("G2"), 3, 2.5}});
    EXPECT_FALSE(CheckBelowCostSale(conn(), false, *atCost));
}

LUMORA_INSTANTIATE_BACKENDS(SalesChecksTest);

} // namespace
