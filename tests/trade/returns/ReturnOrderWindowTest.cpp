/*
 * Drives the purchase and sales return-order windows the way a user does and checks the result in
 * the database. SetUp prepares the data, the session context and the window registry; open() then
 * goes through the menu's opener, and pickOrder() works the modal order list. The tests act on the
 * window's buttons and datasets and read the stored rows back with SQL through stored(), so a
 * screen that merely looks right does not pass. Messages end up in the inherited `messages`, which
 * has to be cleared before a step whose messages are compared as a whole.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/windows/SessionServices.h"
#include "platform/dataset/DataSetHelpers.h"
#include "shell/menu/WindowOpener.h"
#include "shell/menu/WindowRegistry.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/VisibleTexts.h"
#include "tests/trade/returns/ReturnFixture.h"
#include "trade/RegisterTradeWindows.h"
#include "trade/returns/TfrmReturnOrder.h"

using namespace lumora;
using namespace lumora::trade;

namespace {

// The return-order windows opened as the main menu opens them, over the fixture's orders dated
// today (the pick lists show the last fortnight).
class ReturnOrderWindowTest : public test::MasterDataTest {
protected:
    // The order matters: the base comes first, the fixture's orders must exist before they are
    // dated, and the session data is filled in before the trade windows are registered.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // A skip or fatal failure in the base's SetUp only returns from that function, so it has
        // to be looked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::CreateReturnFixture(conn());
        // The day comes from the database server's clock, not this machine's; the digits in the
        // format pass through as they stand, which gives a fixed eight o'clock.
        const QString today = GetServerTime(conn()).toString(QStringLiteral("yyyy-MM-dd 08:00:00"));
        conn().execute(QStringLiteral("UPDATE JHOrder SET OrderDate=?"), {today});
        conn().execute(QStringLiteral("UPDATE XSOrder SET OrderDate=?"), {today});
        form.SessionUser.UserName = QStringLiteral("clerk");
        form.AccountOptions = test::ReturnOptions();
        form.AccountOptions.OrgDptNo = QStringLiteral("1234");
        // The written-out reference return type matters: a plain lambda would return a copy,
        // whereas this one hands out the fixture's own `form`.
        services.formContext = [this]() -> const forms::FormContext& { return form; };
        RegisterTradeWindows(registry, services);
        main.setCentralWidget(area);
        area->setViewMode(QMdiArea::TabbedView);
        main.show();
    }
    void TearDown() override
    {
        // The windows are closed first, before the base class takes down what they work on.
        area->closeAllSubWindows();
        MasterDataTest::TearDown();
    }

    // Returns null when the opener gives no window or one of another class, so callers assert on
    // the result first.
    TfrmReturnOrder* open(const QString& menuItem)
    {
        shell::WindowOpener opener(&main, area, registry);
        auto* window = qobject_cast<TfrmReturnOrder*>(opener.open(menuItem));
        // Without this, a window closed during a test could be deleted by Qt while the test still
        // holds the pointer.
        if (window)
            window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }

    // Presses the order button and picks `orderNo` in the pick list of orders that comes up.
    QStringList pickOrder(TfrmReturnOrder& window, const QString& orderNo)
    {
        QStringList offered;
        // Queued before the click because the pick list is modal: the click below does not return
        // until the list is closed, and the zero timer fires inside the list's own event loop. The
        // lambda has therefore run before `offered` is returned.
        QTimer::singleShot(0, [&] {
            auto* list = qobject_cast<documents::TfrmRootSelectOrder*>(QApplication::activeModalWidget());
            if (!list) {
                ADD_FAILURE() << "no pick list";
                return;
            }
            // The walk collects what the list offers and leaves the cursor at the end, so the
            // wanted order has to be located afterwards.
            for (list->dtsMain.first(); !list->dtsMain.eof(); list->dtsMain.next())
                offered << list->dtsMain.value(QStringLiteral("OrderNo")).toString();
            list->dtsMain.locate(QStringLiteral("OrderNo"), orderNo);
            list->btSelect->click();
        });
        window.bt->click();
        return offered;
    }

    QVariant stored(const QString& sql, const QVariantList& values = {}) { return conn().scalar(sql, values); }

    // Declared before `main` and so destroyed after it: the main window and the widgets it owns go
    // first.
    shell::WindowRegistry registry;
    windows::SessionServices services;
    QMainWindow main;
    // Owned by `main` through its parent, so the raw pointer needs no delete.
    QMdiArea* area = new QMdiArea(&main);
};

// The hidden menu item opens the purchase return order by name; an order of the supplier is
// picked and loaded, the return saved and approved, and the goods leave the warehouse.
TEST_P(ReturnOrderWindowTest, PurchaseReturnFromOrderToApproval)
{
    const shell::MenuItemDef* item = shell::MenuTable::mainMenu().find(QStringLiteral("NJHReORder"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->hidden);
    EXPECT_TRUE(registry.isAvailable(QStringLiteral("NJHReORder")));
    TfrmReturnOrder* window = open(QStringLiteral("NJHReORder"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("frmBuyReturnOrder"));
    EXPECT_NE(dynamic_cast<TfrmBuyReturnOrder*>(window), nullptr);

    window->bAdd->trigger();
    // The supplier goes in first, as the list is then expected to offer PO1 and nothing else.
    window->dtsMain.setValue(QStringLiteral("SupplierNo"), QStringLiteral("S1"));
    const QStringList offered = pickOrder(*window, QStringLiteral("PO1"));
    EXPECT_EQ(offered, QStringList{QStringLiteral("PO1")});
    data::DataSet& lines = window->dtsDetail;
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("ReturnOrderNo")).toString(), QStringLiteral("PO1"));
    EXPECT_EQ(window->suidbOrder->text(), QStringLiteral("PO1"));
    // The loaded lines keep the order's numbers; a line added after them takes the next free one.
    EXPECT_EQ(window->lineSerial(), 7);
    // Loading has brought the serial to 7, so the appended line gets 8. It is cancelled so that
    // the save below stores just the two loaded lines.
    lines.append();
    EXPECT_EQ(lines.value(QStringLiteral("SerialNo")).toInt(), 8);
    lines.cancel();

    // Clicked rather than set in the dataset, so the window itself has to carry the choice into
    // SettleTypeFlag.
    window->chkSelectStore->click();
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("SettleTypeFlag")).toInt(), 1);
    window->bSave->trigger();
    const QString no = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    // Fatal, as the later queries go by this number; the collected message titles tell why a save
    // was refused.
    ASSERT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM JHReOrder WHERE OrderNo=?"), {no}).toInt(), 1) << messages.titles().join('\n').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM JHReOrderDetail WHERE OrderNo=?"), {no}).toInt(), 2);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT Amount FROM JHReOrder WHERE OrderNo=?"), {no}).toDouble(), 64.24);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT UnitQuantity FROM JHReOrderDetail WHERE OrderNo=? AND SerialNo=7"), {no}).toDouble(), 2);

    window->bCheck->trigger();
    EXPECT_EQ(stored(QStringLiteral("SELECT CheckFlag FROM JHReOrder WHERE OrderNo=?"), {no}).toInt(), 1) << messages.titles().join('\n').toStdString();
    // Approval takes 6 of G1 out of stock (100 to 94) and adds the same 6 to what the order line
    // had already returned (2 to 8).
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE GoodsNo='G1'")).toDouble(), 94);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT ReturnQty FROM JHOrderDetail WHERE OrderNo='PO1' AND SerialNo=1")).toDouble(), 8);
    EXPECT_FALSE(stored(QStringLiteral("SELECT CKJHCheckOrderNO FROM JHReOrder WHERE OrderNo=?"), {no}).toString().isEmpty());

    // A stored return order picks no order.
    messages.clear();
    // Clicked directly instead of through pickOrder(): no list is expected, just the refusal.
    window->bt->click();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("单据不是新增单据，不能选单号")});

    // Red reversal shows the red copy and puts the goods back.
    messages.answerYes();
    window->bRed->trigger();
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("RedFlag")).toInt(), 1);
    // The reversal undoes the approval's figures: 94 + 6 = 100 in stock, 8 - 6 = 2 returned.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE GoodsNo='G1'")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT ReturnQty FROM JHOrderDetail WHERE OrderNo='PO1' AND SerialNo=1")).toDouble(), 2);
}

// An approval whose receipt cannot be numbered (its counter is gone) is refused with the counter's
// sentence alone, shown once the step has rolled back, and posts nothing.
TEST_P(ReturnOrderWindowTest, ApprovalWithoutGeneratedCounterPostsNothing)
{
    TfrmReturnOrder* window = open(QStringLiteral("NJHReORder"));
    ASSERT_NE(window, nullptr);
    window->bAdd->trigger();
    window->dtsMain.setValue(QStringLiteral("SupplierNo"), QStringLiteral("S1"));
    pickOrder(*window, QStringLiteral("PO1"));
    window->chkSelectStore->click();
    window->bSave->trigger();
    const QString no = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM JHReOrder WHERE OrderNo=?"), {no}).toInt(), 1) << messages.titles().join('\n').toStdString();

    // Removed after the save, so the return order itself is stored in the ordinary way and the
    // approval alone meets the gap.
    conn().execute(QStringLiteral("DELETE FROM JBBill WHERE BillName='CKJHCheck'"));
    messages.clear();
    window->bCheck->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("取单号失败！")});
    // The flag, the stock, the returned quantity and the receipt table are checked one by one, as
    // a partial rollback could leave any of them changed.
    EXPECT_EQ(stored(QStringLiteral("SELECT CheckFlag FROM JHReOrder WHERE OrderNo=?"), {no}).toInt(), 0);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE GoodsNo='G1'")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT ReturnQty FROM JHOrderDetail WHERE OrderNo='PO1' AND SerialNo=1")).toDouble(), 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")).toInt(), 0);
}

// A sales order with nothing delivered: the message, the copied header, 20 blank lines.
TEST_P(ReturnOrderWindowTest, SalesOrderWithNothingDelivered)
{
    // Set before the order is picked, so loading finds no delivered quantity that could come back.
    conn().execute(QStringLiteral("UPDATE XSOrderDetail SET OutStoreQty=0"));
    TfrmReturnOrder* window = open(QStringLiteral("NXSReOrder"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("frmSaleReturnOrder"));
    window->bAdd->trigger();
    messages.clear();
    pickOrder(*window, QStringLiteral("SO1"));
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("该销售订单商品未出库！")});
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("ClientNo")).toString(), QStringLiteral("C1"));
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("Memo")).toString(), QString::fromUtf8("由销售订单《SO1》生成"));
    // The blank lines count as records of the dataset but not as order lines: the save below still
    // reports an empty detail.
    EXPECT_EQ(window->dtsDetail.recordCount(), 20);

    // Without lines nothing is stored.
    messages.clear();
    window->bSave->trigger();
    // value(0) yields an empty string when there is no message, so the check fails instead of
    // reading past the list.
    EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("单据明细不能为空！"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM XSReOrder")).toInt(), 0);
    // The refused save leaves the new order unsaved; cancelling drops it before TearDown closes
    // the window.
    window->bCancel->trigger();
}

// On an English screen neither window shows Chinese.
TEST_P(ReturnOrderWindowTest, EnglishScreen)
{
    // In force before the windows are opened, so they are built under it.
    ScopedSessionLanguage english{LanguageEnglish};
    for (const char* item : {"NJHReORder", "NXSReOrder"}) {
        SCOPED_TRACE(item);
        TfrmReturnOrder* window = open(QLatin1String(item));
        ASSERT_NE(window, nullptr);
        window->bAdd->trigger();
        // Lets pending events run, so texts set or shown late are there when the window is
        // searched.
        QApplication::processEvents();
        EXPECT_EQ(test::VisibleChineseTexts(*window), QStringList());
        window->bCancel->trigger();
    }
}

// TEST_P bodies run for the parameters an instantiation supplies, so a new TEST_P on this fixture
// is picked up here without further work.
LUMORA_INSTANTIATE_BACKENDS(ReturnOrderWindowTest);

} // namespace
