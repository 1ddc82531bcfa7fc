#include <gtest/gtest.h>

#include "documents/postings/stock/StateReads.h"
#include "tests/documents/postings/stock/StockFixture.h"

using namespace lumora;
using namespace lumora::documents;
using test::TestLine;

namespace {

class StateReadsTest : public test::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, CheckFlag, HasRed, BillOrderNo, JHPayOrderNO) VALUES "
                                      "('R1', 1, 0, 'P1', 'PAY''1'), ('R2', 0, 1, 'P1', NULL), ('R3', 2, 0, NULL, NULL)"));
        conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, NeedRecive, SDayMax, SAmountMax) "
                                      "VALUES ('C1', 'C1', 'Client', ?, 30, ?)"),
                       {conn().dialect().moneyValue(Currency::fromUnits(12345)), conn().dialect().moneyValue(Currency::fromUnits(-50050))});
    }
};

// Flags read as true only when 1; a missing document reads false, empty text or nothing at all.
TEST_P(StateReadsTest, ReadsAndMissingRows)
{
    EXPECT_TRUE(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("R1")));
    EXPECT_FALSE(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("R3")));
    EXPECT_FALSE(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("R9")));
    EXPECT_FALSE(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("R1' OR '1'='1")));

    // The first document generated from P1 by number is R1, which is not reversed.
    EXPECT_FALSE(IsFlagSetByBillOrderNo(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("HasRed"), QStringLiteral("P1")));
    EXPECT_TRUE(IsFlagSetByBillOrderNo(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("P1")));
    EXPECT_FALSE(IsFlagSetByBillOrderNo(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("P9")));

    EXPECT_EQ(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("JHPayOrderNO"), QStringLiteral("R1")),
              QStringLiteral("PAY'1"));
    EXPECT_EQ(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("JHPayOrderNO"), QStringLiteral("R2")), QString());
    EXPECT_EQ(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("JHPayOrderNO"), QStringLiteral("R9")), QString());

    EXPECT_THROW(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag FROM JBUser --"), QStringLiteral("R1")),
                 db::DbException);
    EXPECT_THROW(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck;"), QStringLiteral("Memo"), QStringLiteral("R1")), db::DbException);
}

// Writing a link: a typed value as it stands, an empty value as empty text (not Null), and only in
// the caller's transaction.
TEST_P(StateReadsTest, SetOrderField)
{
    EXPECT_THROW(SetOrderField(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R1"), QStringLiteral("X"), QStringLiteral("JHPayOrderNO")),
                 db::DbException);
    db::Transaction tx(conn());
    SetOrderField(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R2"), QStringLiteral("O'Neil"), QStringLiteral("JHPayOrderNO"));
    EXPECT_EQ(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("JHPayOrderNO"), QStringLiteral("R2")),
              QStringLiteral("O'Neil"));
    for (const QString& empty : {QString(), QStringLiteral("")}) {
        SetOrderField(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R1"), empty, QStringLiteral("JHPayOrderNO"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo='R1' AND JHPayOrderNO=''")), 1);
    }
    EXPECT_THROW(SetOrderField(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R1"), QStringLiteral("X"), QStringLiteral("a=b")),
                 db::DbException);
}

// Receivable and credit amount to 2 decimals (half away from zero), credit days; 0 for an unknown
// client or kind.
TEST_P(StateReadsTest, ClientCredit)
{
    EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C1"), kClientReceivable), 1.23);
    EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C1"), kClientCreditDays), 30);
    EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C1"), kClientCreditAmount), -5.01);
    EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C1"), 3), 0);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(GetClientCreditValue(conn(), QStringLiteral("C9"), kind), 0);
}

// Below-cost sales: allowed means no check; a price equal to the cost passes; the first line below
// cost is named, without moving the lines' cursor.
TEST_P(StateReadsTest, BelowCostSale)
{
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=5 WHERE GoodsNo='G1'"));
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=2.5 WHERE GoodsNo='G2'"));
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

LUMORA_INSTANTIATE_BACKENDS(StateReadsTest);

} // namespace
