/*
 * Drives the material issue, material return and finished-goods receipt windows of production
 * against a database, from menu item to stored and approved document, with the manufacture order
 * and plan windows joining in for the cost checks. The fixture fills the tables with one store,
 * one workshop, three goods and order MO1. A test then opens a window from the registry, enters a
 * header, picks MO1 through the modal order list and triggers save or approve. Results are read
 * back from the window's data sets, the recorded messages and the tables. A document has to be in
 * entry, with its workshop chosen, before the order list opens.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QAction>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

#include <memory>
#include <tuple>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/service/DocumentService.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/SessionServices.h"
#include "framework/words/AmountInWords.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"
#include "reports/templates/SystemReportFunctions.h"
#include "shell/menu/WindowRegistry.h"
#include "stock/production/RegisterProductionWindows.h"
#include "stock/production/materials/ManuReceipt.h"
#include "stock/production/materials/MaterialDocumentKind.h"
#include "stock/production/materials/TfrmMaterialDocument.h"
#include "stock/production/materials/TfrmSCInStoreOrder.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/stock/StockWindowTest.h"
#include "tests/stock/assembly/StockFigures.h"
#include "tests/support/CostRightOperators.h"
#include "tests/support/OnModal.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::stock::production;

namespace {

// Workshop 1 (D1) makes 100 "Desk" (P) on its approved manufacture order MO1 of November 2026:
// 200 "Board" (M1) and 100 "Screw" (M2); warehouse 001 (S1) holds 500 boards at 2 and 300 screws at 3.
class MaterialWindowsTest : public test::StockWindowTest {
protected:
    // A skip or fatal failure inside the base SetUp ends just that function, so control comes back
    // here and has to be checked; otherwise the inserts below would run without a prepared
    // database. The window registration comes last, and open() in the tests finds its menu items
    // through this registry.
    void SetUp() override
    {
        StockWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        insertStore(QStringLiteral("S1"), QStringLiteral("001"));
        conn().execute(QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, DepartmentCode, DepartmentName) VALUES ('D1', '01', 'Workshop 1')"));
        // Goods number, code and name are separate values: M1 has code B1, and M2 has code S1,
        // which is also the number of the store. Tests that compare GoodsCode therefore mean the
        // screw by S1, while stock checks mean the warehouse.
        goods(QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("Desk"), {{QStringLiteral("CombineFlag"), 1}, {QStringLiteral("BaseUnit"), QStringLiteral("pc")}});
        goods(QStringLiteral("M1"), QStringLiteral("B1"), QStringLiteral("Board"));
        goods(QStringLiteral("M2"), QStringLiteral("S1"), QStringLiteral("Screw"));
        test::AddManufactureOrderMO1(conn());
        stock::production::RegisterProductionWindows(registry, services);
    }

    // The workshop as its picker writes it into the header.
    static void chooseWorkshop(stock::TfrmStockDocument& window, const QString& name = QStringLiteral("Workshop 1"))
    {
        // The change events of DepartmentName stay detached for as long as this object lives, so
        // it must be a named local that lasts to the end of the function. The number and the name
        // are both written here, and a name passed in goes to the header as given, without a look
        // at the department table.
        const data::ChangeEventsDetached held(window.dtsMain, {QStringLiteral("DepartmentName")});
        window.dtsMain.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D1"));
        window.dtsMain.setValue(QStringLiteral("DepartmentName"), name);
    }

    // A new document of warehouse 001 and workshop 1.
    static void enterHeader(stock::TfrmStockDocument& window)
    {
        // The new document has to come first: the fields that follow are entered into it, and the
        // order button refuses a window that is not in entry. The store is found by typing its
        // code, the workshop is written directly.
        window.bAdd->trigger();
        typeInto(window.headerEdit(QStringLiteral("suidbStoreName")), QStringLiteral("001"));
        chooseWorkshop(window);
    }

    // "选生产单" with MO1 picked among the orders of November 2026.
    static void pickOrder(const std::function<void()>& click)
    {
        // The handler is handed over before the click, because the click opens a modal list and
        // returns when that list is closed. The dates are set before the query so that it covers
        // November 2026. If MO1 is not offered, the list is closed without a choice, so the test
        // goes on to fail on its line quantities instead of waiting in the dialog.
        test::onModal<documents::TfrmRootSelectOrder>(
            [](documents::TfrmRootSelectOrder& list) {
                list.dbtBeginDate->setDate(QDate(2026, 11, 1));
                list.dbtEndDate->setDate(QDate(2026, 11, 30));
                list.btQueryClick();
                if (list.dtsMain.locate(QStringLiteral("OrderNo"), QStringLiteral("MO1")))
                    list.btSelectClick();
                else
                    list.close();
            },
            click);
    }

    // Issued quantity on one line of MO1; serial 1 is the board and serial 2 the screw. A NULL
    // quantity reads as 0.
    double taken(int serial)
    {
        return conn().scalar(QStringLiteral("SELECT TakeQuantity FROM SCManuOrderDetail WHERE OrderNo='MO1' AND SerialNo=?"), {serial}).toDouble();
    }

    // The titles of the recorded messages in one string, streamed into failing checks so that the
    // output tells what the window said.
    QString shown() const { return messages.titles().join(QLatin1Char('|')); }
};

// From the menu to an approved issue: "选生产单" wants a document being entered and its workshop,
// offers the workshop's open orders, takes an order once, and the approval raises the order
// lines' issued quantities.
TEST_P(MaterialWindowsTest, IssueByChoosingTheManufactureOrder)
{
    const auto window = open<TfrmMaterialDocument>(QStringLiteral("NSCTakeOrder"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->btBB->isVisibleTo(window.get()));
    EXPECT_EQ(window->btBB->text(), QStringLiteral("选生产单"));
    // The button is tried before there is a document, then with a store but no workshop, so each
    // refusal is met by itself: the first concerns the entry state, the second the missing
    // workshop.
    window->btBBClick();
    EXPECT_TRUE(messages.titles().contains(QStringLiteral("单据不在编辑状态"))) << shown().toStdString();
    window->bAdd->trigger();
    typeInto(window->suidbStoreName, QStringLiteral("001"));
    window->btBBClick();
    EXPECT_TRUE(messages.titles().contains(QStringLiteral("请选择【部门车间】"))) << shown().toStdString();

    chooseWorkshop(*window);
    ASSERT_EQ(window->dtsMain.value(QStringLiteral("DepartmentNo")).toString(), QStringLiteral("D1"));
    pickOrder([&] { window->btBBClick(); });
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("M1")), 200);
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("M2")), 100);
    // The same order is picked a second time. The message alone would not show that nothing was
    // added, so the sum is checked too: it stays at 200 + 100 = 300, where a second copy of the
    // lines would give 600.
    pickOrder([&] { window->btBBClick(); });
    EXPECT_TRUE(messages.titles().contains(QStringLiteral("该单已被选过"))) << shown().toStdString();
    EXPECT_EQ(window->dtsDetail.sum(QStringLiteral("Quantity")), 300);

    window->bSave->trigger();
    const QString orderNo = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCTakeMaterialDetail WHERE OrderNo=? AND RelatedOrderNo='MO1'"), {orderNo}), 2)
        << shown().toStdString();
    // Saving already costs the issue, before approval: 200 boards at 2 are 400, 100 screws at 3
    // are 300, together 700.
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM SCTakeMaterial WHERE OrderNo=?"), {orderNo}),
              QStringLiteral("700.0000"));
    // Approval is what moves the figures: the order lines get 200 and 100 as issued, and the
    // store's boards fall from 500 to 300.
    window->bCheck->trigger();
    EXPECT_DOUBLE_EQ(taken(1), 200);
    EXPECT_DOUBLE_EQ(taken(2), 100);
    EXPECT_NEAR(test::StockOf(test::ReadStockFigures(conn()), QStringLiteral("S1"), QStringLiteral("M1")).quantity, 300, 1e-9);
}

// A click on a column title sorts the lines; the blank entry rows stay below them either way.
TEST_P(MaterialWindowsTest, SortedLinesStayAboveTheBlankRows)
{
    const auto window = open<TfrmMaterialDocument>(QStringLiteral("NSCTakeOrder"));
    ASSERT_TRUE(window);
    enterHeader(*window);
    pickOrder([&] { window->btBBClick(); });
    window->bSave->trigger();
    // Two stored rows although the data set holds more: the blank entry rows are not saved as
    // lines.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCTakeMaterialDetail")), 2) << shown().toStdString();
    // The order's lines took the place of the blank rows: numbered from 1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCTakeMaterialDetail WHERE SerialNo IN (1, 2)")), 2);
    data::DataSet& lines = window->dtsDetail;
    // Without a blank row in the data set, the third row read below would not exist and the test
    // would say nothing about where blank rows go.
    ASSERT_GT(lines.recordCount(), 2) << "blank entry rows below the lines";
    // Goods codes of the first three rows in their current order: the two order lines and the
    // first row after them, which must be blank and so give an empty string.
    const auto firstRows = [&] {
        QStringList codes;
        for (int row = 0; row < 3; ++row)
            codes << lines.valueAt(row, lines.fieldIndex(QStringLiteral("GoodsCode"))).toString();
        return codes;
    };
    const int code = window->dsDetail->columnOfField(QStringLiteral("GoodsCode"));
    const int quantity = window->dsDetail->columnOfField(QStringLiteral("Quantity"));
    ASSERT_GE(code, 0);
    ASSERT_GE(quantity, 0);
    // The clicks build on one another and must keep this order: the first click on a column sorts
    // it ascending, the next one descending. By code that gives B1, S1 and then S1, B1. By
    // quantity the screw's 100 comes before the board's 200, so the ascending order is S1, B1. A
    // plain ascending sort would put the empty code first; the expected rows keep it third in both
    // directions.
    const struct {
        int column;
        QStringList rows;
    } clicks[] = {
        {code, {QStringLiteral("B1"), QStringLiteral("S1"), QString()}},
        {code, {QStringLiteral("S1"), QStringLiteral("B1"), QString()}},
        {quantity, {QStringLiteral("S1"), QStringLiteral("B1"), QString()}},
        {quantity, {QStringLiteral("B1"), QStringLiteral("S1"), QString()}},
    };
    for (const auto& click : clicks) {
        window->dsDetail->clickSortColumn(click.column, false);
        // Placed after the click, so that a failure reports the sort now in force and not the one
        // before it.
        SCOPED_TRACE(lines.sort().toStdString());
        EXPECT_EQ(firstRows(), click.rows);
        // Sorting may move lines but must not lose or double one: 200 + 100 stays 300.
        EXPECT_DOUBLE_EQ(lines.sum(QStringLiteral("Quantity")), 300);
    }
}

// The window takes an issue back through the same step as the service: once a receipt consumed its
// materials, un-approval and red reversal are refused with the receipt named, and nothing changes.
TEST_P(MaterialWindowsTest, IssueConsumedByAReceiptIsNotTakenBack)
{
    const TAccountOptions& options = form.AccountOptions;
    const MaterialDocumentKind& side = MaterialDocumentKindOf(MaterialKind::Issue);
    // The issue is made through the service, not the window, with the lines the order offers for
    // this kind of document, which are its full 200 boards and 100 screws. Its date lies before
    // that of the receipt made below.
    const documents::SaveResult issue = documents::DocumentService(conn(), options, QStringLiteral("clerk"), side)
                                            .CreateAndApprove({{QStringLiteral("StoreNo"), QStringLiteral("S1")},
                                                               {QStringLiteral("DepartmentNo"), QStringLiteral("D1")},
                                                               {QStringLiteral("OrderDate"), QStringLiteral("2026-11-05 09:00:00")}},
                                                              OfferedDocumentLines(conn(), QStringLiteral("MO1"), side.offer));
    ASSERT_TRUE(issue.saved()) << issue.error.toStdString();
    // The order is marked complete straight in the table, since a receipt is drawn from a
    // completed order. The draft for 100 desks covers the whole order, so it uses up the full 200
    // boards and 100 screws and leaves no issued material free to take back.
    conn().execute(QStringLiteral("UPDATE SCManuOrder SET InAllFlag=1"));
    ReceiptDraft draft = DraftReceipt(conn(), QStringLiteral("MO1"), 100);
    // The draft comes from the order; the store and the date are added to its header here before
    // it is saved.
    draft.header.insert(QStringLiteral("StoreNo"), QStringLiteral("S1"));
    draft.header.insert(QStringLiteral("OrderDate"), QStringLiteral("2026-11-20 16:00:00"));
    const documents::SaveResult receipt = SaveManuReceipt(conn(), options, QStringLiteral("clerk"), draft.header, draft.lines);
    ASSERT_TRUE(receipt.saved()) << receipt.error.toStdString();
    ASSERT_TRUE(documents::DocumentService(conn(), options, QStringLiteral("clerk"), ManuReceiptType()).Approve(receipt.orderNo).done);

    const auto window = open<TfrmMaterialDocument>(QStringLiteral("NSCTakeOrder"), issue.orderNo);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), issue.orderNo);
    // Both steps run on the same open window, so the second one relies on the first having been
    // refused. The messages are cleared in each round, otherwise last() could return the refusal
    // of the round before. The reversal gets its confirming answer in advance; un-approval is
    // triggered without one.
    for (QAction* step : {window->bUnCheck, window->bRed}) {
        SCOPED_TRACE(step->objectName().toStdString());
        messages.clear();
        if (step == window->bRed)
            messages.answerYes();
        step->trigger();
        ASSERT_GT(messages.count(), 0);
        // The board is the material named, and the message carries the number of the consuming
        // receipt, which is generated on saving and so has to be taken from the save result.
        EXPECT_EQ(messages.last().title,
                  QStringLiteral("【Board】已被生产验收入库单【") + receipt.orderNo + QStringLiteral("】耗用，领料数不能少于耗用数！"));
        // The refusal must leave the issue approved and not reversed, the order's issued
        // quantities at 200 and 100, and the stock at 500 - 200 = 300 boards. A NULL HasRed counts
        // as not reversed.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCTakeMaterial WHERE CheckFlag=1")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCTakeMaterial WHERE COALESCE(HasRed,0)=1")), 0);
        EXPECT_DOUBLE_EQ(taken(1), 200);
        EXPECT_DOUBLE_EQ(taken(2), 100);
        EXPECT_NEAR(test::StockOf(test::ReadStockFigures(conn()), QStringLiteral("S1"), QStringLiteral("M1")).quantity, 300, 1e-9);
    }
}

// A receipt of the completed order: its product and what is left to receive come with it, the
// received quantity rescales the materials (0 is pointed out, and from 0 they come again from the
// order), and the approval receives the product at the materials' cost.
TEST_P(MaterialWindowsTest, ReceiptOfTheCompletedOrder)
{
    // The order's materials are marked as issued in full and the order as complete directly in the
    // tables, without an issue document, so that the receipt can be tested by itself.
    conn().execute(QStringLiteral("UPDATE SCManuOrderDetail SET TakeQuantity=Quantity"));
    conn().execute(QStringLiteral("UPDATE SCManuOrder SET InAllFlag=1"));
    const auto window = open<TfrmSCInStoreOrder>(QStringLiteral("NSCInStore"));
    ASSERT_TRUE(window);
    enterHeader(*window);
    pickOrder([&] { window->btBBClick(); });
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("GoodsNo")).toString(), QStringLiteral("P"));
    EXPECT_EQ(window->suidbGoodsName->text(), QStringLiteral("Desk"));
    // Nothing has been received yet, so the quantity left to receive equals the ordered 100.
    EXPECT_DOUBLE_EQ(window->dtsMain.value(QStringLiteral("Quantity")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(window->dtsMain.value(QStringLiteral("ManuQuantity")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("M1")), 200);

    // Materials follow the received share of the order: for 60 of 100 desks, 200 * 60 / 100 = 120
    // boards and 100 * 60 / 100 = 60 screws.
    typeInto(window->suidbQuantity, QStringLiteral("60"));
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("M1")), 120);
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("M2")), 60);
    // Zero is the edge case of the rescaling: the lines drop to 0, and no factor can bring them
    // back from there. Typing 60 again must still give 120 and 60, which is possible only from the
    // order's own quantities. In between, a save at 0 is refused with a message of its own and
    // stores no header.
    typeInto(window->suidbQuantity, QStringLiteral("0"));
    EXPECT_TRUE(messages.titles().contains(QStringLiteral("【成品数量】不能为0！"))) << shown().toStdString();
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("M1")), 0);
    window->bSave->trigger();
    EXPECT_TRUE(messages.titles().contains(QStringLiteral("【入库数量】必须大于0！"))) << shown().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCInStoreOrder")), 0);
    typeInto(window->suidbQuantity, QStringLiteral("60"));
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("M1")), 120);
    EXPECT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("M2")), 60);
    // The cost follows the rescaled lines: 120 * 2 + 60 * 3 = 420, and 420 / 60 desks = 7 for one.
    EXPECT_NEAR(window->dtsMain.value(QStringLiteral("CKAmount")).toDouble(), 420, 1e-9);
    EXPECT_NEAR(window->dtsMain.value(QStringLiteral("CKPrice")).toDouble(), 7, 1e-9);

    window->bSave->trigger();
    const QString orderNo = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCInStoreOrder WHERE OrderNo=? AND ManuOrderNo='MO1'"), {orderNo}), 1)
        << shown().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCInStoreOrderDetail WHERE OrderNo=? AND SerialNo IN (1, 2)"), {orderNo}), 2)
        << "after a refused save, the order's lines number from 1";
    window->bCheck->trigger();
    // Approval writes back to the order: 60 desks received, and 120 boards consumed on its first
    // line. The store then holds 60 desks at the receipt's unit cost of 7.
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT InStoreQty FROM SCManuOrder WHERE OrderNo='MO1'")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT UsedQty FROM SCManuOrderDetail WHERE OrderNo='MO1' AND SerialNo=1")).toDouble(), 120);
    const test::StockFigures after = test::ReadStockFigures(conn());
    EXPECT_NEAR(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("P")).quantity, 60, 1e-9);
    EXPECT_NEAR(after.goodsCost.value(QStringLiteral("P")), 7, 1e-9);
}

// A receipt of 100 desks at 7.37 opened by operators holding every right of the window: the header's
// unit cost and cost, like the lines' costs, show "******" on screen and print so through a
// template's header fields and the words of the cost to one without the cost-price right, and a new
// receipt's header is hidden alike; one with the right sees the figures.
TEST_P(MaterialWindowsTest, ReceiptCostsFollowTheCostPriceRight)
{
    // The figures of the stored receipt agree with each other: 200 * 2 = 400 and 100 * 3.37 = 337
    // make 737, which is 7.37 for each of 100 desks. Header price, header amount and second line
    // price all differ, so a check cannot pass on the wrong field.
    conn().execute(
        QStringLiteral("INSERT INTO SCInStoreOrder (OrderNo, OrderDate, StoreNo, DepartmentNo, ManuOrderNo, GoodsNo, Quantity, "
                       "ManuQuantity, CKPrice, CKAmount) VALUES ('RK1', '2026-11-27 00:00:00', 'S1', 'D1', 'MO1', 'P', 100, 100, "
                       "7.37, 737)"));
    conn().execute(
        QStringLiteral("INSERT INTO SCInStoreOrderDetail (OrderNo, SerialNo, GoodsNo, CKPrice, Quantity, CKAmount, RelateOrderNo, "
                       "OrderSerialNo) VALUES ('RK1', 1, 'M1', 2, 200, 400, 'MO1', 1), ('RK1', 2, 'M2', 3.37, 100, 337, 'MO1', 2)"));
    const test::CostRightOperators operators = test::AddCostRightOperators(conn());

    report::ReportObject costs;
    costs.geometry = QRectF(0, 0, 190, 6);
    // One text object holds the price, the amount and a function of the amount. The function
    // matters because the words of a cost would give away the figure that the plain field hides.
    costs.text = QStringLiteral("[Header.CKPrice]|[Header.CKAmount]|[ChangeToCh(Header.CKAmount)]");
    report::ReportBand title;
    title.kind = report::BandKind::ReportTitle;
    title.objects = {costs};
    report::ReportTemplate designed;
    designed.bands = {title};
    // The template has to be among the print rows before the window is opened; its number 9 comes
    // back in the menu item named Pm9 that is looked up below.
    formServices.print.rows.push_back(
        {QStringLiteral("frmSCInStoreOrder"), {QStringLiteral("9"), QStringLiteral("Costs")}, designed.toBytes()});
    // The engine is given the system's report functions because the template calls ChangeToCh.
    const report::ReportEngine engine(reports::SystemReportFunctions());
    QString printed;
    // Printing ends in this callback, which lays out the template with the input the window
    // supplied and keeps the texts of the first page. It holds references to the template, the
    // engine and the result string, so these must outlive the last print.
    formServices.print.onPrint = [&](const report::ReportInput& input) {
        printed = engine.prepare(designed, input).pages.front().texts().join(u'|');
    };

    const QString hidden = QStringLiteral("******");
    // Screen and paper differ even with the right: the amount shows as 737.00 in the edit but
    // prints as 737. Without the right the three parts are masked alike.
    const struct {
        forms::FormOperator user;
        QString price, amount, lineCost, paper;
    } cases[] = {
        {operators.withoutRight,
         hidden,
         hidden,
         hidden,
         QStringLiteral("******|******|******")},
        {operators.withRight,
         QStringLiteral("7.37"),
         QStringLiteral("737.00"),
         QStringLiteral("3.37"),
         QStringLiteral("7.37|737|") + ChangeToCh(737)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user.UserCode.toStdString());
        // The operator is set before the window is opened, so each case gets a new window under
        // its own rights.
        form.SessionUser = c.user;
        const auto window = open<TfrmSCInStoreOrder>(QStringLiteral("NSCInStore"), QStringLiteral("RK1"));
        ASSERT_TRUE(window);
        ASSERT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("RK1")) << shown().toStdString();
        EXPECT_EQ(window->suidbPrice->text(), c.price);
        EXPECT_EQ(window->suidbAmount->text(), c.amount);
        const auto* lines = qobject_cast<const grid::DataSetModel*>(window->dbgDetail->model());
        ASSERT_NE(lines, nullptr);
        for (int column = 0; column < lines->columnCount(); ++column)
            if (lines->columns().at(column).fieldName == QLatin1String("CKPrice")) {
                // Row 1 is the second line, the screw at 3.37, a price that cannot be mistaken for
                // the header's 7.37.
                EXPECT_EQ(lines->index(1, column).data().toString(), c.lineCost);
            }
        // Cleared before printing, so that the text of the case before cannot pass for this one.
        printed.clear();
        QAction* item = window->suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm9"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(printed, c.paper);
        // Hiding touches the display alone: the data set still holds 7.37 for the operator who
        // sees asterisks, so calculations and saving work on the real value.
        EXPECT_DOUBLE_EQ(window->dtsMain.value(QStringLiteral("CKPrice")).toDouble(), 7.37) << "the value itself stays";
        // A new receipt's header opens as the stored one did.
        window->bAdd->trigger();
        // A new header has no cost to show, so the field's display format is compared instead.
        // Both sides are yes-or-no values: the mask must be set exactly when this case expects
        // hidden costs.
        for (const char* field : {"CKPrice", "CKAmount"})
            EXPECT_EQ(window->dtsMain.field(QLatin1String(field)).displayFormat() == hidden, c.price == hidden) << "new " << field;
    }
}

// The costs of the production orders follow the cost-price right: to an operator holding every
// right but that one, the manufacture order MO1 shows "******" for its lines' cost price and cost
// amount on screen and prints so its header's and its lines' costs, the plan prints its cost price
// so, and "选生产单" of the issue, the return and the finished-goods receipt lists MO1's lines with
// their costs hidden; an operator with the right is given the figures.
TEST_P(MaterialWindowsTest, OrderCostsFollowTheCostPriceRight)
{
    // The costs agree with the lines: 200 * 2 = 400 and 100 * 3 = 300 make 700, or 7 for each of
    // 100 desks.
    conn().execute(QStringLiteral("UPDATE SCManuOrder SET CKPrice=7, CKAmount=700 WHERE OrderNo='MO1'"));
    conn().execute(QStringLiteral("UPDATE SCManuOrderDetail SET CKAmount=Quantity*CKPrice WHERE OrderNo='MO1'"));
    conn().execute(QStringLiteral("INSERT INTO SCMPlan (OrderNo, OrderDate, GoodsNo, Quantity, FinishDate, CKPrice, CheckFlag) "
                                  "VALUES ('MP1', '2026-11-01 00:00:00', 'P', 100, '2026-11-20 00:00:00', 7, 1)"));
    const test::CostRightOperators operators = test::AddCostRightOperators(conn());

    const auto textObject = [](const char* text) {
        report::ReportObject object;
        object.geometry = QRectF(0, 0, 190, 6);
        object.text = QLatin1String(text);
        return object;
    };
    report::ReportBand title;
    title.kind = report::BandKind::ReportTitle;
    report::ReportBand lines;
    lines.kind = report::BandKind::MasterData;
    lines.objects = {textObject("[CKPrice] [CKAmount]")};
    report::ReportTemplate order;
    // The same title band serves both templates. Each band list takes a copy, so setting new
    // objects for the plan further down leaves the order's title as it was; the assignment must
    // come before the copy.
    title.objects = {textObject("[Header.CKPrice] [Header.CKAmount]")};
    order.bands = {title, lines};
    report::ReportTemplate plan;
    title.objects = {textObject("[Header.CKPrice]")};
    plan.bands = {title};
    formServices.print.rows.push_back({QStringLiteral("frmSCManuOrder"), {QStringLiteral("9"), QStringLiteral("Costs")}, order.toBytes()});
    formServices.print.rows.push_back({QStringLiteral("frmSCMPlan"), {QStringLiteral("8"), QStringLiteral("Cost")}, plan.toBytes()});
    QString printed;
    // Both windows print through this one callback. The layout is chosen by comparing the bytes
    // being printed with those of the plan; anything else is laid out as the order.
    formServices.print.onPrint = [&](const report::ReportInput& input) {
        const report::ReportTemplate& layout = formServices.print.printedBytes == plan.toBytes() ? plan : order;
        printed = report::ReportEngine().prepare(layout, input).pages.front().texts().join(u'|');
    };
    // Returns an empty text if the menu lacks the item, so a missing item fails the comparison at
    // the caller instead of dereferencing a null pointer.
    const auto print = [&](documents::TfrmRootOrder& window, const char* item) {
        printed.clear();
        if (QAction* action = window.suiPrintMenu->findChild<QAction*>(QLatin1String(item)))
            action->trigger();
        return printed;
    };
    // The cost price and cost amount of the first line a grid shows.
    const auto firstLineCosts = [](const grid::DataGridView& grid) {
        const grid::DataSetModel& model = *grid.dataSetModel();
        return model.index(0, model.columnOfField(QStringLiteral("CKPrice"))).data().toString() + QLatin1Char(' ')
            + model.index(0, model.columnOfField(QStringLiteral("CKAmount"))).data().toString();
    };

    for (const bool right : {false, true}) {
        form.SessionUser = right ? operators.withRight : operators.withoutRight;
        SCOPED_TRACE(form.SessionUser.UserCode.toStdString());
        const QString h = QStringLiteral("******");
        const QString line = right ? QStringLiteral("2 400.00") : h + QLatin1Char(' ') + h;

        const auto manufacture = open<stock::TfrmStockDocument>(QStringLiteral("NSCMacOrder"), QStringLiteral("MO1"));
        ASSERT_TRUE(manufacture);
        ASSERT_EQ(manufacture->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("MO1")) << shown().toStdString();
        EXPECT_EQ(firstLineCosts(*manufacture->dbgDetail), line);
        // The title band prints once and the data band once per order line, hence three texts. The
        // header's amount prints plainly as 700, the lines' amounts with two decimals.
        EXPECT_EQ(print(*manufacture, "Pm9"),
                  right ? QStringLiteral("7 700|2 400.00|3 300.00") : QStringLiteral("****** ******|****** ******|****** ******"));
        const auto planned = open<stock::TfrmStockDocument>(QStringLiteral("NSCMainPlanOrder"), QStringLiteral("MP1"));
        ASSERT_TRUE(planned);
        EXPECT_EQ(print(*planned, "Pm8"), right ? QStringLiteral("7") : h);

        // The issue and the return take an order not yet complete, the receipt a complete one.
        for (const auto& [menuItem, complete] :
             {std::pair{"NSCTakeOrder", 0}, std::pair{"NSCTakeReOrder", 0}, std::pair{"NSCInStore", 1}}) {
            SCOPED_TRACE(menuItem);
            // The flag has to be set before the list is queried, since it decides whether MO1 is
            // offered to this kind of document.
            conn().execute(QStringLiteral("UPDATE SCManuOrder SET InAllFlag=? WHERE OrderNo='MO1'"), {complete});
            const auto window = open<stock::TfrmStockDocument>(QLatin1String(menuItem));
            ASSERT_TRUE(window);
            enterHeader(*window);
            // Stays empty if MO1 is not in the list, which then fails against the expected line
            // for either operator.
            QString listed;
            test::onModal<documents::TfrmRootSelectOrder>(
                [&](documents::TfrmRootSelectOrder& list) {
                    list.dbtBeginDate->setDate(QDate(2026, 11, 1));
                    list.dbtEndDate->setDate(QDate(2026, 11, 30));
                    list.btQueryClick();
                    if (list.dtsMain.locate(QStringLiteral("OrderNo"), QStringLiteral("MO1"))) {
                        // The timer's handler is called directly, so the lines of the located
                        // order are there to be read at once without waiting for the delay. The
                        // list is then closed without choosing, as only its display is tested.
                        list.Timer100msDelayOpenDetailTimer();
                        listed = firstLineCosts(*list.dbgDetail);
                    }
                    list.close();
                },
                [&] { window->btBB->click(); });
            EXPECT_EQ(listed, line);
        }
    }
}

// On an English screen the three windows show no Chinese.
TEST_P(MaterialWindowsTest, EnglishScreensShowNoChinese)
{
    // Declared before the windows, so the language is in force while they are built and, as locals
    // are destroyed in reverse order, until after they are gone.
    const ScopedSessionLanguage english(1);
    const auto issue = open<TfrmMaterialDocument>(QStringLiteral("NSCTakeOrder"));
    const auto giveBack = open<TfrmMaterialDocument>(QStringLiteral("NSCTakeReOrder"));
    const auto receipt = open<TfrmSCInStoreOrder>(QStringLiteral("NSCInStore"));
    ASSERT_TRUE(issue && giveBack && receipt);
    for (QWidget* window : std::initializer_list<QWidget*>{issue.get(), giveBack.get(), receipt.get()})
        EXPECT_EQ(test::VisibleChineseTexts(*window), QStringList()) << window->objectName().toStdString();
}

// Pictures of a receipt of 60 desks with the materials they consumed, in Chinese and in English.
TEST_P(MaterialWindowsTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    conn().execute(QStringLiteral("UPDATE SCManuOrderDetail SET TakeQuantity=Quantity"));
    conn().execute(QStringLiteral("UPDATE SCManuOrder SET InAllFlag=1"));
    // What differs between the two pictures: the session language, the file name and the names as
    // they are to appear.
    struct Names {
        int language;
        const char* file;
        QString store, workshop, desk, board, screw, clerk;
    };
    const Names pictures[] = {
        {LanguageChinese, "production-receipt-zh.png", QString::fromUtf8("成品仓"), QString::fromUtf8("一车间"), QString::fromUtf8("办公桌"),
         QString::fromUtf8("桌面板"), QString::fromUtf8("螺丝"), QString::fromUtf8("系统管理员")},
        {LanguageEnglish, "production-receipt-en.png", QStringLiteral("Finished goods"), QStringLiteral("Workshop 1"), QStringLiteral("Desk"),
         QStringLiteral("Desk board"), QStringLiteral("Screw"), QStringLiteral("Administrator")},
    };
    for (const Names& names : pictures) {
        // Names are shown as people gave them: an account set of the picture's language.
        conn().execute(QStringLiteral("UPDATE JBStore SET StoreName=? WHERE StoreNo='S1'"), {names.store});
        conn().execute(QStringLiteral("UPDATE JBDepartMent SET DepartmentName=? WHERE DepartmentNo='D1'"), {names.workshop});
        for (const auto& [goodsNo, name] : {std::pair{"P", names.desk}, std::pair{"M1", names.board}, std::pair{"M2", names.screw}})
            conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsName=? WHERE GoodsNo=?"), {name, QString::fromLatin1(goodsNo)});
        // Only the displayed name changes; the operator's other data stays as the fixture set it.
        form.SessionUser.UserName = names.clerk;
        const ScopedSessionLanguage session(names.language);
        const auto window = open<TfrmSCInStoreOrder>(QStringLiteral("NSCInStore"));
        ASSERT_TRUE(window);
        window->resize(1100, 600);
        window->bAdd->trigger();
        window->dtsMain.setValue(QStringLiteral("OrderDate"), QStringLiteral("2026-11-27 16:00:00"));
        typeInto(window->suidbStoreName, QStringLiteral("001"));
        // The workshop's name must be passed along, because the helper's default is the English
        // one and would appear in the Chinese picture.
        chooseWorkshop(*window, names.workshop);
        pickOrder([&] { window->btBBClick(); });
        typeInto(window->suidbQuantity, QStringLiteral("60"));
        // Makes sure the lines were rescaled to 60 desks, 200 * 60 / 100 = 120 boards, before the
        // picture is taken.
        ASSERT_DOUBLE_EQ(lineQuantity(*window, QStringLiteral("M1")), 120);
        test::TakeScreenPicture(*window, names.language, QString::fromLatin1(names.file));
    }
}

// The tests above are parameterized and run through this instantiation, for the database backends
// it supplies.
LUMORA_INSTANTIATE_BACKENDS(MaterialWindowsTest);

} // namespace
