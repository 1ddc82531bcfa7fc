/*
 * Drives the order window the way a user does, from its menu item down to the stored rows. Each
 * test opens it through the factory registered for the menu target, enters lines through the
 * detail data set or clicks its buttons and actions, then compares labels, messages and database
 * values. The fixture holds the window, and its session settings and picker answers are shared by
 * whatever window is open. A test must open the window before it touches the lines, and tests that
 * need a special database state write it with SQL, mostly before opening.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include "documents/base/TfrmRootOrder.h"
#include "framework/windows/SessionServices.h"
#include "platform/dataset/DataSet.h"
#include "platform/workbook/WorkbookReader.h"
#include "shell/menu/MenuTable.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/VisibleTexts.h"
#include "tests/trade/orders/OrderFixture.h"
#include "trade/RegisterTradeWindows.h"
#include "trade/orders/TfrmOrder.h"

using namespace lumora;
using namespace lumora::trade;

namespace {

class TfrmOrderTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::AddOrderMasters(conn());
        form.SessionUser.UserName = QStringLiteral("clerk");
        form.AccountOptions.GetBillType = 1;
        form.AccountOptions.OrderNoLength = 6;
        form.AccountOptions.UnderCostSale = true;
        // The context is handed out by reference, so a test can still change form after SetUp, as
        // the below-cost test does with UnderCostSale before it opens the window.
        services.formContext = [this]() -> const forms::FormContext& { return form; };
        RegisterTradeWindows(registry, services);
        // These answers stand in for the picker dialogs: a click on btPartner takes S1 in the
        // purchase window and C1 in the sales window, and btStoreName takes W1.
        pick(windows::PickerKind::Supplier, QStringLiteral("S1"));
        pick(windows::PickerKind::Client, QStringLiteral("C1"));
        pick(windows::PickerKind::Warehouse, QStringLiteral("W1"));
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture is taken down, so its destructor still
        // finds the session it was opened in.
        window.reset();
        MasterDataTest::TearDown();
    }

    void pick(windows::PickerKind kind, const QString& key)
    {
        // The key is captured by value because the picker runs long after pick() has returned, at
        // the click. Only the key is filled in, so a name such as "Supplier S1" on screen cannot
        // have come from the picker.
        pickers.registerPicker(kind, [key](QWidget*, const QString&, const QString&) -> std::optional<windows::PickedValue> {
            return windows::PickedValue{key, {}, {}};
        });
    }

    // The window of a main-menu item, as the menu opens it (showing orderNo when given).
    TfrmOrder* openFromMenu(const QString& menuItem, const QString& orderNo = {})
    {
        const shell::MenuItemDef* item = shell::MenuTable::mainMenu().find(menuItem);
        // ASSERT macros need a function returning void, so this one records the failure with
        // EXPECT and returns null. Callers follow with ASSERT_TRUE(w) to stop there.
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        const windows::WindowFactory* factory = registry.factory(item->target);
        EXPECT_TRUE(factory) << item->target.toStdString();
        if (!factory)
            return nullptr;
        windows::WindowRequest request;
        request.menuItem = menuItem;
        request.orderNo = orderNo;
        // The cast gives null when the factory made some other kind of window. A second call
        // destroys the window of the first, so a pointer returned earlier must not be used after
        // it.
        window.reset(qobject_cast<TfrmOrder*>((*factory)(nullptr, request)));
        EXPECT_TRUE(window);
        if (window) {
            // The unique_ptr owns the window. With delete-on-close left on, closing it would
            // delete it once and the pointer a second time.
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->show();
        }
        return window.get();
    }

    // Dereferences the window, so it may be called only after openFromMenu has succeeded.
    data::DataSet& lines() { return window->dtsDetail; }
    void setLine(int row, const char* field, const QVariant& value)
    {
        // Rows count from 0. The data set stays on this row afterwards, which is why tests can
        // read lines().value() straight after setLine().
        lines().setRecNo(row);
        lines().setValue(QLatin1String(field), value);
    }
    QString stored(const QString& sql, const QVariantList& values = {}) { return conn().scalar(sql, values).toString(); }

    // Members are destroyed in reverse order, so the services and registry outlive the window
    // declared after them.
    windows::SessionServices services;
    windows::WindowRegistry registry;
    std::unique_ptr<TfrmOrder> window;
};

// From the menu: a new purchase order with supplier, warehouse and goods, saved, approved with
// "清货": the receipt it generated is stored approved and the goods are in stock.
TEST_P(TfrmOrderTest, PurchaseOrderFromTheMenuReceivesOnApproval)
{
    TfrmOrder* w = openFromMenu(QStringLiteral("NJHORder"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmBuyOrder"));
    w->bAdd->trigger();
    w->btPartner->click();
    w->btStoreName->click();
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("SupplierNo")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(w->suidbPartner->text(), QStringLiteral("Supplier S1"));
    // 12 at 7.5 makes 90, the figure expected below both as the order's Amount and as the
    // supplier's NeedPay.
    setLine(0, "GoodsCode", QStringLiteral("CG1"));
    setLine(0, "Quantity", 12.0);
    setLine(0, "Price", 7.5);
    // click() emits clicked as a user's click would, which setChecked() does not.
    w->chkSelectStore->click();
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("SettleTypeFlag")).toInt(), kSettleStock);
    w->bSave->trigger();
    const QString orderNo = w->dtsMain.value(QStringLiteral("OrderNo")).toString();
    // Fatal on purpose: the queries that follow look the order up by this number. The message
    // titles are printed to show why a save was refused.
    ASSERT_TRUE(orderNo.startsWith(QStringLiteral("1234CG"))) << orderNo.toStdString() << " " << messages.titles().join(' ').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Amount FROM JHOrder WHERE OrderNo=?"), {orderNo}).toDouble(), 90);

    w->bCheck->trigger();
    EXPECT_EQ(stored(QStringLiteral("SELECT CheckFlag FROM JHOrder WHERE OrderNo=?"), {orderNo}), QStringLiteral("1"));
    // The link is checked both ways: the order names its receipt in CKJHCheckOrderNO, and the
    // receipt names the order in BillOrderNo.
    const QString receiptNo = stored(QStringLiteral("SELECT CKJHCheckOrderNO FROM JHOrder WHERE OrderNo=?"), {orderNo});
    ASSERT_FALSE(receiptNo.isEmpty()) << messages.titles().join(' ').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT BillOrderNo FROM CKJHCheck WHERE OrderNo=? AND CheckFlag=1"), {receiptNo}), orderNo);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM CKJHCheckDetail WHERE OrderNo=? AND GoodsNo='G1'"), {receiptNo}).toDouble(), 12);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='W1' AND GoodsNo='G1'")).toDouble(), 12);
    EXPECT_EQ(stored(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")).toDouble(), 90);
    EXPECT_TRUE(w->chkSelectStore->isChecked());
}

// A purchase line's quantity may not fall below what has been received: it is set back.
TEST_P(TfrmOrderTest, OrderedQuantityNotBelowReceived)
{
    const QString orderNo =
        test::SaveOrder(conn(), test::OrderOptions(), QStringLiteral("clerk"), PurchaseOrderKind(), test::OrderOfAThousand(PurchaseOrderKind(), 0))
            .orderNo;
    // Written to the table before the window opens, so the window loads the line with 10 already
    // received.
    conn().execute(QStringLiteral("UPDATE JHOrderDetail SET InStoreQty=10 WHERE OrderNo=? AND SerialNo=1"), {orderNo});
    TfrmOrder* w = openFromMenu(QStringLiteral("NJHORder"), orderNo);
    ASSERT_TRUE(w);
    w->bEdit->trigger();
    // Cleared so that the comparison below sees just the message raised by this one change.
    messages.clear();
    // 8 is less than the 10 received, so the quantity returns to 10. The amount has to agree with
    // it again: 600, or 60 for each unit.
    setLine(0, "Quantity", 8.0);
    EXPECT_EQ(messages.titles(), QStringList{QStringLiteral("订货数量不能小于入库数量")});
    EXPECT_EQ(lines().value(QStringLiteral("Quantity")).toDouble(), 10);
    EXPECT_EQ(lines().value(QStringLiteral("BuyAmount")).toDouble(), 600);
    messages.clear();
    // The limit itself is allowed: 10 equals what was received and 12 lies above it, so neither
    // may raise a message.
    setLine(0, "Quantity", 10.0);
    setLine(0, "Quantity", 12.0);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(lines().value(QStringLiteral("Quantity")).toDouble(), 12);
}

// A red reversal that rolls back leaves the window on the order it was to reverse, unchanged.
TEST_P(TfrmOrderTest, FailedRedReversalStaysOnTheOrder)
{
    const documents::SaveResult approved =
        test::SaveOrder(conn(), test::OrderOptions(), QStringLiteral("clerk"), PurchaseOrderKind(), test::OrderOfAThousand(PurchaseOrderKind(), kSettleStock));
    // The approval comes before the counter is deleted, because it has to number a receipt of its
    // own. Settling by stock gives the order that receipt, which the reversal must then reverse
    // too.
    ASSERT_TRUE(documents::DocumentService(conn(), test::OrderOptions(), QStringLiteral("boss"), PurchaseOrderKind()).Approve(approved.orderNo));
    TfrmOrder* w = openFromMenu(QStringLiteral("NJHORder"), approved.orderNo);
    ASSERT_TRUE(w);
    // The receipts' counter is gone: the red receipt cannot be numbered.
    conn().execute(QStringLiteral("DELETE FROM JBBill WHERE BillName='CKJHCheck'"));
    // Answers the confirmation, so that the reversal really starts and fails inside its work
    // rather than at the question.
    messages.answerYes();
    w->bRed->trigger();
    // The window keeps the number in two places, the main data set and strMTableIDValue, and both
    // must still name the approved order. HasRed at 0 and no order with RedFlag=1 show that the
    // order's side was undone along with the receipt's.
    EXPECT_EQ(w->dtsMain.value(QStringLiteral("OrderNo")).toString(), approved.orderNo);
    EXPECT_EQ(w->strMTableIDValue, approved.orderNo);
    EXPECT_EQ(stored(QStringLiteral("SELECT HasRed FROM JHOrder WHERE OrderNo=?"), {approved.orderNo}), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHOrder WHERE RedFlag=1")), 0);
    EXPECT_TRUE(messages.last().title.contains(QStringLiteral("取单号失败！"))) << messages.last().title.toStdString();
}

// The sales order shows the client's receivable, credit days and credit amount, follows the client
// chosen and the receivable after an approval; a client without figures shows 0.
TEST_P(TfrmOrderTest, SalesOrderShowsTheClientsCredit)
{
    // Stock for the delivery that approval generates: 2 of these 50 go out.
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('W1', 'G1', 50, 50, 2500)"));
    conn().execute(QStringLiteral("UPDATE JBClient SET NeedRecive=123.45, SDayMax=30, SAmountMax=5000 WHERE ClientNo='C1'"));
    TfrmOrder* w = openFromMenu(QStringLiteral("NXSOrder"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmSaleOrder"));
    ASSERT_TRUE(w->lblNeedRecive);
    w->bAdd->trigger();
    // No client has been chosen yet, and the label reads 0 rather than staying blank.
    EXPECT_EQ(w->lblNeedRecive->text(), QStringLiteral("0"));
    w->btPartner->click();
    EXPECT_EQ(w->lblNeedRecive->text(), QStringLiteral("123.45"));
    EXPECT_EQ(w->lblMaxDay->text(), QStringLiteral("30"));
    EXPECT_EQ(w->lblMaxAmount->text(), QStringLiteral("5000"));
    w->btStoreName->click();
    setLine(0, "GoodsCode", QStringLiteral("CG1"));
    setLine(0, "Quantity", 2.0);
    setLine(0, "Price", 60.0);
    w->chkSelectStore->click();
    w->bSave->trigger();
    w->bCheck->trigger();
    // The old receivable of 123.45 plus the delivery of 2 at 60 gives 243.45, so the label has to
    // be refreshed after the approval and not just when the client is picked.
    EXPECT_EQ(w->lblNeedRecive->text(), QStringLiteral("243.45")) << messages.titles().join(' ').toStdString();
}

// The window meets the approval step's refusal of a sales order priced below cost where the account
// set forbids it: the order stays unapproved and nothing is generated.
TEST_P(TfrmOrderTest, BelowCostSalesOrderRefusedByItsApproval)
{
    // Lifts the cost above the price at which the order's G1 line sells.
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=70 WHERE GoodsNo='G1'"));
    const QString orderNo = test::SaveOrder(conn(), test::OrderOptions(), QStringLiteral("clerk"), SalesOrderKind(),
                                            test::OrderOfAThousand(SalesOrderKind(), kSettleStock))
                                .orderNo;
    // Set before the window opens. The order above was saved with its own options from
    // test::OrderOptions(), so this switch bears on the window's approval alone.
    form.AccountOptions.UnderCostSale = false;
    TfrmOrder* w = openFromMenu(QStringLiteral("NXSOrder"), orderNo);
    ASSERT_TRUE(w);
    messages.clear();
    w->bCheck->trigger();
    EXPECT_TRUE(messages.titles().join(' ').contains(QStringLiteral("不允许单价低于成本销售"))) << messages.titles().join(' ').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT CheckFlag FROM XSOrder WHERE OrderNo=?"), {orderNo}), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck")), 0);
}

// A copied sales order is a new order still to plan: its lines leave the source's PlanFlag behind,
// on screen and once saved.
TEST_P(TfrmOrderTest, CopiedSalesOrderIsNotPlanned)
{
    const QString orderNo =
        test::SaveOrder(conn(), test::OrderOptions(), QStringLiteral("clerk"), SalesOrderKind(), test::OrderOfAThousand(SalesOrderKind(), 0)).orderNo;
    conn().execute(QStringLiteral("UPDATE XSOrderDetail SET PlanFlag=1 WHERE OrderNo=?"), {orderNo});
    TfrmOrder* w = openFromMenu(QStringLiteral("NXSOrder"), orderNo);
    ASSERT_TRUE(w);
    // Makes sure the flag really reached the window. Without it the check on the copy could pass
    // with nothing to clear.
    ASSERT_EQ(lines().value(QStringLiteral("PlanFlag")).toInt(), 1);
    w->bCopy->trigger();
    for (lines().first(); !lines().eof(); lines().next()) {
        // Rows without goods are the blank ones that pad the grid for entry, so they are left out
        // of the check.
        if (!lines().value(QStringLiteral("GoodsNo")).toString().isEmpty()) {
            EXPECT_EQ(lines().value(QStringLiteral("PlanFlag")).toInt(), 0);
        }
    }
    w->bSave->trigger();
    const QString copyNo = w->dtsMain.value(QStringLiteral("OrderNo")).toString();
    // If the copy still carried the source's number, the counts below would be looking at the
    // wrong order.
    ASSERT_NE(copyNo, orderNo) << messages.titles().join(' ').toStdString();
    // COALESCE lets a null flag count as not planned. The second count shows that copying left
    // both lines of the source flagged.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSOrderDetail WHERE OrderNo=? AND COALESCE(PlanFlag,0)=0"), {copyNo}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSOrderDetail WHERE OrderNo=? AND PlanFlag=1"), {orderNo}), 2);
}

// Figures of a million and more are shown in full, not cut to six digits or written with an
// exponent.
TEST_P(TfrmOrderTest, SalesOrderShowsLargeCreditFiguresInFull)
{
    // Qt's default number format keeps six significant digits, which would turn 1234567.89 into
    // 1.23457e+06 and 25000000 into 2.5e+07.
    conn().execute(QStringLiteral("UPDATE JBClient SET NeedRecive=1234567.89, SDayMax=365, SAmountMax=25000000 WHERE ClientNo='C1'"));
    TfrmOrder* w = openFromMenu(QStringLiteral("NXSOrder"));
    ASSERT_TRUE(w);
    w->bAdd->trigger();
    w->btPartner->click();
    EXPECT_EQ(w->lblNeedRecive->text(), QStringLiteral("1234567.89"));
    EXPECT_EQ(w->lblMaxDay->text(), QStringLiteral("365"));
    EXPECT_EQ(w->lblMaxAmount->text(), QStringLiteral("25000000"));
}

// Saving checks the order: the message of the first failed check in the error box, nothing stored.
TEST_P(TfrmOrderTest, SaveRefusesAnIncompleteOrder)
{
    TfrmOrder* w = openFromMenu(QStringLiteral("NJHORder"));
    ASSERT_TRUE(w);
    w->bAdd->trigger();
    w->btPartner->click();
    setLine(0, "GoodsCode", QStringLiteral("CG1"));
    setLine(0, "Quantity", 1.0);
    // Ticks prepayment without entering an amount, which is the omission the save must name.
    w->chkSelectPay->click();
    w->bSave->trigger();
    EXPECT_EQ(messages.last().title, QStringLiteral("预付时，请先输入预付金额"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHOrder")), 0);
}

// The export of an order holds what print gives: the captions, its lines and their total, none of
// the blank rows that pad the grid for entry; while entering as once stored, and the lines entered
// stay as they were.
TEST_P(TfrmOrderTest, ExportHoldsTheLinesAndTheirTotal)
{
    TfrmOrder* w = openFromMenu(QStringLiteral("NJHORder"));
    ASSERT_TRUE(w);
    w->bAdd->trigger();
    w->btPartner->click();
    w->btStoreName->click();
    setLine(0, "GoodsCode", QStringLiteral("CG1"));
    setLine(0, "Quantity", 12.0);
    setLine(0, "Price", 7.5);
    setLine(1, "GoodsCode", QStringLiteral("CG2"));
    setLine(1, "Quantity", 2.0);
    setLine(1, "Price", 10.0);
    // Ends the edit of the second line, so the row count taken next is of settled rows. That count
    // includes the blank ones and must be the same after each export.
    lines().post();
    const int rows = lines().recordCount();
    ASSERT_GT(rows, 2) << "the grid is padded for entry";

    QTemporaryDir dir;
    // The same export runs twice, first on unsaved input and then after the save, and must give
    // the same sheet both times.
    for (const char* stage : {"entering", "stored"}) {
        SCOPED_TRACE(stage);
        if (QLatin1String(stage) == QLatin1String("stored")) {
            w->bSave->trigger();
            // No unsaved input is the sign that the save went through. Had it been refused, the
            // second round would only repeat the first.
            ASSERT_FALSE(w->hasUnsavedInput()) << messages.titles().join(' ').toStdString();
        }
        // Remembered to show that exporting neither saves the input nor marks it as changed.
        const bool unsaved = w->hasUnsavedInput();
        const QString path = dir.filePath(QLatin1String(stage) + QStringLiteral(".xlsx"));
        // Gives the file dialog its answer in advance. Each stage has its own file name, so the
        // second read cannot pick up the first export.
        dialogs.answerFile(path);
        w->bExcel->trigger();
        const workbook::ReadResult read = workbook::readWorkbook(path);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        const workbook::Worksheet& sheet = read.workbook.worksheet(0);
        EXPECT_EQ(sheet.usedRange()->lastRow, 4) << "captions, two lines, total";
        const workbook::SheetTable table = workbook::sheetTable(sheet);
        // The caption row supplies the column names and is not counted, so the sheet's four rows
        // become three here: two lines and the total.
        ASSERT_EQ(table.rows.size(), 3u);
        EXPECT_EQ(table.value(0, QStringLiteral("商品编号")).toString(), QStringLiteral("CG1"));
        EXPECT_EQ(table.value(1, QStringLiteral("商品编号")).toString(), QStringLiteral("CG2"));
        EXPECT_EQ(table.value(2, QStringLiteral("商品编号")).toString(), QStringLiteral("合计"));
        // The totals are 12 + 2 = 14 for quantity and 12 × 7.5 + 2 × 10 = 110 for the amount.
        EXPECT_EQ(table.value(2, QStringLiteral("基本数量")), workbook::CellValue::number(14));
        EXPECT_EQ(table.value(2, QStringLiteral("价税合计")), workbook::CellValue::number(110));
        EXPECT_EQ(lines().recordCount(), rows);
        EXPECT_EQ(w->hasUnsavedInput(), unsaved);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JHOrderDetail")), 2);
}

// On an English screen neither order window shows Chinese.
TEST_P(TfrmOrderTest, EnglishScreens)
{
    // Set before the windows are opened, so that they are built in English.
    ScopedSessionLanguage english(LanguageEnglish);
    for (const char* item : {"NJHORder", "NXSOrder"}) {
        TfrmOrder* w = openFromMenu(QLatin1String(item));
        ASSERT_TRUE(w);
        // Compared with an empty list rather than by count, so a failure prints the Chinese texts
        // found.
        EXPECT_EQ(test::VisibleChineseTexts(*w), QStringList()) << item;
    }
}

// TEST_P bodies run only for the parameters a suite is instantiated with, so this line is what
// makes the tests above run.
LUMORA_INSTANTIATE_BACKENDS(TfrmOrderTest);

} // namespace
