/*
 * Checks what approving, un-approving and reversing an expense does to the partner's balance, the
 * settlement account and the generated payment, on the purchase and the sales side. A table of
 * cases drives the main test: each case stores a pending expense, notes the figures, approves and
 * un-approves it, then approves it again and reverses it, comparing with the same starting
 * figures. The other two tests cover refusals, which reach the caller as a step result once a
 * document is stored and as a DocumentRefused exception while it is being saved. The ExpenseTest
 * helpers pick partner, tables and columns from the expense kind, so one test body serves both
 * sides.
 */
#include <gtest/gtest.h>

#include <functional>

#include "documents/state/DocumentState.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/trade/payments/MoneyFixture.h"
#include "trade/expenses/ExpenseService.h"

using namespace lumora;
using namespace lumora::trade;

namespace {

// The account named as rePayType when storing is also the one account() reads, so the two must
// stay the same for the expected account moves to hold.
const QString kAccount = QStringLiteral("00000002");

// Expenses through their services on both sides.
class ExpenseTest : public test::MoneyDocumentTest {
protected:
    // Splits the amount over two items, 40 and 60 for the default 100, so the stored header amount
    // has to be a sum of lines. The account is filled in even when settle is false; the unsettled
    // cases therefore also show that an account alone moves no money.
    QString create(const ExpenseKind& kind, const QString& type, bool settle, double amount = 100)
    {
        ExpenseInput input;
        input.partnerNo = kind.side->purchase() ? QStringLiteral("S1") : QStringLiteral("C1");
        input.expenseType = type;
        input.settleNow = settle;
        input.rePayType = kAccount;
        input.lines = {{QStringLiteral("E1"), Currency::fromDouble(amount * 0.4), QString()},
                       {QStringLiteral("E2"), Currency::fromDouble(amount * 0.6), QString()}};
        return createExpense(kind, input);
    }
    // The side's ledger names the balance column, so the same query reads S1's figure for a
    // purchase expense and C1's for a sales expense.
    QString balance(const ExpenseKind& kind)
    {
        return money(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                         .arg(kind.side->ledger->balanceColumn, kind.side->partnerTable, kind.side->partnerColumn),
                     {kind.side->purchase() ? QStringLiteral("S1") : QStringLiteral("C1")});
    }
    QString account() { return money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?"), {kAccount}); }
};

// Amounts are text with four decimals because they are compared with formatted figures, not with
// numbers.
struct ExpenseCase {
    const char* name;
    bool purchase;
    const char* type;
    bool settle;
    const char* balance;  // the partner's payable or receivable after approval (from 0)
    const char* account;  // the account's move
    const char* generated; // the generated payment's Amount, "" when none
    const char* ending;    // the end of its memo
};

// The signs mirror between the sides: an expense the partner advanced moves a supplier's balance
// by 100 and a customer's by -100. Once settled the balance stays put and the account moves
// instead, by -100 on both sides, while the generated payment is 100 for the supplier and -100 for
// the customer. Own cost moves nothing and generates nothing, settled or not. One type is written
// with spaces around it and must post like the plain one.
const ExpenseCase kCases[] = {
    {"PurchasePartnerAdvanced", true, "对方垫付", false, "100.0000", "0.0000", "", ""},
    {"PurchaseWeAdvanced", true, "我方垫付", false, "-100.0000", "0.0000", "", ""},
    {"PurchaseOwnCost", true, "自营费用", false, "0.0000", "0.0000", "", ""},
    {"PurchasePartnerAdvancedSettled", true, "对方垫付", true, "0.0000", "-100.0000", "100.0000", "》对方垫付的<结款>方式生成"},
    {"PurchaseWeAdvancedSettled", true, " 我方垫付 ", true, "0.0000", "100.0000", "-100.0000", "》我方垫付的<结款>方式生成"},
    {"PurchaseOwnCostSettled", true, "自营费用", true, "0.0000", "0.0000", "", ""},
    {"SalesPartnerAdvanced", false, "对方垫付", false, "-100.0000", "0.0000", "", ""},
    {"SalesWeAdvanced", false, "我方垫付", false, "100.0000", "0.0000", "", ""},
    {"SalesPartnerAdvancedSettled", false, "对方垫付", true, "0.0000", "-100.0000", "-100.0000", "》对方垫付的<结款>方式生成"},
    {"SalesWeAdvancedSettled", false, "我方垫付", true, "0.0000", "100.0000", "100.0000", "》我方付垫付<结款>方式生成"},
    {"SalesOwnCostSettled", false, "自营费用", true, "0.0000", "0.0000", "", ""},
};

// Every expense type, settled at once or not, on both sides: approval moves the partner's balance
// or generates the approved payment and moves the account; un-approval and red reversal leave every
// figure as before; the reversal of a settled expense stores a red payment of the negated amount.
TEST_P(ExpenseTest, TypesPostAndTakeBack)
{
    for (const ExpenseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ExpenseKind& kind = c.purchase ? PurchaseExpense() : SalesExpense();
        const QString payTable = kind.side->ledger->payTable;
        const QString number = create(kind, QString::fromUtf8(c.type), c.settle);
        EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(kind.headerTable), {number}), "100.0000");
        // Taken after the expense is stored but before approval, and anew for each case, so the
        // comparison covers only what the steps themselves post.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const QString balanceBefore = balance(kind);
        const QString accountBefore = account();
        // Gives the difference in the table's format: a balance going from 100.0000 to 0.0000
        // yields -100.0000.
        const auto moved = [](const QString& now, const QString& was) {
            return (Currency::fromDouble(now.toDouble()) - Currency::fromDouble(was.toDouble())).toString(4);
        };
        // Runs twice per case against the same starting figures, so the second run would also show
        // anything the un-approval left behind. It must return void, as ASSERT_TRUE leaves with a
        // bare return.
        const auto approve = [&] {
            const documents::StepResult approved = run(kind, number, documents::StepKind::Approve);
            ASSERT_TRUE(approved) << approved.errorText.toStdString();
            EXPECT_EQ(moved(balance(kind), balanceBefore), QLatin1String(c.balance));
            EXPECT_EQ(moved(account(), accountBefore), QLatin1String(c.account));
            const QString link =
                conn()
                    .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(kind.side->payLinkColumn, kind.headerTable), {number})
                    .toString();
            // Both directions are checked: the expense links to no payment, and no payment names
            // the expense.
            if (QLatin1String(c.generated).isEmpty()) {
                EXPECT_TRUE(link.isEmpty());
                EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=?").arg(payTable), {number}), 0);
                return;
            }
            // Asking for the link and BillOrderNo together means the row is found only if expense
            // and payment point at each other.
            EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=? AND BillOrderNo=? AND CheckFlag=1 AND PayType=1")
                                .arg(payTable),
                            {link, number}),
                      QLatin1String(c.generated));
            EXPECT_EQ(money(QStringLiteral("SELECT NowCollated FROM %1 WHERE OrderNo=? AND PayOrderNo=? AND TableType=2")
                                .arg(kind.side->ledger->payLineTable),
                            {link, number}),
                      QLatin1String(c.generated));
            // The ending taken from the table starts with the bracket that closes the document
            // number.
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Memo FROM %1 WHERE OrderNo=?").arg(payTable), {link}).toString(),
                      QStringLiteral("由") + kind.memoWord + QStringLiteral("《") + number + QString::fromUtf8(c.ending));
            // The settled amount on the expense is positive even where the generated payment is
            // -100.
            EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM %1 WHERE OrderNo=?").arg(kind.headerTable), {number}), "100.0000");
        };
        approve();
        const documents::StepResult undone = run(kind, number, documents::StepKind::UnApprove);
        ASSERT_TRUE(undone) << undone.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        // Un-approval removes the generated payment altogether; the approval below has to generate
        // another.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=?").arg(payTable), {number}), 0);

        approve();
        const documents::StepResult red = run(kind, number, documents::StepKind::Red);
        ASSERT_TRUE(red) << red.errorText.toStdString();
        // The reversed expense keeps what was settled on it; its red copy carries the negation.
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        if (c.settle && !QLatin1String(c.generated).isEmpty()) {
            EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM %1 WHERE OrderNo=?").arg(kind.headerTable), {red.orderNo}), "-100.0000");
        }
        // red.orderNo is the number of the new red copy, while number still means the expense it
        // reverses.
        EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=? AND RedFlag=1").arg(kind.headerTable), {red.orderNo}),
                  "-100.0000");
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=?").arg(kind.lineTable), {red.orderNo}), 2);
        if (!QLatin1String(c.generated).isEmpty()) {
            // Reversal, unlike un-approval, keeps the first payment, marked as reversed, and
            // stores a red one under the red copy's number. The memo of that red payment names
            // either the copy or the reversed expense, depending on the kind.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND HasRed=1").arg(payTable), {number}), 1);
            const QString redMemo = QStringLiteral("由冲红") + kind.memoWord + QStringLiteral("《")
                                    + (kind.redMemoNamesCopy ? red.orderNo : number) + QString::fromUtf8(c.ending);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillOrderNo=? AND RedFlag=1 AND Memo=?").arg(payTable),
                            {red.orderNo, redMemo}),
                      1);
        }
    }
}

