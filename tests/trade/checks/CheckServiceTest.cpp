#include <gtest/gtest.h>

#include <QDate>
#include <QSqlQuery>

#include <chrono>
#include <mutex>
#include <random>

#include "documents/postings/ledger/Ledger.h"
#include "documents/state/DocumentState.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/db/Posting.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Workstations.h"
#include "tests/trade/checks/CheckFixture.h"
#include "trade/checks/CheckService.h"
#include "trade/orders/OrderKind.h"
#include "trade/payments/PaymentKind.h"
#include "trade/side/TradeDocument.h"

using namespace lumora;
using namespace lumora::trade;
using test::CheckInput;
using test::CheckLineInput;

namespace {

class CheckServiceTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::CreateCheckMasters(conn());
        options = test::CheckOptions();
    }

    CheckInput fromSource(const CheckKind& side, int type, bool settleNow)
    {
        CheckInput input;
        input.orderDate = QDate(2026, 12, 13);
        input.type = type;
        input.settleNow = settleNow;
        input.rePayType = settleNow ? QStringLiteral("00000002") : QString();
        input.sourceNo = type == kCheckForward ? test::OrderOf(side) : test::ReturnOrderOf(side);
        return input;
    }
    CheckInput byHand(const CheckKind& side, int type, QList<CheckLineInput> lines, bool settleNow = false)
    {
        CheckInput input;
        input.orderDate = QDate(2026, 12, 13);
        input.partnerNo = side.purchase() ? QStringLiteral("S1") : QStringLiteral("C1");
        input.storeNo = QStringLiteral("W1");
        input.type = type;
        input.settleNow = settleNow;
        input.rePayType = settleNow ? QStringLiteral("00000002") : QString();
        input.lines = std::move(lines);
        return input;
    }
    QString save(const CheckKind& side, const CheckInput& input)
    {
        const documents::SaveResult saved = test::SaveCheck(conn(), options, QStringLiteral("clerk"), side, input);
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        return saved.orderNo;
    }
    documents::StepResult approve(const CheckKind& side, const QString& orderNo)
    {
        return documents::DocumentService(conn(), options, QStringLiteral("checker"), side).Approve(orderNo);
    }
    QString money(const QString& sql, const QVariantList& values = {})
    {
        return db::moneyFromDatabase(conn().scalar(sql, values)).toString(2);
    }
    QString partnerBalance(const CheckKind& side)
    {
        return side.purchase() ? money(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'"))
                               : money(QStringLiteral("SELECT NeedRecive FROM JBClient WHERE ClientNo='C1'"));
    }
    QString account() { return money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000002'")); }
    double stock(const QString& goodsNo)
    {
        return conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo=?"), {goodsNo}).toDouble();
    }
    int checkFlag(const CheckKind& side, const QString& orderNo)
    {
        return conn().scalar(QStringLiteral("SELECT CheckFlag FROM %1 WHERE OrderNo=?").arg(side.headerTable), {orderNo}).toInt();
    }

    TAccountOptions options;
};

const CheckKind& sideOf(bool purchase)
{
    return purchase ? ReceiptKind() : DeliveryKind();
}

// Side × type × settle now: approval moves stock, balances (or the settlement account through a
// generated payment) and the source's progress; un-approval and red reversal each restore every
// figure exactly, and a second approval after an un-approval posts as the first did.
TEST_P(CheckServiceTest, ReversalsRestoreEveryFigure)
{
    struct Trip {
        bool purchase;
        int type;
        bool settleNow;
    };
    for (const Trip& trip : {Trip{true, kCheckForward, false}, Trip{true, kCheckForward, true}, Trip{true, kCheckReturn, false},
                             Trip{true, kCheckReturn, true}, Trip{false, kCheckForward, false}, Trip{false, kCheckForward, true},
                             Trip{false, kCheckReturn, false}, Trip{false, kCheckReturn, true}}) {
        SCOPED_TRACE((trip.purchase ? "receipt" : "delivery") + std::string(trip.type == kCheckForward ? " forward" : " return")
                     + (trip.settleNow ? " settled now" : " on account"));
        const CheckKind& side = sideOf(trip.purchase);
        const QString orderNo = save(side, fromSource(side, trip.type, trip.settleNow));
        ASSERT_FALSE(orderNo.isEmpty());
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const double stockBefore = stock(QStringLiteral("G1"));
        const QString partnerBefore = partnerBalance(side);
        const QString accountBefore = account();

        const documents::StepResult first = approve(side, orderNo);
        ASSERT_TRUE(first) << first.errorText.toStdString();
        const test::LedgerSnapshot approved = test::TakeLedgerSnapshot(conn());
        // Goods come in for a receipt and a client's return, go out otherwise.
        const bool goodsIn = trip.purchase == (trip.type == kCheckForward);
        const double moved = trip.type == kCheckForward ? 10 : 2;
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), stockBefore + (goodsIn ? moved : -moved));
        EXPECT_EQ(partnerBalance(side) == partnerBefore, trip.settleNow);
        EXPECT_EQ(account() == accountBefore, !trip.settleNow);
        const QString payTable = side.side->ledger->payTable;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND CheckFlag=1").arg(payTable), {orderNo}),
                  trip.settleNow ? 1 : 0);

        const documents::StepResult undone = documents::DocumentService(conn(), options, QStringLiteral("checker"), side).UnApprove(orderNo);
        ASSERT_TRUE(undone) << undone.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=?").arg(payTable), {orderNo}), 0);
        EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM %1 WHERE OrderNo=?").arg(side.headerTable), {orderNo}),
                  QStringLiteral("0.00"));
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(side.side->payLinkColumn, side.headerTable),
                              {orderNo})
                      .toString(),
                  QString());

        ASSERT_TRUE(approve(side, orderNo));
        EXPECT_TRUE(test::SameFigures(approved, test::TakeLedgerSnapshot(conn())));
        const documents::StepResult red = documents::DocumentService(conn(), options, QStringLiteral("checker"), side).Red(orderNo);
        ASSERT_TRUE(red) << red.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND RedFlag=1 AND Amount<0").arg(side.headerTable),
                        {red.orderNo}),
                  1);
        if (trip.settleNow) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND HasRed=1").arg(payTable), {orderNo}), 1);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND RedFlag=1").arg(payTable), {red.orderNo}), 1);
        }
    }
}

