/*
 * Drives the payment, receipt and expense windows by triggering their actions and buttons, then
 * checks both the window's data sets and the database. Windows are created through the registry
 * the trade registration fills, so a wrong class name or registration fails here too. Stock
 * documents are inserted directly, header fields are written as a lookup would, and the modal
 * dialog is handled by a callback while the click that opened it is still running. Saving and
 * approving go through the window's own actions, except where a test needs a stored payment to
 * open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QItemSelectionModel>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "framework/translation/SessionLanguage.h"
#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/OnModal.h"
#include "tests/support/VisibleTexts.h"
#include "trade/RegisterTradeWindows.h"
#include "trade/expenses/TfrmExpense.h"
#include "documents/service/DocumentService.h"
#include "trade/payments/PaymentKind.h"
#include "trade/payments/PaymentService.h"
#include "trade/payments/TfrmPay.h"
#include "trade/payments/TfrmSelectPayDetail.h"

using namespace lumora;
using namespace lumora::trade;

namespace {

// The payment, receipt and expense windows opened from their menu items through the trade
// registration, driven offscreen as the operator uses them.
class TradeMoneyRoadTest : public test::MasterDataTest {
protected:
    // The base setup runs first because the connection and the form context come from it. Its skip
    // or fatal failure ends just the base method, so it is checked here before anything uses the
    // connection.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::addSupplier(conn(), QStringLiteral("S1"));
        test::addClient(conn(), QStringLiteral("C1"));
        // The expense item that the purchase expense test enters on its line.
        conn().execute(QStringLiteral("INSERT INTO JBExpense (ExpenseNo, ExpenseCode, ExpenseName, TypeNo) VALUES "
                                      "('E1', '101', 'Freight', '00000002')"));
        // Hands out a reference to the fixture's own context when called, so the windows must not
        // outlive the fixture. It is set before the registration that receives the services.
        services.formContext = [this]() -> const forms::FormContext& { return form; };
        RegisterTradeWindows(registry, services);
    }

    // The window class of a menu item, made as the main window makes it.
    template <class W>
    std::unique_ptr<W> open(const QString& className, const QString& menuItem, const QString& orderNo = {})
    {
        // Looks the class up by its registered name and lets the factory build the window. An
        // unknown name or a window of another class is reported as a failure and gives null, so
        // callers assert the result before using it. W may be a common base such as TfrmPay.
        const windows::WindowFactory* factory = registry.factory(className);
        if (!factory) {
            ADD_FAILURE() << "not registered: " << className.toStdString();
            return nullptr;
        }
        windows::WindowRequest request;
        request.menuItem = menuItem;
        // Empty unless a test wants the window to open on a stored document.
        request.orderNo = orderNo;
        std::unique_ptr<W> window(qobject_cast<W*>((*factory)(nullptr, request)));
        EXPECT_TRUE(window) << className.toStdString();
        if (window) {
            // The unique_ptr owns the window. If closing deleted it as well, it would be destroyed
            // twice.
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->show();
        }
        return window;
    }

    // An approved receipt or delivery of today, on account.
    void addStockDocument(bool purchase, const QString& orderNo, const QString& partnerNo, double amount)
    {
        // Dated today because the selection dialog's date range ends today; a fixed date would
        // drop out of the list with time. Being a direct insert, it does not post to the partner's
        // balance, so balances checked later hold just what the payment moved.
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, %2, InOutTypeNo, Amount, PayAmount, AdjustAmount, "
                                      "CheckFlag, CheckMan, RedFlag, HasRed, CollateType) VALUES (?, ?, ?, 1, ?, 0, 0, 1, 'system', 0, 0, 0)")
                           .arg(purchase ? QStringLiteral("CKJHCheck") : QStringLiteral("CKXSCheck"),
                                purchase ? QStringLiteral("SupplierNo") : QStringLiteral("ClientNo")),
                       {orderNo, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00:00"), partnerNo,
                        amount});
    }

    // The header fields a lookup fills, written as it writes them.
    static void setHeader(documents::TfrmRootOrder& window, const QVariantMap& values)
    {
        // Keeps the change events of the fields being written detached until this function
        // returns, so setting a number does not set off the handling a user's typing would. Fields
        // not in the map are unaffected. The record is left in edit state for the save that
        // follows.
        data::ChangeEventsDetached detached(window.dtsMain, values.keys());
        window.dtsMain.edit();
        for (auto it = values.begin(); it != values.end(); ++it)
            window.dtsMain.setValue(it.key(), it.value());
    }

    QString money(const QString& sql, const QVariantList& values = {}) { return test::moneyText(conn(), sql, values); }

    // Both are members because the windows opened by a test keep working with them for as long as
    // the test runs.
    windows::WindowRegistry registry;
    windows::SessionServices services;
};

// Chooses every listed document, as a multi-selection and "选择".
void chooseAll(TfrmSelectPayDetail& dialog)
{
    // Called from within the modal dialog. The select button's handler is called directly, after
    // the selection it reads has been made.
    dialog.dbgMain->selectAll();
    dialog.btSelectClick();
}

// "选 单" lists the supplier's open receipts, the choice becomes lines, "自动付款" spreads 100 as 60
// and 40, and the saved payment's approval settles both and pays from the account.
TEST_P(TradeMoneyRoadTest, SupplierPaymentPickAutoApprove)
{
    // Together 130 is open against a payment of 100, so the second receipt can be settled in part
    // only.
    addStockDocument(true, QStringLiteral("R1"), QStringLiteral("S1"), 60);
    addStockDocument(true, QStringLiteral("R2"), QStringLiteral("S1"), 70);
    std::unique_ptr<TfrmJHPay> window = open<TfrmJHPay>(QStringLiteral("TfrmJHPay"), QStringLiteral("NJHPay"));
    ASSERT_TRUE(window);

    window->btBB->click(); // not being edited
    EXPECT_EQ(messages.last().title, QStringLiteral("单据不在编辑状态"));

    // Puts the window into edit state; the click above showed that documents cannot be picked
    // before that.
    window->bAdd->trigger();
    setHeader(*window, {{QStringLiteral("SupplierNo"), QStringLiteral("S1")}, {QStringLiteral("SupplierName"), QStringLiteral("Supplier S1")},
                        {QStringLiteral("RePayType"), QStringLiteral("00000002")}, {QStringLiteral("RePayName"), QStringLiteral("Bank")},
                        {QStringLiteral("Amount"), 100.0}});
    // The click blocks while the dialog is open, so the work in the dialog is passed as the first
    // function and the click that opens it as the second.
    test::onModal<TfrmSelectPayDetail>([](TfrmSelectPayDetail& dialog) { chooseAll(dialog); }, [&] { window->btBB->click(); });
    // At least two, not exactly two, because the detail may hold blank lines after the picked
    // ones.
    ASSERT_GE(window->dtsDetail.recordCount(), 2);
    EXPECT_EQ(window->dtsDetail.valueAt(0, window->dtsDetail.fieldIndex(QStringLiteral("PayOrderNo"))).toString(), QStringLiteral("R1"));
    // The same documents picked again are refused by number.
    test::onModal<TfrmSelectPayDetail>([](TfrmSelectPayDetail& dialog) { chooseAll(dialog); }, [&] { window->btBB->click(); });
    // Both receipts are already in the lines. The last message shown is the one about R2, the
    // second in the list.
    EXPECT_EQ(messages.last().title, QStringLiteral("单据《R2》已被选过！"));

    // Spreads the header's 100 in line order: R1 takes its full 60 and the remaining 40 goes to
    // R2, which keeps 30 open.
    window->spbtAutoPay->click();
    const int collated = window->dtsDetail.fieldIndex(QStringLiteral("NowCollated"));
    EXPECT_EQ(window->dtsDetail.valueAt(0, collated).toDouble(), 60.0);
    EXPECT_EQ(window->dtsDetail.valueAt(1, collated).toDouble(), 40.0);

    window->bSave->trigger();
    const QString number = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    // Exactly two rows are stored, whatever blank lines the window was showing.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPayDetail WHERE OrderNo=?"), {number}), 2);
    // No pay type was chosen in the window, so this also shows that a new payment starts as type
    // 1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPay WHERE OrderNo=? AND PayType=1"), {number}), 1);

    window->bCheck->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPay WHERE OrderNo=? AND CheckFlag=1"), {number}), 1);
    // The shares become the paid amounts of the receipts, and their sum of 100 lowers both the
    // payable and the account.
    EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM CKJHCheck WHERE OrderNo='R1'")), "60.0000");
    EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM CKJHCheck WHERE OrderNo='R2'")), "40.0000");
    EXPECT_EQ(money(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")), "-100.0000");
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000002'")), "-100.0000");
}

// The customer receipt: picking while not editing does nothing; a receipt of kind 2 keeps no lines
// and takes the money into the account.
TEST_P(TradeMoneyRoadTest, CustomerReceiptAdvance)
{
    addStockDocument(false, QStringLiteral("D1"), QStringLiteral("C1"), 80);
    std::unique_ptr<TfrmXSPay> window = open<TfrmXSPay>(QStringLiteral("TfrmXSPay"), QStringLiteral("NXSPay"));
    ASSERT_TRUE(window);
    // Remembered so that the next click can be shown to add no message; the supplier window, by
    // contrast, reports that it is not being edited.
    const int shown = messages.count();
    window->btBB->click();
    EXPECT_EQ(messages.count(), shown);

    window->bAdd->trigger();
    setHeader(*window, {{QStringLiteral("ClientNo"), QStringLiteral("C1")}, {QStringLiteral("ClientName"), QStringLiteral("Client C1")},
                        {QStringLiteral("RePayType"), QStringLiteral("00000002")}, {QStringLiteral("RePayName"), QStringLiteral("Bank")},
                        {QStringLiteral("Amount"), 80.0}});
    test::onModal<TfrmSelectPayDetail>([](TfrmSelectPayDetail& dialog) { chooseAll(dialog); }, [&] { window->btBB->click(); });
    EXPECT_EQ(window->dtsDetail.valueAt(0, window->dtsDetail.fieldIndex(QStringLiteral("PayOrderNo"))).toString(), QStringLiteral("D1"));
    // The combo box counts from zero while PayType counts from one, so index 1 is stored as type
    // 2.
    window->suicmbPayType->setCurrentIndex(1); // advance receipt: the lines go
    // Reading row 0 gives an empty number: the picked line is gone although D1 had been chosen
    // just before.
    EXPECT_EQ(window->dtsDetail.valueAt(0, window->dtsDetail.fieldIndex(QStringLiteral("PayOrderNo"))).toString(), QString());
    window->btBB->click(); // index 1: nothing happens
    window->bSave->trigger();
    const QString number = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSReceive WHERE OrderNo=? AND PayType=2"), {number}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSReceiveDetail WHERE OrderNo=?"), {number}), 0);
    window->bCheck->trigger();
    // The 80 goes to the customer's advance and into the account. The delivery picked earlier
    // stays unpaid, since the payment no longer refers to it.
    EXPECT_EQ(money(QStringLiteral("SELECT AdvanceAmount FROM JBClient WHERE ClientNo='C1'")), "80.0000");
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000002'")), "80.0000");
    EXPECT_EQ(money(QStringLiteral("SELECT PayAmount FROM CKXSCheck WHERE OrderNo='D1'")), "0.0000");
}

// On an English screen the outstanding-documents dialog of either side shows its dates and its
// column titles whole.
TEST_P(TradeMoneyRoadTest, OutstandingDocumentsDialogReadsWholeInEnglish)
{
    // Must come before the windows are opened, as they are to be built in English. The language is
    // held for the scope of this object.
    ScopedSessionLanguage english{LanguageEnglish};
    addStockDocument(true, QStringLiteral("R1"), QStringLiteral("S1"), 60);
    addStockDocument(false, QStringLiteral("D1"), QStringLiteral("C1"), 80);
    const struct {
        const char* windowClass;
        const char* menuItem;
        QVariantMap partner;
    } sides[] = {
        {"TfrmJHPay", "NJHPay", {{QStringLiteral("SupplierNo"), QStringLiteral("S1")}, {QStringLiteral("SupplierName"), QStringLiteral("Supplier S1")}}},
        {"TfrmXSPay", "NXSPay", {{QStringLiteral("ClientNo"), QStringLiteral("C1")}, {QStringLiteral("ClientName"), QStringLiteral("Client C1")}}},
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.windowClass);
        // Opened as the common base class, which has what is needed here, so that one loop serves
        // both sides.
        std::unique_ptr<TfrmPay> window = open<TfrmPay>(QString::fromLatin1(side.windowClass), QString::fromLatin1(side.menuItem));
        ASSERT_TRUE(window);
        window->bAdd->trigger();
        setHeader(*window, side.partner);
        // Starts with an entry on purpose: if the dialog never opened, the callback would not
        // replace the list and the check below would fail instead of passing unnoticed.
        QStringList cut{QStringLiteral("not shown")};
        test::onModal<TfrmSelectPayDetail>(
            [&cut](TfrmSelectPayDetail& dialog) {
                // Lets pending layout and paint events finish, since the texts are measured
                // against the widgets' final sizes.
                QApplication::processEvents();
                EXPECT_EQ(dialog.edtEndDate->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
                cut = test::CutTexts(dialog);
                // Closes the dialog without a choice; until then the click that opened it does not
                // return.
                dialog.reject();
            },
            [&] { window->btBB->click(); });
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();
    }
}

// On an English screen the kinds of the documents a supplier payment or a customer receipt settles
// read in English on both sides ("Sales Delivery", not "销售出库").
TEST_P(TradeMoneyRoadTest, SettledDocumentKindsReadInEnglishOnBothSides)
{
    ScopedSessionLanguage english{LanguageEnglish};
    addStockDocument(true, QStringLiteral("R1"), QStringLiteral("S1"), 60);
    addStockDocument(false, QStringLiteral("D1"), QStringLiteral("C1"), 80);
    const struct {
        const PaymentKind& kind;
        const char* menuItem;
        const char* partner;
        const char* settled;
    } sides[] = {{SupplierPayment(), "NJHPay", "S1", "R1"}, {CustomerReceipt(), "NXSPay", "C1", "D1"}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.menuItem);
        // Saved through the service and not through a window, so that the window below has to load
        // a stored payment. The line settles 10 of the document under table type 1, a receipt or
        // delivery.
        const documents::SaveResult saved =
            documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), side.kind)
                .Save({{side.kind.side->partnerColumn, QLatin1String(side.partner)},
                       {QStringLiteral("PayType"), 1},
                       {QStringLiteral("RePayType"), QStringLiteral("00000002")},
                       {QStringLiteral("Amount"), 10.0}},
                      {{{QStringLiteral("PayOrderNo"), QLatin1String(side.settled)},
                        {QStringLiteral("TableType"), 1},
                        {QStringLiteral("NowCollated"), 10.0},
                        {QStringLiteral("Adjust"), 0.0}}});
        ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
        const QString orderNo = saved.orderNo;
        std::unique_ptr<TfrmPay> window = open<TfrmPay>(side.kind.className, QString::fromLatin1(side.menuItem), orderNo);
        ASSERT_TRUE(window);
        // Makes sure the window did open on the stored payment; otherwise the lines checked below
        // would belong to something else.
        ASSERT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), orderNo);
        data::DataSet& lines = window->dtsDetail;
        // Counts the lines that have a kind. Blank lines are skipped, so without this count a
        // window that loaded nothing would pass; one line was saved, so one must be found.
        int shown = 0;
        for (int row = 0; row < lines.recordCount(); ++row) {
            const QString kindText = lines.valueAt(row, lines.fieldIndex(QStringLiteral("CollateType"))).toString();
            if (kindText.isEmpty())
                continue;
            ++shown;
            EXPECT_FALSE(test::HasChinese(kindText)) << kindText.toStdString();
        }
        EXPECT_EQ(shown, 1);
    }
}

// The finance menu's purchase expense: entered with "结款", saved and approved, it generates the
// approved payment and pays from the account; un-approval takes both back.
TEST_P(TradeMoneyRoadTest, FinanceMenuPurchaseExpense)
{
    std::unique_ptr<TfrmJHExpense> window = open<TfrmJHExpense>(QStringLiteral("TfrmJHExpense"), QStringLiteral("NCWJHExpense"));
    ASSERT_TRUE(window);
    window->bAdd->trigger();
    // The type is preset by the window on a new expense, while settlement at once is not.
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("ExpenseType")).toString(), QStringLiteral("对方垫付"));
    EXPECT_FALSE(window->chkCollateMoney->isChecked());
    setHeader(*window, {{QStringLiteral("SupplierNo"), QStringLiteral("S1")}, {QStringLiteral("SupplierName"), QStringLiteral("Supplier S1")},
                        {QStringLiteral("CollateType"), 1}, {QStringLiteral("RePayType"), QStringLiteral("00000002")},
                        {QStringLiteral("RePayName"), QStringLiteral("Bank")}});
    {
        // The scope ends the detaching before the save. Events are held back for the name and code
        // alone; the item number and the amount are written with theirs in place.
        data::DataSet& lines = window->dtsDetail;
        data::ChangeEventsDetached detached(lines, {QStringLiteral("ExpenseName"), QStringLiteral("ExpenseCode")});
        // Edits the line a new expense already has instead of appending one, which is why a single
        // detail row is expected after the save.
        lines.first();
        lines.edit();
        lines.setValue(QStringLiteral("ExpenseNo"), QStringLiteral("E1"));
        lines.setValue(QStringLiteral("ExpenseCode"), QStringLiteral("101"));
        lines.setValue(QStringLiteral("ExpenseName"), QStringLiteral("Freight"));
        lines.setValue(QStringLiteral("Amount"), 25.5);
        lines.post();
    }
    window->bSave->trigger();
    const QString number = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    // The header's amount was never entered here, so 25.5 must have come from the line.
    ASSERT_EQ(money(QStringLiteral("SELECT Amount FROM JHExpense WHERE OrderNo=?"), {number}), "25.5000");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHExpenseDetail WHERE OrderNo=?"), {number}), 1);

    window->bCheck->trigger();
    // CollateType 1 was written straight to the data; the check box has to show it by now.
    EXPECT_TRUE(window->chkCollateMoney->isChecked());
    // Expense and payment refer to each other, through JHPayOrderNO here and BillOrderNo there.
    // The number is read before un-approval because it is needed afterwards to show that the
    // payment is gone.
    const QString payment = conn().scalar(QStringLiteral("SELECT JHPayOrderNO FROM JHExpense WHERE OrderNo=?"), {number}).toString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPay WHERE OrderNo=? AND CheckFlag=1 AND BillOrderNo=?"), {payment, number}), 1);
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000002'")), "-25.5000");
    // The expense is paid as soon as it is approved, so the account drops by 25.5 while the
    // supplier's payable ends at zero.
    EXPECT_EQ(money(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")), "0.0000");

    window->bUnCheck->trigger();
    // Un-approval removes the generated payment altogether, whereas the expense itself stays,
    // merely marked as unapproved again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHPay WHERE OrderNo=?"), {payment}), 0);
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000002'")), "0.0000");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHExpense WHERE OrderNo=? AND CheckFlag=0"), {number}), 1);
}

// Without this the TEST_P tests above would have no backend parameter to run with.
LUMORA_INSTANTIATE_BACKENDS(TradeMoneyRoadTest);

} // namespace
