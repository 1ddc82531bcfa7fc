/*
 * Works the stock document window with its own actions and checks both what it stores and what it
 * shows afterwards. The fixture owns one window at a time, built on the session form of the base
 * class, and fills it through the data sets with the lookup events held back. Expense and income
 * go through open() and enter(), while the bank tests load a document that was created and
 * approved without a window. Cash starts at 500, which the expected balances build on.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>

#include <memory>

#include "platform/grid/FieldBinder.h"
#include "stock/cash/CashDocuments.h"
#include "stock/cash/TfrmCWBank.h"
#include "stock/common/TfrmStockDocument.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/Pictures.h"

using namespace lumora;
using namespace lumora::stock::cash;

namespace {

const QString kCash = QStringLiteral("00000001");

class CashWindowTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // The base SetUp may have skipped or failed without stopping this one, and the statements
        // below need its connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("UPDATE JBAccountDetail SET Amount=? WHERE AccSubjectNo=?"), {500.0, kCash});
        conn().execute(QStringLiteral("INSERT INTO JBExpense (ExpenseNo, ExpenseCode, ExpenseName, TypeNo) VALUES "
                                      "('E1', 'E01', ?, '00000005'), ('I1', 'I01', ?, '00000001')"),
                       {QString::fromUtf8("运费"), QString::fromUtf8("利息收入")});
        form.SessionUser.UserName = QStringLiteral("clerk");
    }
    void TearDown() override
    {
        // The window was built on the base class's form, so it has to be gone before the base
        // takes that down.
        window.reset();
        MasterDataTest::TearDown();
    }

    stock::TfrmStockDocument& open(const CashDocumentKind& side)
    {
        auto* made = new stock::TfrmStockDocument(form, side);
        // The unique_ptr owns the window; were it also deleted on close, reset() would delete it a
        // second time.
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        window.reset(made);
        made->show();
        return *made;
    }
    QString cash() { return test::moneyText(conn(), QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?"), {kCash}); }
    // The settlement account and item lines as the lookups leave them.
    void enter(stock::TfrmStockDocument& w, const QString& itemNo, const QList<double>& amounts)
    {
        data::DataSet& header = w.dtsMain;
        {
            // Holds back the field's change event while the name is written, so no lookup runs for
            // a value that is already complete. The inner block ends the hold before the controls
            // are refreshed.
            data::ChangeEventsDetached detached(header, {QStringLiteral("RePayName")});
            header.edit();
            header.setValue(QStringLiteral("RePayType"), kCash);
            header.setValue(QStringLiteral("RePayName"), QString::fromUtf8("现金"));
        }
        // The header was written through the data set, so the bound controls are made to show it.
        w.dsMain->refresh();
        const QString code = conn().scalar(QStringLiteral("SELECT ExpenseCode FROM JBExpense WHERE ExpenseNo=?"), {itemNo}).toString();
        data::DataSet& lines = w.dtsDetail;
        // Stays in force to the end of the method and so covers every line written below.
        data::ChangeEventsDetached detached(lines, {QStringLiteral("ExpenseName")});
        int row = 0;
        for (double amount : amounts) {
            lines.setRecNo(row);
            // Amounts go to rows 0, 2, 4 and so on: {120.25, 79.75} fills rows 0 and 2 and leaves
            // row 1 empty, which saving has to pass over. The grid must have enough rows for this.
            row += 2; // a blank row between the lines
            lines.edit();
            lines.setValue(QStringLiteral("ExpenseNo"), itemNo);
            lines.setValue(QStringLiteral("ExpenseCode"), code);
            lines.setValue(QStringLiteral("ExpenseName"), code);
            lines.setValue(QStringLiteral("Amount"), amount);
            // Posted before the loop moves on to another row.
            lines.post();
        }
    }

    std::unique_ptr<stock::TfrmStockDocument> window;
};

// An expense saved with blank rows between its lines stores only the item lines and their total;
// the grid offers blank rows again. Approval, un-approval and the red reversal through the
// window's actions move the account and take it back; the window then shows the red copy.
TEST_P(CashWindowTest, ExpenseThroughItsActions)
{
    stock::TfrmStockDocument& w = open(CWExpenseKind());
    EXPECT_EQ(w.objectName(), QStringLiteral("frmCWExpense"));
    w.bAdd->trigger();
    enter(w, QStringLiteral("E1"), {120.25, 79.75});
    w.bSave->trigger();
    // Kept now, because after the reversal dtsMain holds the red copy and its number.
    const QString orderNo = w.dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_TRUE(orderNo.startsWith(QStringLiteral("FY"))) << orderNo.toStdString();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CWExpenseDetail WHERE OrderNo=?"), {orderNo}).toInt(), 2);
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT Amount FROM CWExpense WHERE OrderNo=?"), {orderNo}), QStringLiteral("200.0000"));
    // The two stored lines are filled up to 30 rows again, so the grid's row count says nothing
    // about the stored lines; those are counted in the table.
    EXPECT_EQ(w.dtsDetail.recordCount(), 30);

    w.bCheck->trigger();
    // 500 less the total of 200; un-approval brings back the 200, and so does the reversal after
    // the second approval.
    EXPECT_EQ(cash(), QStringLiteral("300.0000"));
    w.bUnCheck->trigger();
    EXPECT_EQ(cash(), QStringLiteral("500.0000"));
    w.bCheck->trigger();
    // The reversal asks for confirmation while its action runs, so the answer has to be set before
    // the trigger.
    messages.answerYes();
    w.bRed->trigger();
    EXPECT_EQ(cash(), QStringLiteral("500.0000"));
    const QString redNo = w.dtsMain.value(QStringLiteral("OrderNo")).toString();
    EXPECT_NE(redNo, orderNo);
    // The red copy holds the document's lines, not the grid's blank rows.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CWExpenseDetail WHERE OrderNo=?"), {redNo}).toInt(), 2);
    EXPECT_EQ(w.dtsMain.value(QStringLiteral("RedFlag")).toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(w.dtsMain.value(QStringLiteral("Amount"))).toString(4), QStringLiteral("-200.0000"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT HasRed FROM CWExpense WHERE OrderNo=?"), {orderNo}).toInt(), 1);
}

// The settlement account is required before anything is stored; an income whose account has gone
// is refused at approval with its own message and stays unapproved.
TEST_P(CashWindowTest, IncomeRefusals)
{
    stock::TfrmStockDocument& w = open(CWIncomeKind());
    w.bAdd->trigger();
    enter(w, QStringLiteral("I1"), {50});
    {
        // Takes back the account that enter() has just set and leaves the line in place, so the
        // missing account is the only reason to refuse.
        data::ChangeEventsDetached detached(w.dtsMain, {QStringLiteral("RePayName")});
        w.dtsMain.setValue(QStringLiteral("RePayType"), QVariant());
        w.dtsMain.setValue(QStringLiteral("RePayName"), QString());
    }
    w.dsMain->refresh();
    w.bSave->trigger();
    EXPECT_EQ(messages.titles().last(), QString::fromUtf8("【结算帐户】不能为空！"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CWInCome")).toInt(), 0);

    // Sets the account again and writes row 0 once more, so the line is overwritten, not doubled.
    enter(w, QStringLiteral("I1"), {50});
    w.bSave->trigger();
    const QString orderNo = w.dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_FALSE(orderNo.isEmpty());
    // Changed in the table behind the open window, which was saved with an account: the refusal
    // shows that approval goes by the stored row.
    conn().execute(QStringLiteral("UPDATE CWInCome SET RePayType=NULL WHERE OrderNo=?"), {orderNo});
    w.bCheck->trigger();
    EXPECT_EQ(messages.titles().last(), QString::fromUtf8("【结算帐户】不存在！"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CWInCome WHERE OrderNo=?"), {orderNo}).toInt(), 0);
    EXPECT_EQ(cash(), QStringLiteral("500.0000"));
}

// The money windows offer the copy of a document: a copy of an approved bank document is a new,
// unapproved document with the same lines and total, and moves no money until it is approved.
TEST_P(CashWindowTest, BankCopyIsANewDocument)
{
    const QString bank = QStringLiteral("00000002");
    CashDocumentInput input;
    // 120 leaves cash and 20.5 comes back, so the total is 140.5 while cash falls by only 99.5,
    // from 500 to 400.5.
    input.lines = {{{}, kCash, bank, Currency::fromDouble(120), {}}, {{}, bank, kCash, Currency::fromDouble(20.5), {}}};
    const QString orderNo = CreateApprovedCashDocument(conn(), form.AccountOptions, form.SessionUser.UserName, CWBankKind(), input);
    const QString approved = cash();
    auto* made = new TfrmCWBank(form);
    // The window is told which document to open before it is shown.
    made->ReceiveRequest({.orderNo = orderNo});
    made->setAttribute(Qt::WA_DeleteOnClose, false);
    window.reset(made);
    made->show();
    ASSERT_TRUE(made->suitbCopyOrder->isVisible());
    made->bCopy->trigger();
    // The copy is read and counted in the tables only after this save, which gives it its number.
    made->bSave->trigger();
    const QString copyNo = made->dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_FALSE(copyNo.isEmpty());
    EXPECT_NE(copyNo, orderNo);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CWBank WHERE OrderNo=?"), {copyNo}).toInt(), 0);
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT Amount FROM CWBank WHERE OrderNo=?"), {copyNo}), QStringLiteral("140.5000"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CWBankDetail WHERE OrderNo=?"), {copyNo}).toInt(), 2);
    // The stored copy has not touched the account yet; approving it below takes another 99.5 and
    // leaves 301.
    EXPECT_EQ(cash(), approved);
    made->bCheck->trigger();
    EXPECT_EQ(cash(), (Currency::fromDouble(approved.toDouble()) - Currency::fromDouble(99.5)).toString(4));
}

// Pictures of the bank window for the documentation; written to the folder named by
// LUMORA_SCREENSHOT_DIR when it is set.
TEST_P(CashWindowTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    const QString bank = QStringLiteral("00000002");
    const QString construction = QStringLiteral("00000009");
    conn().execute(QStringLiteral("INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo, Amount) "
                                  "VALUES (?, '009', ?, '00000005', 0)"),
                   {construction, QString::fromUtf8("建设银行")});
    CashDocumentInput input;
    input.memo = QString::fromUtf8("提取备用金");
    input.lines = {{{}, bank, kCash, Currency::fromDouble(1000), QString::fromUtf8("现金支票")},
                   {{}, bank, construction, Currency::fromDouble(2500.5), QString::fromUtf8("网银转账")}};
    const QString orderNo = CreateApprovedCashDocument(conn(), form.AccountOptions, form.SessionUser.UserName, CWBankKind(), input);
    // Chinese has to come first: the English pass renames the accounts and memos in the database
    // and does not put them back, so in the other order the Chinese picture would show English
    // names.
    for (const auto& [language, file] : {std::pair{LanguageChinese, "stock-bank-zh.png"}, std::pair{LanguageEnglish, "stock-bank-en.png"}}) {
        // Declared before the window, so the language is set while the window is built and is
        // restored only after it is destroyed.
        ScopedSessionLanguage session(language);
        if (language == LanguageEnglish) {
            // Names are shown as people gave them: an English account set for the English picture.
            for (const auto& [account, name] : {std::pair{kCash, "Cash"}, std::pair{bank, "Commerce Bank"},
                                                std::pair{construction, "Construction Bank"}})
                conn().execute(QStringLiteral("UPDATE JBAccountDetail SET AccSubjectName=? WHERE AccSubjectNo=?"),
                               {QString::fromLatin1(name), account});
            conn().execute(QStringLiteral("UPDATE CWBank SET Memo='Petty cash drawn' WHERE OrderNo=?"), {orderNo});
            // The first line gets one text and the other the second, matching the order of
            // input.lines.
            conn().execute(QStringLiteral("UPDATE CWBankDetail SET Memo=CASE WHEN SerialNo=1 THEN 'Cash cheque' ELSE 'Online transfer' END "
                                          "WHERE OrderNo=?"),
                           {orderNo});
        }
        // A new window for each language, opened after the renaming so that it loads the names as
        // they now stand.
        TfrmCWBank w(form);
        w.ReceiveRequest({.orderNo = orderNo});
        w.resize(1000, 520);
        w.show();
        // Several rounds, because handling one event, such as a resize, can post further layout
        // and paint events that have to be done before the picture is taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(w.dtsMain.value(QStringLiteral("OrderNo")).toString(), orderNo);
        test::TakePicture(w, QString::fromLatin1(file));
    }
}

// Creates the tests for the backends; the pictures skip themselves on those other than SQLite.
LUMORA_INSTANTIATE_BACKENDS(CashWindowTest);

} // namespace
