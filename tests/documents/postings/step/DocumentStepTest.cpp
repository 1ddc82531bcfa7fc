#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <latch>
#include <stdexcept>

#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/step/DocumentStep.h"
#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/Workstations.h"
#include "tests/support/DeclaredTraits.h"
#include "tests/support/LedgerSnapshot.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

DocumentKind receiptKind()
{
    DocumentKind kind;
    kind.traits = test::DeclaredTraits(QStringLiteral("frmCKJHOrder"));
    kind.headerTable = QStringLiteral("CKJHCheck");
    kind.lineTable = QStringLiteral("CKJHCheckDetail");
    kind.counterKey = QStringLiteral("CKJHCheck");
    kind.redCopy.negatedHeader = {QStringLiteral("Amount"), QStringLiteral("CKAmount"), QStringLiteral("PayAmount")};
    kind.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("BuyAmount"), QStringLiteral("Amount")};
    kind.redCopy.resetLines = {QStringLiteral("PatchPrice")};
    kind.generatedBy = {{QStringLiteral("JHOrder"), QStringLiteral("CKJHCheckOrderNO")},
                        {QStringLiteral("JHReOrder"), QStringLiteral("CKJHCheckOrderNO")}};
    return kind;
}

using test::sequentialNumbers;

class DocumentStepTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::addSupplier(conn(), QStringLiteral("S1"));
        test::addStore(conn(), QStringLiteral("W1"));
        test::addGoods(conn(), QStringLiteral("G1"));
    }

    // A receipt of 12.3456 on account with two goods lines and a blank one.
    void addReceipt(const QString& orderNo, int checkFlag = 0, const QString& billOrderNo = {})
    {
        conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, SupplierNo, StoreNo, Amount, CKAmount, PayAmount, CheckFlag, "
                                      "BillOrderNo, Memo) VALUES (?, 'S1', 'W1', 12.3456, 10, 0, ?, ?, 'typed')"),
                       {orderNo, checkFlag, billOrderNo.isEmpty() ? QVariant() : QVariant(billOrderNo)});
        conn().execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, UnitQuantity, UnitRate, Price, "
                                      "BuyAmount, Amount, PatchPrice) VALUES (?, 1, 'G1', 2.5, 0.5, 5, 4, 10, 12.3456, 1), "
                                      "(?, 2, NULL, 0, 0, 1, 0, 0, 0, 0), (?, 3, 'G1', 0.000001, 0.000001, 1, 0, 0, 0, 2)"),
                       {orderNo, orderNo, orderNo});
    }

    struct Shown {
        std::unique_ptr<data::DataSet> header;
        std::unique_ptr<data::DataSet> lines;
    };
    Shown show(db::Connection& c, const QString& orderNo)
    {
        return {test::openRows(c, QStringLiteral("CKJHCheck"), orderNo), test::openRows(c, QStringLiteral("CKJHCheckDetail"), orderNo)};
    }

    // The supplier's payable follows the document's amount: up on approval and on the red copy
    // (whose amount is negated), down on un-approval.
    Postings payable(int* calls = nullptr)
    {
        return [calls](const PostingContext& context, data::DataSet& header, data::DataSet&) {
            // Postings may start before the claim is answered; the date waits for that answer, and
            // a refused claim throws from it.
            if (calls && !context.serverDate().isEmpty())
                ++*calls;
            UpdateSupplierAmount(context.connection, header.value(QStringLiteral("SupplierNo")).toString(), false,
                                 context.kind != PostingKind::UnApprove, Currency::fromVariant(header.value(QStringLiteral("Amount"))));
        };
    }

    QString needPay() { return test::moneyText(conn(), QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")); }
    int flag(const QString& column, const QString& orderNo)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM CKJHCheck WHERE OrderNo=?").arg(column), {orderNo}).toInt();
    }

    DocumentStep step(db::Connection& c) { return DocumentStep(c, sequentialNumbers(), QStringLiteral("Checker"), receiptKind()); }

    // Another workstation's edit of a stored receipt: its rows replaced (not approved) by a receipt
    // of `amount` whose first line holds `quantity`.
    static void storeEdit(db::Connection& c, const QString& orderNo, const QString& amount, double quantity)
    {
        c.execute(QStringLiteral("DELETE FROM CKJHCheckDetail WHERE OrderNo=?"), {orderNo});
        c.execute(QStringLiteral("DELETE FROM CKJHCheck WHERE OrderNo=?"), {orderNo});
        c.execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, SupplierNo, StoreNo, Amount, CKAmount, PayAmount, CheckFlag, Memo) "
                                 "VALUES (?, 'S1', 'W1', ?, 10, 0, 0, 'edited')"),
                  {orderNo, amount});
        c.execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, UnitQuantity, UnitRate, Price, "
                                 "BuyAmount, Amount) VALUES (?, 1, 'G1', ?, ?, 1, 4, 10, ?)"),
                  {orderNo, quantity, quantity, amount});
    }
};