// Settling at once: one approved payment with one line for the whole amount, pointing at the
// document both ways; the settlement account moves, the partner's balance does not. For a return
// the payment is negative: a receipt sent back for 1,000.00 refunds 1,000.00 into the account. The
// payment's memo names the document in the language of the screen that approved it.
TEST_P(CheckServiceTest, SettleNowGeneratesOnePaymentLine)
{
    struct Case {
        bool purchase;
        int type;
        double quantity;
        double price;
        const char* payment;
        const char* accountAfter;
        int language;
        const char* memo;
    };
    const Case cases[] = {
        {true, kCheckForward, 10, 100, "1000.00", "-1000.00", LanguageChinese, "由此单生成:进货入库单【%1】"},
        {true, kCheckReturn, 10, 100, "-1000.00", "1000.00", LanguageEnglish, "Generated from This Document: Purchase Receipt [%1]"},
        {false, kCheckForward, 10, 100, "1000.00", "1000.00", LanguageEnglish, "Generated from This Document: Sales Delivery [%1]"},
        {false, kCheckReturn, 10, 100, "-1000.00", "-1000.00", LanguageChinese, "由此单生成:销售出库单【%1】"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.purchase) + " type " + std::to_string(c.type));
        const ScopedSessionLanguage language(c.language);
        conn().execute(QStringLiteral("UPDATE JBAccountDetail SET Amount=0"));
        const CheckKind& side = sideOf(c.purchase);
        const QString partnerBefore = partnerBalance(side);
        const QString orderNo = save(side, byHand(side, c.type, {test::GoodsLine(QStringLiteral("G2"), c.quantity, c.price)}, true));
        ASSERT_TRUE(approve(side, orderNo));
        const QString payNo =
            conn()
                .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(side.side->payLinkColumn, side.headerTable), {orderNo})
                .toString();
        ASSERT_FALSE(payNo.isEmpty());
        const documents::LedgerSide& ledger = *side.side->ledger;
        EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=? AND BillOrderNo=? AND CheckFlag=1").arg(ledger.payTable),
                        {payNo, orderNo}),
                  QLatin1String(c.payment));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=?").arg(ledger.payLineTable), {payNo}), 1);
        EXPECT_EQ(money(QStringLiteral("SELECT NowCollated FROM %1 WHERE OrderNo=? AND PayOrderNo=? AND TableType=1").arg(ledger.payLineTable),
                        {payNo, orderNo}),
                  QLatin1String(c.payment));
        EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM %1 WHERE OrderNo=?").arg(side.headerTable), {orderNo}),
                  QLatin1String(c.payment));
        EXPECT_EQ(account(), QLatin1String(c.accountAfter));
        EXPECT_EQ(partnerBalance(side), partnerBefore);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Memo FROM %1 WHERE OrderNo=?").arg(ledger.payTable), {payNo}).toString(),
                  QString::fromUtf8(c.memo).arg(orderNo));
    }
}

// Approval refusals: nothing is approved and no figure moves.
TEST_P(CheckServiceTest, ApprovalRefusals)
{
    struct Case {
        const char* name;
        bool purchase;
        std::function<QString(const CheckKind&)> prepare; // returns the document
        QString message;
    };
    const auto fromOrder = [this](const CheckKind& side) { return save(side, fromSource(side, kCheckForward, false)); };
    const auto flagged = [this, fromOrder](const char* column) {
        return [this, fromOrder, column](const CheckKind& side) {
            const QString orderNo = fromOrder(side);
            conn().execute(QStringLiteral("UPDATE %1 SET %2=1").arg(side.orderTable, QLatin1String(column)));
            return orderNo;
        };
    };
    // A document stored without a type (before the type was required) that names a source.
    const auto untyped = [this, fromOrder](const CheckKind& side) {
        const QString orderNo = fromOrder(side);
        conn().execute(QStringLiteral("UPDATE %1 SET InOutTypeNo=NULL").arg(side.headerTable));
        return orderNo;
    };
    const auto belowCost = [this](const CheckKind& side) {
        return save(side, byHand(side, kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 1, 4.99)}));
    };
    // A delivery from a second warehouse that holds none of G1, while W1 holds 100: the stock named
    // is that of the warehouse delivered from.
    const auto fromEmptyStore = [this](const CheckKind& side) {
        conn().execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('W2', '002', 'Branch store')"));
        CheckInput input = byHand(side, kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 5, 8)});
        input.storeNo = QStringLiteral("W2");
        return save(side, input);
    };
    // A document whose source was deleted since (not one that deleting an order allows: the lines of
    // an approved order cannot go).
    const auto sourceGone = [this, fromOrder](const CheckKind& side) {
        const QString orderNo = fromOrder(side);
        conn().execute(QStringLiteral("UPDATE %1 SET BillOrderNo='GONE'").arg(side.headerTable));
        conn().execute(QStringLiteral("UPDATE %1 SET RelatedOrderNo='GONE'").arg(side.lineTable));
        return orderNo;
    };
    const Case cases[] = {
        {"source order gone", true, sourceGone, QString::fromUtf8("该单引用的单据【GONE】不存在，不能审核。")},
        {"reversed sales order", false, flagged("HasRed"), QString::fromUtf8("该单引用的单据【SO1】已冲红，不能审核。")},
        {"red copy of an order", true, flagged("RedFlag"), QString::fromUtf8("该单引用的单据【O1】已冲红，不能审核。")},
        {"delivery from a warehouse without the goods", false, fromEmptyStore,
         QString::fromUtf8("商品\"Goods G1\" 的出库数量可能使库存变为负数！该商品当前库存为0\n")},
        {"finished order", true, flagged("FinishFlag"), QString::fromUtf8("该单引用的采购订单已完成。不能再入库！")},
        {"stopped order", true, flagged("StopFlag"), QString::fromUtf8("该单引用的进货订单已终止。不能入库！")},
        {"finished sales order", false, flagged("FinishFlag"), QString::fromUtf8("该单引用的销售订单已完成！不能再引用！")},
        {"stopped sales order", false, flagged("StopFlag"), QString::fromUtf8("该单引用的销售订单已终止！不能再引用！")},
        {"receipt without a type", true, untyped, QString::fromUtf8("请选择【入库类型】")},
        {"delivery without a type", false, untyped, QString::fromUtf8("请选择【出库类型】")},
        {"below cost", false, belowCost, QString::fromUtf8("商品【Goods G1】的销售价低于成本价！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* order : {"JHOrder", "XSOrder"})
            conn().execute(QStringLiteral("UPDATE %1 SET FinishFlag=0, StopFlag=0, HasRed=0, RedFlag=0").arg(QLatin1String(order)));
        conn().execute(QStringLiteral("UPDATE JHOrderDetail SET InStoreQty=0"));
        conn().execute(QStringLiteral("UPDATE XSOrderDetail SET OutStoreQty=0"));
        const CheckKind& side = sideOf(c.purchase);
        const QString orderNo = c.prepare(side);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult refused = approve(side, orderNo);
        EXPECT_FALSE(refused);
        EXPECT_TRUE(refused.refusal.startsWith(c.message)) << refused.refusal.toStdString();
        EXPECT_EQ(checkFlag(side, orderNo), 0);
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        conn().execute(QStringLiteral("DELETE FROM %1").arg(side.lineTable));
        conn().execute(QStringLiteral("DELETE FROM %1").arg(side.headerTable));
    }
}

// Below-cost sales pass when the account set allows them, and a price equal to the cost always.
TEST_P(CheckServiceTest, BelowCostAllowedByTheAccountSet)
{
    const CheckKind& side = DeliveryKind();
    EXPECT_TRUE(approve(side, save(side, byHand(side, kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 1, 5)}))));
    options.UnderCostSale = true;
    EXPECT_TRUE(approve(side, save(side, byHand(side, kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 1, 1)}))));
}

