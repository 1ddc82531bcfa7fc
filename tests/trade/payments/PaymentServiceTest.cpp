/*
 * Saves supplier payments and customer receipts against a test database, takes them through
 * approval, un-approval and reversal, and compares the rows and money totals left behind. The
 * database tests share one fixture: stock documents or expenses are written first, payments
 * settling them are saved next, and the approval is judged by reading tables again or comparing
 * ledger snapshots. Tables of cases drive most of these tests on one database per test, so figures
 * are compared as differences and document numbers differ from case to case. Allocation and line
 * picking are tested on in-memory data sets without a connection.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <tuple>

#include "documents/state/DocumentState.h"
#include "framework/metadata/ModuleMetadata.h"
#include "platform/db/Posting.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Workstations.h"
#include "tests/trade/payments/MoneyFixture.h"
#include "trade/payments/PaymentService.h"

using namespace lumora;
using namespace lumora::trade;

namespace {

// Given to payments as their settlement account (RePayType) and used again as the AccSubjectNo
// whose amount in JBAccountDetail is read, so both uses must name the same account.
const QString kAccount = QStringLiteral("00000002");

// One row of the pay type table. The three expected moves are text with four decimals because they
// are compared with formatted Currency differences, not with doubles.
struct PayTypeCase {
    // Appears in the failure trace and also forms the settled document's number, so two cases must
    // not share a name.
    const char* name;
    bool purchase;
    int payType;
    // Expected moves of approval: payable or receivable, advance, account.
    const char* balance;
    const char* advance;
    const char* account;
    // Number of line rows expected after saving. It also serves as a flag: zero means that
    // approval must leave the settled document's paid and written-off amounts at zero.
    int storedLines;
    // Whether the saved header still has a RePayType. The input supplies an account for all ten
    // cases, so false means that the save itself has to drop it.
    bool keepsAccount;
};

// Payments and receipts through their services: postings of every pay type, state refusals,
// validation and the outstanding documents.
class PaymentTypeTest : public test::MoneyDocumentTest {
protected:
    // An approved expense of the partner, on account.
    void addExpense(bool purchase, const QString& orderNo, const QString& partnerNo, const QString& expenseType, double amount)
    {
        // The side picks the table and the partner column, which go into the text through arg()
        // because names cannot be bound; the values are bound. Paid and adjusted amounts start at
        // zero, and the row goes in by plain SQL, without an approval step of its own.
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, %2, ExpenseType, CollateType, Amount, PayAmount, AdjustAmount, "
                                      "CheckFlag, RedFlag, HasRed) VALUES (?, '2026-12-11 09:00:00', ?, ?, 0, ?, 0, 0, 1, 0, 0)")
                           .arg(purchase ? QStringLiteral("JHExpense") : QStringLiteral("XSExpense"),
                                purchase ? QStringLiteral("SupplierNo") : QStringLiteral("ClientNo")),
                       {orderNo, partnerNo, expenseType, amount});
    }
    // A payment of kind 1 of the side settling one document, saved (not approved).
    QString settling(bool purchase, const QString& paid, int tableType, double collated, double adjust)
    {
        // The header amount is the sum of the paid and written-off parts, since a save refuses a
        // total that differs from its lines. Collated 25 with adjust 5 gives a payment of 30; a
        // return refunded with -30 and 0 gives -30. The pay type is left at the default of
        // PaymentInput.
        PaymentInput input;
        input.partnerNo = purchase ? QStringLiteral("S1") : QStringLiteral("C1");
        input.rePayType = kAccount;
        input.amount = Currency::fromDouble(collated + adjust);
        input.lines = {{paid, tableType, Currency::fromDouble(collated), Currency::fromDouble(adjust)}};
        return createPayment(purchase ? SupplierPayment() : CustomerReceipt(), input);
    }
    // Paid and written off on a settled document.
    QString settled(bool purchase, int tableType, const QString& orderNo)
    {
        // Table type 1 reads the receipt or delivery table and other values the expense table,
        // matching the type that settling() puts on the line. COALESCE counts a null amount as
        // zero, so 25 paid and 5 written off read as "30.0000".
        const documents::LedgerSide& ledger = purchase ? documents::PurchaseLedger() : documents::SalesLedger();
        return money(QStringLiteral("SELECT COALESCE(PayAmount,0)+COALESCE(AdjustAmount,0) FROM %1 WHERE OrderNo=?")
                         .arg(tableType == 1 ? ledger.stockTable : ledger.expenseTable),
                     {orderNo});
    }
};

// Customer rows repeat the supplier rows with the sign of the account turned, as money comes in
// instead of going out. In type 1 the partner's balance falls by the full 100 while the account
// moves by 95, because the 5 written off is never paid. Type 3 uses up advance money and type 4
// creates it, so neither touches the account.
const PayTypeCase kCases[] = {
    {"SupplierPayables", true, 1, "-100.0000", "0.0000", "-95.0000", 1, true},
    {"SupplierPrepayment", true, 2, "0.0000", "100.0000", "-100.0000", 0, true},
    {"SupplierPrepaymentOffset", true, 3, "-100.0000", "-100.0000", "0.0000", 1, false},
    {"SupplierPayablesToPrepayment", true, 4, "100.0000", "100.0000", "0.0000", 0, false},
    {"SupplierDirect", true, 5, "-100.0000", "0.0000", "-100.0000", 0, true},
    {"CustomerReceivables", false, 1, "-100.0000", "0.0000", "95.0000", 1, true},
    {"CustomerAdvance", false, 2, "0.0000", "100.0000", "100.0000", 0, true},
    {"CustomerAdvanceOffset", false, 3, "-100.0000", "-100.0000", "0.0000", 1, false},
    {"CustomerReceivablesToAdvance", false, 4, "100.0000", "100.0000", "0.0000", 0, false},
    {"CustomerDirect", false, 5, "-100.0000", "0.0000", "100.0000", 0, true},
};

// Every pay type on both sides: a payment of 100 settling a receipt with 95 paid and 5 written
// off moves partner, advance, account and the settled document as its type says, stores lines and
// account only where its type keeps them; un-approval and red reversal then leave every figure as
// before approval.
TEST_P(PaymentTypeTest, PayTypesPostAndTakeBack)
{
    // The cases run one after another on the same database, so balances carry whatever earlier
    // cases left. That is why the figures before approval are read afresh in each round.
    for (const PayTypeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const PaymentKind& kind = c.purchase ? SupplierPayment() : CustomerReceipt();
        const QString partner = c.purchase ? QStringLiteral("S1") : QStringLiteral("C1");
        const QString paid = QStringLiteral("R-") + QLatin1String(c.name);
        // The document is for 150, so settling 100 stays within its open amount and approval is
        // not refused for that reason.
        addStockDocument(c.purchase, paid, partner, 150);
        PaymentInput input;
        input.partnerNo = partner;
        input.payType = c.payType;
        input.rePayType = kAccount;
        input.amount = Currency::fromDouble(100);
        // Lines are passed for the types that keep none as well; a stored count of zero then shows
        // that the save discarded them, not that none were given.
        input.lines = {{paid, 1, Currency::fromDouble(95), Currency::fromDouble(5)}};
        const QString number = createPayment(kind, input);

        // What is stored: the lines only of the kinds that settle documents, the account only where
        // money moves.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=?").arg(kind.lineTable), {number}), c.storedLines);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND RePayType IS NOT NULL").arg(kind.headerTable), {number}),
                  c.keepsAccount ? 1 : 0);

        // Table and column names come from the kind's side, so the same queries serve suppliers
        // and customers.
        const QString partnerTable = kind.side->partnerTable;
        const QString balance = kind.side->ledger->balanceColumn;
        const auto partnerMoney = [&](const QString& column) {
            return money(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(column, partnerTable, kind.side->partnerColumn), {partner});
        };
        // Taken after the save and before the first approval. Both later comparisons, after
        // un-approval and after reversal, go back to this one baseline, so it must not be moved
        // below an approval.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const QString balanceBefore = partnerMoney(balance);
        const QString advanceBefore = partnerMoney(QStringLiteral("AdvanceAmount"));
        const QString accountBefore = money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?"), {kAccount});

        // Used twice, with the same starting figures both times. A failed ASSERT in here returns
        // from the lambda alone; the test body carries on after it.
        const auto approve = [&] {
            const documents::StepResult approved = run(kind, number, documents::StepKind::Approve);
            ASSERT_TRUE(approved) << approved.errorText.toStdString();
            // Subtracts as Currency and prints four decimals, so a balance going from 200 to 100
            // gives "-100.0000", the form used in the case table.
            const auto delta = [](const QString& after, const QString& was) {
                return (Currency::fromDouble(after.toDouble()) - Currency::fromDouble(was.toDouble())).toString(4);
            };
            EXPECT_EQ(delta(partnerMoney(balance), balanceBefore), QLatin1String(c.balance));
            EXPECT_EQ(delta(partnerMoney(QStringLiteral("AdvanceAmount")), advanceBefore), QLatin1String(c.advance));
            EXPECT_EQ(delta(money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?"), {kAccount}), accountBefore),
                      QLatin1String(c.account));
            const QString stock = kind.side->ledger->stockTable;
            // The document takes 95 as paid and 5 as written off in separate columns, and just for
            // the types that store lines. For the others both columns must still be zero.
            EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM %1 WHERE OrderNo=?").arg(stock), {paid}), c.storedLines ? "95.0000" : "0.0000");
            EXPECT_EQ(money(QStringLiteral("SELECT AdjustAmount FROM %1 WHERE OrderNo=?").arg(stock), {paid}), c.storedLines ? "5.0000" : "0.0000");
        };
        approve();
        const documents::StepResult undone = run(kind, number, documents::StepKind::UnApprove);
        ASSERT_TRUE(undone) << undone.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

        // Un-approval left the payment unapproved, so it is approved again before being reversed.
        // Measuring against the old baseline also shows that the first round left nothing behind
        // that would be posted twice.
        approve();
        const documents::StepResult red = run(kind, number, documents::StepKind::Red);
        ASSERT_TRUE(red) << red.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        // The result's orderNo is the number of the new red copy, not of the payment. The copy is
        // stored already approved, flagged red and with the amount negated: 100 becomes -100.
        EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=? AND RedFlag=1 AND CheckFlag=1").arg(kind.headerTable),
                        {red.orderNo}),
                  "-100.0000");
        // The memo of the red copy carries the number of the payment it reverses.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND Memo=?").arg(kind.headerTable),
                        {red.orderNo, QStringLiteral("冲红单据[") + number + QStringLiteral("]")}),
                  1);
        // The copy has as many lines as the payment itself, so a type that stores none has none
        // here either.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=?").arg(kind.lineTable), {red.orderNo}), c.storedLines);
    }
}

// The refusals of the states, read from the database.
TEST_P(PaymentTypeTest, StateRefusals)
{
    PaymentInput input;
    input.partnerNo = QStringLiteral("S1");
    // Type 5 is accepted without lines, so the states can be tested with no document to settle.
    input.payType = 5;
    input.rePayType = kAccount;
    input.amount = Currency::fromDouble(10);
    const QString approvedAtOnce = createPayment(SupplierPayment(), input);
    ASSERT_TRUE(run(SupplierPayment(), approvedAtOnce, documents::StepKind::Approve));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPay WHERE OrderNo=? AND CheckFlag=1"), {approvedAtOnce}), 1);
    const QString number = createPayment(SupplierPayment(), input);
    // Hides the fixture method of the same name from here on and fixes the kind and the payment
    // number; the qualified call inside is needed to reach the hidden method.
    const auto run = [&](documents::StepKind step) { return MoneyDocumentTest::run(SupplierPayment(), number, step); };
    // The steps below build on each other: saved, approved, reversed. Each refusal is asked for
    // while the payment is in the state that causes it, so moving a line changes which message is
    // due.
    EXPECT_EQ(run(documents::StepKind::UnApprove).refusal, QStringLiteral("该单未审核，不能反审核。"));
    ASSERT_TRUE(run(documents::StepKind::Approve));
    EXPECT_EQ(run(documents::StepKind::Approve).refusal, QStringLiteral("该单已审核，不能再次审核。"));
    // Taken while the payment stands approved. The closing comparison must find a difference,
    // which shows that the reversal did post something.
    const test::LedgerSnapshot approved = test::TakeLedgerSnapshot(conn());
    ASSERT_TRUE(run(documents::StepKind::Red));
    EXPECT_EQ(run(documents::StepKind::Red).refusal, QStringLiteral("该单已冲红，不能再次冲红。"));
    // The payment is approved and reversed at this point, and the message must name the reversal.
    EXPECT_EQ(run(documents::StepKind::UnApprove).refusal, QStringLiteral("该单已冲红，不能反审核。"));
    EXPECT_NE(test::TakeLedgerSnapshot(conn()), approved);
}

// Two payments saved while a document was open, approved one after the other: the second is
// refused once it would settle more than is still open (paid and written off, in magnitude),
// naming the document, and posts nothing; one that settles the rest goes through. Receipts,
// returns and expenses of both sides alike.
TEST_P(PaymentTypeTest, SettlingMoreThanIsOpenIsRefused)
{
    // Each case pairs a document of 30 with two payments, given as paid and written-off parts.
    struct Case {
        const char* name;
        bool purchase;
        int tableType;           // 1 a receipt or delivery, 2 an expense
        int inOutType;           // of a receipt or delivery: 2 a return, whose amount due is negative
        const char* expenseType; // of an expense
        double first[2];         // NowCollated, Adjust
        double second[2];
        // Whether the second approval goes through. The first one has to succeed in all cases.
        bool secondDone;
        // Paid plus written off after both attempts: the first payment alone when the second is
        // refused, the sum when it is done.
        const char* settledAfter;
    };
    // Parts of 20 and 10 reach exactly 30 and pass, so the limit itself is allowed. After 25 paid
    // and 5 written off nothing is open, and writing off 1 more is refused. A return owes -30, and
    // a second -30 would make -60, which is too much in magnitude. The own-cost expense has
    // nothing open, so a payment of 0 passes and one of 5 does not.
    const Case cases[] = {
        {"ReceiptSettledTwice", true, 1, 1, "", {30, 0}, {30, 0}, false, "30.0000"},
        {"DeliverySettledTwice", false, 1, 1, "", {30, 0}, {30, 0}, false, "30.0000"},
        {"ReceiptInTwoParts", true, 1, 1, "", {20, 0}, {10, 0}, true, "30.0000"},
        {"DeliveryWrittenOffThenMore", false, 1, 1, "", {25, 5}, {0, 1}, false, "30.0000"},
        {"ReturnRefundedTwice", true, 1, 2, "", {-30, 0}, {-30, 0}, false, "-30.0000"},
        {"SupplierAdvancedExpenseTwice", true, 2, 1, "对方垫付", {30, 0}, {30, 0}, false, "30.0000"},
        {"CustomerExpenseWeAdvancedTwice", false, 2, 1, "我方垫付", {30, 0}, {30, 0}, false, "30.0000"},
        {"OwnCostExpenseOwesNothing", true, 2, 1, "自营费用", {0, 0}, {5, 0}, false, "0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaymentKind& kind = c.purchase ? SupplierPayment() : CustomerReceipt();
        const QString partner = c.purchase ? QStringLiteral("S1") : QStringLiteral("C1");
        const QString paid = QLatin1String(c.name);
        if (c.tableType == 1)
            addStockDocument(c.purchase, paid, partner, 30, c.inOutType);
        else
            addExpense(c.purchase, paid, partner, QString::fromUtf8(c.expenseType), 30);
        // Both are saved before either is approved, so the document is still fully open at each
        // save. What refuses the second payment is therefore the check made at approval.
        const QString first = settling(c.purchase, paid, c.tableType, c.first[0], c.first[1]);
        const QString second = settling(c.purchase, paid, c.tableType, c.second[0], c.second[1]);
        const documents::StepResult firstDone = run(kind, first, documents::StepKind::Approve);
        ASSERT_TRUE(firstDone) << firstDone.errorText.toStdString();
        // Taken between the two approvals, so it holds the effect of the first and a refused
        // second must leave it unchanged.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult secondDone = run(kind, second, documents::StepKind::Approve);
        EXPECT_EQ(bool(secondDone), c.secondDone) << secondDone.errorText.toStdString();
        // Checked for both outcomes: 30 after a refusal means that nothing was added, 30 after
        // parts of 20 and 10 means that both were.
        EXPECT_EQ(settled(c.purchase, c.tableType, paid), QLatin1String(c.settledAfter));
        if (!c.secondDone) {
            EXPECT_EQ(secondDone.refusal, QStringLiteral("本次结算超过单据【%1】的未结金额，不能审核。").arg(paid));
            EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
            // The refused payment remains, but its header must not be marked as approved.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND CheckFlag=1").arg(kind.headerTable), {second}), 0);
        }
    }
}

// A payment saved while its document stood approved is refused once the document is no longer
// there to settle: un-approved, reversed, a red copy or deleted since; nothing is posted.
TEST_P(PaymentTypeTest, SettledDocumentNoLongerStanding)
{
    // The change is an SQL statement without its WHERE clause, which is appended when it runs. In
    // the message %1 stands for the document's number, not for the table.
    struct Case {
        const char* name;
        bool purchase;
        const char* change; // %1 the document's table
        const char* message;
    };
    // Reversal shows in two different flags: HasRed on the document that was reversed and RedFlag
    // on the red copy. Either one has to give the same message.
    const Case cases[] = {
        {"ReceiptUnApproved", true, "UPDATE %1 SET CheckFlag=0, CheckMan=''", "单据【%1】未审核，不能结算。"},
        {"DeliveryUnApproved", false, "UPDATE %1 SET CheckFlag=0, CheckMan=''", "单据【%1】未审核，不能结算。"},
        {"ReceiptReversed", true, "UPDATE %1 SET HasRed=1", "单据【%1】已冲红，不能结算。"},
        {"DeliveryRedCopy", false, "UPDATE %1 SET RedFlag=1", "单据【%1】已冲红，不能结算。"},
        {"ReceiptDeleted", true, "DELETE FROM %1", "单据【%1】不存在，不能结算。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaymentKind& kind = c.purchase ? SupplierPayment() : CustomerReceipt();
        const QString paid = QLatin1String(c.name);
        addStockDocument(c.purchase, paid, c.purchase ? QStringLiteral("S1") : QStringLiteral("C1"), 30);
        const QString payment = settling(c.purchase, paid, 1, 30, 0);
        // Runs after the payment was saved, as a direct change to the document's row; the payment
        // and its line stay as they were and still name that document.
        conn().execute(QString::fromUtf8(c.change).arg(kind.side->ledger->stockTable) + QStringLiteral(" WHERE OrderNo=?"), {paid});
        // Taken after the change above, so that the change is not mistaken for something the
        // refused approval posted.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult refused = run(kind, payment, documents::StepKind::Approve);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.refusal, QString::fromUtf8(c.message).arg(paid));
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND CheckFlag=1").arg(kind.headerTable), {payment}), 0);
    }
}

// Six payments, each saved while the receipt of 30 was open and settling all of it, approved by
// six workstations at once: one is done, the others are refused, and the receipt, the supplier's
// payable and the account have moved by 30 once.
TEST_P(PaymentTypeTest, SixPaymentsOfOneReceiptAtOnce)
{
    constexpr int kWorkstations = 6;
    addStockDocument(true, QStringLiteral("R1"), QStringLiteral("S1"), 30);
    QStringList payments;
    // All six are saved in turn before any approval starts, so each one asks for the full 30 of
    // the same receipt.
    for (int i = 0; i < kWorkstations; ++i)
        payments << settling(true, QStringLiteral("R1"), 1, 30, 0);
    const QString needPay = QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'");
    const QString account = QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?");
    const Currency needBefore = db::moneyFromDatabase(conn().scalar(needPay));
    const Currency accountBefore = db::moneyFromDatabase(conn().scalar(account, {kAccount}));
    // Each attempt approves its own payment through the connection passed to it, not through the
    // fixture's. The payment list is complete before the attempts start and is just read by index
    // inside them.
    const test::TriedAtOnce tried = test::TryAtOnce(scratch().params(), kWorkstations, [&](int w, db::Connection& c) {
        return documents::DocumentService(c, options, user, SupplierPayment()).Approve(payments[w]);
    });
    EXPECT_EQ(tried.done, 1);
    // Comparing the joined list requires exactly five refusals with this one text. An attempt that
    // ended in some other error would leave the list short and fail here, with the collected
    // errors printed.
    EXPECT_EQ(tried.refusals.join(QLatin1Char('\n')).toStdString(),
              QStringList(kWorkstations - 1, QStringLiteral("本次结算超过单据【R1】的未结金额，不能审核。"))
                  .join(QLatin1Char('\n'))
                  .toStdString())
        << tried.errors.join(QLatin1Char('\n')).toStdString();
    // Thirty, not sixty or more: a lost update or a second posting would show in the receipt or in
    // one of the two differences below.
    EXPECT_EQ(settled(true, 1, QStringLiteral("R1")), QStringLiteral("30.0000"));
    EXPECT_EQ(db::moneyFromDatabase(conn().scalar(needPay)) - needBefore, Currency::fromDouble(-30));
    EXPECT_EQ(db::moneyFromDatabase(conn().scalar(account, {kAccount})) - accountBefore, Currency::fromDouble(-30));
}

// The checks of a save, each in its turn.
TEST_P(PaymentTypeTest, ValidationRefusals)
{
    addStockDocument(true, QStringLiteral("R1"), QStringLiteral("S1"), 150);
    // Each case spoils one thing in an otherwise valid payment. An empty message means that the
    // save must succeed: type 3 without an account is accepted, while the default type without one
    // is refused.
    struct Case {
        const char* name;
        std::function<void(PaymentInput&)> change;
        QString message;
    } cases[] = {
        {"NoSupplier", [](PaymentInput& p) { p.partnerNo.clear(); }, QStringLiteral("【供应商】不能为空！")},
        {"NoPayType", [](PaymentInput& p) { p.payType = 0; }, QStringLiteral("【付款类型】不能为空！")},
        {"NoAccount", [](PaymentInput& p) { p.rePayType.clear(); }, QStringLiteral("【结算帐户】不能为空！")},
        {"NoLines", [](PaymentInput& p) { p.lines.clear(); }, QStringLiteral("单据明细不能为空！")},
        {"TotalDiffers", [](PaymentInput& p) { p.amount = Currency::fromDouble(101); }, QStringLiteral("付款金额必须与付款明细的总金额相等！")},
        {"OffsetNeedsNoAccount", [](PaymentInput& p) { p.payType = 3;
                                         p.rePayType.clear(); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so a change made by one case cannot reach the next. Header and
        // line both say 100, which is why an amount of 101 alone triggers the refusal about the
        // total.
        PaymentInput input;
        input.partnerNo = QStringLiteral("S1");
        input.rePayType = kAccount;
        input.amount = Currency::fromDouble(100);
        input.lines = {{QStringLiteral("R1"), 1, Currency::fromDouble(100), Currency()}};
        c.change(input);
        // Counted before the save, because a successful case adds a row that later cases must not
        // mistake for their own.
        const int stored = count(QStringLiteral("SELECT COUNT(*) FROM JHPay"));
        // A refused save arrives as an exception. Should a case that expects a refusal be saved
        // after all, the check for an empty message fails; an exception of another type is not
        // caught here.
        try {
            createPayment(SupplierPayment(), input);
            EXPECT_TRUE(c.message.isEmpty());
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPay")), stored + 1);
        } catch (const documents::DocumentRefused& refused) {
            EXPECT_EQ(refused.text(), c.message);
            // The refusal must leave no payment header behind.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPay")), stored);
        }
    }
}

// Automatic allocation spreads the amount over the open amounts in line order, exactly in
// Currency: 100 over 60 and 70 gives 60 and 40; 200 leaves 70 unallocated; 1.1 over 0.1, 1.0 and
// 5 leaves nothing for the third line (binary fractions would leave it 2.2e-16).
TEST(AutoAllocate, SpreadsInLineOrder)
{
    // The open amount of a line is what it needs less what was paid before. With 80 needed and 45
    // paid, 35 is open; an amount of 50 fills that and leaves 15 for the second line. Negative
    // amounts work alike: -50 over -30 and -40 with -10 already settled gives -30 and -20.
    struct Case {
        const char* name;
        double amount;
        QList<std::pair<double, double>> open; // NeedPayAmount, RealPayAmount
        QList<double> collated;
        // What could not be placed, as returned by the allocation: 200 over 60 and 70 returns 70.
        double rest;
    } cases[] = {
        {"Covers60Then40", 100, {{60, 0}, {70, 0}}, {60, 40}, 0},
        {"MoreThanOpen", 200, {{60, 0}, {70, 0}}, {60, 70}, 70},
        {"PartlySettledBefore", 50, {{80, 45}, {30, 0}}, {35, 15}, 0},
        {"NegativeOpenAmounts", -50, {{-30, 0}, {-40, -10}}, {-30, -20}, 0},
        {"FractionsExact", 1.1, {{0.1, 0}, {1.0, 0}, {5, 0}}, {0.1, 1.0, 0}, 0},
        {"ZeroAfterTie", 60, {{60, 0}, {70, 0}}, {60, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data::DataSet lines;
        // A data set with its own columns and no database behind it, which is why this is a plain
        // TEST and not run per backend.
        lines.openLocal({{QStringLiteral("PayOrderNo"), data::FieldType::Text},
                         {QStringLiteral("NeedPayAmount"), data::FieldType::Double},
                         {QStringLiteral("RealPayAmount"), data::FieldType::Double},
                         {QStringLiteral("NowCollated"), data::FieldType::Double},
                         {QStringLiteral("Adjust"), data::FieldType::Double},
                         {QStringLiteral("Amount"), data::FieldType::Double}});
        int n = 0;
        for (const auto& [need, real] : c.open) {
            lines.append();
            lines.setValue(QStringLiteral("PayOrderNo"), QStringLiteral("D%1").arg(++n));
            lines.setValue(QStringLiteral("NeedPayAmount"), need);
            lines.setValue(QStringLiteral("RealPayAmount"), real);
            lines.setValue(QStringLiteral("Adjust"), 0.0);
            lines.post();
        }
        lines.append(); // a blank line is left alone
        lines.post();
        // Writes the shares into the lines themselves and returns the remainder.
        const Currency rest = AutoAllocate(lines, Currency::fromDouble(c.amount));
        EXPECT_EQ(rest, Currency::fromDouble(c.rest));
        for (int row = 0; row < c.collated.size(); ++row) {
            // Compared for equality without a tolerance, so 0.1 has to come back as precisely the
            // double 0.1.
            EXPECT_EQ(lines.valueAt(row, lines.fieldIndex(QStringLiteral("NowCollated"))).toDouble(), c.collated[row]) << row;
            EXPECT_EQ(lines.valueAt(row, lines.fieldIndex(QStringLiteral("Amount"))).toDouble(), c.collated[row]) << row;
        }
        // The last row is the blank one. Its share must stay null; a written zero would mean that
        // the allocation had touched it.
        EXPECT_TRUE(lines.valueAt(lines.recordCount() - 1, lines.fieldIndex(QStringLiteral("NowCollated"))).isNull());
    }
}

// The chosen documents become lines with their open amount (the amount due when nothing was
// settled before), each document once.
TEST(OutstandingRows, BecomeLinesOnce)
{
    data::DataSet list;
    list.openLocal({{QStringLiteral("PDOrderNo"), data::FieldType::Text},
                    {QStringLiteral("TableType"), data::FieldType::Integer},
                    {QStringLiteral("NeedPayAmount"), data::FieldType::Double},
                    {QStringLiteral("RealPayAmount"), data::FieldType::Double}});
    // X1 has a null settled amount where R2 has a zero, so both forms of an unsettled document are
    // present.
    const QList<std::tuple<QString, int, double, QVariant>> documents{
        {QStringLiteral("R1"), 1, 100.0, 40.0}, {QStringLiteral("X1"), 2, -30.0, QVariant()}, {QStringLiteral("R2"), 1, 80.0, 0.0}};
    for (const auto& [number, type, need, settled] : documents) {
        list.append();
        list.setValue(QStringLiteral("PDOrderNo"), number);
        list.setValue(QStringLiteral("TableType"), type);
        list.setValue(QStringLiteral("NeedPayAmount"), need);
        list.setValue(QStringLiteral("RealPayAmount"), settled);
        list.post();
    }
    const QList<data::FieldDef> lineFields{{QStringLiteral("PayOrderNo"), data::FieldType::Text},
                                           {QStringLiteral("TableType"), data::FieldType::Integer},
                                           {QStringLiteral("NeedPayAmount"), data::FieldType::Double},
                                           {QStringLiteral("NowCollated"), data::FieldType::Double},
                                           {QStringLiteral("Adjust"), data::FieldType::Double}};
    data::DataSet chosen;
    chosen.openLocal(lineFields);
    // Appends the rows at indexes 0 and 1. R1 needs 100 and has 40 settled, so it proposes 60; X1
    // has null settled and proposes its full -30.
    AppendOutstandingRows(list, {0, 1}, chosen);
    ASSERT_EQ(chosen.recordCount(), 2);
    EXPECT_EQ(chosen.valueAt(0, chosen.fieldIndex(QStringLiteral("NowCollated"))).toDouble(), 60.0);
    EXPECT_EQ(chosen.valueAt(1, chosen.fieldIndex(QStringLiteral("NowCollated"))).toDouble(), -30.0);
    EXPECT_EQ(chosen.valueAt(1, chosen.fieldIndex(QStringLiteral("TableType"))).toInt(), 2);

    data::DataSet lines;
    lines.openLocal(lineFields);
    // Returns the numbers that were turned down because the lines already hold them, so an empty
    // result means that both were added.
    EXPECT_TRUE(AddPickedLines(chosen, lines).isEmpty());
    data::DataSet again;
    again.openLocal(lineFields);
    // The second choice overlaps the first in X1. That one is reported and not added, while R2
    // still goes in, which makes 2 + 1 = 3 lines.
    AppendOutstandingRows(list, {1, 2}, again);
    EXPECT_EQ(AddPickedLines(again, lines), QStringList{QStringLiteral("X1")});
    EXPECT_EQ(lines.recordCount(), 3);
}

// The outstanding documents of a partner: approved, neither red nor reversed, not settled in
// full, in the date range; a number and a partner key with quotes or LIKE marks stay values.
TEST_P(PaymentTypeTest, OutstandingDocuments)
{
    // R1 and the return R%4 should be found. R3 belongs to another supplier, OLD is dated before
    // the range, and R2 is paid in full by the update below.
    addStockDocument(true, QStringLiteral("R1"), QStringLiteral("S1"), 100);
    addStockDocument(true, QStringLiteral("R2"), QStringLiteral("S1"), 100);
    addStockDocument(true, QStringLiteral("R3"), QStringLiteral("S2"), 100);
    addStockDocument(true, QStringLiteral("R%4"), QStringLiteral("S1"), 40, 2);
    addStockDocument(true, QStringLiteral("OLD"), QStringLiteral("S1"), 100, 1, QStringLiteral("2026-10-01 09:00:00"));
    conn().execute(QStringLiteral("UPDATE CKJHCheck SET PayAmount=100 WHERE OrderNo='R2'"));
    // The type of X1 has a leading blank and must still be recognised: an expense advanced by us
    // counts against the supplier, hence -30 in the result. X2 is an own-cost expense that owes
    // nothing, so it must not be listed.
    conn().execute(QStringLiteral("INSERT INTO JHExpense (OrderNo, OrderDate, SupplierNo, ExpenseType, CollateType, Amount, PayAmount, "
                                  "AdjustAmount, CheckFlag) VALUES ('X1', '2026-12-11', 'S1', ' 我方垫付', 0, 30, 0, 0, 1), "
                                  "('X2', '2026-12-11', 'S1', '自营费用', 0, 30, 0, 0, 1)"));
    // The select is read through the connection as module SQL; the condition is put behind it
    // after a "where", so that text must not end in a clause of its own.
    const QString sql = metadata::OpenModuleSql(conn(), QStringLiteral("SQLSelectPayDetail"));
    const auto numbers = [&](const QString& partner, const QString& number) {
        data::DataSet list;
        list.open(conn(), sql + QStringLiteral(" where ")
                              + OutstandingCondition(SupplierPayment(), OpenDocumentsCondition(), partner, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"), number)
                              );
        QStringList found;
        for (int row = 0; row < list.recordCount(); ++row)
            found << list.valueAt(row, list.fieldIndex(QStringLiteral("PDOrderNo"))).toString() + QLatin1Char('=')
                         + db::moneyFromDatabase(list.valueAt(row, list.fieldIndex(QStringLiteral("NeedPayAmount")))).toString(0);
        // Sorted because the query's own row order is not part of the test. The percent sign sorts
        // before digits, so R%4 comes ahead of R1.
        found.sort();
        return found;
    };
    EXPECT_EQ(numbers(QStringLiteral("S1"), QString()), (QStringList{"R%4=-40", "R1=100", "X1=-30"}));
    // As a wildcard the percent sign would match R1 and X1 as well; taken literally it is found
    // just in R%4.
    EXPECT_EQ(numbers(QStringLiteral("S1"), QStringLiteral("%")), QStringList{"R%4=-40"});
    // Were the quote to end the literal, the OR would let in rows of other partners. As a plain
    // value it names no supplier, so nothing is found.
    EXPECT_EQ(numbers(QStringLiteral("S1' OR '1'='1"), QString()), QStringList());
    EXPECT_EQ(numbers(QStringLiteral("S1"), QStringLiteral("1' OR '1'='1")), QStringList());
}

// Supplies the parameters for the TEST_P tests above, which would have nothing to run with
// otherwise. The two plain TEST groups do not depend on it.
LUMORA_INSTANTIATE_BACKENDS(PaymentTypeTest);

} // namespace