// Approve claims the state and posts once; a second approval, and the approval of a document that
// is not stored, are refused without posting.
TEST_P(DocumentStepTest, ApproveOnce)
{
    addReceipt(QStringLiteral("R1"));
    Shown shown = show(conn(), QStringLiteral("R1"));
    int calls = 0;
    DocumentStep s = step(conn());
    const StepResult first = s.Approve(*shown.header, *shown.lines, payable(&calls));
    ASSERT_TRUE(first) << first.errorText.toStdString();
    EXPECT_EQ(first.orderNo, QStringLiteral("R1"));
    EXPECT_EQ(needPay(), QStringLiteral("12.3456"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE CheckFlag=1 AND CheckMan='Checker' AND CheckDate IS NOT NULL")), 1);

    const StepResult again = s.Approve(*shown.header, *shown.lines, payable(&calls));
    EXPECT_FALSE(again);
    EXPECT_EQ(again.refusal, QStringLiteral("该单已审核，不能再次审核。"));
    EXPECT_EQ(again.errorText, QStringLiteral("保存失败！出错原因：该单已审核，不能再次审核。"));
    EXPECT_EQ(calls, 1);

    Shown none = show(conn(), QStringLiteral("nothing"));
    EXPECT_EQ(s.Approve(*none.header, *none.lines, payable(&calls)).refusal, QStringLiteral("空单不能审核！"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(needPay(), QStringLiteral("12.3456"));
}

// A step posts the document as stored when it commits, whatever the caller read before: a receipt
// read at 12.3456 and stored again by another workstation at 20 is approved at 20, and its
// un-approval and red reversal, given the receipt as first read, take exactly 20 back.
TEST_P(DocumentStepTest, StepsPostTheDocumentAsStoredNotAsRead)
{
    addReceipt(QStringLiteral("R1"));
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    Shown read = show(conn(), QStringLiteral("R1"));
    storeEdit(*scratch().connect(), QStringLiteral("R1"), QStringLiteral("20"), 5);
    DocumentStep s = step(conn());
    const StepResult approved = s.Approve(*read.header, *read.lines, payable());
    ASSERT_TRUE(approved) << approved.errorText.toStdString();
    EXPECT_EQ(needPay(), QStringLiteral("20.0000"));
    const StepResult undone = s.UnApprove(*read.header, *read.lines, payable());
    ASSERT_TRUE(undone) << undone.errorText.toStdString();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    ASSERT_TRUE(s.Approve(*read.header, *read.lines, payable()));
    const StepResult red = s.Red(*read.header, *read.lines, payable());
    ASSERT_TRUE(red) << red.errorText.toStdString();
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT Amount FROM CKJHCheck WHERE OrderNo=?"), {red.orderNo}),
              QStringLiteral("-20.0000"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE OrderNo=? AND Quantity=-5"), {red.orderNo}), 1);
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// A document replaced or deleted by another workstation while the step waits for its row is
// refused as changed meanwhile, never as approved already; on SQLite, where the step waits for the
// other's commit before it claims, the edit is what it posts. A number whose document is gone is
// refused so by every step; no number at all stays an empty document.
TEST_P(DocumentStepTest, ChangedOrDeletedMeanwhile)
{
    const QString changed = QStringLiteral("该单已被其他用户修改或删除，请重新打开。");
    addReceipt(QStringLiteral("R1"));
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    Shown read = show(conn(), QStringLiteral("R1"));
    StepResult approved;
    test::WhileUncommitted(
        scratch().params(), [](db::Connection& other) { storeEdit(other, QStringLiteral("R1"), QStringLiteral("20"), 5); },
        [&] { approved = step(conn()).Approve(*read.header, *read.lines, payable()); });
    if (approved) {
        EXPECT_EQ(backend(), db::Backend::Sqlite);
        EXPECT_EQ(needPay(), QStringLiteral("20.0000"));
        ASSERT_TRUE(step(conn()).UnApprove(*read.header, *read.lines, payable()));
    } else {
        EXPECT_EQ(approved.refusal, changed);
        EXPECT_EQ(flag(QStringLiteral("CheckFlag"), QStringLiteral("R1")), 0);
    }
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    addReceipt(QStringLiteral("R2"));
    Shown unapproved = show(conn(), QStringLiteral("R2"));
    addReceipt(QStringLiteral("R3"), 1);
    Shown approvedReceipt = show(conn(), QStringLiteral("R3"));
    for (const QString& orderNo : {QStringLiteral("R2"), QStringLiteral("R3")}) {
        conn().execute(QStringLiteral("DELETE FROM CKJHCheckDetail WHERE OrderNo=?"), {orderNo});
        conn().execute(QStringLiteral("DELETE FROM CKJHCheck WHERE OrderNo=?"), {orderNo});
    }
    DocumentStep s = step(conn());
    EXPECT_EQ(s.Approve(*unapproved.header, *unapproved.lines, payable()).refusal, changed);
    EXPECT_EQ(s.UnApprove(*approvedReceipt.header, *approvedReceipt.lines, payable()).refusal, changed);
    EXPECT_EQ(s.Red(*approvedReceipt.header, *approvedReceipt.lines, payable()).refusal, changed);
    Shown none = show(conn(), QString());
    EXPECT_EQ(s.Approve(*none.header, *none.lines, payable()).refusal, QStringLiteral("空单不能审核！"));
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// Lines the caller completed after reading them (a line added, as a count adds its uncounted
// goods) are posted as given while the document is stored as it was read: what the document's own
// steps and other documents' steps write (its state, progress and settled money) is no change of
// it, an edit of a line or of the header is, and is refused.
TEST_P(DocumentStepTest, CompletedLinesArePostedWhileTheDocumentIsAsRead)
{
    DocumentKind kind = receiptKind();
    kind.redCopy.settledHeader = {QStringLiteral("PayAmount")};
    struct Case {
        const char* name;
        QString meanwhile; // run by another workstation after the read
        bool refused;
    };
    const QList<Case> cases{
        {"unchanged", QString(), false},
        {"progress and settled money",
         QStringLiteral("UPDATE CKJHCheckDetail SET PatchPrice=7 WHERE OrderNo=?; "
                        "UPDATE CKJHCheck SET PayAmount=3, CheckMan='someone' WHERE OrderNo=?"),
         false},
        {"a line edited", QStringLiteral("UPDATE CKJHCheckDetail SET Quantity=9 WHERE OrderNo=? AND SerialNo=1"), true},
        {"the header edited", QStringLiteral("UPDATE CKJHCheck SET StoreNo=NULL WHERE OrderNo=?"), true},
    };
    std::unique_ptr<db::Connection> other = scratch().connect();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString orderNo = QStringLiteral("C%1").arg(++n);
        addReceipt(orderNo);
        Shown read = show(conn(), orderNo);
        read.lines->append();
        read.lines->setValue(QStringLiteral("OrderNo"), orderNo);
        read.lines->setValue(QStringLiteral("SerialNo"), 4);
        read.lines->setValue(QStringLiteral("GoodsNo"), QStringLiteral("G1"));
        read.lines->setValue(QStringLiteral("Quantity"), 4.0);
        read.lines->post();
        for (const QString& statement : c.meanwhile.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            other->execute(statement, {orderNo});
        double posted = 0;
        const StepResult result = DocumentStep(conn(), sequentialNumbers(), QStringLiteral("Checker"), kind)
                                      .Approve(*read.header, *read.lines, [&](const PostingContext&, data::DataSet&, data::DataSet& lines) {
                                          for (lines.first(); !lines.eof(); lines.next())
                                              posted += lines.value(QStringLiteral("Quantity")).toDouble();
                                      });
        EXPECT_EQ(result.done, !c.refused) << result.errorText.toStdString();
        if (c.refused) {
            EXPECT_EQ(result.refusal, QStringLiteral("该单已被其他用户修改或删除，请重新打开。"));
            EXPECT_EQ(flag(QStringLiteral("CheckFlag"), orderNo), 0);
        } else {
            EXPECT_DOUBLE_EQ(posted, 2.5 + 0.000001 + 4);
        }
    }
}

// A failing posting takes the state claim and every earlier posting back with it.
TEST_P(DocumentStepTest, FailureRollsBackTheClaim)
{
    addReceipt(QStringLiteral("R1"));
    Shown shown = show(conn(), QStringLiteral("R1"));
    const StepResult result = step(conn()).Approve(*shown.header, *shown.lines, [&](const PostingContext& c, data::DataSet& h, data::DataSet& l) {
        payable()(c, h, l);
        c.connection.execute(QStringLiteral("INSERT INTO CKJHCheckDetail (OrderNo, SerialNo) VALUES ('R1', 1)"));
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.refusal.isEmpty());
    EXPECT_EQ(result.errorText, QStringLiteral("保存失败！出错原因：【单号】已存在."));
    EXPECT_EQ(flag(QStringLiteral("CheckFlag"), QStringLiteral("R1")), 0);
    EXPECT_EQ(needPay(), QStringLiteral("0.0000"));
}

// Un-approve takes the approval back; it refuses a document not approved, a reversed one and a
// red copy.
TEST_P(DocumentStepTest, UnApproveStates)
{
    addReceipt(QStringLiteral("R1"));
    addReceipt(QStringLiteral("R2"), 1);
    conn().execute(QStringLiteral("UPDATE CKJHCheck SET HasRed=1 WHERE OrderNo='R2'"));
    addReceipt(QStringLiteral("R3"), 1);
    conn().execute(QStringLiteral("UPDATE CKJHCheck SET RedFlag=1 WHERE OrderNo='R3'"));
    DocumentStep s = step(conn());
    Shown r1 = show(conn(), QStringLiteral("R1"));
    EXPECT_EQ(s.UnApprove(*r1.header, *r1.lines, payable()).refusal, QStringLiteral("该单未审核，不能反审核。"));
    for (const QString& no : {QStringLiteral("R2"), QStringLiteral("R3")}) {
        Shown shown = show(conn(), no);
        EXPECT_EQ(s.UnApprove(*shown.header, *shown.lines, payable()).refusal, QStringLiteral("该单已冲红，不能反审核。"));
        EXPECT_EQ(flag(QStringLiteral("CheckFlag"), no), 1);
    }
    ASSERT_TRUE(s.Approve(*r1.header, *r1.lines, payable()));
    const StepResult undone = s.UnApprove(*r1.header, *r1.lines, payable());
    ASSERT_TRUE(undone) << undone.errorText.toStdString();
    EXPECT_EQ(needPay(), QStringLiteral("0.0000"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo='R1' AND CheckFlag=0 AND CheckMan='' AND CheckDate IS NULL")), 1);
}

// The red copy: a new number from the counter, marked red by the operator on the server's date,
// the memo naming the reversed document, amounts and quantities negated, progress reset, the
// line without goods dropped, every other column kept. It is posted, the reversed document is
// marked and cannot be reversed or un-approved again; nor can the copy.
TEST_P(DocumentStepTest, RedCopy)
{
    addReceipt(QStringLiteral("R1"));
    Shown shown = show(conn(), QStringLiteral("R1"));
    DocumentStep s = step(conn());
    EXPECT_EQ(s.Red(*shown.header, *shown.lines, payable()).refusal, QStringLiteral("该单未审核，不能冲红。"));
    ASSERT_TRUE(s.Approve(*shown.header, *shown.lines, payable()));
    shown = show(conn(), QStringLiteral("R1"));
    const StepResult red = s.Red(*shown.header, *shown.lines, payable());
    ASSERT_TRUE(red) << red.errorText.toStdString();
    EXPECT_EQ(red.orderNo, QStringLiteral("PK0001"));
    EXPECT_EQ(needPay(), QStringLiteral("0.0000"));
    EXPECT_EQ(flag(QStringLiteral("HasRed"), QStringLiteral("R1")), 1);

    Shown copy = show(conn(), red.orderNo);
    ASSERT_EQ(copy.header->recordCount(), 1);
    data::DataSet& h = *copy.header;
    EXPECT_EQ(h.value(QStringLiteral("RedFlag")).toInt(), 1);
    EXPECT_EQ(h.value(QStringLiteral("HasRed")).toInt(), 0);
    EXPECT_EQ(h.value(QStringLiteral("CheckFlag")).toInt(), 1);
    EXPECT_EQ(h.value(QStringLiteral("RedMan")).toString(), QStringLiteral("Checker"));
    EXPECT_FALSE(h.value(QStringLiteral("RedDate")).isNull());
    EXPECT_EQ(h.value(QStringLiteral("Memo")).toString(), QStringLiteral("冲红单据[R1]"));
    EXPECT_EQ(h.value(QStringLiteral("SupplierNo")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT Amount FROM CKJHCheck WHERE OrderNo=?"), {red.orderNo}),
              QStringLiteral("-12.3456"));
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM CKJHCheck WHERE OrderNo=?"), {red.orderNo}),
              QStringLiteral("-10.0000"));
    data::DataSet& l = *copy.lines;
    ASSERT_EQ(l.recordCount(), 2);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("Quantity")).toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("UnitQuantity")).toDouble(), -0.5) << "every quantity of a red line is negated";
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("UnitRate")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("Price")).toDouble(), 4);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("PatchPrice")).toDouble(), 0);
    l.last();
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("Quantity")).toDouble(), -0.000001);
    EXPECT_DOUBLE_EQ(l.value(QStringLiteral("UnitQuantity")).toDouble(), -0.000001);
    EXPECT_EQ(l.value(QStringLiteral("SerialNo")).toInt(), 3);

    shown = show(conn(), QStringLiteral("R1"));
    EXPECT_EQ(s.Red(*shown.header, *shown.lines, payable()).refusal, QStringLiteral("该单已冲红，不能再次冲红。"));
    EXPECT_EQ(s.UnApprove(*shown.header, *shown.lines, payable()).refusal, QStringLiteral("该单已冲红，不能反审核。"));
    EXPECT_EQ(s.Red(*copy.header, *copy.lines, payable()).refusal, QStringLiteral("该单已冲红，不能再次冲红。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")), 2);
    EXPECT_EQ(needPay(), QStringLiteral("0.0000"));
}

