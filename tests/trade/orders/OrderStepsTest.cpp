/*
 * Runs orders of both sides, purchase and sales, through saving, approval, un-approval and red
 * reversal against a real database, and checks the stock, partner, account and progress figures
 * they move. The fixture stores the masters and an approved opening purchase first, so that sales
 * have goods to deliver; the cases then save orders as "clerk" and approve or take them back as
 * "boss". Most checks compare a ledger snapshot taken before a step with one taken after it, and
 * read the documents a step generated through the link columns of the order. All helpers work on
 * one connection and one mutable set of options, so a case that changes an option or a master row
 * changes what its later steps see.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QSqlQuery>

#include "documents/postings/step/DocumentStep.h"
#include "documents/service/DocumentService.h"
#include "documents/state/DocumentState.h"
#include "framework/keys/Keys.h"
#include "framework/translation/SessionLanguage.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/trade/orders/OrderFixture.h"
#include "trade/orders/OrderSteps.h"

using namespace lumora;
using namespace lumora::trade;

namespace {

// Shared ground of the suite: one connection, the account options and the session language. The
// helpers build a new document service for each call, so what a test observes between two steps
// comes from the database and from options, not from a service kept alive.
class OrderStepsTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first, as everything below needs its connection. A skip or
        // fatal assertion in it returns from that function alone, so this one has to ask for the
        // outcome itself and leave before it touches conn().
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The masters come before the opening order because that order names S1, W1, G1 and G2.
        test::AddOrderMasters(conn());
        // Stock to deliver from: 100 of each goods at 50 through an opening purchase order.
        test::OrderDraft opening = test::OrderOfAThousand(PurchaseOrderKind(), kSettleStock);
        // Replaces the standard 10 and 5 pieces. The price of 50 equals the cost the masters give
        // both goods, so the cost figures expected later, such as 10 × 50 = 500 for G1, start from
        // 50.
        opening.lines = {{QStringLiteral("G1"), 100, 50}, {QStringLiteral("G2"), 100, 50}};
        // The opening is a plain purchase order and goes through the same save and approval as the
        // orders under test. A fatal failure here keeps the test body from running on missing
        // stock.
        const documents::SaveResult stored = test::SaveOrder(conn(), options, QStringLiteral("boss"), PurchaseOrderKind(), opening);
        ASSERT_TRUE(stored.saved()) << stored.error.toStdString();
        const documents::StepResult opened = approve(PurchaseOrderKind(), stored.orderNo);
        ASSERT_TRUE(opened) << opened.errorText.toStdString();
        // The opening's payable is not what the cases look at.
        conn().execute(QStringLiteral("UPDATE JBSupplier SET NeedPay=0"));
    }

    // Saves the standard order of 1,000.00 and returns its number. The check is an EXPECT because
    // a function that returns a value cannot use the fatal assertions; after a failed save the
    // caller goes on with whatever number the result holds.
    QString create(const OrderKind& kind, int settleType)
    {
        const documents::SaveResult saved = test::SaveOrder(conn(), options, QStringLiteral("clerk"), kind, test::OrderOfAThousand(kind, settleType));
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        return saved.orderNo;
    }
    // Approves as "boss" while create saves as "clerk", so a check of CheckMan tells the approver
    // from the author.
    documents::StepResult approve(const OrderKind& kind, const QString& orderNo)
    {
        return documents::DocumentService(conn(), options, QStringLiteral("boss"), kind).Approve(orderNo);
    }
    documents::StepResult unApprove(const OrderKind& kind, const QString& orderNo)
    {
        return documents::DocumentService(conn(), options, QStringLiteral("boss"), kind).UnApprove(orderNo);
    }
    // On success the orderNo of the result is the number of the red copy, not that of the order
    // passed in; the callers look up the copy's rows with it.
    documents::StepResult red(const OrderKind& kind, const QString& orderNo)
    {
        return documents::DocumentService(conn(), options, QStringLiteral("boss"), kind).Red(orderNo);
    }
    // Table and column names cannot be bound as SQL parameters, so they are put into the text, and
    // the order number is bound. The result is a string, in which a null and an empty column
    // compare equal: a cleared link and one that was not set both match QString().
    QString field(const OrderKind& kind, const QString& column, const QString& orderNo)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(column, kind.headerTable), {orderNo}).toString();
    }
    // For quantities. A null value, such as the SUM over no rows, converts to 0, so an expected 0
    // does not by itself prove that the rows exist.
    double number(const QString& sql, const QVariantList& values = {}) { return conn().scalar(sql, values).toDouble(); }
    QString money(const QString& sql, const QVariantList& values = {}) { return test::moneyText(conn(), sql, values); }

    // Handed to the service on each helper call. A test may therefore switch an option between two
    // steps and have the next step work under the new value.
    TAccountOptions options = test::OrderOptions();
    // Held as a member so that it lasts for the whole test: the refusals and memos are compared
    // with Chinese literals.
    ScopedSessionLanguage chinese{LanguageChinese};
};

// What one approval of the order of 1,000.00 (300 prepaid) moves, by side and settle type.
struct ApprovalCase {
    // Chooses the order kind and, with it, the partner row that is read: C1 for sales, S1 for
    // purchases.
    bool sales;
    int settleType;
    double stockOfG1;        // W1's stock of G1 after (100 before)
    // The three money columns are changes against the figures before the approval, written with
    // four decimals because they are compared as text with Currency::toString(4).
    const char* balance;     // NeedPay / NeedRecive
    const char* advance;     // AdvanceAmount
    const char* account;     // the settlement account's change
    int stockDocuments;      // receipts or deliveries generated
    int payments;            // payments or customer receipts generated
};

// The order holds 10 of G1, so the stock goes from 100 to 110 on a purchase and to 90 on a sale.
// With stock alone the 1,000.00 stays on the partner's balance. With stock and pay the payment
// settles it at once: the balance change is 0 and the account moves by the full 1,000.00, out for
// a purchase and in for a sale. A prepayment moves only the 300 between advance and account.
const ApprovalCase kApprovals[] = {
    {false, kSettleNone, 100, "0.0000", "0.0000", "0.0000", 0, 0},
    {false, kSettleStock, 110, "1000.0000", "0.0000", "0.0000", 1, 0},
    {false, kSettlePrepay, 100, "0.0000", "300.0000", "-300.0000", 0, 1},
    {false, kSettleStockAndPay, 110, "0.0000", "0.0000", "-1000.0000", 1, 1},
    {true, kSettleNone, 100, "0.0000", "0.0000", "0.0000", 0, 0},
    {true, kSettleStock, 90, "1000.0000", "0.0000", "0.0000", 1, 0},
    {true, kSettlePrepay, 100, "0.0000", "300.0000", "300.0000", 0, 1},
    {true, kSettleStockAndPay, 90, "0.0000", "0.0000", "1000.0000", 1, 1},
};

// Approval by settle type: the generated documents, stored approved and linked both ways, and the
// stock, partner, account and progress figures; then un-approval and red reversal each leave every
// figure as it was before the approval, the generated documents deleted or reversed.
TEST_P(OrderStepsTest, SettleTypesApproveAndTakeBack)
{
    // All sixteen runs, eight cases taken back in two ways, share one database. Each must return
    // the figures to where it found them, or the next run starts from a wrong stock.
    for (const bool viaRed : {false, true}) {
        for (const ApprovalCase& c : kApprovals) {
            const OrderKind& kind = c.sales ? SalesOrderKind() : PurchaseOrderKind();
            const SideDescription& side = *kind.side;
            SCOPED_TRACE(testing::Message() << (c.sales ? "sales" : "purchase") << " settle " << c.settleType
                                            << (viaRed ? " red" : " un-approve"));
            const QString partner = c.sales ? QStringLiteral("SELECT %1 FROM JBClient WHERE ClientNo='C1'")
                                            : QStringLiteral("SELECT %1 FROM JBSupplier WHERE SupplierNo='S1'");
            // Read anew for every run, so that the expectations are changes and do not depend on
            // the absolute balances.
            const Currency balanceBefore = Currency::fromVariant(conn().scalar(partner.arg(side.ledger->balanceColumn)));
            const Currency advanceBefore = Currency::fromVariant(conn().scalar(partner.arg(QStringLiteral("AdvanceAmount"))));
            const Currency accountBefore =
                Currency::fromVariant(conn().scalar(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?"), {test::kAccount}));
            // The order is saved before the snapshot is taken, so the comparison at the end covers
            // the approval and its taking back, not the save.
            const QString orderNo = create(kind, c.settleType);
            const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());

            const documents::StepResult approved = approve(kind, orderNo);
            ASSERT_TRUE(approved) << approved.errorText.toStdString();
            EXPECT_EQ(field(kind, QStringLiteral("CheckFlag"), orderNo), QStringLiteral("1"));
            EXPECT_EQ(field(kind, QStringLiteral("CheckMan"), orderNo), QStringLiteral("boss"));
            // An absolute figure, unlike the money below: it relies on the earlier runs having
            // brought G1 back to 100.
            EXPECT_EQ(number(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo='G1'")), c.stockOfG1);
            // Reads the current amount and returns its change as text. The parameter before hides
            // the snapshot of the same name inside the lambda.
            const auto delta = [&](const QString& sql, const QVariantList& values, Currency before) {
                return (Currency::fromVariant(conn().scalar(sql, values)) - before).toString(4);
            };
            EXPECT_EQ(delta(partner.arg(side.ledger->balanceColumn), {}, balanceBefore), QLatin1String(c.balance));
            EXPECT_EQ(delta(partner.arg(QStringLiteral("AdvanceAmount")), {}, advanceBefore), QLatin1String(c.advance));
            EXPECT_EQ(delta(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?"), {test::kAccount}, accountBefore),
                      QLatin1String(c.account));

            // Both numbers are read now because the un-approval clears these link columns, and the
            // generated documents have to be looked up by number afterwards.
            const QString stockNo = field(kind, side.stockLinkColumn, orderNo);
            const QString payNo = field(kind, side.payLinkColumn, orderNo);
            // The same count serves the cases that generate nothing: there it must be 0, which
            // also catches a document that was created but not linked from the order.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND CheckFlag=1 AND CheckMan='boss'")
                                .arg(side.ledger->stockTable),
                            {orderNo}),
                      c.stockDocuments);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND CheckFlag=1").arg(side.ledger->payTable), {orderNo}),
                      c.payments);
            // The order's link must be filled exactly when a document was generated; together with
            // the count by BillOrderNo this covers both directions.
            EXPECT_EQ(stockNo.isEmpty(), c.stockDocuments == 0);
            EXPECT_EQ(payNo.isEmpty(), c.payments == 0);
            if (c.stockDocuments) {
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND InOutTypeNo=1 AND StoreNo='W1'")
                                    .arg(side.ledger->stockTable),
                                {stockNo}),
                          1);
                // Two lines, one for G1 and one for G2, and both must name the order in
                // RelatedOrderNo.
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND RelatedOrderNo=?").arg(side.ledger->stockLineTable),
                                {stockNo, orderNo}),
                          2);
                // The order's own lines are fully received or delivered.
                EXPECT_EQ(number(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE OrderNo=?").arg(side.progressColumn, kind.lineTable), {orderNo}),
                          15);
                // The note about the origin belongs to the generated document; the order's own
                // memo must stay empty.
                EXPECT_EQ(field(kind, QStringLiteral("Memo"), orderNo), QString());
                // The expected memo is put together from the kind's word, the order number and the
                // settle type's word, so one expression fits both sides and both settle types that
                // move stock.
                EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Memo FROM %1 WHERE OrderNo=?").arg(side.ledger->stockTable), {stockNo}).toString(),
                          kind.memoWord + QStringLiteral("《") + orderNo + QStringLiteral("》的<") + kind.settleWord(c.settleType)
                              + QStringLiteral(">方式生成"));
            }
            if (c.settleType == kSettlePrepay) {
                // The payment carries the 300 of PreAmount, not the order's total of 1,000.00.
                EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(side.ledger->payTable), {payNo}),
                          QStringLiteral("300.0000"));
            }
            // When goods and money move together the two generated documents also refer to each
            // other: the payment's line names the stock document, the stock document names the
            // payment, and its PayAmount is the whole 1,000.00.
            if (c.settleType == kSettleStockAndPay) {
                EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM %1 WHERE OrderNo=?").arg(side.ledger->stockTable), {stockNo}),
                          QStringLiteral("1000.0000"));
                EXPECT_EQ(conn().scalar(QStringLiteral("SELECT PayOrderNo FROM %1 WHERE OrderNo=?").arg(side.ledger->payLineTable), {payNo})
                              .toString(),
                          stockNo);
                EXPECT_EQ(conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(side.payLinkColumn, side.ledger->stockTable),
                                        {stockNo})
                              .toString(),
                          payNo);
            }
            // Without a settle type the approval marks the order and moves no figure, so the
            // snapshot must already match before anything is taken back.
            if (c.settleType == kSettleNone) {
                EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
            }

            // An un-approval deletes the generated documents and clears the links, while a red
            // reversal keeps them and adds counterparts with the opposite sign. The two branches
            // therefore check different rows but end in the same comparison of figures.
            if (!viaRed) {
                const documents::StepResult undone = unApprove(kind, orderNo);
                ASSERT_TRUE(undone) << undone.errorText.toStdString();
                EXPECT_EQ(field(kind, QStringLiteral("CheckFlag"), orderNo), QStringLiteral("0"));
                EXPECT_EQ(field(kind, side.stockLinkColumn, orderNo), QString());
                EXPECT_EQ(field(kind, side.payLinkColumn, orderNo), QString());
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=?").arg(side.ledger->stockTable), {orderNo}), 0);
                // The lines are searched by the stock number read earlier, as the header that
                // would lead to them is gone by now.
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=?").arg(side.ledger->stockLineTable), {stockNo}), 0);
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=?").arg(side.ledger->payTable), {orderNo}), 0);
            } else {
                const documents::StepResult reversed = red(kind, orderNo);
                ASSERT_TRUE(reversed) << reversed.errorText.toStdString();
                // The number of the red copy; the red counterparts of the generated documents hang
                // on it.
                const QString redNo = reversed.orderNo;
                EXPECT_NE(redNo, orderNo);
                EXPECT_EQ(field(kind, QStringLiteral("HasRed"), orderNo), QStringLiteral("1"));
                EXPECT_EQ(field(kind, QStringLiteral("RedFlag"), redNo), QStringLiteral("1"));
                EXPECT_EQ(field(kind, QStringLiteral("Memo"), redNo), QStringLiteral("冲红单据[") + orderNo + QStringLiteral("]"));
                EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(kind.headerTable), {redNo}),
                          QStringLiteral("-1000.0000"));
                // The generated documents are reversed: marked, with red counterparts of the red copy.
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND HasRed=1").arg(side.ledger->stockTable),
                                {orderNo}),
                          c.stockDocuments);
                // The counterparts carry the red copy's number in BillOrderNo, not the original
                // order's, hence redNo here and orderNo in the count above.
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND RedFlag=1").arg(side.ledger->stockTable),
                                {redNo}),
                          c.stockDocuments);
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND HasRed=1").arg(side.ledger->payTable), {orderNo}),
                          c.payments);
                // Amount<0 makes sure that the counterpart takes the money back and is not merely
                // flagged red.
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND RedFlag=1 AND Amount<0").arg(side.ledger->payTable),
                                {redNo}),
                          c.payments);
                // A second reversal is refused.
                const documents::StepResult again = red(kind, orderNo);
                EXPECT_FALSE(again);
                EXPECT_EQ(again.refusal, QStringLiteral("该单已冲红，不能再次冲红。"));
            }
            // Runs after both branches. In the red branch it comes after the refused second
            // reversal, so it also shows that the refusal moved nothing.
            EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        }
    }
}

// Approving an approved order is refused and changes nothing.
TEST_P(OrderStepsTest, SecondApprovalIsRefused)
{
    const QString orderNo = create(PurchaseOrderKind(), kSettleStock);
    ASSERT_TRUE(approve(PurchaseOrderKind(), orderNo));
    // Taken after the first approval: the order has already moved stock and payable, and the
    // refused second one must leave exactly those figures.
    const test::LedgerSnapshot after = test::TakeLedgerSnapshot(conn());
    const documents::StepResult again = approve(PurchaseOrderKind(), orderNo);
    EXPECT_FALSE(again);
    EXPECT_EQ(again.refusal, QStringLiteral("该单已审核，不能再次审核。"));
    EXPECT_TRUE(test::SameFigures(after, test::TakeLedgerSnapshot(conn())));
    // One receipt, not two: a second approval that posted again would have generated another for
    // the same order.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE BillOrderNo=?"), {orderNo}), 1);
}

// A generated receipt, delivery, payment or customer receipt is taken back only by its order: its
// own un-approval and red reversal are refused and leave it approved.
TEST_P(OrderStepsTest, GeneratedDocumentsRefuseTheirOwnUnApprovalAndReversal)
{
    // A braced list cannot hold references, so the two kinds are passed as pointers.
    for (const OrderKind* kind : {&PurchaseOrderKind(), &SalesOrderKind()}) {
        const SideDescription& side = *kind->side;
        const QString orderNo = create(*kind, kSettleStockAndPay);
        ASSERT_TRUE(approve(*kind, orderNo));
        const test::LedgerSnapshot after = test::TakeLedgerSnapshot(conn());
        // What the loop needs to address one generated document: its tables, its counter and the
        // link through which the order owns it.
        struct Generated {
            QString table;
            QString lineTable;
            QString counter;
            documents::GeneratorLink link;
        };
        for (const Generated& g : {Generated{side.ledger->stockTable, side.ledger->stockLineTable, side.stockCounter, OrderStockGenerator(side)},
                                   Generated{side.ledger->payTable, side.ledger->payLineTable, side.payCounter, OrderPaymentGenerator(side)}}) {
            SCOPED_TRACE(g.table.toStdString());
            // A bare kind with just the tables, the counter and the generator link. Nothing else
            // specific to receipts or payments is set, so the expected refusal has to come from
            // generatedBy.
            documents::DocumentKind generatedKind;
            generatedKind.headerTable = g.table;
            generatedKind.lineTable = g.lineTable;
            generatedKind.counterKey = g.counter;
            generatedKind.generatedBy = {g.link};
            // The order's link column yields the number of the generated document. This local
            // hides the fixture's number() for the rest of the loop.
            const QString number = field(*kind, g.link.linkColumn, orderNo);
            documents::DocumentStep step(conn(), options, QStringLiteral("boss"), generatedKind);
            // Postings that do nothing. The figures would stay equal even if a step went through,
            // so the refusal text and the flags of the row are checked as well.
            const documents::Postings nothing = [](const documents::PostingContext&, data::DataSet&, data::DataSet&) {};
            // The refusal names the generating order, which is where the user has to go to take
            // the document back.
            const QString refusal = QStringLiteral("该单由单据【") + orderNo + QStringLiteral("】生成，不能单独反审核或冲红。");
            data::DataSet header;
            data::DataSet lines;
            // The step is called directly and works on open data sets, so the header row and its
            // lines are loaded here by hand.
            header.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE OrderNo=?").arg(g.table), {number});
            lines.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE OrderNo=?").arg(g.lineTable), {number});
            const documents::StepResult undone = step.UnApprove(header, lines, nothing);
            EXPECT_EQ(undone.refusal, refusal);
            const documents::StepResult reversed = step.Red(header, lines, nothing);
            EXPECT_EQ(reversed.refusal, refusal);
            // COALESCE counts a row whose HasRed is null as not reversed; a plain HasRed=0 would
            // miss it.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND CheckFlag=1 AND COALESCE(HasRed,0)=0").arg(g.table),
                            {number}),
                      1);
        }
        EXPECT_TRUE(test::SameFigures(after, test::TakeLedgerSnapshot(conn())));
    }
}

// An order whose generated receipt another approved payment has settled keeps its approval: the
// un-approval is refused and the receipt, its settlement and every figure stay.
TEST_P(OrderStepsTest, SettledGeneratedReceiptKeepsTheOrderApproved)
{
    // Stock without payment leaves the receipt's 1,000.00 open, so that a separate payment can
    // settle part of it.
    const QString orderNo = create(PurchaseOrderKind(), kSettleStock);
    ASSERT_TRUE(approve(PurchaseOrderKind(), orderNo));
    const QString receiptNo = field(PurchaseOrderKind(), QStringLiteral("CKJHCheckOrderNO"), orderNo);
    // The payment is written straight into the tables, already approved, with 400 of the 1,000.00.
    // No service runs, so these two inserts post nothing to the partner or the account.
    conn().execute(QStringLiteral("INSERT INTO JHPay (OrderNo, SupplierNo, Amount, CheckFlag) VALUES ('PAY-1', 'S1', 400, 1)"));
    // The line's PayOrderNo names the receipt and thereby ties the payment to the document that
    // the un-approval would have to delete.
    conn().execute(QStringLiteral("INSERT INTO JHPayDetail (OrderNo, SerialNo, PayOrderNo, TableType, NowCollated, Amount) "
                                  "VALUES ('PAY-1', 1, ?, 1, 400, 400)"),
                   {receiptNo});
    // Taken after the inserts, so the comparison judges the refused un-approval alone.
    const test::LedgerSnapshot after = test::TakeLedgerSnapshot(conn());
    const documents::StepResult undone = unApprove(PurchaseOrderKind(), orderNo);
    EXPECT_FALSE(undone);
    EXPECT_EQ(undone.refusal, QStringLiteral("该单已结款，不能反审核。"));
    EXPECT_EQ(field(PurchaseOrderKind(), QStringLiteral("CheckFlag"), orderNo), QStringLiteral("1"));
    EXPECT_EQ(field(PurchaseOrderKind(), QStringLiteral("CKJHCheckOrderNO"), orderNo), receiptNo);
    // Both receipt lines are still there, so the refusal came without deleting part of the
    // receipt.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE OrderNo=?"), {receiptNo}), 2);
    EXPECT_TRUE(test::SameFigures(after, test::TakeLedgerSnapshot(conn())));
}

// An order without settle type that stock documents have partly received or delivered cannot be
// un-approved; without progress it can, and only its approval is cleared.
TEST_P(OrderStepsTest, ProgressBlocksTheUnApprovalOfAnOrderWithoutSettleType)
{
    for (const OrderKind* kind : {&PurchaseOrderKind(), &SalesOrderKind()}) {
        const QString orderNo = create(*kind, kSettleNone);
        ASSERT_TRUE(approve(*kind, orderNo));
        // Sets 4 of the 5 pieces of G2 on the second line and leaves the first line at 0: progress
        // on a single line, even a partial one, must be enough to block.
        conn().execute(QStringLiteral("UPDATE %1 SET %2=4 WHERE OrderNo=? AND SerialNo=2").arg(kind->lineTable, kind->side->progressColumn),
                       {orderNo});
        // The predicate is checked on its own next to the step, so a failure shows whether the
        // detection or the refusal is at fault.
        EXPECT_TRUE(HasStockedLines(conn(), *kind, *kind->side, orderNo));
        const documents::StepResult refused = unApprove(*kind, orderNo);
        EXPECT_EQ(refused.refusal, kind->stockedRefusal);
        EXPECT_EQ(field(*kind, QStringLiteral("CheckFlag"), orderNo), QStringLiteral("1"));

        // Takes the progress back on all lines of the order, after which the same order must be
        // free to be un-approved.
        conn().execute(QStringLiteral("UPDATE %1 SET %2=0 WHERE OrderNo=?").arg(kind->lineTable, kind->side->progressColumn), {orderNo});
        EXPECT_FALSE(HasStockedLines(conn(), *kind, *kind->side, orderNo));
        ASSERT_TRUE(unApprove(*kind, orderNo));
        EXPECT_EQ(field(*kind, QStringLiteral("CheckFlag"), orderNo), QStringLiteral("0"));
        EXPECT_EQ(field(*kind, QStringLiteral("CheckMan"), orderNo), QString());
        // The order is now unapproved, so a repeated un-approval is refused with a message of its
        // own rather than the one about progress.
        const documents::StepResult notApproved = unApprove(*kind, orderNo);
        EXPECT_EQ(notApproved.refusal, QStringLiteral("该单未审核，不能反审核。"));
    }
}

// The red reversal of an order takes back the progress of the order it reverses, also when its
// generated receipt has been reversed before (then only the progress and the red copy move).
TEST_P(OrderStepsTest, RedReversalMovesTheReversedOrdersProgress)
{
    const QString orderNo = create(PurchaseOrderKind(), kSettleStock);
    ASSERT_TRUE(approve(PurchaseOrderKind(), orderNo));
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(InStoreQty) FROM JHOrderDetail WHERE OrderNo=?"), {orderNo}), 15);
    const QString receiptNo = field(PurchaseOrderKind(), QStringLiteral("CKJHCheckOrderNO"), orderNo);
    // A receipt reversed before the order (as older account sets may hold).
    conn().execute(QStringLiteral("UPDATE CKJHCheck SET HasRed=1 WHERE OrderNo=?"), {receiptNo});
    // The update above only marks the receipt's row and moves no stock, so this reads the 110 left
    // by the approval, the opening 100 plus 10.
    const double stock = number(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo='G1'"));

    // The receipt already counts as reversed, so reversing the order must leave the stock and
    // create no counterpart receipt, yet still bring the order's progress from 15 to 0.
    const documents::StepResult reversed = red(PurchaseOrderKind(), orderNo);
    ASSERT_TRUE(reversed) << reversed.errorText.toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(InStoreQty) FROM JHOrderDetail WHERE OrderNo=?"), {orderNo}), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(InStoreQty) FROM JHOrderDetail WHERE OrderNo=?"), {reversed.orderNo}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE BillOrderNo=?"), {reversed.orderNo}), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo='G1'")), stock);
}

// An approval that generates a receipt and a red reversal whose next number is already stored (a
// counter row set back, a receipt typed in numbering mode 2, an order copied and saved under the
// counter's preview in mode 2) pass over it: they succeed with the next free number, and the
// counter only moves on.
TEST_P(OrderStepsTest, StepsPassOverNumbersAlreadyStored)
{
    // One way for the next number to be taken already: mode is the numbering mode in force during
    // the step, red chooses the reversal instead of the approval.
    struct Case {
        const char* name;
        int mode;
        bool red;
    };
    const Case cases[] = {
        {"approval, receipts' counter set back", 1, false},
        {"approval, receipt typed in mode 2", 2, false},
        {"red reversal, orders' counter set back", 1, true},
        {"red reversal, order copied in mode 2", 2, true},
    };
    const OrderKind& kind = PurchaseOrderKind();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left mode 2. The order under test is numbered from the
        // counter, so mode 1 is restored before it is created.
        options.GetBillType = 1;
        const QString orderNo = create(kind, kSettleStock);
        if (c.red) {
            ASSERT_TRUE(approve(kind, orderNo));
        }
        // The counter of the document that the step is about to number: a reversal stores another
        // order, an approval a receipt.
        const QString counter = c.red ? QStringLiteral("JHOrder") : QStringLiteral("CKJHCheck");
        // Queries the row on each call, so it can be compared before and after the step.
        const auto counterValue = [&] {
            return conn().scalar(QStringLiteral("SELECT OrderNo FROM JBBill WHERE BillName=?"), {counter}).toInt();
        };
        const QString preNo = conn().scalar(QStringLiteral("SELECT PreNo FROM JBBill WHERE BillName=?"), {counter}).toString();
        // Builds a full number: department, the counter's prefix and n padded to six digits, in
        // line with OrderNoLength. For n = 7 this is "1234", the prefix and "000007".
        const auto numberOf = [&](int n) { return options.OrgDptNo + preNo + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); };
        const int last = counterValue();
        // With a counter at 5, mode 1 sets the row back to 4; its next number 5 is stored, so the
        // step must take 6, which is last + 1. In mode 2 the counter stays at 5 but 6 is taken by
        // hand, so the step must take 7, which is last + 2.
        int expected = last + 1;
        if (c.mode == 1) {
            // An older counter row restored: its next number is the last one stored.
            conn().execute(QStringLiteral("UPDATE JBBill SET OrderNo=OrderNo-1 WHERE BillName=?"), {counter});
        } else if (!c.red) {
            options.GetBillType = 2;
            conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, SupplierNo, StoreNo) VALUES (?, 'S1', 'W1')"), {numberOf(last + 1)});
            expected = last + 2;
        } else {
            // The copy is saved under the number the counter would give next. That occupies last +
            // 1 without moving the counter, as the two checks below confirm.
            options.GetBillType = 2;
            test::OrderDraft copy = test::OrderOfAThousand(kind, kSettleStock);
            copy.orderNo = NewOrderNo(conn(), options, counter, 0);
            const documents::SaveResult saved = test::SaveOrder(conn(), options, QStringLiteral("clerk"), kind, copy);
            ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
            EXPECT_EQ(saved.orderNo, numberOf(last + 1));
            EXPECT_EQ(counterValue(), last) << "a number typed in mode 2 takes nothing from the counter";
            expected = last + 2;
        }

        const documents::StepResult done = c.red ? red(kind, orderNo) : approve(kind, orderNo);
        ASSERT_TRUE(done) << done.errorText.toStdString();
        // A reversal returns the new number in its result; for an approval the receipt's number is
        // read from the order's link column.
        EXPECT_EQ(c.red ? done.orderNo : field(kind, QStringLiteral("CKJHCheckOrderNO"), orderNo), numberOf(expected));
        // The counter must end on the number just used. If it stayed behind, the following
        // document would meet the same stored numbers again.
        EXPECT_EQ(counterValue(), expected);
    }
}

// A sales order priced below cost is refused by its approval step where the account set forbids
// it, whatever its settle type and before anything is posted; approved where it allows it.
TEST_P(OrderStepsTest, BelowCostSales)
{
    // G1 sells at 60 and now costs 70, while G2 at 80 stays above its 50. The refusal must
    // therefore name G1 alone.
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=70 WHERE GoodsNo='G1'"));
    options.UnderCostSale = false;
    // The goods priced below cost are named before the refusal's own sentence.
    const QString goodsName = conn().scalar(QStringLiteral("SELECT GoodsName FROM JBGoods WHERE GoodsNo='G1'")).toString();
    const QString belowCost = QStringLiteral("商品【") + goodsName
                              + QStringLiteral("】的销售价低于成本价！\n本帐套不允许低于成本销售,若允许低于成本销售请在帐套选项设置.\n不允许单价低于成本销售");
    // These two settle types would generate a delivery on approval. Equal figures and an empty
    // delivery table show that the refusal comes before any posting; the table starts empty
    // because the set-up only buys.
    for (const int settleType : {kSettleStock, kSettleStockAndPay}) {
        const QString settled = create(SalesOrderKind(), settleType);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        EXPECT_EQ(approve(SalesOrderKind(), settled).refusal, belowCost);
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck")), 0);
    }
    // Without a settle type no delivery is generated, so here the refusal must come from the
    // approval of the order itself.
    const QString orderNo = create(SalesOrderKind(), kSettleNone);
    const documents::StepResult refused = approve(SalesOrderKind(), orderNo);
    EXPECT_EQ(refused.refusal, belowCost);
    EXPECT_EQ(field(SalesOrderKind(), QStringLiteral("CheckFlag"), orderNo), QStringLiteral("0"));
    // The same order passes once the option is switched on, so the refusal left it in a state that
    // can still be approved.
    options.UnderCostSale = true;
    EXPECT_TRUE(approve(SalesOrderKind(), orderNo));
}

// A sales order saved without a window carries its goods' cost as the window enters it: the line's
// cost price is its goods' (unless the line gives one), the cost amount the quantity at that price
// and the header the sum; the red copy takes them back.
TEST_P(OrderStepsTest, SalesOrderLinesCarryTheGoodsCost)
{
    // A cost different from G1's 50 shows that each line takes the cost of its own goods.
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=42.5 WHERE GoodsNo='G2'"));
    const QString orderNo = create(SalesOrderKind(), kSettleNone);
    // Gives one text per line as goods|cost price|cost amount, in the order of SerialNo.
    // QString::number drops trailing zeros, so a stored 50.0000 reads "50".
    const auto costs = [&](const QString& number) {
        QStringList out;
        QSqlQuery q = conn().exec(QStringLiteral("SELECT GoodsNo, CKPrice, CKAmount FROM XSOrderDetail WHERE OrderNo=? ORDER BY SerialNo"),
                                  {number});
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + QString::number(q.value(1).toDouble()) + QLatin1Char('|')
                       + QString::number(q.value(2).toDouble());
        return out;
    };
    // 10 × 50 = 500 for G1 and 5 × 42.5 = 212.5 for G2; the header sum checked next is 712.5.
    EXPECT_EQ(costs(orderNo), (QStringList{QStringLiteral("G1|50|500"), QStringLiteral("G2|42.5|212.5")}));
    EXPECT_EQ(money(QStringLiteral("SELECT CKAmount FROM XSOrder WHERE OrderNo=?"), {orderNo}), QStringLiteral("712.5000"));

    // This line states its own cost price of 48, which must win over the goods' 50: 2 × 48 = 96.
    // It is built by hand because OrderDraftLine has no field for a cost price.
    QVariantMap line = SalesOrderKind().completeLine({{QStringLiteral("GoodsNo"), QStringLiteral("G1")},
                                                      {QStringLiteral("Quantity"), 2.0},
                                                      {QStringLiteral("OrigPrice"), 60.0},
                                                      {QStringLiteral("TaxRate"), 0.0},
                                                      {QStringLiteral("CKPrice"), 48.0}});
    QVariantMap header = NewOrderHeader(*SalesOrderKind().side);
    header.insert({{QStringLiteral("OrderDate"), QDate(2026, 12, 2).startOfDay()},
                   {QStringLiteral("ClientNo"), QStringLiteral("C1")},
                   {QStringLiteral("StoreNo"), QStringLiteral("W1")},
                   {QStringLiteral("SettleTypeFlag"), kSettleNone},
                   {QStringLiteral("PreAmount"), 0.0}});
    const documents::SaveResult given =
        documents::DocumentService(conn(), options, QStringLiteral("clerk"), SalesOrderKind()).Save(header, {line});
    ASSERT_TRUE(given.saved()) << given.error.toStdString();
    EXPECT_EQ(costs(given.orderNo), QStringList(QStringLiteral("G1|48|96")));

    ASSERT_TRUE(approve(SalesOrderKind(), orderNo));
    const documents::StepResult reversed = red(SalesOrderKind(), orderNo);
    ASSERT_TRUE(reversed) << reversed.errorText.toStdString();
    // The red copy keeps the cost prices and turns the sign of the amounts, so that original and
    // copy add up to zero.
    EXPECT_EQ(costs(reversed.orderNo), (QStringList{QStringLiteral("G1|50|-500"), QStringLiteral("G2|42.5|-212.5")}));
    EXPECT_EQ(money(QStringLiteral("SELECT CKAmount FROM XSOrder WHERE OrderNo=?"), {reversed.orderNo}), QStringLiteral("-712.5000"));
}

// The checks of a save, first failure first.
TEST_P(OrderStepsTest, SaveChecks)
{
    // One fault applied to an otherwise valid draft, with the message that must come back. An
    // empty message stands for a save that succeeds.
    struct Case {
        const char* name;
        bool sales;
        std::function<void(test::OrderDraft&)> change;
        const char* message;
    };
    // Some entries rely on the draft's defaults: it is built without a settle type and so has no
    // settlement account, which is why the last two need only switch the settle type to miss it.
    // The comma in a few lambdas joins two changes into one statement.
    const Case cases[] = {
        {"complete", false, [](test::OrderDraft&) {}, ""},
        {"settle type outside its four", false, [](test::OrderDraft& d) { d.settleType = 7; }, "请选择【结算方式】"},
        {"negative settle type", true, [](test::OrderDraft& d) { d.settleType = -1; }, "请选择【结算方式】"},
        {"quantity not a number", false, [](test::OrderDraft& d) { d.lines[0].quantity = std::numeric_limits<double>::quiet_NaN(); },
         "【基本数量】数值超出范围！"},
        {"price beyond money", true, [](test::OrderDraft& d) { d.lines[0].origPrice = 1e300; }, "【单价】数值超出范围！"},
        // The advance has no grid column to caption it: it is named as its edit is.
        {"advance beyond money", false, [](test::OrderDraft& d) { d.preAmount = 1e300; }, "【预付金额】数值超出范围！"},
        {"advance received beyond money", true, [](test::OrderDraft& d) { d.preAmount = 1e300; }, "【预收金额】数值超出范围！"},
        {"no partner", false, [](test::OrderDraft& d) { d.partnerNo.clear(); }, "【供应商】不能为空！"},
        {"no client", true, [](test::OrderDraft& d) { d.partnerNo.clear(); }, "【客户】不能为空！"},
        {"stock without warehouse", false, [](test::OrderDraft& d) { d.settleType = kSettleStock, d.storeNo.clear(); }, "清货或货款结清时请选择仓库"},
        {"no lines", false, [](test::OrderDraft& d) { d.lines.clear(); }, "单据明细不能为空！"},
        {"prepay without account", false, [](test::OrderDraft& d) { d.settleType = kSettlePrepay, d.preAmount = 5; },
         "货款结清或预付时，请选择结算帐户"},
        {"settled without account", true, [](test::OrderDraft& d) { d.settleType = kSettleStockAndPay; }, "货款结清或预收时，请选择结算帐户"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OrderKind& kind = c.sales ? SalesOrderKind() : PurchaseOrderKind();
        // Built anew for each case, so that one change does not leak into the next.
        test::OrderDraft draft = test::OrderOfAThousand(kind, kSettleNone);
        c.change(draft);
        const documents::SaveResult saved = test::SaveOrder(conn(), options, QStringLiteral("clerk"), kind, draft);
        EXPECT_EQ(saved.error, QString::fromUtf8(c.message));
        // A refused save has no stored order to read. For the complete draft the amount must be 10
        // × 60 + 5 × 80 = 1,000.00.
        if (saved.saved())
            EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(kind.headerTable), {saved.orderNo}),
                      QStringLiteral("1000.0000"));
    }
}

// TEST_P only defines the cases; they run for the parameters that an instantiation supplies, so
// the suite needs this line to run at all.
LUMORA_INSTANTIATE_BACKENDS(OrderStepsTest);

} // namespace
