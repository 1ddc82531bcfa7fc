/*
 * Saves cash documents without a window, runs them through approval, un-approval and red reversal,
 * and compares the account balances and the ledger before and after. The test bodies share one
 * pattern: take a snapshot, act through a DocumentService, then check the returned step, the
 * stored flags and the snapshot again. Documents are written by SaveNewCashDocument, whose
 * returned number is the handle for the later steps. Expense and income documents carry their
 * account in the header, bank documents carry two accounts on the line, and the inputs differ
 * accordingly.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "documents/service/DocumentService.h"
#include "documents/state/DocumentState.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "stock/cash/CashDocuments.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"

using namespace lumora;
using namespace lumora::stock::cash;

namespace {

// Settlement accounts of the account set ("00000001" cash, "00000002" bank) and one more.
const QString kA = QStringLiteral("00000001");
const QString kB = QStringLiteral("00000002");
const QString kC = QStringLiteral("00000009");
const QStringList kAccounts{kA, kB, kC};

// Goes through double, as the expected balances do, and ends in a Currency, so sums are made on
// exact money rather than on doubles.
Currency money(const char* text)
{
    return Currency::fromDouble(QString::fromLatin1(text).toDouble());
}

// Works on the text, so the total has to be positive and written with four decimals: "300.0000"
// gives "-300.0000".
QString negated(const char* total)
{
    return QStringLiteral("-") + QString::fromLatin1(total);
}

// An expense or income line: it names an item and leaves both accounts empty, since the account
// stands in the header.
CashLineInput item(const char* expenseNo, const char* amount)
{
    return {QLatin1String(expenseNo), {}, {}, money(amount), {}};
}

// A bank line: money leaves the first account and enters the second. Passing {} for one of them
// makes the half-filled line that saving drops.
CashLineInput transfer(const QString& from, const QString& to, const char* amount)
{
    return {{}, from, to, money(amount), {}};
}

class CashDocumentsTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base class only ends the base SetUp, so it has to be
        // asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo, Amount) "
                                      "VALUES (?, '009', ?, '00000005', 0)"),
                       {kC, QString::fromUtf8("建设银行")});
        // Four decimals on one account and a negative balance on the other let a lost last digit
        // or a mishandled sign show in the comparisons.
        conn().execute(QStringLiteral("UPDATE JBAccountDetail SET Amount=? WHERE AccSubjectNo=?"), {1000.1234, kA});
        conn().execute(QStringLiteral("UPDATE JBAccountDetail SET Amount=? WHERE AccSubjectNo=?"), {-12.5, kB});
        conn().execute(QStringLiteral("INSERT INTO JBExpense (ExpenseNo, ExpenseCode, ExpenseName, TypeNo) VALUES "
                                      "('E1', 'E1', ?, '00000005'), ('I1', 'I1', ?, '00000001')"),
                       {QString::fromUtf8("运费"), QString::fromUtf8("利息收入")});
        // Mode 1 draws numbers from the kind's counter; the numbering test sets its own mode for
        // each case.
        options.GetBillType = 1;
        options.OrderNoLength = 4;
    }

    QMap<QString, QString> balances()
    {
        QMap<QString, QString> result;
        for (const QString& account : kAccounts)
            result[account] = test::moneyText(conn(), QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?"), {account});
        return result;
    }
    // Each account's balance moved by the given change from `before`.
    QMap<QString, QString> moved(const QMap<QString, QString>& before, const QMap<QString, const char*>& change)
    {
        QMap<QString, QString> result = before;
        // Only the accounts named in the change are recomputed, the others keep their old text.
        // With kA at 1000.1234 and a change of -300 the result is "700.1234". The keys have to be
        // among those balances() read, because before[] yields an empty text, hence 0, for another
        // one.
        for (auto it = change.begin(); it != change.end(); ++it)
            result[it.key()] = (Currency::fromDouble(before[it.key()].toDouble()) + money(it.value())).toString(4);
        return result;
    }
    QVariant headerValue(const CashDocumentKind& side, const QString& orderNo, const char* column)
    {
        // The column and table names are pasted into the statement, as they cannot be bound; the
        // order number is bound.
        return conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(QLatin1String(column), side.headerTable), {orderNo});
    }

    TAccountOptions options;
    const QString user = QStringLiteral("admin");
};

struct RoundTripCase {
    const char* name;
    // A reference, so the kind has to outlive the case; the table is filled from functions that
    // hand out references.
    const CashDocumentKind& side;
    CashDocumentInput input;
    QMap<QString, const char*> approval; // balance changes of the approval
    const char* total;
    // Counts only the complete lines, which may be fewer than the input holds.
    int storedLines;
};

// Approval moves the accounts exactly; un-approval and the red reversal each take it back to the
// last 0.0001. The red copy is stored approved with the negated amounts and the reversed document
// is marked; nothing can then be reversed or un-approved twice.
TEST_P(CashDocumentsTest, ApprovalIsTakenBackExactly)
{
    // The expense lines add up to exactly 300.0000 (123.4567 + 176.5433). In the bank case kB
    // receives 100 and passes on 40, so it moves by 60, while the document total is 140: the half
    // line of 77 counts in neither.
    const std::vector<RoundTripCase> cases{
        {"expense lowers its account", CWExpenseKind(), {{}, kA, {}, {}, {}, {item("E1", "123.4567"), item("E1", "176.5433")}},
         {{kA, "-300"}}, "300.0000", 2},
        {"income raises its account", CWIncomeKind(), {{}, kB, {}, {}, {}, {item("I1", "200.0001")}}, {{kB, "200.0001"}}, "200.0001", 1},
        {"bank moves each line; a half line is neither stored nor posted", CWBankKind(),
         {{}, {}, {}, {}, {}, {transfer(kA, kB, "100"), transfer(kB, kC, "40"), transfer(kA, {}, "77")}},
         {{kA, "-100"}, {kB, "60"}, {kC, "40"}}, "140.0000", 2},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the document is saved and compared while it is stored, so the comparison
        // covers the figures that posting moves, not the presence of the document.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const QMap<QString, QString> balancesBefore = balances();
        const QString orderNo = SaveNewCashDocument(conn(), options, user, c.side, c.input);
        EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(c.side.headerTable), {orderNo}),
                  QLatin1String(c.total));
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=?").arg(c.side.lineTable), {orderNo}).toInt(),
                  c.storedLines);

        // Every step gets a service object of its own, so what one step leaves for the next is in
        // the database, not in the service.
        ASSERT_TRUE(documents::DocumentService(conn(), options, user, c.side).Approve(orderNo));
        const QMap<QString, QString> approved = moved(balancesBefore, c.approval);
        EXPECT_EQ(balances(), approved);
        ASSERT_TRUE(documents::DocumentService(conn(), options, user, c.side).UnApprove(orderNo));
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(headerValue(c.side, orderNo, "CheckFlag").toInt(), 0);

        // Un-approval has cleared CheckFlag and the balances, so the document is approved anew to
        // give the reversal something to take back.
        ASSERT_TRUE(documents::DocumentService(conn(), options, user, c.side).Approve(orderNo));
        const documents::StepResult red = documents::DocumentService(conn(), options, user, c.side).Red(orderNo);
        ASSERT_TRUE(red) << red.errorText.toStdString();
        // Original and red copy are both stored and approved now, and together they have to cancel
        // out to the figures from before.
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(headerValue(c.side, orderNo, "HasRed").toInt(), 1);
        EXPECT_EQ(headerValue(c.side, red.orderNo, "RedFlag").toInt(), 1);
        EXPECT_EQ(headerValue(c.side, red.orderNo, "CheckFlag").toInt(), 1);
        EXPECT_EQ(headerValue(c.side, red.orderNo, "Memo").toString(), QString::fromUtf8("冲红单据[") + orderNo + QStringLiteral("]"));
        EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(c.side.headerTable), {red.orderNo}),
                  negated(c.total));
        // The header total and the sum of the lines are checked apart, so a copy that negates only
        // one of them fails. For the bank case the lines give -100 and -40.
        EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT SUM(Amount) FROM %1 WHERE OrderNo=?").arg(c.side.lineTable), {red.orderNo}),
                  negated(c.total));

        // Neither document goes back, and refusing posts nothing.
        const documents::StepResult again = documents::DocumentService(conn(), options, user, c.side).Red(orderNo);
        EXPECT_FALSE(again);
        EXPECT_EQ(again.refusal, Translate("该单已冲红，不能再次冲红。"));
        EXPECT_FALSE(documents::DocumentService(conn(), options, user, c.side).UnApprove(orderNo));
        EXPECT_FALSE(documents::DocumentService(conn(), options, user, c.side).UnApprove(red.orderNo));
        EXPECT_FALSE(documents::DocumentService(conn(), options, user, c.side).Red(red.orderNo));
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// A document approved meanwhile on another workstation is refused and posted only once.
TEST_P(CashDocumentsTest, SecondApprovalFromAnotherWorkstationPostsNothing)
{
    for (const CashDocumentKind* side : CashDocumentKinds()) {
        SCOPED_TRACE(side->moduleNo.toStdString());
        // The account sits on the line for a bank document and in the header for the others. The
        // item E1 serves for income as well, since the refusal under test does not depend on it.
        const CashDocumentInput input = side->bank() ? CashDocumentInput{{}, {}, {}, {}, {}, {transfer(kB, kA, "55.55")}}
                                                     : CashDocumentInput{{}, kB, {}, {}, {}, {item("E1", "55.55")}};
        const QString orderNo = SaveNewCashDocument(conn(), options, user, *side, input);
        // A second connection to the same scratch database stands for the other workstation; it
        // sees the document by its stored row only.
        std::unique_ptr<db::Connection> other = scratch().connect();
        ASSERT_TRUE(documents::DocumentService(*other, options, QStringLiteral("other"), *side).Approve(orderNo));
        // Taken after the first approval, so equality below means the second one moved nothing
        // further.
        const test::LedgerSnapshot approved = test::TakeLedgerSnapshot(conn());
        const documents::StepResult second = documents::DocumentService(conn(), options, user, *side).Approve(orderNo);
        EXPECT_FALSE(second);
        EXPECT_EQ(second.refusal, Translate("该单已审核，不能再次审核。"));
        EXPECT_TRUE(test::SameFigures(approved, test::TakeLedgerSnapshot(conn())));
        // The refused attempt must not overwrite who approved: the name stays "other", not
        // "admin".
        EXPECT_EQ(headerValue(*side, orderNo, "CheckMan").toString(), QStringLiteral("other"));
    }
}

// A document whose settlement account names no account is refused, not approved without booking.
TEST_P(CashDocumentsTest, UnknownAccountIsRefused)
{
    for (const CashDocumentKind* side : {&CWExpenseKind(), &CWIncomeKind()}) {
        SCOPED_TRACE(side->moduleNo.toStdString());
        const QString orderNo = SaveNewCashDocument(conn(), options, user, *side, {{}, kA, {}, {}, {}, {item("E1", "10")}});
        // Cleared in the table after saving, because saving itself refuses a document without an
        // account and approval would not be reached.
        conn().execute(QStringLiteral("UPDATE %1 SET RePayType=NULL WHERE OrderNo=?").arg(side->headerTable), {orderNo});
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult result = documents::DocumentService(conn(), options, user, *side).Approve(orderNo);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.refusal, Translate(UnknownAccountText()));
        EXPECT_EQ(headerValue(*side, orderNo, "CheckFlag").toInt(), 0);
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// The checks of a document entered without a window.
TEST_P(CashDocumentsTest, SaveWithoutWindowRefusesIncompleteDocuments)
{
    // Returns the text of the refusal, or an empty string when the document was saved. Only
    // DocumentRefused is caught; another exception fails the test.
    const auto refusal = [&](const CashDocumentKind& side, const CashDocumentInput& input) {
        try {
            SaveNewCashDocument(conn(), options, user, side, input);
        } catch (const documents::DocumentRefused& refused) {
            return refused.text();
        }
        return QString();
    };
    EXPECT_EQ(refusal(CWExpenseKind(), {{}, {}, {}, {}, {}, {item("E1", "1")}}), QString::fromUtf8("【结算帐户】不能为空！"));
    // The line has an amount but no item, so it does not count as a line and the document is
    // refused as empty, though its account is set. The bank line below lacks its source account
    // and ends the same way.
    EXPECT_EQ(refusal(CWIncomeKind(), {{}, kA, {}, {}, {}, {item("", "1")}}), QString::fromUtf8("单据明细不能为空！"));
    EXPECT_EQ(refusal(CWBankKind(), {{}, {}, {}, {}, {}, {transfer({}, kA, "1")}}), QString::fromUtf8("单据明细不能为空！"));
    // Runs after the three refusals and shows that none of them left a header behind.
    for (const CashDocumentKind* side : CashDocumentKinds())
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(side->headerTable)).toInt(), 0);
}

// Numbering mode 2 stores a document under its typed number, as the window does, and refuses one
// without; the other modes number from the kind's counter whatever is typed.
TEST_P(CashDocumentsTest, NumbersFollowTheNumberingMode)
{
    struct NumberCase {
        const char* name;
        int mode;
        const char* typed;
        bool fromCounter;
        // Empty when the save is expected to succeed.
        const char* refusal;
    };
    const std::vector<NumberCase> cases{
        {"typed number taken in mode 2", 2, "YH-0007", false, ""},
        {"no typed number in mode 2", 2, "", false, "【单据编号】不能为空！"},
        {"typed number ignored in mode 1", 1, "YH-0008", true, ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        options.GetBillType = c.mode;
        // The typed number is the last member of the input, after the lines.
        CashDocumentInput input{{}, {}, {}, {}, {}, {transfer(kA, kB, "10")}, QString::fromLatin1(c.typed)};
        // Asked before the save and compared with the number the save returns, which can match
        // only if asking does not use the number up.
        const QString next = NewOrderNo(conn(), options, CWBankKind().counterKey, 0);
        // The cases share one database, so a refusal is measured against the count so far, not
        // against zero: the first case stores one document, and the refused second has to leave it
        // at one.
        const int stored = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CWBank")).toInt();
        QString orderNo;
        QString refusal;
        try {
            orderNo = SaveNewCashDocument(conn(), options, user, CWBankKind(), input);
        } catch (const documents::DocumentRefused& refused) {
            refusal = refused.text();
        }
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        if (refusal.isEmpty()) {
            EXPECT_EQ(orderNo, c.fromCounter ? next : QString::fromLatin1(c.typed));
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CWBankDetail WHERE OrderNo=?"), {orderNo}).toInt(), 1);
        } else {
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CWBank")).toInt(), stored);
        }
    }
}

// The TEST_P bodies run only through this instantiation, once for each backend it supplies.
LUMORA_INSTANTIATE_BACKENDS(CashDocumentsTest);

} // namespace