// An expense on account that a payment settled in part cannot be un-approved; nothing changes.
// A settled expense's generated payment is taken back by the expense only. Approving twice and
// reversing twice are refused; lines without an expense item do not count.
TEST_P(ExpenseTest, Refusals)
{
    const ExpenseKind& kind = PurchaseExpense();
    const QString open = create(kind, QStringLiteral("对方垫付"), false);
    ASSERT_TRUE(run(kind, open, documents::StepKind::Approve));
    EXPECT_EQ(run(kind, open, documents::StepKind::Approve).refusal, QStringLiteral("该单已审核，不能再次审核。"));
    PaymentInput payment;
    payment.partnerNo = QStringLiteral("S1");
    payment.rePayType = kAccount;
    payment.amount = Currency::fromDouble(30);
    // Pays 30 of the expense's 100, enough to block its un-approval.
    payment.lines = {{open, 2, Currency::fromDouble(30), Currency()}};
    const QString paymentNo = createPayment(SupplierPayment(), payment);
    ASSERT_TRUE(run(SupplierPayment(), paymentNo, documents::StepKind::Approve));
    EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM JHExpense WHERE OrderNo=?"), {open}), "30.0000");
    const test::LedgerSnapshot paid = test::TakeLedgerSnapshot(conn());
    EXPECT_EQ(run(kind, open, documents::StepKind::UnApprove).refusal, QStringLiteral("该单已结款，不能反审核。"));
    EXPECT_TRUE(test::SameFigures(paid, test::TakeLedgerSnapshot(conn())));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHExpense WHERE OrderNo=? AND CheckFlag=1"), {open}), 1);

    ExpenseInput settledInput;
    settledInput.partnerNo = QStringLiteral("S1");
    settledInput.settleNow = true;
    settledInput.rePayType = kAccount;
    settledInput.lines = {{QStringLiteral("E1"), Currency::fromDouble(12.5), QString()}};
    const QString settled = createExpense(kind, settledInput);
    ASSERT_TRUE(run(kind, settled, documents::StepKind::Approve));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHExpense WHERE OrderNo=? AND CheckFlag=1"), {settled}), 1);
    const QString generated =
        conn().scalar(QStringLiteral("SELECT JHPayOrderNO FROM JHExpense WHERE OrderNo=?"), {settled}).toString();
    // Taken with the payment in place, so both refused steps on it must leave these figures alone.
    const test::LedgerSnapshot approved = test::TakeLedgerSnapshot(conn());
    EXPECT_FALSE(run(SupplierPayment(), generated, documents::StepKind::UnApprove));
    EXPECT_FALSE(run(SupplierPayment(), generated, documents::StepKind::Red));
    EXPECT_TRUE(test::SameFigures(approved, test::TakeLedgerSnapshot(conn())));
    ASSERT_TRUE(run(kind, settled, documents::StepKind::Red));
    EXPECT_EQ(run(kind, settled, documents::StepKind::Red).refusal, QStringLiteral("该单已冲红，不能再次冲红。"));

    // The line has an amount but no item, so it is dropped and the expense counts as having no
    // lines.
    ExpenseInput blank;
    blank.partnerNo = QStringLiteral("S1");
    blank.lines = {{QString(), Currency::fromDouble(5), QString()}};
    try {
        createExpense(kind, blank);
        ADD_FAILURE() << "an expense without items was stored";
    } catch (const documents::DocumentRefused& refused) {
        EXPECT_EQ(refused.text(), QStringLiteral("单据明细不能为空！"));
    }
    // An item number that is filled in but unknown does count as a line, hence the different
    // message.
    ExpenseInput unknownItem = blank;
    unknownItem.lines = {{QStringLiteral("NOITEM"), Currency::fromDouble(5), QString()}};
    try {
        createExpense(kind, unknownItem);
        ADD_FAILURE() << "an expense of an unknown item was stored";
    } catch (const documents::DocumentRefused& refused) {
        EXPECT_EQ(refused.text(), QStringLiteral("【费用项目】不存在！"));
    }
    // The item is valid here, leaving the missing account as the reason for refusal.
    ExpenseInput noAccount = blank;
    noAccount.lines = {{QStringLiteral("E1"), Currency::fromDouble(5), QString()}};
    noAccount.settleNow = true;
    try {
        createExpense(kind, noAccount);
        ADD_FAILURE() << "a settled expense without account was stored";
    } catch (const documents::DocumentRefused& refused) {
        EXPECT_EQ(refused.text(), QStringLiteral("结款时，请选择结算帐户！"));
    }
}