// State refusals: a second approval; the un-approval of a document a payment has settled.
TEST_P(CheckServiceTest, StateRefusals)
{
    const CheckKind& side = ReceiptKind();
    const QString orderNo = save(side, byHand(side, kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 2, 7)}));
    ASSERT_TRUE(approve(side, orderNo));
    const documents::StepResult again = approve(side, orderNo);
    EXPECT_EQ(again.refusal, QString::fromUtf8("该单已审核，不能再次审核。"));

    conn().execute(QStringLiteral("UPDATE CKJHCheck SET PayAmount=5 WHERE OrderNo=?"), {orderNo});
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const documents::StepResult paid = documents::DocumentService(conn(), options, QStringLiteral("checker"), side).UnApprove(orderNo);
    EXPECT_EQ(paid.refusal, QString::fromUtf8("该单已结款，不能反审核。"));
    EXPECT_EQ(checkFlag(side, orderNo), 1);
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// Settled money is written by the approval's settling and by the payments, never by the entry: a
// new receipt or delivery given PayAmount and AdjustAmount stores 0, so its approval and un-approval
// (not refused as settled) leave every figure as it was; an edit keeps what its stored row holds.
TEST_P(CheckServiceTest, SettledMoneyComesFromNoEntry)
{
    for (const bool purchase : {true, false}) {
        const CheckKind& side = sideOf(purchase);
        SCOPED_TRACE(side.headerTable.toStdString());
        documents::DocumentService service(conn(), options, QStringLiteral("clerk"), side);
        QVariantMap header{{QStringLiteral("OrderDate"), QDate(2026, 12, 13).startOfDay()},
                           {QStringLiteral("InOutTypeNo"), kCheckForward},
                           {QStringLiteral("CollateType"), 0},
                           {side.side->partnerColumn, purchase ? QStringLiteral("S1") : QStringLiteral("C1")},
                           {QStringLiteral("StoreNo"), QStringLiteral("W1")},
                           {QStringLiteral("PayAmount"), 30},
                           {QStringLiteral("AdjustAmount"), 2}};
        const QList<QVariantMap> lines{side.completeLine({{QStringLiteral("GoodsNo"), QStringLiteral("G1")},
                                                          {QStringLiteral("Quantity"), 2},
                                                          {QStringLiteral("OrigPrice"), 7},
                                                          {QStringLiteral("CKPrice"), 5}})};
        const QString settled = QStringLiteral("SELECT COALESCE(PayAmount,0)+COALESCE(AdjustAmount,0) FROM %1 WHERE OrderNo=?").arg(side.headerTable);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::SaveResult saved = service.Save(header, lines);
        ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
        EXPECT_EQ(money(settled, {saved.orderNo}), QStringLiteral("0.00"));

        const documents::SaveResult edited = service.SaveEdited(saved.orderNo, header, lines);
        ASSERT_TRUE(edited.saved()) << edited.error.toStdString();
        EXPECT_EQ(money(settled, {saved.orderNo}), QStringLiteral("0.00"));

        ASSERT_TRUE(approve(side, saved.orderNo));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), purchase ? 102 : 98);
        const documents::StepResult undone = service.UnApprove(saved.orderNo);
        EXPECT_TRUE(undone) << undone.refusal.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// Receiving 8 of 10 ordered leaves the order open for 2; un-approving takes the 8 back; receiving
// the rest finishes the order, which no longer offers itself to an import.
TEST_P(CheckServiceTest, PartialReceiptAndOrderProgress)
{
    const CheckKind& side = ReceiptKind();
    data::DataSet header;
    data::DataSet lines;
    const auto importOrder = [&] {
        header.open(conn(), QStringLiteral("SELECT * FROM CKJHCheck WHERE 1=2"));
        lines.open(conn(), QStringLiteral("SELECT * FROM CKJHCheckDetail WHERE 1=2"));
        header.append();
        return ImportCheckSource(conn(), side, kCheckForward, QStringLiteral("O1"), header, lines);
    };
    CheckInput input = byHand(side, kCheckForward, {});
    const CheckLineInput eight = test::GoodsLine(QStringLiteral("G1"), 8, 8);
    input.lines = {eight};
    input.sourceNo.clear();
    // The lines of a hand-made document are linked to the order line by its import; here by SQL.
    const QString orderNo = save(side, input);
    conn().execute(QStringLiteral("UPDATE CKJHCheck SET BillOrderNo='O1' WHERE OrderNo=?"), {orderNo});
    conn().execute(QStringLiteral("UPDATE CKJHCheckDetail SET RelatedOrderNo='O1', OrderSerialNo=1 WHERE OrderNo=?"), {orderNo});
    ASSERT_TRUE(approve(side, orderNo));
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT InStoreQty FROM JHOrderDetail WHERE OrderNo='O1' AND SerialNo=1")).toDouble(), 8);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COALESCE(FinishFlag,0) FROM JHOrder WHERE OrderNo='O1'")).toInt(), 0);

    // The import now offers the 2 still open, priced and taxed from the order line.
    ASSERT_TRUE(importOrder());
    ASSERT_EQ(lines.recordCount(), 2);
    lines.first();
    EXPECT_EQ(lines.value(QStringLiteral("GoodsNo")).toString(), QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("Quantity")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("UnitQuantity")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("BuyAmount")).toDouble(), 16);
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("TaxAmount")).toDouble(), 1.6);
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("Amount")).toDouble(), 17.6);
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("CKPrice")).toDouble(), 8);
    EXPECT_EQ(lines.value(QStringLiteral("OrderSerialNo")).toInt(), 1);
    EXPECT_EQ(header.value(QStringLiteral("SupplierNo")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(header.value(QStringLiteral("BillOrderNo")).toString(), QStringLiteral("O1"));
    EXPECT_EQ(header.value(QStringLiteral("Memo")).toString(), QString::fromUtf8("由此单生成:进货订单【O1】"));
    {
        // Imported on an English screen, it reads as English, signs included.
        const ScopedSessionLanguage english(LanguageEnglish);
        ASSERT_TRUE(importOrder());
        EXPECT_EQ(header.value(QStringLiteral("Memo")).toString(), QStringLiteral("Generated from This Document: Purchase Order [O1]"));
        EXPECT_EQ(CheckTypeRequiredMessage(side), QStringLiteral("Please select [%1]").arg(Translate(side.typeWord)));
    }

    ASSERT_TRUE(documents::DocumentService(conn(), options, QStringLiteral("checker"), side).UnApprove(orderNo));
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT InStoreQty FROM JHOrderDetail WHERE OrderNo='O1' AND SerialNo=1")).toDouble(), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckMan FROM CKJHCheck WHERE OrderNo=?"), {orderNo}).toString(), QString());

    // The whole order received: finished, and a receipt imported from it is refused.
    const QString whole = save(side, fromSource(side, kCheckForward, false));
    ASSERT_TRUE(approve(side, whole));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT FinishFlag FROM JHOrder WHERE OrderNo='O1'")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT LastBuyPrice FROM JBGoods WHERE GoodsNo='G2'")).toDouble(), 6);
    ASSERT_TRUE(importOrder());
    EXPECT_EQ(lines.recordCount(), 0);
    const QString late = save(side, input);
    conn().execute(QStringLiteral("UPDATE CKJHCheck SET BillOrderNo='O1' WHERE OrderNo=?"), {late});
    EXPECT_EQ(approve(side, late).refusal, QString::fromUtf8("该单引用的采购订单已完成。不能再入库！"));
}