// A money document keeps every line in its red copy (it has no goods), its settlement negated, and
// the copy's settlement takes the payment's back.
TEST_P(DocumentStepTest, RedCopyOfAPayment)
{
    conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, Amount, PayAmount) VALUES ('K1', 50, 20.5)"));
    conn().execute(QStringLiteral("INSERT INTO JHPay (OrderNo, SupplierNo, Amount, CheckFlag) VALUES ('P1', 'S1', 20.5, 1)"));
    conn().execute(QStringLiteral("INSERT INTO JHPayDetail (OrderNo, SerialNo, PayOrderNo, TableType, NowCollated, Adjust, Amount) "
                                  "VALUES ('P1', 1, 'K1', 1, 20, 0.5, 20.5)"));
    DocumentKind payment;
    payment.traits = test::DeclaredTraits(QStringLiteral("frmJHPay"));
    payment.headerTable = QStringLiteral("JHPay");
    payment.lineTable = QStringLiteral("JHPayDetail");
    payment.counterKey = QStringLiteral("JHPay");
    payment.redCopy.negatedHeader = {QStringLiteral("Amount")};
    payment.redCopy.negatedLines = {QStringLiteral("NowCollated"), QStringLiteral("Adjust"), QStringLiteral("Amount")};
    payment.redCopy.goodsColumn.clear();
    auto header = test::openRows(conn(), QStringLiteral("JHPay"), QStringLiteral("P1"));
    auto lines = test::openRows(conn(), QStringLiteral("JHPayDetail"), QStringLiteral("P1"));
    const StepResult red = DocumentStep(conn(), sequentialNumbers(), QStringLiteral("Checker"), payment)
                               .Red(*header, *lines, [](const PostingContext& context, data::DataSet&, data::DataSet& copyLines) {
                                   ApplyJHPayLines(context.connection, copyLines, true);
                               });
    ASSERT_TRUE(red) << red.errorText.toStdString();
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT NowCollated FROM JHPayDetail WHERE OrderNo=?"), {red.orderNo}),
              QStringLiteral("-20.0000"));
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT PayAmount FROM CKJHCheck WHERE OrderNo='K1'")), QStringLiteral("0.5000"));
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT AdjustAmount FROM CKJHCheck WHERE OrderNo='K1'")), QStringLiteral("-0.5000"));
}

