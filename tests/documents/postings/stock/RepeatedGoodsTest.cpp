#include <gtest/gtest.h>

#include <QSqlQuery>

#include <cmath>

#include "documents/postings/procedures/Procedures.h"
#include "documents/postings/stock/Stock.h"
#include "platform/db/Posting.h"
#include "tests/documents/postings/stock/StockFixture.h"
#include "tests/support/LedgerSnapshot.h"

using namespace lumora;
using namespace lumora::documents;
using test::TestLine;

namespace {

// Documents whose lines name one goods several times are posted with the lines of a goods added
// up; the figures must come out as the procedures run line by line leave them.
class RepeatedGoodsTest : public test::StockFixture {
protected:
    // G1 in both warehouses and G2 in S1, at costs of their own; G3 has no stock.
    void openStock()
    {
        conn().execute(QStringLiteral("DELETE FROM CKCostLog"));
        conn().execute(QStringLiteral("DELETE FROM CKCurrStore"));
        conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=CASE GoodsNo WHEN 'G1' THEN 2.125 WHEN 'G2' THEN 3 ELSE 0 END"));
        conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES "
                                      "('S1', 'G1', 10, 2.125, 21.25), ('S2', 'G1', 4, 2.125, 8.5), ('S1', 'G2', 5, 3, 15)"));
    }

    // The figures the line-by-line procedures leave, rolled back afterwards.
    test::LedgerSnapshot lineByLine(const QList<TestLine>& lines, int inOutFlag, int method)
    {
        db::Transaction tx(conn());
        db::LockRowsInOrder(conn(), QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"),
                            {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")});
        for (const TestLine& line : lines) {
            P_UpdateCostPrice(conn(), {line.goodsNo, line.quantity, line.price, inOutFlag, method, QStringLiteral("CKJHCheck"),
                                       QStringLiteral("R1"), line.serialNo});
            P_InOutCurrStock(conn(), {line.goodsNo, QStringLiteral("S1"), line.quantity, 0, inOutFlag});
        }
        return test::TakeLedgerSnapshot(conn());
    }

    void post(const PostingContext& posting, const QList<TestLine>& lines, int inOutFlag, const LastPurchasePrices* lastPrices = nullptr)
    {
        const auto dataSet = makeLines(lines);
        db::Transaction tx(conn());
        PostStock(posting, *dataSet, inOutFlag, true, lastPrices);
        tx.commit();
    }

    PostingContext posting(PostingKind kind, const QString& orderNo, int method)
    {
        PostingContext result = context(kind, orderNo);
        result.storageCountType = method;
        result.minusStorage = true;
        if (kind == PostingKind::RedCopy)
            result.reversedOrderNo = QStringLiteral("R1");
        return result;
    }
};

struct RepeatedCase {
    const char* name;
    int inOutFlag;
    QList<TestLine> lines;
};

QList<RepeatedCase> repeatedCases()
{
    return {
        {"receipt of one goods on three lines at three prices",
         0,
         {{1, QStringLiteral("G1"), 3, 2.5},
          {2, QStringLiteral("G2"), 1.25, 3.3333},
          {3, QStringLiteral("G1"), 2.25, 4.125},
          {4, QStringLiteral("G1"), 1.5, 1.75}}},
        {"issue of one goods on two lines",
         1,
         {{1, QStringLiteral("G1"), 2, 2.5}, {2, QStringLiteral("G2"), 1, 3}, {3, QStringLiteral("G1"), 3.5, 1.875}}},
        {"receipt with a line taken back and new goods on two lines",
         0,
         {{1, QStringLiteral("G1"), 5, 3}, {2, QStringLiteral("G3"), 2, 7}, {3, QStringLiteral("G1"), -2, 3.25},
          {4, QStringLiteral("G3"), 1, 9.5}}},
        {"receipt whose lines of a goods cancel out",
         0,
         {{1, QStringLiteral("G3"), 4, 2}, {2, QStringLiteral("G2"), 0.5, 6}, {3, QStringLiteral("G3"), -4, 2}}},
    };
}

// Every costing method of the account set (1 and 2 are costed as moving average): approval equals
// the line-by-line result in stock, cost and cost log; un-approval and the red copy then leave
// every figure as it was before the approval.
TEST_P(RepeatedGoodsTest, SetPostingEqualsLineByLineAndReversesExactly)
{
    for (const int method : {kMovingAverage, 1, 2, kLastPurchasePrice}) {
        for (const RepeatedCase& c : repeatedCases()) {
            for (const PostingKind reversal : {PostingKind::UnApprove, PostingKind::RedCopy}) {
                SCOPED_TRACE(testing::Message() << c.name << ", method " << method
                                                << (reversal == PostingKind::UnApprove ? ", un-approved" : ", red copy"));
                openStock();
                const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
                const test::LedgerSnapshot expected = lineByLine(c.lines, c.inOutFlag, method);
                ASSERT_EQ(test::TakeLedgerSnapshot(conn()), before);

                post(posting(PostingKind::Approve, QStringLiteral("R1"), method), c.lines, c.inOutFlag);
                EXPECT_TRUE(test::SameFigures(expected, test::TakeLedgerSnapshot(conn())));

                if (reversal == PostingKind::UnApprove)
                    post(posting(reversal, QStringLiteral("R1"), method), c.lines, 1 - c.inOutFlag);
                else
                    post(posting(reversal, QStringLiteral("R2"), method), negated(c.lines), c.inOutFlag);
                EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
            }
        }
    }
}

// A receipt that records its last purchase prices writes them in the statement of the new costs:
// the costs come out as line by line, each goods of the lines takes the price of its last line
// and the date, whether its cost moved or not, and the goods without a line keep theirs.
TEST_P(RepeatedGoodsTest, LastPricesGoWithTheCosts)
{
    const QString date = QStringLiteral("2026-12-13 10:00:00");
    for (const int method : {kMovingAverage, kLastPurchasePrice}) {
        for (const RepeatedCase& c : repeatedCases()) {
            if (c.inOutFlag != 0)
                continue;
            SCOPED_TRACE(testing::Message() << c.name << ", method " << method);
            openStock();
            conn().execute(QStringLiteral("UPDATE JBGoods SET LastBuyPrice=99, LastBuyDate='2026-11-01 09:00:00'"));
            const test::LedgerSnapshot expected = lineByLine(c.lines, c.inOutFlag, method);
            LastPurchasePrices last{date, {}};
            for (const TestLine& line : c.lines)
                last.prices.insert(line.goodsNo, line.price);
            post(posting(PostingKind::Approve, QStringLiteral("R1"), method), c.lines, c.inOutFlag, &last);
            EXPECT_TRUE(test::SameFigures(expected, test::TakeLedgerSnapshot(conn())));
            for (const QString& goodsNo : {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")}) {
                SCOPED_TRACE(goodsNo.toStdString());
                QSqlQuery row = conn().exec(QStringLiteral("SELECT LastBuyPrice, LastBuyDate FROM JBGoods WHERE GoodsNo=?"), {goodsNo});
                ASSERT_TRUE(row.next());
                const bool bought = last.prices.contains(goodsNo);
                EXPECT_DOUBLE_EQ(row.value(0).toDouble(), bought ? last.prices.value(goodsNo) : 99);
                EXPECT_TRUE(row.value(1).toString().startsWith(bought ? QStringLiteral("2026-12-13") : QStringLiteral("2026-11-01")))
                    << row.value(1).toString().toStdString();
            }
        }
    }
}

struct RefusalCase {
    const char* name;
    QList<TestLine> lines; // issued from S1, where G1 has 10 and G2 5
    const char* refusedGoods;
    const char* stockBefore;
};

// Without negative stock the first line in line order that would take its goods below zero is
// refused, naming the stock before that line, also when the goods' lines together would not.
TEST_P(RepeatedGoodsTest, FirstOffendingLineIsRefused)
{
    const RefusalCase cases[] = {
        {"third line, after two of the same goods", {{1, QStringLiteral("G1"), 4, 2}, {2, QStringLiteral("G2"), 1, 3},
                                                     {3, QStringLiteral("G1"), 7, 2}}, "G1", "6"},
        {"first line, though a later one brings stock back", {{1, QStringLiteral("G1"), 12, 2}, {2, QStringLiteral("G1"), -5, 2}},
         "G1", "10"},
        {"the first of two offending goods in line order", {{1, QStringLiteral("G2"), 2.5, 3}, {2, QStringLiteral("G1"), 10.5, 2},
                                                            {3, QStringLiteral("G2"), 3, 3}}, "G1", "10"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        openStock();
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        PostingContext issue = context(PostingKind::Approve, QStringLiteral("R1"));
        try {
            post(issue, c.lines, 1);
            ADD_FAILURE() << "not refused";
        } catch (const NegativeStockRefused& refused) {
            EXPECT_EQ(refused.goodsNo(), QString::fromLatin1(c.refusedGoods));
            EXPECT_TRUE(refused.text().contains(QStringLiteral("该商品当前库存为") + QString::fromLatin1(c.stockBefore) + QLatin1Char('\n')))
                << refused.text().toStdString();
        }
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

LUMORA_INSTANTIATE_BACKENDS(RepeatedGoodsTest);

} // namespace