// A return's stock price is the goods' cost; on the sales side every import is priced at cost.
TEST_P(CheckServiceTest, ImportStockPrices)
{
    struct Case {
        bool purchase;
        int type;
        double ckPrice;
    };
    for (const Case& c : {Case{true, kCheckForward, 8}, Case{true, kCheckReturn, 5}, Case{false, kCheckForward, 5},
                          Case{false, kCheckReturn, 5}}) {
        const CheckKind& side = sideOf(c.purchase);
        data::DataSet header;
        data::DataSet lines;
        header.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(side.headerTable));
        lines.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(side.lineTable));
        header.append();
        ASSERT_TRUE(ImportCheckSource(conn(), side, c.type,
                                      c.type == kCheckForward ? test::OrderOf(side) : test::ReturnOrderOf(side), header, lines));
        lines.first();
        EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("CKPrice")).toDouble(), c.ckPrice);
        EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("CKAmount")).toDouble(), c.ckPrice * lines.value(QStringLiteral("Quantity")).toDouble());
        EXPECT_FALSE(ImportCheckSource(conn(), side, c.type, QStringLiteral("nothing"), header, lines));
    }
}

// The save's checks, first failing one; a document without a type is not stored.
TEST_P(CheckServiceTest, SaveValidation)
{
    struct Case {
        const char* name;
        bool purchase;
        std::function<void(CheckInput&)> change;
        QString message;
    };
    const Case cases[] = {
        {"date", true, [](CheckInput& i) { i.orderDate = QDate(); }, QString::fromUtf8("开单日期不能为空！")},
        {"supplier", true, [](CheckInput& i) { i.partnerNo.clear(); }, QString::fromUtf8("【供应商】不能为空！")},
        {"client", false, [](CheckInput& i) { i.partnerNo.clear(); }, QString::fromUtf8("【客户】不能为空！")},
        {"store", true, [](CheckInput& i) { i.storeNo.clear(); }, QString::fromUtf8("【仓库】不能为空！")},
        {"lines", true, [](CheckInput& i) { i.lines.clear(); }, QString::fromUtf8("单据明细不能为空！")},
        {"receipt account", true, [](CheckInput& i) { i.rePayType.clear(); }, QString::fromUtf8("货款结清或预付时，请选择结算帐户")},
        {"delivery account", false, [](CheckInput& i) { i.rePayType.clear(); }, QString::fromUtf8("结款时，请选择结算帐户！")},
        {"receipt type", true, [](CheckInput& i) { i.type = 0; }, QString::fromUtf8("请选择【入库类型】")},
        {"delivery type", false, [](CheckInput& i) { i.type = 3; }, QString::fromUtf8("请选择【出库类型】")},
        // The lines are asked for before the settlement account and the type.
        {"lines before account", true,
         [](CheckInput& i) {
             i.lines.clear();
             i.rePayType.clear();
         },
         QString::fromUtf8("单据明细不能为空！")},
        {"lines before type", false,
         [](CheckInput& i) {
             i.lines.clear();
             i.type = 0;
         },
         QString::fromUtf8("单据明细不能为空！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckKind& side = sideOf(c.purchase);
        CheckInput input = byHand(side, kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 1, 9)}, true);
        c.change(input);
        const documents::SaveResult saved = test::SaveCheck(conn(), options, QStringLiteral("clerk"), side, input);
        EXPECT_FALSE(saved.saved());
        EXPECT_EQ(saved.error, c.message);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")) + count(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck")), 0);
}

// Red reversal of a document settled at once whose payment was reversed on its own: the payment's
// reversal put the amount on the partner's balance, and the document's reversal takes it off
// again, for a return as for a receipt.
TEST_P(CheckServiceTest, RedAfterThePaymentWasReversedAlone)
{
    for (const bool purchase : {true, false})
        for (const int type : {kCheckForward, kCheckReturn}) {
            SCOPED_TRACE(std::to_string(purchase) + " type " + std::to_string(type));
            const CheckKind& side = sideOf(purchase);
            const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
            const QString orderNo = save(side, byHand(side, type, {test::GoodsLine(QStringLiteral("G2"), 10, 100)}, true));
            ASSERT_TRUE(approve(side, orderNo));
            const documents::LedgerSide& ledger = *side.side->ledger;
            const QString payNo =
                conn()
                    .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(side.side->payLinkColumn, side.headerTable), {orderNo})
                    .toString();
            const Currency payment = db::moneyFromDatabase(conn().scalar(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(ledger.payTable), {payNo}));
            {
                // What the payment's own reversal posts: the settled amount back on the balance,
                // the money back into the account.
                db::Transaction tx(conn());
                documents::SetHasRed(conn(), ledger.payTable, payNo);
                documents::UpdatePartnerAmount(ledger, conn(), purchase ? QStringLiteral("S1") : QStringLiteral("C1"), false, true, payment);
                documents::UpdateAccountAmount(conn(), QStringLiteral("00000002"), purchase, payment);
                tx.commit();
            }
            const documents::StepResult red = documents::DocumentService(conn(), options, QStringLiteral("checker"), side).Red(orderNo);
            ASSERT_TRUE(red) << red.errorText.toStdString();
            EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=?").arg(ledger.payTable), {red.orderNo}), 0);
        }
}

// Without a typed number a document is numbered from its counter; where numbers are typed (2) the
// service refuses it as the window does, storing nothing.
TEST_P(CheckServiceTest, SavedWithoutAWindowNumberedFromTheCounter)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        options.GetBillType = mode;
        const QString orderNo = save(ReceiptKind(), byHand(ReceiptKind(), kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 1, 9)}));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo=?"), {orderNo}), 1);
    }
    options.GetBillType = 2;
    const documents::SaveResult typed = test::SaveCheck(conn(), options, QStringLiteral("clerk"), ReceiptKind(),
                                                        byHand(ReceiptKind(), kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 1, 9)}));
    EXPECT_EQ(typed.error, QString::fromUtf8("【单据编号】不能为空！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")), 2);
}