// A failed reversal leaves no copy, no mark and no number used; a kind without a counter is
// refused without a message box.
TEST_P(DocumentStepTest, FailedRedLeavesNothing)
{
    addReceipt(QStringLiteral("R1"), 1);
    Shown shown = show(conn(), QStringLiteral("R1"));
    const StepResult failed = step(conn()).Red(*shown.header, *shown.lines, [](const PostingContext&, data::DataSet&, data::DataSet&) {
        throw DocumentRefused(QStringLiteral("该单已结款，不能反审核。"));
    });
    EXPECT_FALSE(failed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")), 1);
    EXPECT_EQ(flag(QStringLiteral("HasRed"), QStringLiteral("R1")), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OrderNo FROM JBBill WHERE BillName='CKJHCheck'")).toInt(), 0);

    // The numbering's own message would be shown while the step's transaction is open.
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped(messages);
    DocumentKind noCounter = receiptKind();
    noCounter.counterKey = QStringLiteral("Nothing");
    const StepResult refused = DocumentStep(conn(), sequentialNumbers(), QStringLiteral("Checker"), noCounter)
                                   .Red(*shown.header, *shown.lines, payable());
    EXPECT_EQ(refused.refusal, QStringLiteral("取单号失败！"));
    EXPECT_EQ(flag(QStringLiteral("HasRed"), QStringLiteral("R1")), 0);
    EXPECT_EQ(messages.count(), 0);
}

// A document its generator links back refuses its own un-approval and reversal; one whose
// BillOrderNo is only its source (an imported order) does not.
TEST_P(DocumentStepTest, GeneratedDocumentsRefuseTheirOwnReversal)
{
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, CKJHCheckOrderNO) VALUES ('O1', 'R1'), ('O2', '')"));
    addReceipt(QStringLiteral("R1"), 1, QStringLiteral("O1"));
    addReceipt(QStringLiteral("R2"), 1, QStringLiteral("O2"));
    DocumentStep s = step(conn());
    Shown r1 = show(conn(), QStringLiteral("R1"));
    const QString refusal = QStringLiteral("该单由单据【O1】生成，不能单独反审核或冲红。");
    EXPECT_EQ(s.UnApprove(*r1.header, *r1.lines, payable()).refusal, refusal);
    EXPECT_EQ(s.Red(*r1.header, *r1.lines, payable()).refusal, refusal);
    EXPECT_EQ(flag(QStringLiteral("CheckFlag"), QStringLiteral("R1")), 1);
    EXPECT_EQ(flag(QStringLiteral("HasRed"), QStringLiteral("R1")), 0);
    Shown r2 = show(conn(), QStringLiteral("R2"));
    EXPECT_TRUE(s.UnApprove(*r2.header, *r2.lines, payable()));
}

// The state's refusals come first even where the postings fail before the claim is answered (on
// PostgreSQL the claim waits for the postings' first statement that needs an answer): a posting
// that queues a write and then refuses, or throws, on a document already approved, not approved,
// or generated by another, is answered with the state's refusal; on a document whose state allows
// the step, the posting's own failure is the answer. Nothing is written in any case.
TEST_P(DocumentStepTest, StateRefusalComesBeforeThePostingsFailure)
{
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, CKJHCheckOrderNO) VALUES ('O1', 'G2')"));
    addReceipt(QStringLiteral("A1"), 1);
    addReceipt(QStringLiteral("N1"));
    addReceipt(QStringLiteral("G2"), 1, QStringLiteral("O1"));
    enum class Step { Approve, UnApprove, Red };
    struct Case {
        const char* name;
        Step step;
        QString orderNo;
        bool throwsRefusal; // else a plain error
        QString answer;     // the refusal shown; empty where the posting's failure is the answer
    };
    const QString generated = QStringLiteral("该单由单据【O1】生成，不能单独反审核或冲红。");
    const QList<Case> cases{
        {"approved, refusing posting", Step::Approve, QStringLiteral("A1"), true, QStringLiteral("该单已审核，不能再次审核。")},
        {"approved, failing posting", Step::Approve, QStringLiteral("A1"), false, QStringLiteral("该单已审核，不能再次审核。")},
        {"not approved, refusing posting", Step::UnApprove, QStringLiteral("N1"), true, QStringLiteral("该单未审核，不能反审核。")},
        {"generated, refusing posting", Step::UnApprove, QStringLiteral("G2"), true, generated},
        {"generated, failing posting", Step::Red, QStringLiteral("G2"), false, generated},
        {"not approved, approval's posting refuses", Step::Approve, QStringLiteral("N1"), true, QStringLiteral("posting's own")},
        {"not approved, approval's posting fails", Step::Approve, QStringLiteral("N1"), false, QString()},
    };
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    DocumentStep s = step(conn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown = show(conn(), c.orderNo);
        const Postings failing = [&](const PostingContext& context, data::DataSet& h, data::DataSet& l) {
            payable()(context, h, l);
            if (c.throwsRefusal)
                throw DocumentRefused(QStringLiteral("posting's own"));
            throw std::runtime_error("posting failed");
        };
        const StepResult result = c.step == Step::Approve     ? s.Approve(*shown.header, *shown.lines, failing)
                                  : c.step == Step::UnApprove ? s.UnApprove(*shown.header, *shown.lines, failing)
                                                              : s.Red(*shown.header, *shown.lines, failing);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.refusal, c.answer);
        if (c.answer.isEmpty()) {
            EXPECT_TRUE(result.errorText.contains(QStringLiteral("posting failed"))) << result.errorText.toStdString();
        }
    }
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE CheckFlag=1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE HasRed=1")), 0);
}

