/*
 * Exercises return orders of both sides against a real account database: loading them from a
 * source order, the checks of a save, and the approval, un-approval and red reversal that move
 * stock, balances and accounts. ReturnOrderTest fills the database before each test and offers
 * create, which saves a draft and approves it in one go; ReturnStepTest adds figure readers and
 * runs a check for every side and settle type. The usual pattern is to take a ledger snapshot, run
 * a step and compare. Since several combinations share one database within a test, a check has to
 * leave the figures as it found them.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include <functional>
#include <string>

#include "documents/postings/step/DocumentStep.h"
#include "documents/service/DocumentService.h"
#include "documents/state/DocumentState.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/trade/returns/ReturnFixture.h"
#include "trade/returns/ReturnOrderService.h"

using namespace lumora;
using namespace lumora::trade;

namespace {

// ReturnStepTest keeps the address of what this returns, so both kinds have to outlive the test
// that uses them.
const ReturnOrderKind& kindOf(bool purchase)
{
    return purchase ? PurchaseReturnKind() : SalesReturnKind();
}

class ReturnOrderTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base set-up does not stop this method by itself. Without
        // the return, the inserts would run on a database that may not have been prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::CreateReturnFixture(conn());
    }

    QVariant scalar(const QString& sql, const QVariantList& values = {}) { return conn().scalar(sql, values); }
    // Builds a new service for each call, so nothing carries over from one step to the next except
    // what is in the database. Options and user are the same ones create saves with.
    documents::DocumentService service(const ReturnOrderKind& kind)
    {
        return documents::DocumentService(conn(), test::ReturnOptions(), QStringLiteral("Checker"), kind);
    }

    // What storing and approving a return order gave.
    struct Created {
        // The order number is meaningful only if the save succeeded. After a failed save, error
        // holds the reason and approval is a default result, so tests look at error before they
        // look at approval.
        QString orderNo;
        QString error;
        documents::StepResult approval;
    };

    // A return order of the side loaded from its order, stored and approved.
    Created create(const ReturnOrderKind& kind, int settleType, bool fromOrder = true)
    {
        test::ReturnDraft draft;
        draft.settleType = settleType;
        // Only settle type 2 takes a prepaid amount, and types 2 and 3 need an account to settle
        // through. Filling in exactly these lets all four types pass the checks of a save.
        draft.preAmount = settleType == 2 ? 20 : 0;
        draft.rePayType = settleType >= 2 ? QStringLiteral("00000001") : QString();
        if (fromOrder) {
            draft.sourceOrderNo = test::SourceOrderOf(kind);
        } else {
            // Without an order nothing supplies partner and warehouse, so both are named here; the
            // warehouse is needed by the settle types that move stock. The single line is 3 of G1
            // at 8 without tax, 24 in all.
            draft.partnerNo = kind.side->purchase() ? QStringLiteral("S1") : QStringLiteral("C1");
            draft.storeNo = QStringLiteral("W1");
            draft.lines = {{QStringLiteral("G1"), 3, 8, 0}};
        }
        const documents::SaveResult saved = test::SaveReturnOrder(conn(), test::ReturnOptions(), QStringLiteral("Checker"), kind, draft);
        // Approval is attempted only for a stored order. Braces evaluate from left to right, but
        // the values do not depend on each other's order, as saved is already complete.
        return {saved.orderNo, saved.error, saved.saved() ? service(kind).Approve(saved.orderNo) : documents::StepResult()};
    }

    // A null result converts to 0, so a column that was never filled compares like an empty
    // balance.
    double number(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toDouble(); }
};

// ---- loading an order -----------------------------------------------------------------------

// Only received (delivered) lines become return lines, with the whole received quantity (what was
// returned before is not subtracted), the order line's number and link, the unit quantity of the
// loaded quantity, amounts from quantity and price; the header takes the order's partner,
// warehouse, discount and tax rate, the order number and the memo.
TEST_P(ReturnOrderTest, ReceivedLinesBecomeReturnLines)
{
    for (const bool purchase : {true, false}) {
    SCOPED_TRACE(purchase ? "purchase" : "sales");
    const ReturnOrderKind& k = kindOf(purchase);
    data::DataSet header;
    data::DataSet lines;
    // Uses the module's own select, because the checks below also read StoreName, GoodsCode and
    // the partner's name, which the fixture does not write into its order rows.
    header.open(conn(), metadata::OpenModuleSql(conn(), k.headerDataNo) + QStringLiteral(" WHERE 1=2"));
    lines.open(conn(), metadata::OpenModuleSql(conn(), k.lineDataNo) + QStringLiteral(" WHERE 1=2"));
    const SourceLoad load = LoadSourceOrder(conn(), k, test::SourceOrderOf(k), header, lines);
    EXPECT_TRUE(load.orderFound);
    ASSERT_EQ(load.lineCount, 2);
    ASSERT_EQ(lines.recordCount(), 2);

    EXPECT_EQ(header.value(k.side->partnerColumn).toString(), k.side->purchase() ? QStringLiteral("S1") : QStringLiteral("C1"));
    EXPECT_EQ(header.value(k.side->partnerNameColumn).toString(),
              k.side->purchase() ? QStringLiteral("Supplier S1") : QStringLiteral("Client C1"));
    EXPECT_EQ(header.value(QStringLiteral("StoreNo")).toString(), QStringLiteral("W1"));
    EXPECT_EQ(header.value(QStringLiteral("StoreName")).toString(), QStringLiteral("Store W1"));
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("Discount")).toDouble(), 95);
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("TaxRate")).toDouble(), 13);
    EXPECT_EQ(header.value(QStringLiteral("ReturnOrderNo")).toString(), test::SourceOrderOf(k));
    EXPECT_EQ(header.value(QStringLiteral("Memo")).toString(),
              (k.side->purchase() ? QStringLiteral("由进货订单《PO1》生成") : QStringLiteral("由销售订单《SO1》生成")));

    struct Expected {
        int serial;
        const char* goods;
        double quantity;
        double unitQuantity;
        double amount;
        double tax;
        double cost;
    };
    const Expected expected[] = {{1, "G1", 6, 6, 48, 6.24, 30}, {7, "G2", 4, 2, 10, 0, 8}};
    for (int row = 0; row < 2; ++row) {
        const Expected& e = expected[row];
        lines.setRecNo(row);
        SCOPED_TRACE(row);
        EXPECT_EQ(lines.value(QStringLiteral("SerialNo")).toInt(), e.serial);
        EXPECT_EQ(lines.value(QStringLiteral("OrderSerialNo")).toInt(), e.serial);
        EXPECT_EQ(lines.value(QStringLiteral("RelateOrderNo")).toString(), test::SourceOrderOf(k));
        EXPECT_EQ(lines.value(QStringLiteral("GoodsNo")).toString(), QLatin1String(e.goods));
        EXPECT_EQ(lines.value(QStringLiteral("GoodsCode")).toString(), QStringLiteral("C") + QLatin1String(e.goods));
        EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("Quantity")).toDouble(), e.quantity);
        EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("UnitQuantity")).toDouble(), e.unitQuantity);
        EXPECT_DOUBLE_EQ(lines.value(k.side->amountColumn).toDouble(), e.amount);
        EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("TaxAmount")).toDouble(), e.tax);
        EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("Amount")).toDouble(), e.amount + e.tax);
        // Only a kind whose lines carry a cost has CKAmount to compare.
        if (k.linesCarryCost) {
            EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("CKAmount")).toDouble(), e.cost);
        }
    }
    }
}

// An order without a received (delivered) line still gives its header values; one that does not
// exist gives nothing.
TEST_P(ReturnOrderTest, NothingReceivedOrNoOrder)
{
    for (const bool purchase : {true, false}) {
    SCOPED_TRACE(purchase ? "purchase" : "sales");
    const ReturnOrderKind& k = kindOf(purchase);
    const QString progress = k.side->progressColumn;
    // Clears the progress of all lines of the side, so no line qualifies while the order header
    // itself remains valid.
    conn().execute(QStringLiteral("UPDATE %1 SET %2=0").arg(k.orderLineTable, progress));
    data::DataSet header;
    data::DataSet lines;
    header.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(k.headerTable));
    lines.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(k.lineTable));
    SourceLoad load = LoadSourceOrder(conn(), k, test::SourceOrderOf(k), header, lines);
    EXPECT_TRUE(load.orderFound);
    EXPECT_EQ(load.lineCount, 0);
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(header.value(QStringLiteral("StoreNo")).toString(), QStringLiteral("W1"));
    EXPECT_EQ(header.value(QStringLiteral("ReturnOrderNo")).toString(), test::SourceOrderOf(k));

    // The quotes must stay part of the number. If it were pasted into the SQL text, the condition
    // would hold for every order and orderFound would come back true.
    load = LoadSourceOrder(conn(), k, QStringLiteral("NOPE' OR '1'='1"), header, lines);
    EXPECT_FALSE(load.orderFound);
    EXPECT_EQ(load.lineCount, 0);
    }
}

// The pick list of source orders: approved, not stopped, neither red nor reversed, of the partner
// and warehouse entered; finished orders too.
TEST_P(ReturnOrderTest, SourceOrderCondition)
{
    for (const bool purchase : {true, false}) {
    SCOPED_TRACE(purchase ? "purchase" : "sales");
    const ReturnOrderKind& k = kindOf(purchase);
    const QString partner = k.side->purchase() ? QStringLiteral("S1") : QStringLiteral("C1");
    // Each rejected order below differs from an acceptable one in a single flag, so a missing
    // condition shows up as exactly one extra number. The fixture's own order sets CheckFlag but
    // names none of the other flags, so their column defaults have to count as not set.
    const QString insert = QStringLiteral("INSERT INTO %1 (OrderNo, %2, StoreNo, CheckFlag, StopFlag, RedFlag, HasRed, FinishFlag) "
                                          "VALUES (?, ?, 'W1', ?, ?, ?, ?, ?)")
                               .arg(k.orderTable, k.side->partnerColumn);
    // number, check, stop, red, reversed, finished
    conn().execute(insert, {QStringLiteral("X-UNCHECKED"), partner, 0, 0, 0, 0, 0});
    conn().execute(insert, {QStringLiteral("X-STOPPED"), partner, 1, 1, 0, 0, 0});
    conn().execute(insert, {QStringLiteral("X-RED"), partner, 1, 0, 1, 0, 0});
    conn().execute(insert, {QStringLiteral("X-REVERSED"), partner, 1, 0, 0, 1, 0});
    conn().execute(insert, {QStringLiteral("X-FINISHED"), partner, 1, 0, 0, 0, 1});
    // Runs the condition as the pick list would and returns the numbers sorted, which makes the
    // comparison with a fixed list valid: PO1 or SO1 comes before X-FINISHED.
    const auto offered = [&](const QString& partnerNo, const QString& storeNo) {
        QStringList numbers;
        QSqlQuery q = conn().exec(QStringLiteral("SELECT a.OrderNo FROM %1 a WHERE %2 ORDER BY a.OrderNo")
                                      .arg(k.orderTable, SourceOrderWhere(k, partnerNo, storeNo)));
        while (q.next())
            numbers << q.value(0).toString();
        return numbers;
    };
    const QStringList both{test::SourceOrderOf(k), QStringLiteral("X-FINISHED")};
    // Empty partner and warehouse put no restriction on the list. A partner number containing a
    // quote has to be matched as a plain value, and a warehouse without orders gives nothing even
    // for the right partner.
    EXPECT_EQ(offered({}, {}), both);
    EXPECT_EQ(offered(partner, QStringLiteral("W1")), both);
    EXPECT_TRUE(offered(QStringLiteral("other'"), {}).isEmpty());
    EXPECT_TRUE(offered(partner, QStringLiteral("W9")).isEmpty());
    }
}

// ---- the checks of a save -----------------------------------------------------------------------

struct CheckCase {
    // One departure from a complete document: change edits the prepared header and line, and
    // message is the exact text ValidateDocument must then give for the side chosen by purchase.
    const char* name;
    bool purchase;
    std::function<void(data::DataSet& header, data::DataSet& lines)> change;
    const char* message;
};

// Returns a change that sets the three settlement fields together. A null account is written as a
// null value, the way an account left blank is stored. The returned function captures the pointer,
// so account must be a string literal or something else that lives as long as the table.
const auto settle = [](int type, double preAmount, const char* account) {
    return [=](data::DataSet& header, data::DataSet&) {
        header.setValue(QStringLiteral("SettleTypeFlag"), type);
        header.setValue(QStringLiteral("PreAmount"), preAmount);
        header.setValue(QStringLiteral("RePayType"), account ? QVariant(QLatin1String(account)) : QVariant());
    };
};

// The amount cases come with an account and the account cases with an amount where one is needed,
// so one check fails at a time. StockWithoutWarehouse is different: it never sets RePayType, which
// type 3 also requires, so its message shows that the warehouse is checked before the account.
// BlankLineOnly shows that a line without goods does not count as a line.
const CheckCase kCheckCases[] = {
    {"Complete", true, [](data::DataSet&, data::DataSet&) {}, ""},
    {"NoDate", true, [](data::DataSet& h, data::DataSet&) { h.setValue(QStringLiteral("OrderDate"), QVariant()); }, "开单日期不能为空！"},
    {"NoSupplier", true, [](data::DataSet& h, data::DataSet&) { h.setValue(QStringLiteral("SupplierNo"), QVariant()); },
     "【供应商】不能为空！"},
    {"NoClient", false, [](data::DataSet& h, data::DataSet&) { h.setValue(QStringLiteral("ClientNo"), QVariant()); }, "【客户】不能为空！"},
    {"StockWithoutWarehouse", true,
     [](data::DataSet& h, data::DataSet&) {
         h.setValue(QStringLiteral("SettleTypeFlag"), 3);
         h.setValue(QStringLiteral("StoreNo"), QVariant());
     },
     "清货或货款结清时请选择仓库"},
    {"NoLines", false, [](data::DataSet&, data::DataSet& l) { l.remove(); }, "单据明细不能为空！"},
    {"BlankLineOnly", true, [](data::DataSet&, data::DataSet& l) { l.edit(), l.setValue(QStringLiteral("GoodsNo"), QVariant()), l.post(); },
     "单据明细不能为空！"},
    {"PurchasePrepaidWithoutAmount", true, settle(2, 0, "00000001"), "预付时，请先输入预付金额"},
    {"SalesPrepaidWithoutAmount", false, settle(2, 0, "00000001"), "预收时，请选输入预收金额"},
    {"PrepaidWithoutAccount", false, settle(2, 5, nullptr), "货款结清或预付时，请选择结算帐户"},
    {"SettledWithoutAccount", true, settle(3, 0, nullptr), "货款结清或预付时，请选择结算帐户"},
    {"StockNeedsNoAccount", true, settle(1, 0, nullptr), ""},
};

// Starts each case from the same complete document, with date, partner, warehouse, settle type 0
// and one line of G1, then applies its change. Nothing is saved; the data sets go straight to
// ValidateDocument, so only the checks and their order are tested. The header is still being
// edited when change runs, while the line is already posted, which is why BlankLineOnly calls edit
// and post itself.
TEST_P(ReturnOrderTest, FirstFailingCheck)
{
    for (const CheckCase& c : kCheckCases) {
    SCOPED_TRACE(c.name);
    const ReturnOrderKind& k = kindOf(c.purchase);
    data::DataSet header;
    data::DataSet lines;
    header.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(k.headerTable));
    lines.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(k.lineTable));
    header.append();
    header.setValue(QStringLiteral("OrderDate"), QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    header.setValue(k.side->partnerColumn, c.purchase ? QStringLiteral("S1") : QStringLiteral("C1"));
    header.setValue(QStringLiteral("StoreNo"), QStringLiteral("W1"));
    header.setValue(QStringLiteral("SettleTypeFlag"), 0);
    lines.append();
    lines.setValue(QStringLiteral("GoodsNo"), QStringLiteral("G1"));
    lines.post();
    c.change(header, lines);
    EXPECT_EQ(documents::ValidateDocument(k, header, lines).message, QString::fromUtf8(c.message));
    }
}

// ---- approve, un-approve and red reversal -------------------------------------------------------

class ReturnStepTest : public ReturnOrderTest {
protected:
    // Runs `check` for every side and settle type.
    void eachKind(const std::function<void(int settle)>& check)
    {
        // All eight combinations run on one database, because the set-up happens once per test and
        // not per combination. A check that left a posting behind would shift the starting figures
        // of the next one.
        for (const bool purchase : {true, false}) {
            for (int settle = 0; settle <= 3; ++settle) {
                SCOPED_TRACE((purchase ? "purchase, settle type " : "sales, settle type ") + std::to_string(settle));
                // Must be set before the check runs: kind(), and through it partnerBalance and
                // returned, dereference this pointer.
                current = &kindOf(purchase);
                check(settle);
            }
        }
    }
    void roundTrips(int settle);
    void withoutOrder(int settle);

    const ReturnOrderKind* current = nullptr;
    const ReturnOrderKind& kind() const { return *current; }

    double stock(const char* goods)
    {
        return number(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo=?"), {QLatin1String(goods)});
    }
    // Reads the advance or the running balance of the side's partner. There is no condition on the
    // partner, so the figure is right only while the table holds a single one, as the fixture
    // inserts for each side.
    double partnerBalance(bool advance)
    {
        const ReturnOrderKind& k = kind();
        const QString column = advance ? QStringLiteral("AdvanceAmount") : k.side->ledger->balanceColumn;
        return number(QStringLiteral("SELECT COALESCE(%1,0) FROM %2").arg(column, k.side->partnerTable));
    }
    double account() { return number(QStringLiteral("SELECT COALESCE(Amount,0) FROM JBAccountDetail WHERE AccSubjectNo='00000001'")); }
    double returned() { return number(QStringLiteral("SELECT ReturnQty FROM %1 WHERE SerialNo=1").arg(kind().orderLineTable)); }
};

// What an approval moves, by side and settle type: the stock of G1 (6 returned), the partner's
// balance and advance, the account, the order line's returned quantity, and the documents
// generated with their links; un-approval and red reversal leave every figure as it was.
void ReturnStepTest::roundTrips(int settle)
{
    const ReturnOrderKind& k = kind();
    const bool purchase = k.side->purchase();
    // Read once, ahead of both passes. The second pass is measured against the same values, so it
    // also proves that the first one left nothing behind.
    const double stockBefore = stock("G1");
    const double balanceBefore = partnerBalance(false);
    const double advanceBefore = partnerBalance(true);
    const double accountBefore = account();
    const double returnedBefore = returned();

    // The un-approval pass comes first and ends with the return un-approved but still stored,
    // which moves no figures. The red pass then creates a second return of the same order.
    for (const bool red : {false, true}) {
        SCOPED_TRACE(red ? "red reversal" : "un-approval");
        // Two snapshots serve different comparisons: this one, from before the return exists, is
        // what a reversal must get back to, and the later one, taken after approval, is what a
        // refused step must not change.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const Created created = create(k, settle);
        ASSERT_TRUE(created.error.isEmpty()) << created.error.toStdString();
        ASSERT_TRUE(created.approval.done) << created.approval.errorText.toStdString();
        const QString no = created.orderNo;
        const test::LedgerSnapshot stored = test::TakeLedgerSnapshot(conn());
        const double amount = number(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(k.headerTable), {no});
        EXPECT_DOUBLE_EQ(amount, 54.24 + 10);

        // Types 1 and 3 generate a stock document, 2 and 3 a payment; type 0 generates neither and
        // must leave all figures alone. For a purchase of type 3, G1 falls from 100 to 94, the
        // account rises by 64.24, ReturnQty goes from 2 to 8, and the balance stays, because goods
        // and money are settled together.
        const bool movesStock = settle == 1 || settle == 3;
        const bool refunds = settle == 2 || settle == 3;
        EXPECT_DOUBLE_EQ(stock("G1"), stockBefore + (movesStock ? (purchase ? -6 : 6) : 0));
        // The balance drops on both sides alike, since a return lowers what is owed whichever
        // party owes it. Only stock and account change sign with the side.
        EXPECT_DOUBLE_EQ(partnerBalance(false), balanceBefore + (settle == 1 ? -amount : 0));
        EXPECT_DOUBLE_EQ(partnerBalance(true), advanceBefore + (settle == 2 ? -20 : 0));
        const double refund = settle == 2 ? 20 : (settle == 3 ? amount : 0);
        EXPECT_DOUBLE_EQ(account(), accountBefore + (purchase ? refund : -refund));
        EXPECT_DOUBLE_EQ(returned(), returnedBefore + (movesStock ? 6 : 0));

        const QString stockNo = conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(k.side->stockLinkColumn, k.headerTable), {no}).toString();
        const QString payNo = conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(k.side->payLinkColumn, k.headerTable), {no}).toString();
        // The links on the return tell which documents were generated, so each must be filled
        // exactly when its document is due.
        EXPECT_EQ(stockNo.isEmpty(), !movesStock);
        EXPECT_EQ(payNo.isEmpty(), !refunds);
        const QString memo = QStringLiteral("由") + k.returnWord + QStringLiteral("《") + no + QStringLiteral("》的<") + k.settleWord(settle)
                             + QStringLiteral(">方式生成");
        if (movesStock) {
            QSqlQuery doc = conn().exec(QStringLiteral("SELECT InOutTypeNo, CollateType, BillOrderNo, CheckFlag, Memo FROM %1 WHERE OrderNo=?")
                                            .arg(k.side->ledger->stockTable),
                                        {stockNo});
            ASSERT_TRUE(doc.next());
            EXPECT_EQ(doc.value(0).toInt(), 2);
            // CollateType is 1 only for type 3, where the payment generated alongside already
            // settles the stock document.
            EXPECT_EQ(doc.value(1).toInt(), settle == 3 ? 1 : 0);
            EXPECT_EQ(doc.value(2).toString(), no);
            EXPECT_EQ(doc.value(3).toInt(), 1);
            EXPECT_EQ(doc.value(4).toString(), memo);
        }
        if (refunds) {
            QSqlQuery doc = conn().exec(
                QStringLiteral("SELECT Amount, PayType, BillOrderNo, Memo FROM %1 WHERE OrderNo=?").arg(k.side->ledger->payTable), {payNo});
            ASSERT_TRUE(doc.next());
            // The payment is negative because it gives money back: the prepaid 20 for type 2, the
            // whole 64.24 for type 3.
            EXPECT_DOUBLE_EQ(doc.value(0).toDouble(), settle == 2 ? -20 : -amount);
            EXPECT_EQ(doc.value(1).toInt(), settle == 2 ? 2 : 1);
            EXPECT_EQ(doc.value(2).toString(), no);
            EXPECT_EQ(doc.value(3).toString(), memo);
        }
        if (settle == 3) {
            // For type 3 the payment line names the stock document, which ties the two generated
            // documents together. Type 2 has no stock document to name.
            EXPECT_EQ(scalar(QStringLiteral("SELECT PayOrderNo FROM %1 WHERE OrderNo=?").arg(k.side->ledger->payLineTable), {payNo}).toString(),
                      stockNo);
        }

        // A second approval is refused and changes nothing.
        const documents::StepResult again = service(k).Approve(no);
        EXPECT_FALSE(again.done);
        EXPECT_EQ(again.refusal, QStringLiteral("该单已审核，不能再次审核。"));
        // Compared with the snapshot taken after approval, so posting a second time would show
        // even though the step reports a refusal.
        EXPECT_TRUE(test::SameFigures(stored, test::TakeLedgerSnapshot(conn())));

        const documents::StepResult undone = red ? service(k).Red(no) : service(k).UnApprove(no);
        ASSERT_TRUE(undone.done) << undone.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        if (red) {
            // Red answers with the number of the reversing copy. The original keeps its own number
            // and is marked by HasRed, while the copy carries RedFlag and the negated amount.
            const QString copy = undone.orderNo;
            // The last two columns are the copy's own links. They lead to the red stock document
            // and red payment looked up further down, not to the documents the original generated.
            QSqlQuery row = conn().exec(QStringLiteral("SELECT RedFlag, Amount, Memo, %1, %2 FROM %3 WHERE OrderNo=?")
                                            .arg(k.side->stockLinkColumn, k.side->payLinkColumn, k.headerTable),
                                        {copy});
            ASSERT_TRUE(row.next());
            EXPECT_EQ(row.value(0).toInt(), 1);
            EXPECT_DOUBLE_EQ(row.value(1).toDouble(), -amount);
            EXPECT_EQ(row.value(2).toString(), QStringLiteral("冲红单据[") + no + QStringLiteral("]"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT HasRed FROM %1 WHERE OrderNo=?").arg(k.headerTable), {no}).toInt(), 1);
            // This memo names the copy rather than the original, since the copy is what generated
            // the red documents.
            const QString redMemo = QStringLiteral("由冲红") + k.returnWord + QStringLiteral("《") + copy + QStringLiteral("》的<")
                                    + k.settleWord(settle) + QStringLiteral(">方式生成");
            // The generated documents are reversed by red documents of their own.
            if (movesStock) {
                EXPECT_EQ(scalar(QStringLiteral("SELECT HasRed FROM %1 WHERE OrderNo=?").arg(k.side->ledger->stockTable), {stockNo}).toInt(), 1);
                EXPECT_EQ(scalar(QStringLiteral("SELECT Memo FROM %1 WHERE OrderNo=?").arg(k.side->ledger->stockTable), {row.value(3)})
                              .toString(),
                          redMemo);
            }
            if (refunds) {
                EXPECT_EQ(scalar(QStringLiteral("SELECT HasRed FROM %1 WHERE OrderNo=?").arg(k.side->ledger->payTable), {payNo}).toInt(), 1);
                EXPECT_EQ(scalar(QStringLiteral("SELECT RedFlag FROM %1 WHERE OrderNo=?").arg(k.side->ledger->payTable), {row.value(4)}).toInt(),
                          1);
            }
        } else {
            EXPECT_EQ(scalar(QStringLiteral("SELECT CheckFlag FROM %1 WHERE OrderNo=?").arg(k.headerTable), {no}).toInt(), 0);
            // The generated documents went with the approval.
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=?").arg(k.side->ledger->stockTable), {no}).toInt(), 0);
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=?").arg(k.side->ledger->payTable), {no}).toInt(), 0);
            // Approved again, it posts as the first time.
            const documents::StepResult again2 = service(k).Approve(no);
            ASSERT_TRUE(again2.done) << again2.errorText.toStdString();
            EXPECT_DOUBLE_EQ(returned(), returnedBefore + (movesStock ? 6 : 0));
            // Un-approves once more, so that the red pass starts from the figures of the first
            // snapshot.
            ASSERT_TRUE(service(k).UnApprove(no).done);
            EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        }
    }
}

TEST_P(ReturnStepTest, ApprovalMovesAndReversalsRestore)
{
    eachKind([this](int settle) { roundTrips(settle); });
}

// The typed return is approved and then reversed for each settle type. Reversal is checked too,
// because it could take back a quantity that approval never added. It also returns stock and
// balances to their starting point for the next combination.
void ReturnStepTest::withoutOrder(int settle)
{
    const ReturnOrderKind& k = kind();
    const double returnedBefore = returned();
    const Created created = create(k, settle, false);
    ASSERT_TRUE(created.approval.done) << created.approval.errorText.toStdString() << created.error.toStdString();
    EXPECT_DOUBLE_EQ(returned(), returnedBefore);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT ReturnOrderNo FROM %1 WHERE OrderNo=?").arg(k.headerTable), {created.orderNo}).toString().isEmpty());
    ASSERT_TRUE(service(k).Red(created.orderNo).done);
    EXPECT_DOUBLE_EQ(returned(), returnedBefore);
}

// A return order entered without an order leaves every order's returned quantity alone.
TEST_P(ReturnStepTest, WithoutOrderNoReturnedQuantity)
{
    eachKind([this](int settle) { withoutOrder(settle); });
}

// ---- refusals -------------------------------------------------------------------------------------

// A return saved from its order is refused on approval once the order no longer stands: un-approved,
// reversed or deleted since; the order's returned quantities and every figure stay as they were.
TEST_P(ReturnOrderTest, ReturnOfAnOrderNoLongerStanding)
{
    // One way for the source order to stop standing, with the refusal it must cause. The %1 in
    // change takes the order table and the %1 in message the order number.
    struct Case {
        const char* name;
        const char* change; // %1 the order table, %2 its lines
        const char* message;
    };
    // Deleted last: the others need the order.
    const Case cases[] = {
        {"un-approved", "UPDATE %1 SET CheckFlag=0, CheckMan=''", "该单引用的单据【%1】未审核，不能审核。"},
        {"reversed", "UPDATE %1 SET HasRed=1", "该单引用的单据【%1】已冲红，不能审核。"},
        {"deleted", "DELETE FROM %1", "该单引用的单据【%1】不存在，不能审核。"},
    };
    for (const bool purchase : {true, false}) {
        const ReturnOrderKind& k = kindOf(purchase);
        const QString orderNo = test::SourceOrderOf(k);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(purchase ? "purchase " : "sales ") + c.name);
            // Undoes the flag changed by the previous case, since the return has to be saved while
            // its order still stands; only afterwards is the order changed.
            conn().execute(QStringLiteral("UPDATE %1 SET CheckFlag=1, HasRed=0 WHERE OrderNo=?").arg(k.orderTable), {orderNo});
            test::ReturnDraft draft;
            // Type 1 would move stock, balance and returned quantity, so an approval that slipped
            // through could not go unnoticed.
            draft.settleType = 1;
            draft.sourceOrderNo = orderNo;
            const documents::SaveResult saved = test::SaveReturnOrder(conn(), test::ReturnOptions(), QStringLiteral("Checker"), k, draft);
            ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
            // The lines go before their order, so that none is left pointing at an order that no
            // longer exists.
            if (QLatin1String(c.change).startsWith(QLatin1String("DELETE")))
                conn().execute(QStringLiteral("DELETE FROM %1 WHERE OrderNo=?").arg(k.orderLineTable), {orderNo});
            conn().execute(QString::fromUtf8(c.change).arg(k.orderTable) + QStringLiteral(" WHERE OrderNo=?"), {orderNo});
            // Taken after the order was changed, so the comparison covers the approval alone.
            const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
            // SUM over no rows is null, which happens once the order's lines are deleted; COALESCE
            // turns that into 0 and keeps the before and after values comparable.
            const QString returned = QStringLiteral("SELECT COALESCE(SUM(ReturnQty),0) FROM %1 WHERE OrderNo=?").arg(k.orderLineTable);
            const double returnedBefore = number(returned, {orderNo});
            const documents::StepResult refused = service(k).Approve(saved.orderNo);
            EXPECT_EQ(refused.refusal, QString::fromUtf8(c.message).arg(orderNo));
            EXPECT_EQ(scalar(QStringLiteral("SELECT CheckFlag FROM %1 WHERE OrderNo=?").arg(k.headerTable), {saved.orderNo}).toInt(), 0);
            EXPECT_DOUBLE_EQ(number(returned, {orderNo}), returnedBefore);
            EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        }
    }
}

// A return without settle type waits for a stock document; once one has moved a line, it can no
// longer be un-approved.
TEST_P(ReturnOrderTest, StockedReturnWithoutSettleTypeStaysApproved)
{
    for (const bool purchase : {true, false}) {
    SCOPED_TRACE(purchase ? "purchase" : "sales");
    const ReturnOrderKind& k = kindOf(purchase);
    const Created created = create(k, 0);
    ASSERT_TRUE(created.approval.done);
    // Stands in for a stock document by writing the progress directly. The returned line is found
    // as serial 7 because a loaded line keeps the serial number of its order line. A progress of 1
    // out of 4 is enough to block un-approval.
    conn().execute(QStringLiteral("UPDATE %1 SET %2=1 WHERE OrderNo=? AND SerialNo=7").arg(k.lineTable, k.side->progressColumn),
                   {created.orderNo});
    const documents::StepResult result = service(k).UnApprove(created.orderNo);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.refusal, k.stockedRefusal);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CheckFlag FROM %1 WHERE OrderNo=?").arg(k.headerTable), {created.orderNo}).toInt(), 1);
    }
}

// The documents an approval generated are taken back by the return order only: their own
// un-approval and red reversal are refused, and a return whose stock document another payment
// settled keeps its approval.
TEST_P(ReturnOrderTest, GeneratedDocumentsFollowTheirReturn)
{
    for (const bool purchase : {true, false}) {
    SCOPED_TRACE(purchase ? "purchase" : "sales");
    const ReturnOrderKind& k = kindOf(purchase);
    const documents::LedgerSide& ledger = *k.side->ledger;
    // Type 1 is needed here: it generates a stock document but no payment, so the payment added
    // below is certain to be someone else's.
    const Created created = create(k, 1);
    ASSERT_TRUE(created.approval.done);
    const QString stockNo =
        scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(k.side->stockLinkColumn, k.headerTable), {created.orderNo}).toString();

    documents::DocumentKind stockKind;
    stockKind.headerTable = ledger.stockTable;
    stockKind.lineTable = ledger.stockLineTable;
    stockKind.counterKey = k.side->stockCounter;
    // Names the return's header table and the column in which it links to its stock document.
    // Through this the step can find the return that generated the document and put its number
    // into the refusal.
    stockKind.generatedBy = {{k.headerTable, k.side->stockLinkColumn}};
    documents::DocumentStep step(conn(), test::ReturnOptions(), QStringLiteral("Checker"), stockKind);
    data::DataSet header;
    data::DataSet lines;
    header.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE OrderNo=?").arg(ledger.stockTable), {stockNo});
    lines.open(conn(), QStringLiteral("SELECT * FROM %1 WHERE OrderNo=?").arg(ledger.stockLineTable), {stockNo});
    // Postings that do nothing. Both steps are expected to refuse, so no real posting is needed to
    // try them.
    const documents::Postings none = [](const documents::PostingContext&, data::DataSet&, data::DataSet&) {};
    const QString generated = QStringLiteral("该单由单据【") + created.orderNo + QStringLiteral("】生成，不能单独反审核或冲红。");
    EXPECT_EQ(step.UnApprove(header, lines, none).refusal, generated);
    EXPECT_EQ(step.Red(header, lines, none).refusal, generated);

    conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, %2, Amount, CheckFlag) VALUES ('PAY-X', ?, 5, 1)")
                       .arg(ledger.payTable, k.side->partnerColumn),
                   {k.side->purchase() ? QStringLiteral("S1") : QStringLiteral("C1")});
    // An approved payment of 5 whose line points at the generated stock document. Although it
    // covers only part of the amount, the document counts as settled, and un-approving the return
    // would remove a document this payment refers to.
    conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, SerialNo, PayOrderNo, TableType, NowCollated) VALUES ('PAY-X', 1, ?, 1, 5)")
                       .arg(ledger.payLineTable),
                   {stockNo});
    // Taken with PAY-X already inserted, so the comparison shows only what the refused un-approval
    // did.
    const test::LedgerSnapshot stored = test::TakeLedgerSnapshot(conn());
    const documents::StepResult result = service(k).UnApprove(created.orderNo);
    EXPECT_FALSE(result.done);
    EXPECT_EQ(result.refusal, QStringLiteral("该单已结款，不能反审核。"));
    EXPECT_TRUE(test::SameFigures(stored, test::TakeLedgerSnapshot(conn())));
    }
}

// A draft that fails a check is not stored.
TEST_P(ReturnOrderTest, FailedCheckStoresNothing)
{
    for (const bool purchase : {true, false}) {
    SCOPED_TRACE(purchase ? "purchase" : "sales");
    const ReturnOrderKind& k = kindOf(purchase);
    test::ReturnDraft draft;
    draft.sourceOrderNo = test::SourceOrderOf(k);
    // Type 2 with neither an amount nor an account, so two checks would fail. The expected message
    // is the one for the amount, which shows that it is checked first.
    draft.settleType = 2;
    const documents::SaveResult saved = test::SaveReturnOrder(conn(), test::ReturnOptions(), QStringLiteral("Checker"), k, draft);
    EXPECT_TRUE(saved.orderNo.isEmpty());
    EXPECT_EQ(saved.error, Translate(k.prepaidMissing));
    // Counts the whole table, which works because the fixture inserts source orders but no
    // returns.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(k.headerTable)).toInt(), 0);
    }
}

LUMORA_INSTANTIATE_BACKENDS(ReturnOrderTest);
// The derived suite needs a line of its own: parameterized tests run only for the suite that is
// instantiated, and the tests of ReturnOrderTest are not repeated under ReturnStepTest.
LUMORA_INSTANTIATE_BACKENDS(ReturnStepTest);

} // namespace