// A delivery imported from its order, saved and approved (the demonstration data's road).
TEST_P(CheckServiceTest, CreateAndApprove)
{
    const CheckKind& side = DeliveryKind();
    const QString orderNo = save(side, fromSource(side, kCheckForward, false));
    const documents::StepResult approved = approve(side, orderNo);
    ASSERT_TRUE(approved) << approved.errorText.toStdString();
    EXPECT_TRUE(orderNo.startsWith(QStringLiteral("XJ")));
    EXPECT_EQ(partnerBalance(side), QStringLiteral("112.00"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 90);
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT OutStoreQty FROM XSOrderDetail WHERE OrderNo='SO1' AND SerialNo=1")).toDouble(), 10);
}

// A receipt (delivery) saved from its order, and the order un-approved before the receipt is: its
// approval is refused, the order keeps nothing received; once the order stands approved again the
// receipt goes through, and the order's un-approval is refused as it was before.
TEST_P(CheckServiceTest, ReceiptAfterItsOrderWasUnApproved)
{
    for (const bool purchase : {true, false}) {
        const CheckKind& side = sideOf(purchase);
        SCOPED_TRACE(side.headerTable.toStdString());
        const OrderKind& order = purchase ? PurchaseOrderKind() : SalesOrderKind();
        documents::DocumentService orders(conn(), options, QStringLiteral("checker"), order);
        const QString orderNo = test::OrderOf(side);
        const QString progress =
            QStringLiteral("SELECT SUM(%1) FROM %2 WHERE OrderNo=?").arg(side.side->progressColumn, side.orderLineTable);
        const QString receipt = save(side, fromSource(side, kCheckForward, false));
        ASSERT_TRUE(orders.UnApprove(orderNo));

        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult refused = approve(side, receipt);
        EXPECT_EQ(refused.refusal, QString::fromUtf8("该单引用的单据【%1】未审核，不能审核。").arg(orderNo));
        EXPECT_EQ(checkFlag(side, receipt), 0);
        EXPECT_DOUBLE_EQ(conn().scalar(progress, {orderNo}).toDouble(), 0);
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

        ASSERT_TRUE(orders.Approve(orderNo));
        const documents::StepResult done = approve(side, receipt);
        ASSERT_TRUE(done) << done.errorText.toStdString();
        EXPECT_DOUBLE_EQ(conn().scalar(progress, {orderNo}).toDouble(), 14);
        EXPECT_EQ(orders.UnApprove(orderNo).refusal, order.stockedRefusal);
    }
}

// A payment saved while its receipt (delivery) stood approved, and the receipt un-approved before
// the payment is (nothing settled then): the payment is refused and the receipt keeps nothing
// settled; approved again, the receipt is settled and can no longer be un-approved.
TEST_P(CheckServiceTest, PaymentAfterItsReceiptWasUnApproved)
{
    for (const bool purchase : {true, false}) {
        const CheckKind& side = sideOf(purchase);
        SCOPED_TRACE(side.headerTable.toStdString());
        documents::DocumentService checks(conn(), options, QStringLiteral("checker"), side);
        const QString receipt = save(side, byHand(side, kCheckForward, {test::GoodsLine(QStringLiteral("G2"), 3, 10)}));
        ASSERT_TRUE(approve(side, receipt));
        const PaymentKind& kind = purchase ? SupplierPayment() : CustomerReceipt();
        documents::DocumentService payments(conn(), options, QStringLiteral("checker"), kind);
        const documents::SaveResult payment =
            payments.Save({{side.side->partnerColumn, purchase ? QStringLiteral("S1") : QStringLiteral("C1")},
                           {QStringLiteral("PayType"), 1},
                           {QStringLiteral("RePayType"), QStringLiteral("00000002")},
                           {QStringLiteral("Amount"), 30.0}},
                          {{{QStringLiteral("PayOrderNo"), receipt},
                            {QStringLiteral("TableType"), 1},
                            {QStringLiteral("NowCollated"), 30.0},
                            {QStringLiteral("Adjust"), 0.0}}});
        ASSERT_TRUE(payment.saved()) << payment.error.toStdString();
        const QString settled = QStringLiteral("SELECT PayAmount FROM %1 WHERE OrderNo=?").arg(side.headerTable);
        ASSERT_TRUE(checks.UnApprove(receipt));

        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult refused = payments.Approve(payment.orderNo);
        EXPECT_EQ(refused.refusal, QString::fromUtf8("单据【%1】未审核，不能结算。").arg(receipt));
        EXPECT_EQ(money(settled, {receipt}), QStringLiteral("0.00"));
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

        ASSERT_TRUE(approve(side, receipt));
        ASSERT_TRUE(payments.Approve(payment.orderNo));
        EXPECT_EQ(money(settled, {receipt}), QStringLiteral("30.00"));
        EXPECT_EQ(checks.UnApprove(receipt).refusal, QString::fromUtf8("该单已结款，不能反审核。"));
    }
}

// Six receipts (deliveries), each saved with all of the order, approved by six workstations at
// once: one is done, the others are refused as the order is finished, and the order is received
// (delivered) once: 10 and 4, the stock moved once.
TEST_P(CheckServiceTest, SixReceiptsOfOneOrderAtOnce)
{
    constexpr int kWorkstations = 6;
    for (const bool purchase : {true, false}) {
        const CheckKind& side = sideOf(purchase);
        SCOPED_TRACE(side.headerTable.toStdString());
        QStringList receipts;
        for (int i = 0; i < kWorkstations; ++i)
            receipts << save(side, fromSource(side, kCheckForward, false));
        const double stockBefore = stock(QStringLiteral("G1"));
        const test::TriedAtOnce tried = test::TryAtOnce(scratch().params(), kWorkstations, [&](int w, db::Connection& c) {
            return documents::DocumentService(c, options, QStringLiteral("checker"), side).Approve(receipts[w]);
        });
        EXPECT_EQ(tried.done, 1);
        EXPECT_EQ(tried.refusals.join(QLatin1Char('\n')).toStdString(),
                  QStringList(kWorkstations - 1, side.finishedMessage).join(QLatin1Char('\n')).toStdString())
            << tried.errors.join(QLatin1Char('\n')).toStdString();
        const QString progress =
            QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=? AND SerialNo=?").arg(side.side->progressColumn, side.orderLineTable);
        EXPECT_DOUBLE_EQ(conn().scalar(progress, {test::OrderOf(side), 1}).toDouble(), 10);
        EXPECT_DOUBLE_EQ(conn().scalar(progress, {test::OrderOf(side), 2}).toDouble(), 4);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), stockBefore + (purchase ? 10 : -10));
    }
}

// A one-line receipt made from an order is approved in a few statements, on account as settled at
// once (on PostgreSQL each is a round trip), and once the connection has approved one receipt no
// statement is prepared again (a prepared statement costs PostgreSQL two more round trips).
TEST_P(CheckServiceTest, OneLineApprovalStatements)
{
    const CheckKind& side = ReceiptKind();
    documents::DocumentStep step(conn(), options, QStringLiteral("checker"), side.kind());
    // On PostgreSQL the statements whose answer the approval does not wait for go with the next
    // one that does, BEGIN, the claim (with the document read again) and COMMIT included: round
    // trips once its statements are prepared.
    struct Case {
        bool settleNow;
        quint64 most;
        quint64 mostRoundTrips;
    };
    // The order's header is locked before its finish flag is computed (one statement). The order
    // is read under its locks after the goods' (the lock order), and answered before COMMIT.
    for (const Case& c : {Case{false, 16, 4}, Case{true, 21, 5}}) {
        SCOPED_TRACE(c.settleNow ? "settled at once" : "on account");
        for (int round = 0; round < 2; ++round) {
            const QString orderNo = save(side, byHand(side, kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 1, 8)}, c.settleNow));
            conn().execute(QStringLiteral("UPDATE CKJHCheck SET BillOrderNo='O1' WHERE OrderNo=?"), {orderNo});
            conn().execute(QStringLiteral("UPDATE CKJHCheckDetail SET RelatedOrderNo='O1', OrderSerialNo=1 WHERE OrderNo=?"), {orderNo});
            data::DataSet header;
            data::DataSet lines;
            header.open(conn(), QStringLiteral("SELECT * FROM CKJHCheck WHERE OrderNo=?"), {orderNo});
            lines.open(conn(), QStringLiteral("SELECT * FROM CKJHCheckDetail WHERE OrderNo=? ORDER BY SerialNo"), {orderNo});
            const quint64 executed = conn().executedCount();
            const quint64 prepared = conn().preparedCount();
            const quint64 roundTrips = conn().roundTripCount();
            const documents::StepResult approved = step.Approve(header, lines, side.postings.approve);
            ASSERT_TRUE(approved) << approved.errorText.toStdString();
            EXPECT_LE(conn().executedCount() - executed, c.most);
            if (round > 0 && backend() == db::Backend::Postgres) {
                EXPECT_EQ(conn().preparedCount(), prepared);
                EXPECT_LE(conn().roundTripCount() - roundTrips, c.mostRoundTrips);
            }
        }
    }
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT InStoreQty FROM JHOrderDetail WHERE OrderNo='O1' AND SerialNo=1")).toDouble(), 4);
}