// The generator's un-approval deletes what it generated, approved as it is, and clears its links;
// a payment of its own settling its receipt does not stop it, another approved payment does.
TEST_P(DocumentStepTest, GeneratorDeletesItsDocuments)
{
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, CKJHCheckOrderNO, JHPayOrderNO) VALUES ('O1', 'R1', 'P1'), "
                                  "('O2', 'R2', '')"));
    addReceipt(QStringLiteral("R1"), 1, QStringLiteral("O1"));
    addReceipt(QStringLiteral("R2"), 1, QStringLiteral("O2"));
    conn().execute(QStringLiteral("INSERT INTO JHPay (OrderNo, CheckFlag, BillOrderNo) VALUES ('P1', 1, 'O1'), ('P9', 1, NULL)"));
    conn().execute(QStringLiteral("INSERT INTO JHPayDetail (OrderNo, SerialNo, PayOrderNo, TableType) VALUES ('P1', 1, 'R1', 1), "
                                  "('P9', 1, 'R2', 1)"));
    const QList<GeneratedLink> links{
        {QStringLiteral("JHPayOrderNO"), QStringLiteral("JHPay"), QStringLiteral("JHPayDetail"), nullptr, PaidTable::StockDocument},
        {QStringLiteral("CKJHCheckOrderNO"), QStringLiteral("CKJHCheck"), QStringLiteral("CKJHCheckDetail"), &PurchaseLedger(),
         PaidTable::StockDocument},
    };
    PostingContext context = test::postingContext(conn(), QStringLiteral("frmBuyOrder"));
    context.documentTable = QStringLiteral("JHOrder");
    {
        db::Transaction tx(conn());
        context.orderNo = QStringLiteral("O2");
        try {
            DeleteGeneratedDocuments(context, links);
            ADD_FAILURE() << "a receipt another payment settled was deleted";
        } catch (const DocumentRefused& refused) {
            EXPECT_EQ(refused.text(), QStringLiteral("该单已结款，不能反审核。"));
        }
        context.orderNo = QStringLiteral("O1");
        DeleteGeneratedDocuments(context, links);
        tx.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo='R1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail WHERE OrderNo='R1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPay WHERE OrderNo='P1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHOrder WHERE OrderNo='O1' AND CKJHCheckOrderNO='' AND JHPayOrderNO=''")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo='R2'")), 1);
}

