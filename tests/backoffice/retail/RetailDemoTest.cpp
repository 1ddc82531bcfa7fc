#include <gtest/gtest.h>

#include <QSqlQuery>

#include "backoffice/retail/dayend/RetailDayEnd.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "tests/backoffice/retail/RetailFixture.h"
#include "tests/support/DemoSetTest.h"

using namespace lumora;

namespace {

class RetailDemoTest : public test::DemoSetTest {
protected:
    QString money(const QString& sql) { return db::moneyFromDatabase(demo->scalar(sql)).toString(2); }
    int count(const QString& sql) { return demo->scalar(sql).toInt(); }
};

// The demonstration week: both shops' counters, with and without an assistant, a return, card
// payments and member points, every day but the last settled by the day-end.
TEST_P(RetailDemoTest, WeekOfTicketsSettledButTheLastDay)
{
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT ShopNo) FROM QTSaleORder")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT SUBSTR(OrderDate,1,10)) FROM QTSaleORder")), 7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT SUBSTR(OnTime,1,10)) FROM QTOnOverORder")), 7);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE EmployeeNo IS NOT NULL")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE EmployeeNo IS NULL")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORderDetail WHERE Quantity<0")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE CardAmount>0 AND CardCode IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE COALESCE(TotalFlag,0)<>1 AND OrderDate<'2026-11-29'")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE COALESCE(TotalFlag,0)=0 AND OrderDate>='2026-11-29'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE TotalFlag=1 AND OrderDate>='2026-11-29'")), 0);
    // A member card earns points; a lay-by waits on the last day, its deposit less than its amount.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM QTAddCardPoint a JOIN QTCards k ON k.CardsCode=a.CardsCode WHERE a.Point>0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder a WHERE COALESCE(a.TotalFlag,0)=0 AND a.CashAmount<a.RealAmount AND EXISTS "
                                   "(SELECT 1 FROM QTSaleORderDetail l JOIN JBGoods g ON g.GoodsNo=l.GoodsNo WHERE l.OrderNo=a.OrderNo "
                                   "AND g.GoodsCode='LayBy001')")),
              1);
    // The card paid what its tickets took by card.
    EXPECT_EQ(money(QStringLiteral("SELECT SUM(TotalSaleAmount) FROM QTCards")),
              money(QStringLiteral("SELECT SUM(CardAmount) FROM QTSaleORder")));
}

// After its day-ends the set's stock and money agree with its documents: the stock of every goods a
// ticket sold is the signed sum of the approved movement lines; the retail account holds what the
// settled tickets took; the retail client's deliveries and receipts (less the rounding-off dropped
// at the counters) are the settled tickets, and it owes nothing.
TEST_P(RetailDemoTest, StockAndMoneyAgreeWithTheDocuments)
{
    QSqlQuery stock = demo->exec(QStringLiteral(
        "SELECT c.StoreNo, c.GoodsNo, c.Quantity, (SELECT SUM(CASE WHEN m.InOutFlag=1 THEN -m.Quantity ELSE m.Quantity END) FROM V_CKStockMove m "
        "WHERE m.StoreNo=c.StoreNo AND m.GoodsNo=c.GoodsNo) FROM CKCurrStore c WHERE EXISTS (SELECT 1 FROM QTSaleORder a JOIN QTSaleORderDetail b "
        "ON b.OrderNo=a.OrderNo WHERE a.StoreNo=c.StoreNo AND b.GoodsNo=c.GoodsNo) ORDER BY c.StoreNo, c.GoodsNo"));
    int goods = 0;
    while (stock.next()) {
        ++goods;
        SCOPED_TRACE(stock.value(0).toString().toStdString() + " " + stock.value(1).toString().toStdString());
        EXPECT_DOUBLE_EQ(stock.value(2).toDouble(), stock.value(3).toDouble());
    }
    EXPECT_GE(goods, 8);

    const QString settled = QStringLiteral("FROM QTSaleORder a WHERE a.TotalFlag=1");
    const QString taken = money(QStringLiteral("SELECT SUM(a.RealAmount) ") + settled);
    EXPECT_NE(taken, QStringLiteral("0.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectCode='003'")), taken);
    EXPECT_EQ(money(QStringLiteral("SELECT SUM(Amount-TAdjustAmount) FROM XSReceive WHERE ClientNo='0' AND CheckFlag=1")), taken);
    EXPECT_EQ(money(QStringLiteral("SELECT SUM(TAdjustAmount) FROM XSReceive WHERE ClientNo='0' AND CheckFlag=1")),
              money(QStringLiteral("SELECT SUM(a.AdjustAmount) ") + settled));
    EXPECT_EQ(money(QStringLiteral("SELECT SUM(CASE WHEN InOutTypeNo=2 THEN -Amount ELSE Amount END) FROM CKXSCheck WHERE ClientNo='0' AND CheckFlag=1")),
              money(QStringLiteral("SELECT SUM(b.Amount) FROM QTSaleORder a JOIN QTSaleORderDetail b ON b.OrderNo=a.OrderNo WHERE a.TotalFlag=1")));
    EXPECT_EQ(money(QStringLiteral("SELECT COALESCE(NeedRecive,0) FROM JBClient WHERE ClientNo='0'")), QStringLiteral("0.00"));
}

// The back office settles the last day too: the retail account then holds what the week's tickets
// were paid, cash and stored-value card; the lay-by's balance is owed by the retail client, its
// delivery open by it, not booked as received. The deliveries show each line's price per unit.
TEST_P(RetailDemoTest, LastDayEndBooksWhatTheTicketsWerePaid)
{
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 6;
    options.MinusStorage = false;
    options.UnderCostSale = false;
    options.OrgDptNo = demo->scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString();
    const retail::DayEndResult lastDay = retail::RetailDayEnd(*demo, options, QString::fromUtf8("系统管理员")).Settle();
    ASSERT_TRUE(lastDay.settled) << lastDay.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE COALESCE(TotalFlag,0)<>1")), 0);

    const QString paid = money(QStringLiteral("SELECT SUM(CashAmount+CardAmount+BankCardAmount+Card1Amount) FROM QTSaleORder"));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectCode='003'")), paid);
    EXPECT_EQ(money(QStringLiteral("SELECT SUM(Amount-TAdjustAmount) FROM XSReceive WHERE ClientNo='0' AND CheckFlag=1")), paid);
    const QString balance = money(
        QStringLiteral("SELECT SUM(RealAmount-CashAmount-CardAmount-BankCardAmount-Card1Amount) FROM QTSaleORder"));
    EXPECT_NE(balance, QStringLiteral("0.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT NeedRecive FROM JBClient WHERE ClientNo='0'")), balance);
    EXPECT_EQ(money(QStringLiteral("SELECT SUM(CASE WHEN InOutTypeNo=2 THEN -Amount ELSE Amount END-PayAmount-AdjustAmount) FROM CKXSCheck "
                                   "WHERE ClientNo='0' AND CheckFlag=1")),
              balance);
    EXPECT_EQ(count(
                  QStringLiteral("SELECT COUNT(*) FROM CKXSCheckDetail d JOIN CKXSCheck a ON a.OrderNo=d.OrderNo WHERE a.ClientNo='0' AND "
                                 "(ABS(COALESCE(d.UnitQuantity,0)-d.Quantity)>0.000001 OR ABS(COALESCE(d.UnitPrice,0)-d.Price)>0.000001)")),
              0);
}

} // namespace

LUMORA_INSTANTIATE_BACKENDS(RetailDemoTest);