// Un-approving and red-reversing a one-line receipt take a few round trips too on PostgreSQL, on
// account as settled at once, and leave every figure as it was before the approval.
TEST_P(CheckServiceTest, OneLineReversalStatements)
{
    const CheckKind& side = ReceiptKind();
    documents::DocumentStep step(conn(), options, QStringLiteral("checker"), side.kind());
    struct Case {
        bool settleNow;
        quint64 mostUnApprove;
        quint64 mostRed;
    };
    // Un-approval: the claim (the generating order's link looked at with it) with the document read
    // again, the cost log read with the goods' costs, the stock taken back (a decrease, which may be
    // refused) and COMMIT. Red reversal: the claim with the document read again, the copy's number
    // drawn with the columns it is stored in, then as the un-approval; settled at once, besides,
    // whether the payment was reversed on its own and the new payment's number.
    for (const Case& c : {Case{false, 4, 5}, Case{true, 4, 7}}) {
        SCOPED_TRACE(c.settleNow ? "settled at once" : "on account");
        const QString orderNo = save(side, byHand(side, kCheckForward, {test::GoodsLine(QStringLiteral("G1"), 1, 8)}, c.settleNow));
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        for (const bool red : {false, true}) {
            SCOPED_TRACE(red ? "red reversal" : "un-approval");
            ASSERT_TRUE(approve(side, orderNo));
            data::DataSet header;
            data::DataSet lines;
            header.open(conn(), QStringLiteral("SELECT * FROM CKJHCheck WHERE OrderNo=?"), {orderNo});
            lines.open(conn(), QStringLiteral("SELECT * FROM CKJHCheckDetail WHERE OrderNo=? ORDER BY SerialNo"), {orderNo});
            const quint64 roundTrips = conn().roundTripCount();
            const documents::StepResult done =
                red ? step.Red(header, lines, side.postings.red) : step.UnApprove(header, lines, side.postings.unApprove);
            ASSERT_TRUE(done) << done.errorText.toStdString();
            if (backend() == db::Backend::Postgres) {
                EXPECT_LE(conn().roundTripCount() - roundTrips, red ? c.mostRed : c.mostUnApprove);
            }
            EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        }
    }
}

// The documents the workstations of a randomized run share, by kind: numbers taken at random.
class SharedNumbers {
public:
    void add(const QString& kind, const QString& orderNo)
    {
        const std::lock_guard lock(m_mutex);
        m_numbers[kind] << orderNo;
    }
    QString pick(const QString& kind, std::mt19937& random)
    {
        const std::lock_guard lock(m_mutex);
        const QStringList& numbers = m_numbers[kind];
        if (numbers.isEmpty())
            return {};
        return numbers.at(std::uniform_int_distribution<qsizetype>(0, numbers.size() - 1)(random));
    }

private:
    std::mutex m_mutex;
    QHash<QString, QStringList> m_numbers;
};