// Two workstations approving one document at the same moment: it is posted once, and the other
// is told it is approved already.
TEST_P(DocumentStepTest, TwoConnectionsApproveOnce)
{
    addReceipt(QStringLiteral("R1"));
    std::atomic<int> posted{0};
    std::latch start(2);
    std::vector<StepResult> results(2);
    test::RunWorkstations(scratch().params(), 2, [&](int t, db::Connection& c) {
        Shown shown = show(c, QStringLiteral("R1"));
        start.arrive_and_wait();
        results[static_cast<size_t>(t)] =
            step(c).Approve(*shown.header, *shown.lines, [&](const PostingContext& context, data::DataSet& h, data::DataSet& l) {
                // Past the claim (the date comes with its answer).
                if (!context.serverDate().isEmpty())
                    ++posted;
                payable()(context, h, l);
                // Hold the claim a while, so the other approval runs into it.
                QThread::msleep(200);
            });
    });
    EXPECT_EQ(posted.load(), 1);
    EXPECT_EQ(static_cast<int>(results[0].done) + static_cast<int>(results[1].done), 1);
    const StepResult& refused = results[0].done ? results[1] : results[0];
    EXPECT_EQ(refused.refusal, QStringLiteral("该单已审核，不能再次审核。")) << refused.errorText.toStdString();
    EXPECT_EQ(needPay(), QStringLiteral("12.3456"));
}

LUMORA_INSTANTIATE_BACKENDS(DocumentStepTest);

} // namespace
