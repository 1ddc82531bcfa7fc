/*
 * Runs retail day-end settlement against a scratch account database and compares the resulting
 * rows, as text, with hand-computed tables. Tests write pending tickets, settle them through the
 * fixture, then read back deliveries, receipts, stock, the retail account and ticket flags. A
 * snapshot taken before and after a call shows whether a refusal or a repeated run left the books
 * untouched. Other cases cover concurrent workstations, lay-bys, the pre-settlement check and cost
 * recalculation. Masters must exist before tickets are written, and tickets before settling; most
 * expected figures follow from the same golden day, so changing that day means recomputing them.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include <thread>

#include "backoffice/retail/dayend/RetailDayEnd.h"
#include "backoffice/retail/tickets/Tickets.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/db/Posting.h"
#include "stock/cost/CostRecalculation.h"
#include "tests/backoffice/retail/RetailFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Workstations.h"
#include "documents/service/DocumentService.h"
#include "trade/checks/CheckService.h"
#include "trade/payments/PaymentKind.h"
#include "trade/payments/PaymentService.h"

using namespace lumora;
using namespace lumora::retail;

namespace {

// Rows come back in order-number sequence, which the expected tables rely on: sales deliveries are
// numbered before return deliveries.
const QString kDeliveries = QStringLiteral(
    "SELECT a.OrderDate, a.StoreNo, a.EmployeeNo, a.InOutTypeNo, a.ClientNo, a.CollateType, a.RePayType, a.Amount, a.CKAmount, a.PayAmount, "
    "a.AdjustAmount, a.CheckFlag, a.Operator, a.BillOrderNo FROM CKXSCheck a ORDER BY a.OrderNo");
// Lines are grouped by delivery and then by serial number, so the serial starting again at 1 marks
// the next delivery in the result.
const QString kDeliveryLines = QStringLiteral(
    "SELECT b.SerialNo, b.GoodsNo, b.Quantity, b.Price, b.DisCount, b.SaleAmount, b.Amount, b.CKPrice, b.CKAmount, b.UnitRate, "
    "b.OrderSerialNo, b.Memo FROM CKXSCheck a JOIN CKXSCheckDetail b ON b.OrderNo=a.OrderNo ORDER BY a.OrderNo, b.SerialNo");
// Each receipt with its line, reached through the links of its delivery both ways.
const QString kReceipts = QStringLiteral(
    "SELECT r.EmployeeNo, r.ClientNo, r.PayType, r.RePayType, r.Amount, r.TAdjustAmount, r.CheckFlag, d.NowCollated, d.Adjust, d.Amount AS LineAmount "
    "FROM CKXSCheck a JOIN XSReceive r ON r.OrderNo=a.XSReceiveOrderNO AND r.BillOrderNo=a.OrderNo "
    "JOIN XSReceiveDetail d ON d.OrderNo=r.OrderNo AND d.PayOrderNo=a.OrderNo ORDER BY a.OrderNo");
// Covers every warehouse and goods pair in stock, so a posting to the wrong pair shows up as well
// as a wrong quantity.
const QString kStock = QStringLiteral("SELECT StoreNo, GoodsNo, Quantity FROM CKCurrStore ORDER BY StoreNo, GoodsNo");
// TotalFlag tells a settled ticket (1) from a pending one (Null). Memo is read along with it
// because settling must leave the cashier's remark as it was.
const QString kTickets = QStringLiteral("SELECT OrderNo, TotalFlag, Memo FROM QTSaleORder ORDER BY OrderNo");

// Fixture for all the day-end tests. It holds the options a settlement runs with and the helpers
// that settle, write tickets and read the books; the database connection comes from the base
// class.
class DayEndTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A fatal failure or skip inside the base SetUp only returns from that function, so it has
        // to be tested here. Without this the masters would be written through a connection that
        // may not be usable.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::CreateRetailMasters(conn());
        options = test::RetailOptions();
    }

    // Builds a new RetailDayEnd for each call, so a change a test makes to options beforehand
    // takes effect in the next settlement. The connection is a parameter because the
    // two-workstation test settles through connections other than the fixture's.
    DayEndResult settle(db::Connection& c) { return RetailDayEnd(c, options, QStringLiteral("checker")).Settle(); }
    DayEndResult settle() { return settle(conn()); }
    // Balance of the account with subject code 003, as text with two decimals. Going through money
    // and not double lets tests compare it exactly, for example with "119.20".
    QString retailAccount()
    {
        return db::moneyFromDatabase(conn().scalar(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectCode='003'"))).toString(2);
    }
    // Everything a settlement may change, so that a refusal can be shown to change nothing.
    QStringList everything()
    {
        QStringList all = test::TakeLedgerSnapshot(conn()).lines;
        // The receipt query reaches only receipts linked to a delivery in both directions, so the
        // plain count of XSReceive is added to reveal one left without its links. The document
        // counters are included too: a refused run must not use up numbers.
        for (const QString& sql : {kDeliveries, kDeliveryLines, kReceipts, kTickets,
                                   QStringLiteral("SELECT BillName, OrderNo FROM JBBill ORDER BY BillName"),
                                   QStringLiteral("SELECT ClientNo FROM JBClient ORDER BY ClientNo"),
                                   QStringLiteral("SELECT COUNT(*) FROM XSReceive")})
            all << test::TableRows(conn(), sql);
        return all;
    }
    void writeTicket(const retail::PosTicket& ticket) { retail::PosFrontEnd(conn()).WriteTicket(ticket); }

    // Set afresh in SetUp. Tests switch MinusStorage on here to allow stock to go below zero.
    TAccountOptions options;
};

// The golden day: one approved delivery and one receipt per sign, day, warehouse and assistant;
// lines merged by goods, price, discount (0 and empty are 100), cost and remark; the rounding-off
// once per day, warehouse and assistant, by the sales group, else by the return group with the
// money's sign; the retail account up by what the counters took; tickets settled, remarks kept.
TEST_P(DayEndTest, GoldenDayPostsTheDocumentsStockAndAccountOnce)
{
    test::WriteGoldenDay(conn());
    const DayEndResult result = settle();
    ASSERT_TRUE(result.settled) << result.message.toStdString();
    EXPECT_EQ(result.message, QString::fromUtf8("零售数据日结完毕"));
    // Five tickets and five deliveries is a coincidence of the data: tickets are grouped by sign,
    // day, warehouse and assistant, and one ticket can feed both a sales and a return delivery.
    EXPECT_EQ(result.tickets, 5);
    EXPECT_EQ(result.deliveries.size(), 5);

    // The columns that are the same in all five deliveries, kept apart so the table below shows
    // only what differs.
    const QString h = QStringLiteral("clientno=0 collatetype=1 repaytype=00000003 ");
    // Amount and CKAmount are positive on returns too, while PayAmount carries the sign of the
    // money. PayAmount is the signed amount less the rounding-off: 79.5 − 0.7 = 78.8 for the sale
    // by E1, and −30 − (−0.4) = −29.6 for the return by E1 in W2.
    EXPECT_EQ(test::TableRows(conn(), kDeliveries),
              (QStringList{
                  "orderdate=2026-11-02 00:00:00 storeno=W1 employeeno=Null inouttypeno=1 " + h
                      + "amount=20 ckamount=8 payamount=20 adjustamount=0 checkflag=1 operator=零售收银员 billorderno=",
                  "orderdate=2026-11-02 00:00:00 storeno=W1 employeeno=E1 inouttypeno=1 " + h
                      + "amount=79.5 ckamount=38 payamount=78.8 adjustamount=0.7 checkflag=1 operator=零售收银员 billorderno=",
                  "orderdate=2026-11-03 00:00:00 storeno=W2 employeeno=Null inouttypeno=1 " + h
                      + "amount=60 ckamount=24 payamount=60 adjustamount=0 checkflag=1 operator=零售收银员 billorderno=",
                  "orderdate=2026-11-02 00:00:00 storeno=W1 employeeno=E1 inouttypeno=2 " + h
                      + "amount=10 ckamount=5 payamount=-10 adjustamount=0 checkflag=1 operator=零售收银员 billorderno=",
                  "orderdate=2026-11-03 00:00:00 storeno=W2 employeeno=E1 inouttypeno=2 " + h
                      + "amount=30 ckamount=12 payamount=-29.6 adjustamount=-0.4 checkflag=1 operator=零售收银员 billorderno=",
              }));
    // Adds the unit rate, which is 1 on every line, so the expected table need not repeat it.
    const auto line = [](const char* text) { return QString::fromUtf8(text) + QStringLiteral(" unitrate=1"); };
    QStringList lines = test::TableRows(conn(), kDeliveryLines);
    for (QString& row : lines) {
        // Columns in the order of the statement; the unit rate moved last for the table below.
        const qsizetype at = row.indexOf(QStringLiteral(" unitrate=1"));
        // indexOf gives −1 when the text is absent; stopping here keeps remove from being called
        // with a position that means something else.
        ASSERT_GE(at, 0);
        // 11 is the length of " unitrate=1" with its leading space. A rate such as 10 would leave
        // its last digit behind in the row and so still fail the comparison.
        row.remove(at, 11);
        row += QStringLiteral(" unitrate=1");
    }
    // The second delivery shows the merging. G1 sold as 2 and 3 at price 10 becomes one line of 5,
    // with amount 50 and cost 5 × 5 = 25, while the piece at 9.5 stays apart because its price
    // differs, and the G2 line keeps its own remark. Price is already net of discount: one G2 at
    // 20 with discount 90 amounts to 20, not 18. The line amounts 9.5 + 50 + 20 give that
    // delivery's 79.5.
    EXPECT_EQ(lines, (QStringList{
                         line("serialno=1 goodsno=G2 quantity=1 price=20 discount=90 saleamount=20 amount=20 ckprice=8 ckamount=8 orderserialno=1 memo="),
                         line("serialno=1 goodsno=G1 quantity=1 price=9.5 discount=100 saleamount=9.5 amount=9.5 ckprice=5 ckamount=5 orderserialno=1 memo="),
                         line("serialno=2 goodsno=G1 quantity=5 price=10 discount=100 saleamount=50 amount=50 ckprice=5 ckamount=25 orderserialno=2 memo="),
                         line("serialno=3 goodsno=G2 quantity=1 price=20 discount=90 saleamount=20 amount=20 ckprice=8 ckamount=8 orderserialno=3 memo=gift wrap"),
                         line("serialno=1 goodsno=G3 quantity=4 price=15 discount=100 saleamount=60 amount=60 ckprice=6 ckamount=24 orderserialno=1 memo="),
                         line("serialno=1 goodsno=G1 quantity=1 price=10 discount=100 saleamount=10 amount=10 ckprice=5 ckamount=5 orderserialno=1 memo="),
                         line("serialno=1 goodsno=G3 quantity=2 price=15 discount=100 saleamount=30 amount=30 ckprice=6 ckamount=12 orderserialno=1 memo="),
                     }));
    // Columns shared by all five receipts; RePayType names the same account as on the deliveries.
    const QString r = QStringLiteral("clientno=0 paytype=1 repaytype=00000003 ");
    // Unlike deliveries, receipts carry negative amounts for returns. In each row NowCollated plus
    // Adjust equals the line amount: 78.8 + 0.7 = 79.5, and −29.6 − 0.4 = −30. This is what lets a
    // receipt close its delivery although the rounding-off was not paid.
    EXPECT_EQ(test::TableRows(conn(), kReceipts),
              (QStringList{
                  "employeeno=Null " + r + "amount=20 tadjustamount=0 checkflag=1 nowcollated=20 adjust=0 lineamount=20",
                  "employeeno=E1 " + r + "amount=79.5 tadjustamount=0.7 checkflag=1 nowcollated=78.8 adjust=0.7 lineamount=79.5",
                  "employeeno=Null " + r + "amount=60 tadjustamount=0 checkflag=1 nowcollated=60 adjust=0 lineamount=60",
                  "employeeno=E1 " + r + "amount=-10 tadjustamount=0 checkflag=1 nowcollated=-10 adjust=0 lineamount=-10",
                  "employeeno=E1 " + r + "amount=-30 tadjustamount=-0.4 checkflag=1 nowcollated=-29.6 adjust=-0.4 lineamount=-30",
              }));
    // Each pair starts at 100. W1 G1 loses 1 + 5 and regains the 1 returned, giving 95; W1 G2
    // loses 1 + 1, giving 98; W2 G3 loses 4 and regains 2, giving 98. The untouched pairs prove
    // nothing was posted elsewhere.
    EXPECT_EQ(test::TableRows(conn(), kStock),
              (QStringList{"storeno=W1 goodsno=G1 quantity=95", "storeno=W1 goodsno=G2 quantity=98", "storeno=W1 goodsno=G3 quantity=100",
                           "storeno=W2 goodsno=G1 quantity=100", "storeno=W2 goodsno=G2 quantity=100", "storeno=W2 goodsno=G3 quantity=98"}));
    // What the counters took: 29.5 + 39.3 + 20 − 29.6 + 60.
    EXPECT_EQ(retailAccount(), QStringLiteral("119.20"));
    // The tickets' own totals must agree with the account, which ties the posted money back to its
    // source and not only to a constant.
    EXPECT_EQ(db::moneyFromDatabase(conn().scalar(QStringLiteral("SELECT SUM(RealAmount) FROM QTSaleORder"))).toString(2), QStringLiteral("119.20"));
    EXPECT_EQ(test::TableRows(conn(), kTickets),
              (QStringList{"orderno=T1 totalflag=1 memo=keep receipt", "orderno=T2 totalflag=1 memo=Null", "orderno=T3 totalflag=1 memo=VIP customer",
                           "orderno=T4 totalflag=1 memo=Null", "orderno=T5 totalflag=1 memo=Null"}));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBBill WHERE BillName IN ('XSOrder','XSReOrder') AND OrderNo<>0")).toInt(), 0)
        << "no sales-order numbers used up";
    // Each of the five deliveries must carry the settlement's memo, which sets it apart from a
    // delivery entered by hand.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck WHERE Memo=?"), {trade::RetailSettlementMemo()}).toInt(), 5);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT ClientName FROM JBClient WHERE ClientNo='0'")).toString(), QString::fromUtf8("零售顾客"));

    // Exactly once: a second run finds nothing and changes nothing.
    const QStringList after = everything();
    // The tickets now have TotalFlag 1, so the second run has nothing pending. It reports that
    // there is no retail data to settle, and counts as not settled.
    const DayEndResult again = settle();
    EXPECT_FALSE(again.settled);
    EXPECT_EQ(again.message, QString::fromUtf8("没有汇总的零售数据"));
    EXPECT_EQ(everything(), after);
}

// A settlement's delivery and its receipt stand for settled tickets: neither is taken back alone.
// A lay-by is settled for what was paid at the counter: the deposit goes into the retail account,
// the balance stays owed by the retail client on its open delivery, and the receipt that collects
// it later brings both to what the tickets' goods came to.
TEST_P(DayEndTest, LayByBooksItsDepositAndLeavesTheBalanceOwed)
{
    // The goods behind the lay-by line need a master row, because a ticket naming goods without
    // one is refused by the settlement.
    conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, CostPrice) VALUES ('LB', 'LayBy001', 'LayBy', 0)"));
    // The LB line has zero quantity and price, so it adds nothing to the ticket's 2 × 10 = 20.
    // Neither ticket names an assistant, and both share day and warehouse, which is why they end
    // up in a single delivery.
    retail::PosTicket layBy = test::Ticket(QStringLiteral("L1"), QStringLiteral("2026-11-02 17:30:00"), QStringLiteral("W1"), QString(),
                                           {test::TicketLine(QStringLiteral("G1"), 2, 10), test::TicketLine(QStringLiteral("LB"), 0, 0)});
    layBy.cashAmount = Currency::fromDouble(6);
    writeTicket(layBy);
    retail::PosTicket byCard = test::Ticket(QStringLiteral("T9"), QStringLiteral("2026-11-02 10:00:00"), QStringLiteral("W1"), QString(),
                                            {test::TicketLine(QStringLiteral("G2"), 1, 20)});
    // Part of this ticket is paid by card, to show that the account receives the money from every
    // means of payment and not cash alone. Together with the 6 on the lay-by, the tickets'
    // payments come to 26.
    byCard.cardAmount = Currency::fromDouble(15);
    writeTicket(byCard);
    const QString paid = QStringLiteral("SELECT SUM(CashAmount+CardAmount+BankCardAmount+Card1Amount) FROM QTSaleORder");
    const auto money = [&](const QString& sql) { return db::moneyFromDatabase(conn().scalar(sql)).toString(2); };
    EXPECT_EQ(money(paid), QStringLiteral("26.00"));

    const DayEndResult result = settle();
    ASSERT_TRUE(result.settled) << result.message.toStdString();
    ASSERT_EQ(result.deliveries.size(), 1);
    const QString deliveryNo = result.deliveries.first();
    EXPECT_EQ(retailAccount(), money(paid));
    // Goods of 20 + 20 = 40 less the 26 paid leave 14 owed. AdjustAmount stays 0 below, so the
    // shortfall is kept as a debt and not written off as rounding.
    EXPECT_EQ(money(QStringLiteral("SELECT NeedRecive FROM JBClient WHERE ClientNo='0'")), QStringLiteral("14.00"));
    EXPECT_EQ(test::TableRows(conn(), QStringLiteral("SELECT Amount, PayAmount, AdjustAmount FROM CKXSCheck")),
              QStringList{QStringLiteral("amount=40 payamount=26 adjustamount=0")});
    EXPECT_EQ(test::TableRows(conn(), kReceipts),
              QStringList{QStringLiteral("employeeno=Null clientno=0 paytype=1 repaytype=00000003 amount=26 tadjustamount=0 checkflag=1 "
                                         "nowcollated=26 adjust=0 lineamount=26")});
    // Stock leaves the warehouse at settlement for the full quantity, 100 − 2 = 98, although the
    // lay-by is only partly paid.
    EXPECT_EQ(test::TableRows(conn(), QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo='G1'")),
              QStringList{QStringLiteral("quantity=98")});

    // The customer pays the balance when he collects the goods.
    const QVariant account = conn().scalar(QStringLiteral("SELECT AccSubjectNo FROM JBAccountDetail WHERE AccSubjectCode='003'"));
    // Entered as an ordinary customer receipt, not through the settlement. PayOrderNo points its
    // line at the open delivery, so approving it raises that delivery's PayAmount from 26 to 40
    // and clears the client's debt of 14.
    const documents::SaveResult collected =
        documents::DocumentService(conn(), options, QStringLiteral("checker"), trade::CustomerReceipt())
            .CreateAndApprove({{QStringLiteral("ClientNo"), QStringLiteral("0")},
                               {QStringLiteral("PayType"), 1},
                               {QStringLiteral("RePayType"), account},
                               {QStringLiteral("OrderDate"), QDateTime(QDate(2026, 11, 9), QTime(11, 0))},
                               {QStringLiteral("Amount"), 14.0}},
                              {{{QStringLiteral("PayOrderNo"), deliveryNo},
                                {QStringLiteral("TableType"), 1},
                                {QStringLiteral("NowCollated"), 14.0},
                                {QStringLiteral("Adjust"), 0.0}}});
    ASSERT_TRUE(collected.saved()) << collected.error.toStdString();
    EXPECT_EQ(retailAccount(), QStringLiteral("40.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT NeedRecive FROM JBClient WHERE ClientNo='0'")), QStringLiteral("0.00"));
    EXPECT_EQ(test::TableRows(conn(), QStringLiteral("SELECT Amount, PayAmount FROM CKXSCheck")),
              QStringList{QStringLiteral("amount=40 payamount=40")});
}

TEST_P(DayEndTest, SettledDocumentsRefuseUnApprovalAndReversal)
{
    test::WriteGoldenDay(conn());
    const DayEndResult result = settle();
    ASSERT_TRUE(result.settled) << result.message.toStdString();
    const QStringList before = everything();
    // The text says that the document was generated by the retail day-end and cannot be
    // un-approved or reversed. One message serves both operations.
    const QString refusal = QString::fromUtf8("该单由零售日结生成，不能反审核或冲红。");
    documents::DocumentService deliveries(conn(), options, QStringLiteral("checker"), trade::DeliveryKind());
    // Indexes 1 and 3 below need at least four deliveries in the result; the golden day yields
    // five.
    EXPECT_EQ(deliveries.UnApprove(result.deliveries[1]).refusal, refusal);
    EXPECT_EQ(deliveries.Red(result.deliveries[3]).refusal, refusal);
    EXPECT_EQ(everything(), before);
}

// Every refusal rolls the whole step back: stock, cost, account, counters, documents and tickets
// stay as they were, and the message says why.
TEST_P(DayEndTest, RefusalsChangeNothing)
{
    // One way to make a settlement fail: arrange damages the data after the golden day is written,
    // and expected is a part of the message that must come back. It also receives the options, for
    // a case that needs other settings.
    struct Case {
        const char* name;
        std::function<void(db::Connection&, TAccountOptions&)> arrange;
        const char* expected;
    };
    // The figures are chosen to break just one rule: W2 holds 1 of G3 while the day sells 4 and
    // takes back 2, and a cost of 16 exceeds G3's price of 15. Without its counter row no receipt
    // can be numbered, which yields the general failure message followed by the cause.
    const Case cases[] = {
        {"negative stock",
         [](db::Connection& c, TAccountOptions&) { c.execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=1 WHERE StoreNo='W2' AND GoodsNo='G3'")); },
         "商品\"Goods G3\" 的出库数量可能使库存变为负数！该商品当前库存为1"},
        {"goods gone", [](db::Connection& c, TAccountOptions&) { c.execute(QStringLiteral("UPDATE QTSaleORderDetail SET GoodsNo='GX' WHERE OrderNo='T5'")); },
         "系统在检查商品资料时发生错误！某些商品可能后台已删除"},
        {"warehouse gone", [](db::Connection& c, TAccountOptions&) { c.execute(QStringLiteral("UPDATE QTSaleORder SET StoreNo='WX' WHERE OrderNo='T3'")); },
         "系统在检查仓库资料时发生错误！某些仓库可能后台已删除"},
        {"assistant gone", [](db::Connection& c, TAccountOptions&) { c.execute(QStringLiteral("UPDATE QTSaleORder SET EmployeeNo='EX' WHERE OrderNo='T4'")); },
         "系统在检查导购员资料时发生错误！某些导购员可能后台已删除"},
        {"below cost", [](db::Connection& c, TAccountOptions&) { c.execute(QStringLiteral("UPDATE JBGoods SET CostPrice=16 WHERE GoodsNo='G3'")); },
         "商品【Goods G3】的销售价低于成本价！"},
        {"counter missing", [](db::Connection& c, TAccountOptions&) { c.execute(QStringLiteral("DELETE FROM JBBill WHERE BillName='XSReceive'")); },
         "零售数据日结失败！出错原因:"},
    };
    // The loop variable hides the namespace of the same name for ordinary use, but a name in front
    // of :: is looked up among namespaces and types only, so test::WriteGoldenDay still resolves.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A refused run leaves its tickets pending, so they are removed, lines first, before the
        // same ticket numbers are written again.
        conn().execute(QStringLiteral("DELETE FROM QTSaleORderDetail"));
        conn().execute(QStringLiteral("DELETE FROM QTSaleORder"));
        test::WriteGoldenDay(conn());
        test.arrange(conn(), options);
        // Taken after arrange, so that the deliberate damage belongs to the baseline and only what
        // the settlement does can make a difference.
        const QStringList before = everything();
        const DayEndResult result = settle();
        EXPECT_FALSE(result.settled);
        // Looks for a part of the message, since the last case is followed by a cause that depends
        // on the database.
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(test.expected))) << result.message.toStdString();
        EXPECT_EQ(everything(), before);
        options = test::RetailOptions();
    }
    // Allowed negative stock posts below zero; an empty assistant is no missing one.
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=6 WHERE GoodsNo='G3'"));
    // Puts back the counter row that the last case deleted. That case left its tickets intact and
    // pending, so the settlement below can use them without a new golden day.
    conn().execute(QStringLiteral("INSERT INTO JBBill (BillName, PreNo, OrderNo) VALUES ('XSReceive', 'SK', 0)"));
    conn().execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=1 WHERE StoreNo='W2' AND GoodsNo='G3'"));
    options.MinusStorage = true;
    ASSERT_TRUE(settle().settled);
    // From a stock of 1, four sold and two returned leave 1 − 4 + 2 = −1.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W2' AND GoodsNo='G3'")).toDouble(), -1.0);
}

// Two workstations settling at once post every ticket once: the documents, stock and account are
// those of one settlement, and one of them finds nothing.
TEST_P(DayEndTest, TwoWorkstationsSettleEachTicketOnce)
{
    test::WriteGoldenDay(conn());
    // Both workstations run the lambda at the same time, so the counts have to be atomic.
    std::atomic<int> settled{0};
    std::atomic<int> nothing{0};
    // Each workstation settles through the connection handed to it and not the fixture's, so the
    // two compete in the database as separate sessions. The one that comes second must report that
    // nothing is pending; an error such as a lock conflict would fail the message check.
    test::RunWorkstations(scratch().params(), 2, [&](int, db::Connection& c) {
        const DayEndResult result = settle(c);
        (result.settled ? settled : nothing)++;
        if (!result.settled) {
            EXPECT_EQ(result.message, QString::fromUtf8("没有汇总的零售数据"));
        }
    });
    EXPECT_EQ(settled.load(), 1);
    EXPECT_EQ(nothing.load(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck")).toInt(), 5);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XSReceive")).toInt(), 5);
    EXPECT_EQ(retailAccount(), QStringLiteral("119.20"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo='G1'")).toDouble(), 95.0);
}

// A group of more lines than one statement binds: every line stored once, in order, and posted.
TEST_P(DayEndTest, ADayOfManyLinesIsStoredAndPostedWhole)
{
    // Sixteen values a delivery line, each line apart by its remark.
    const int many = static_cast<int>(db::kValuesPerStatement / 16) + 5;
    QList<retail::PosTicketLine> lines;
    // The number in the remark is padded to four digits, as in m0001. Different remarks keep the
    // lines from being merged into one, since goods, price and discount are all equal.
    for (int i = 1; i <= many; ++i)
        lines << test::TicketLine(QStringLiteral("G1"), 0.05, 10, {}, QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0')));
    writeTicket(
        test::Ticket(QStringLiteral("T1"), QStringLiteral("2026-11-02 10:00:00"), QStringLiteral("W1"), QStringLiteral("E1"), lines));
    const DayEndResult result = settle();
    ASSERT_TRUE(result.settled) << result.message.toStdString();
    const db::StatementRows stored = conn().rows(
        QStringLiteral("SELECT SerialNo, OrderSerialNo, Memo, Quantity FROM CKXSCheckDetail ORDER BY SerialNo"));
    // Must be fatal, as the loop below indexes the rows up to this count.
    ASSERT_EQ(stored.rows.size(), many);
    for (int i = 1; i <= many; ++i) {
        const QVariantList& row = stored.rows[i - 1];
        ASSERT_EQ(row[0].toInt(), i);
        ASSERT_EQ(row[1].toInt(), i);
        ASSERT_EQ(row[2].toString(), QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_DOUBLE_EQ(row[3].toDouble(), 0.05);
    }
    // Compared with a tolerance because 0.05 has no exact binary form and many subtractions add up
    // small errors. The money below is compared exactly: each line is 0.05 × 10 = 0.5.
    EXPECT_NEAR(conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo='G1'")).toDouble(),
                100 - many * 0.05, 1e-9);
    EXPECT_EQ(db::moneyFromDatabase(conn().scalar(QStringLiteral("SELECT Amount FROM CKXSCheck"))), Currency::fromDouble(many * 0.5));
    EXPECT_EQ(retailAccount(), Currency::fromDouble(many * 0.5).toString(2));
}

// While a settlement runs, another workstation writes a ticket and deletes a claimed one: the new
// ticket stays pending for the next run; the claimed one ends settled and not deleted.
TEST_P(DayEndTest, TicketsWrittenOrDeletedDuringARun)
{
    test::WriteGoldenDay(conn());
    // DeleteTicket returns an empty text on success, so this starting value tells a deletion that
    // went through from one that was never tried.
    QString refusal = QStringLiteral("not run");
    std::thread other;
    const auto progress = [&](int percent) {
        // Starts the second workstation once, at the 20 percent report. The joinable test keeps a
        // repeated report from assigning over a running thread, which would end the program.
        if (percent != 20 || other.joinable())
            return;
        other = std::thread([&] {
            // The thread opens its own connection, as a Qt database connection may be used only
            // from the thread that created it.
            db::Connection c(scratch().params(), QStringLiteral("frontend"));
            // On failure this leaves only the lambda, not the test; refusal then stays "not run"
            // and the check after the join fails.
            ASSERT_TRUE(c.open());
            retail::PosFrontEnd(c).WriteTicket(test::Ticket(QStringLiteral("T9"), QStringLiteral("2026-11-03 17:00:00"), QStringLiteral("W2"),
                                                            QString(), {test::TicketLine(QStringLiteral("G3"), 1, 15)}));
            refusal = DeleteTicket(c, QStringLiteral("T3"));
        });
        // Give the other workstation time to reach the tickets before the settlement commits.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    const DayEndResult result = RetailDayEnd(conn(), options, QStringLiteral("checker")).Settle(progress);
    // Joined before the first fatal assertion: an early return with the thread still joinable
    // would call std::terminate. The join also makes it sound to read refusal, which the other
    // thread writes.
    if (other.joinable())
        other.join();
    ASSERT_TRUE(result.settled) << result.message.toStdString();
    // Still five, so T9, written during the run, was not drawn into it.
    EXPECT_EQ(result.tickets, 5);
    EXPECT_EQ(refusal, QString::fromUtf8("该单已日结，不允许删除！"));
    {
        // The message follows the session language, which is English until the end of this block.
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(DeleteTicket(conn(), QStringLiteral("T3")), QStringLiteral("This document is day-end settled and cannot be deleted!"));
    }
    EXPECT_EQ(test::TableRows(conn(), QStringLiteral("SELECT OrderNo, TotalFlag FROM QTSaleORder WHERE OrderNo IN ('T3','T9') ORDER BY OrderNo")),
              (QStringList{"orderno=T3 totalflag=1", "orderno=T9 totalflag=Null"}));
    // The refused deletion must leave the ticket's lines as well as its header.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM QTSaleORderDetail WHERE OrderNo='T3'")).toInt(), 1);

    // The next run settles the late ticket alone; a pending ticket deleted before it is never posted.
    writeTicket(test::Ticket(QStringLiteral("T10"), QStringLiteral("2026-11-04 09:00:00"), QStringLiteral("W1"), QString(),
                             {test::TicketLine(QStringLiteral("G1"), 7, 10)}));
    EXPECT_EQ(DeleteTicket(conn(), QStringLiteral("T10")), QString());
    const DayEndResult next = settle();
    ASSERT_TRUE(next.settled) << next.message.toStdString();
    // Only T9 is left to settle. Had T10 been posted, G1 in W1 would stand at 95 − 7 = 88 instead
    // of 95, while T9's one piece takes G3 in W2 from 98 to 97.
    EXPECT_EQ(next.tickets, 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE OrderNo='T10'")).toInt(), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo='G1'")).toDouble(), 95.0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W2' AND GoodsNo='G3'")).toDouble(), 97.0);
}

// The check: nothing pending; then the four findings of master rows gone and the negative-stock
// list, which only counts where negative stock is not allowed.
TEST_P(DayEndTest, CheckReportsMissingMastersAndNegativeStock)
{
    // The same object is asked again after each change to the tickets, so Check has to read the
    // database anew on every call.
    RetailDayEnd dayEnd(conn(), options, QStringLiteral("checker"));
    EXPECT_TRUE(dayEnd.Check().nothingPending);
    test::WriteGoldenDay(conn());
    DayEndCheck clean = dayEnd.Check();
    EXPECT_FALSE(clean.nothingPending);
    EXPECT_EQ(clean.findings, QStringList());

    // Each master is broken on a different ticket, so no finding can hide another.
    conn().execute(QStringLiteral("UPDATE QTSaleORder SET StoreNo='WX' WHERE OrderNo='T3'"));
    conn().execute(QStringLiteral("UPDATE QTSaleORder SET ShopNo='PX' WHERE OrderNo='T2'"));
    conn().execute(QStringLiteral("UPDATE QTSaleORder SET EmployeeNo='EX' WHERE OrderNo='T4'"));
    conn().execute(QStringLiteral("UPDATE QTSaleORderDetail SET GoodsNo='GX' WHERE OrderNo='T5'"));
    conn().execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=2 WHERE StoreNo='W1' AND GoodsNo='G1'"));
    const DayEndCheck check = dayEnd.Check();
    // The order is part of the expectation: warehouse, shop, assistant, goods, then negative
    // stock. All problems are reported together, where a settlement is refused with a single
    // message.
    EXPECT_EQ(check.findings, (QStringList{QString::fromUtf8("系统在检查仓库资料时发生错误！某些仓库可能后台已删除"),
                                           QString::fromUtf8("系统在检查零售店资料时发生错误！某些零售店可能后台已删除"),
                                           QString::fromUtf8("系统在检查导购员资料时发生错误！某些导购员可能后台已删除"),
                                           QString::fromUtf8("系统在检查商品资料时发生错误！某些商品可能后台已删除"),
                                           QString::fromUtf8("系统在检查库存时发生错误！某些商品可能产生负库存")}));
    EXPECT_TRUE(check.negativeStock);
    // W1 holds 2 of G1 and the tickets take 5 (2 + 3 + 1 − 1): 2 − 5 = −3.
    EXPECT_EQ(test::TableRows(conn(), RetailDayEnd::NegativeStockSql()),
              QStringList{"storecode=W1 storename=Store W1 goodscode=G1 goodsname=Goods G1 model=Null baseunit=pcs qtquantity=5 stquantity=2 quantity=-3"});
    // The statement is also stored in the database for the list window, and the two texts must be
    // identical. A change to NegativeStockSql therefore needs the stored row changed with it.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DataSql FROM XTSqlData WHERE DataNo='SQLQTSaleCheck'")).toString(), RetailDayEnd::NegativeStockSql())
        << "the list window shows what the check counts";
    options.MinusStorage = true;
    EXPECT_FALSE(RetailDayEnd(conn(), options, QStringLiteral("checker")).Check().negativeStock);
}

// The cost recalculation rewrites the tickets' cost with the goods' new cost.
TEST_P(DayEndTest, CostRecalculationRewritesTicketCost)
{
    test::WriteGoldenDay(conn());
    // An approved purchase of 10 pieces of G1 at 7, against a cost of 5 until now, gives the
    // recalculation a reason to move the goods' cost.
    conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, OrderDate, StoreNo, InOutTypeNo, CheckFlag) VALUES ('PK1', '2026-11-01 00:00:00', 'W1', 1, 1)"));
    conn().execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, Price, BuyAmount, Amount, CKPrice, CKAmount) "
                                  "VALUES ('PK1', 1, 'G1', 10, 7, 70, 70, 7, 70)"));
    stock::RecalculateCostPrices(conn(), QStringLiteral("system"), 0, {});
    // Read back and not written as a constant, so the test checks that tickets follow the goods'
    // cost without fixing how that cost is worked out.
    const double cost = conn().scalar(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo='G1'")).toDouble();
    EXPECT_EQ(test::TableRows(conn(), QStringLiteral("SELECT SerialNo, CKPrice, CKAmount FROM QTSaleORderDetail WHERE OrderNo='T1' AND GoodsNo='G1' ORDER BY SerialNo")),
              (QStringList{QStringLiteral("serialno=1 ckprice=%1 ckamount=%2").arg(cost).arg(cost * 2),
                           QStringLiteral("serialno=3 ckprice=%1 ckamount=%2").arg(cost).arg(-cost)}));
}

} // namespace

// A TEST_P suite runs only once it is instantiated with parameters. This has to stay in the same
// source file, because the fixture sits in an unnamed namespace and cannot be named from another
// one.
LUMORA_INSTANTIATE_BACKENDS(DayEndTest);