// Where numbers are typed (mode 2), an expense and a payment saved without a window without their
// number are refused as the window refuses them, storing nothing; a settled expense without items
// or account is refused for its lines first.
TEST_P(ExpenseTest, SavedWithoutAWindow)
{
    options.GetBillType = 2;
    // Returns an empty text when the save succeeds, so an unexpected success fails the comparison.
    const auto refusal = [](const std::function<QString()>& save) {
        try {
            save();
        } catch (const documents::DocumentRefused& refused) {
            return refused.text();
        }
        return QString();
    };
    EXPECT_EQ(refusal([&] { return create(PurchaseExpense(), kPartnerAdvanced, false); }), QString::fromUtf8("【单据编号】不能为空！"));
    PaymentInput payment;
    payment.partnerNo = QStringLiteral("C1");
    payment.payType = 5;
    payment.rePayType = kAccount;
    payment.amount = Currency::fromDouble(10);
    EXPECT_EQ(refusal([&] { return createPayment(CustomerReceipt(), payment); }), QString::fromUtf8("【单据编号】不能为空！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHExpense")) + count(QStringLiteral("SELECT COUNT(*) FROM XSReceive")), 0);

    // Lines, account and number are all missing, and the message about the lines must win.
    ExpenseInput neither;
    neither.partnerNo = QStringLiteral("S1");
    neither.settleNow = true;
    EXPECT_EQ(refusal([&] { return createExpense(PurchaseExpense(), neither); }), QStringLiteral("单据明细不能为空！"));
}

// Parameterized tests run only once instantiated, so this line is what makes the cases above
// execute.
LUMORA_INSTANTIATE_BACKENDS(ExpenseTest);

} // namespace