// Workstations at once on the same purchase orders, the receipts imported from them and the
// payments settling those (SQLite: two connections on one set; PostgreSQL: eight), each saving new
// documents and edits of what it read before, approving, un-approving, red-reversing and deleting
// at random. Afterwards every figure is what the stored approved documents say: the stock, the
// payable, the account, what each receipt has settled and what each order line has received; no
// receipt is settled beyond its amount, and an approved receipt or payment names only approved
// documents. Un-approving everything then brings every figure back to the start.
TEST_P(CheckServiceTest, WorkstationsAtOnceKeepEveryFigureAsTheDocumentsSay)
{
    constexpr unsigned kSeed = 6301;
    SCOPED_TRACE(testing::Message() << "seed " << kSeed);
    const bool sqlite = backend() == db::Backend::Sqlite;
    const int workstations = sqlite ? 2 : 8;
    const int steps = sqlite ? 600 : 120;
    const CheckKind& receipts = ReceiptKind();
    const trade::OrderKind& orders = trade::PurchaseOrderKind();
    const trade::PaymentKind& payments = trade::SupplierPayment();
    SharedNumbers shared;
    const auto kindOf = [&](const QString& name) -> const documents::DocumentType& {
        return name == QLatin1String("receipt") ? static_cast<const documents::DocumentType&>(receipts)
            : name == QLatin1String("payment")  ? static_cast<const documents::DocumentType&>(payments)
                                                : static_cast<const documents::DocumentType&>(orders);
    };
    // An order of `g1` × G1 (10 % tax) and `g2` × G2, new or as the edit of editedNo, priced at the
    // goods' cost: the costs stay as they are, as a cost step taken back out of its order is only
    // undone by the inverse rule.
    const auto storeOrder = [&](db::Connection& c, double g1, double g2, const QString& editedNo = {}) {
        QVariantMap header = trade::NewOrderHeader(*orders.side);
        header.insert({{QStringLiteral("OrderDate"), QDate(2026, 12, 1).startOfDay()},
                       {QStringLiteral("SupplierNo"), QStringLiteral("S1")},
                       {QStringLiteral("StoreNo"), QStringLiteral("W1")},
                       {QStringLiteral("SettleTypeFlag"), trade::kSettleNone}});
        QList<QVariantMap> lines;
        for (const auto& [goodsNo, quantity, price, tax] :
             {std::tuple{QStringLiteral("G1"), g1, 5.0, 10.0}, std::tuple{QStringLiteral("G2"), g2, 5.0, 0.0}})
            lines << orders.completeLine({{QStringLiteral("GoodsNo"), goodsNo},
                                          {QStringLiteral("StoreNo"), QStringLiteral("W1")},
                                          {QStringLiteral("Quantity"), quantity},
                                          {QStringLiteral("OrigPrice"), price},
                                          {QStringLiteral("TaxRate"), tax}});
        documents::DocumentService service(c, options, QStringLiteral("buyer"), orders);
        return editedNo.isEmpty() ? service.Save(header, lines) : service.SaveEdited(editedNo, header, lines);
    };
    for (int n = 0; n < 3; ++n) {
        const documents::SaveResult order = storeOrder(conn(), 60, 40);
        ASSERT_TRUE(order.saved()) << order.error.toStdString();
        ASSERT_TRUE(documents::DocumentService(conn(), options, QStringLiteral("buyer"), orders).Approve(order.orderNo));
        shared.add(QStringLiteral("order"), order.orderNo);
    }
    const test::LedgerSnapshot start = test::TakeLedgerSnapshot(conn());
    const QList<double> stockAtStart{stock(QStringLiteral("G1")), stock(QStringLiteral("G2"))};
    const Currency payableAtStart = db::moneyFromDatabase(
        conn().scalar(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")));
    const Currency accountAtStart = db::moneyFromDatabase(
        conn().scalar(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000002'")));

    test::RunWorkstations(scratch().params(), workstations, [&](int w, db::Connection& c) {
        std::mt19937 random(kSeed + static_cast<unsigned>(w));
        const auto chance = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
        const auto service = [&](const documents::DocumentType& kind) {
            return documents::DocumentService(c, options, QStringLiteral("clerk%1").arg(w), kind);
        };
        // The columns of a stored document's rows, as a window would have read them.
        const auto read = [&](const QString& table, const QStringList& columns, const QString& orderNo) {
            QList<QVariantMap> rows;
            QSqlQuery query = c.exec(
                QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=? ORDER BY %3").arg(columns.join(QLatin1Char(',')), table, columns.first()),
                {orderNo});
            while (query.next()) {
                QVariantMap row;
                for (int i = 0; i < columns.size(); ++i)
                    row.insert(columns[i], query.value(i));
                rows << row;
            }
            return rows;
        };
        for (int step = 0; step < steps; ++step) {
            const int action = chance(0, 99);
            const QString kind = action < 58 ? QStringLiteral("receipt")
                : action < 90                ? QStringLiteral("payment")
                                             : QStringLiteral("order");
            const QString orderNo = shared.pick(kind, random);
            const bool creates = action < 10 || (action >= 58 && action < 68);
            if (!creates && orderNo.isEmpty())
                continue;
            if (action < 10) {
                // A receipt imported from an order, its open lines in part.
                QVariantMap header{{QStringLiteral("OrderDate"), QDate(2026, 12, 13).startOfDay()},
                                   {QStringLiteral("InOutTypeNo"), kCheckForward},
                                   {QStringLiteral("CollateType"), 0}};
                QList<QVariantMap> imported;
                if (!ImportCheckSource(c, receipts, kCheckForward, shared.pick(QStringLiteral("order"), random), header, imported))
                    continue;
                // The import names its columns as the engine spells them.
                const auto column = [](const QVariantMap& row, const QString& name) {
                    for (auto it = row.cbegin(); it != row.cend(); ++it)
                        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                            return it.value();
                    return QVariant();
                };
                QList<QVariantMap> lines;
                for (const QVariantMap& source : std::as_const(imported)) {
                    const double open = column(source, QStringLiteral("Quantity")).toDouble();
                    if (open <= 0)
                        continue;
                    QVariantMap line;
                    for (const QString& name :
                         {QStringLiteral("SerialNo"), QStringLiteral("GoodsNo"), QStringLiteral("OrigPrice"), QStringLiteral("DisCount"),
                          QStringLiteral("TaxRate"), QStringLiteral("RelatedOrderNo"), QStringLiteral("OrderSerialNo")})
                        line.insert(name, column(source, name));
                    line.insert(QStringLiteral("Quantity"), std::min(open, chance(1, 12) / 4.0));
                    line.insert(QStringLiteral("UnitQuantity"), line.value(QStringLiteral("Quantity")));
                    lines << receipts.completeLine(line);
                }
                if (lines.isEmpty())
                    continue;
                if (const documents::SaveResult saved = service(receipts).Save(header, lines); saved.saved())
                    shared.add(QStringLiteral("receipt"), saved.orderNo);
            } else if (action < 20) {
                // An edit of what was read a moment before: new quantities.
                const QList<QVariantMap> header = read(QStringLiteral("CKJHCheck"),
                                                       {QStringLiteral("SupplierNo"), QStringLiteral("StoreNo"),
                                                        QStringLiteral("BillOrderNo"), QStringLiteral("InOutTypeNo"),
                                                        QStringLiteral("CollateType"), QStringLiteral("OrderDate")},
                                                       orderNo);
                if (header.isEmpty())
                    continue;
                QList<QVariantMap> lines;
                for (QVariantMap line :
                     read(QStringLiteral("CKJHCheckDetail"),
                          {QStringLiteral("SerialNo"), QStringLiteral("GoodsNo"), QStringLiteral("OrigPrice"), QStringLiteral("DisCount"),
                           QStringLiteral("TaxRate"), QStringLiteral("RelatedOrderNo"), QStringLiteral("OrderSerialNo")},
                          orderNo)) {
                    line.insert(QStringLiteral("Quantity"), chance(1, 12) / 4.0);
                    line.insert(QStringLiteral("UnitQuantity"), line.value(QStringLiteral("Quantity")));
                    lines << receipts.completeLine(line);
                }
                service(receipts).SaveEdited(orderNo, header.first(), lines);
            } else if (action < 58) {
                const documents::StepKind stepKind = action < 38 ? documents::StepKind::Approve
                    : action < 48                                ? documents::StepKind::UnApprove
                                                                 : documents::StepKind::Red;
                if (action >= 54)
                    service(receipts).Delete(orderNo);
                else
                    service(receipts).Run(stepKind, orderNo);
            } else if (action < 68) {
                // A payment of what a receipt, as read, has still open, or of part of it.
                const QString receiptNo = shared.pick(QStringLiteral("receipt"), random);
                QSqlQuery read = c.exec(QStringLiteral("SELECT Amount-COALESCE(PayAmount,0) FROM CKJHCheck WHERE OrderNo=? AND CheckFlag=1 "
                                                       "AND COALESCE(RedFlag,0)=0 AND COALESCE(HasRed,0)=0"),
                                        {receiptNo});
                if (!read.next() || read.value(0).toDouble() <= 0)
                    continue;
                const Currency open = db::moneyFromDatabase(read.value(0));
                const Currency amount = chance(0, 1) == 0 ? open : Currency::fromDouble(open.toDouble() / 2);
                const documents::SaveResult saved = service(payments).Save({{QStringLiteral("SupplierNo"), QStringLiteral("S1")},
                                                                            {QStringLiteral("OrderDate"), QDate(2026, 12, 14).startOfDay()},
                                                                            {QStringLiteral("PayType"), 1},
                                                                            {QStringLiteral("RePayType"), QStringLiteral("00000002")},
                                                                            {QStringLiteral("Amount"), amount.toDouble()}},
                                                                           {{{QStringLiteral("PayOrderNo"), receiptNo},
                                                                             {QStringLiteral("TableType"), 1},
                                                                             {QStringLiteral("NowCollated"), amount.toDouble()},
                                                                             {QStringLiteral("Adjust"), 0.0}}});
                if (saved.saved())
                    shared.add(QStringLiteral("payment"), saved.orderNo);
            } else if (action < 90) {
                if (action >= 88)
                    service(payments).Delete(orderNo);
                else
                    service(payments).Run(action < 80       ? documents::StepKind::Approve
                                              : action < 86 ? documents::StepKind::UnApprove
                                                            : documents::StepKind::Red,
                                          orderNo);
            } else if (action < 97) {
                service(orders).Run(action < 94 ? documents::StepKind::UnApprove : documents::StepKind::Approve, orderNo);
            } else if (action < 99) {
                storeOrder(c, chance(20, 60), chance(10, 40), orderNo);
            } else {
                service(orders).Delete(orderNo);
            }
        }
    });
    if (HasFailure())
        return;

    // What the approved documents say (red copies are approved, their figures negated).
    const auto number = [&](const QString& sql, const QVariantList& values = {}) { return conn().scalar(sql, values).toDouble(); };
    const auto money = [&](const QString& sql, const QVariantList& values = {}) {
        return db::moneyFromDatabase(conn().scalar(sql, values));
    };
    for (int g = 0; g < 2; ++g) {
        const QString goodsNo = QStringLiteral("G%1").arg(g + 1);
        EXPECT_NEAR(stock(goodsNo),
                    stockAtStart[g]
                        + number(QStringLiteral("SELECT COALESCE(SUM(d.Quantity),0) FROM CKJHCheckDetail d JOIN CKJHCheck h ON "
                                                "h.OrderNo=d.OrderNo WHERE h.CheckFlag=1 AND d.GoodsNo=?"),
                                 {goodsNo}),
                    1e-6)
            << goodsNo.toStdString() << " is in stock as the approved receipts say";
    }
    const Currency received = money(QStringLiteral("SELECT COALESCE(SUM(Amount),0) FROM CKJHCheck WHERE CheckFlag=1"));
    const Currency paid = money(QStringLiteral("SELECT COALESCE(SUM(Amount),0) FROM JHPay WHERE CheckFlag=1"));
    EXPECT_EQ(money(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")).toString(4),
              (payableAtStart + received - paid).toString(4));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000002'")).toString(4),
              (accountAtStart - paid).toString(4));
    QSqlQuery settled = conn().exec(QStringLiteral(
        "SELECT h.OrderNo, h.Amount, COALESCE(h.PayAmount,0), h.CheckFlag, COALESCE(h.HasRed,0), (SELECT COALESCE(SUM(d.NowCollated),0) "
        "FROM JHPayDetail d JOIN JHPay p ON p.OrderNo=d.OrderNo WHERE d.PayOrderNo=h.OrderNo AND p.CheckFlag=1) FROM CKJHCheck h "
        "WHERE COALESCE(h.RedFlag,0)=0"));
    while (settled.next()) {
        const QString receiptNo = settled.value(0).toString();
        const Currency payAmount = db::moneyFromDatabase(settled.value(2));
        EXPECT_EQ(payAmount.toString(4), db::moneyFromDatabase(settled.value(5)).toString(4))
            << receiptNo.toStdString() << " has settled what its approved payments say";
        if (settled.value(3).toInt() == 1 && settled.value(4).toInt() == 0) {
            EXPECT_LE(payAmount, db::moneyFromDatabase(settled.value(1)))
                << receiptNo.toStdString() << " is settled no further than its amount: " << payAmount.toString(4).toStdString() << " of "
                << db::moneyFromDatabase(settled.value(1)).toString(4).toStdString();
        }
    }
    QSqlQuery progress = conn().exec(QStringLiteral(
        "SELECT o.OrderNo, o.SerialNo, COALESCE(o.InStoreQty,0), (SELECT COALESCE(SUM(d.Quantity),0) FROM CKJHCheckDetail d "
        "JOIN CKJHCheck h ON h.OrderNo=d.OrderNo WHERE h.CheckFlag=1 AND d.RelatedOrderNo=o.OrderNo AND d.OrderSerialNo=o.SerialNo) "
        "FROM JHOrderDetail o"));
    while (progress.next())
        EXPECT_NEAR(progress.value(2).toDouble(), progress.value(3).toDouble(), 1e-6)
            << (progress.value(0).toString() + QLatin1Char('/') + progress.value(1).toString()).toStdString()
            << " has received what its approved receipts say";
    // The documents named by approved ones that are not approved themselves (or are gone), each as
    // "approved -> named".
    const auto unapprovedNamed = [&](const QString& sql) {
        QStringList found;
        for (QSqlQuery rows = conn().exec(sql); rows.next();)
            found << rows.value(0).toString() + QStringLiteral(" -> ") + rows.value(1).toString();
        return found;
    };
    EXPECT_EQ(unapprovedNamed(
                  QStringLiteral("SELECT h.OrderNo, h.BillOrderNo FROM CKJHCheck h WHERE h.CheckFlag=1 AND COALESCE(h.RedFlag,0)=0 "
                                 "AND COALESCE(h.HasRed,0)=0 AND COALESCE(h.BillOrderNo,'')<>'' AND NOT EXISTS (SELECT 1 FROM "
                                 "JHOrder o WHERE o.OrderNo=h.BillOrderNo AND o.CheckFlag=1)"))
                  .join(QStringLiteral(", "))
                  .toStdString(),
              "")
        << "an approved receipt names an approved order";
    EXPECT_EQ(unapprovedNamed(
                  QStringLiteral("SELECT p.OrderNo, d.PayOrderNo FROM JHPay p JOIN JHPayDetail d ON d.OrderNo=p.OrderNo WHERE "
                                 "p.CheckFlag=1 AND COALESCE(p.RedFlag,0)=0 AND COALESCE(p.HasRed,0)=0 AND NOT EXISTS (SELECT 1 "
                                 "FROM CKJHCheck h WHERE h.OrderNo=d.PayOrderNo AND h.CheckFlag=1)"))
                  .join(QStringLiteral(", "))
                  .toStdString(),
              "")
        << "an approved payment settles approved receipts";

    // Everything un-approved, the payments first, the orders last: every figure back at the start.
    for (const QString& name : {QStringLiteral("payment"), QStringLiteral("receipt"), QStringLiteral("order")}) {
        const documents::DocumentType& kind = kindOf(name);
        QSqlQuery approved = conn().exec(
            QStringLiteral("SELECT OrderNo FROM %1 WHERE CheckFlag=1 AND COALESCE(RedFlag,0)=0 AND COALESCE(HasRed,0)=0 ORDER BY OrderNo")
                .arg(kind.headerTable));
        QStringList numbers;
        while (approved.next())
            numbers << approved.value(0).toString();
        for (const QString& orderNo : std::as_const(numbers)) {
            const documents::StepResult undone =
                documents::DocumentService(conn(), options, QStringLiteral("checker"), kind).UnApprove(orderNo);
            EXPECT_TRUE(undone) << orderNo.toStdString() << ": " << undone.errorText.toStdString();
        }
    }
    EXPECT_TRUE(test::SameFigures(start, test::TakeLedgerSnapshot(conn())));
}

LUMORA_INSTANTIATE_BACKENDS(CheckServiceTest);

} // namespace
