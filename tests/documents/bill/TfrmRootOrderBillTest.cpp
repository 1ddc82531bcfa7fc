/*
 * Drives a purchase order window through its own controls and actions against a seeded database,
 * then checks the values left in the header and line data sets. The fixture stores the window's
 * two SELECT statements and its field lists as rows, adds goods, a supplier and a warehouse, and
 * only then builds the window, which refers to those statements by name. Most scenarios trigger
 * the add action first, because typing, scanning, picking and importing are expected to work only
 * while a document is being entered. Where an action opens a modal dialog, the test hands over a
 * handler for the dialog together with the call that opens it, since that call does not return
 * until the dialog closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <tuple>

#include "documents/bill/TfrmRootOrderBill.h"
#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/export/ExportToExcel.h"
#include "masterdata/pickers/TfrmSelectGoods.h"
#include "masterdata/pickers/TfrmSelectUnit.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/FieldBinder.h"
#include "platform/workbook/Workbook.h"
#include "platform/workbook/WorkbookWriter.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/OnModal.h"

using namespace lumora;
using namespace lumora::documents;

namespace {

// A purchase order window over the order tables, with a supplier and a warehouse lookup and the
// settle boxes of an order.
class TfrmTestBill : public TfrmRootOrderBill {
public:
    explicit TfrmTestBill(const forms::FormContext& context)
        : TfrmRootOrderBill(context)
    {
        setObjectName(QStringLiteral("frmBuyOrder"));
        // The traits come from the document declared as TfrmBuyOrder, not from this class's own
        // name, so the window behaves as that document does.
        traits = DeclaredDocument(QStringLiteral("TfrmBuyOrder")).traits;
        // The fixture's unique_ptr owns the window. If closing also deleted it, the later reset()
        // would delete it a second time.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // These two names must equal the DataNo values that SetUp inserts into XTSqlData and
        // XTSqlField; change them in both places together.
        strMDataSQL = QStringLiteral("frmTestBill");
        strDDataSQL = QStringLiteral("frmTestBillDetail");
        strMTableName = QStringLiteral("JHOrder");
        strDTableName = QStringLiteral("JHOrderDetail");
        strJBBillName = QStringLiteral("JHOrder");
        strSelectClass = QStringLiteral("TfrmSelectBOrder");
        // COALESCE makes an order with a null StopFlag count as not stopped.
        // QueryActionShowsThePickedDocument depends on this condition to keep CG-0003, stored with
        // StopFlag 1, out of the list.
        strSelectWhere = QStringLiteral(" COALESCE(a.StopFlag,0)=0 ");
        fields = new QWidget(pnlHeaderFields);
        pnlHeaderFields->layout()->addWidget(fields);
        auto* layout = new QVBoxLayout(fields);
        supplier = lookupEdit(layout, "suidbSupplierName", 1, QStringLiteral("SupplierName"));
        supplierButton = new QPushButton(QStringLiteral("..."), fields);
        // The button has no object name; the Tag it shares with the supplier edit is what marks
        // the two as belonging together.
        supplierButton->setProperty("Tag", 1);
        layout->addWidget(supplierButton);
        store = lookupEdit(layout, "suidbStoreName", 3, QStringLiteral("StoreName"));
        auto* group = new QGroupBox(fields);
        group->setObjectName(QStringLiteral("grbSelectType"));
        auto* groupLayout = new QVBoxLayout(group);
        for (const char* name : {"chkSelectStore", "chkSelectPay", "chkSelectPayNStore"}) {
            auto* box = new QCheckBox(QLatin1String(name), group);
            // The object name is needed as well as the caption: box() finds the check box by
            // object name, not by its text.
            box->setObjectName(QLatin1String(name));
            groupLayout->addWidget(box);
        }
        layout->addWidget(group);
        auto* collate = new QCheckBox(QStringLiteral("chkCollateMoney"), fields);
        collate->setObjectName(QStringLiteral("chkCollateMoney"));
        layout->addWidget(collate);
        // Unlike the lookup edits, these two are not bound to a header field. Of the pair, the
        // tests look only at whether suidbRePayType is enabled.
        for (const char* name : {"suidbRePayType", "suidbPreAmount"}) {
            auto* edit = new QLineEdit(fields);
            edit->setObjectName(QLatin1String(name));
            layout->addWidget(edit);
        }
    }

    // Returns null when no check box has that object name, and the callers use the result
    // unchecked, so a renamed box crashes the test instead of failing an expectation.
    QCheckBox* box(const char* name) const { return findChild<QCheckBox*>(QLatin1String(name)); }

    // Qt's parent chain owns these widgets, so the pointers are valid only while the window lives.
    QWidget* fields;
    QLineEdit* supplier;
    QPushButton* supplierButton;
    QLineEdit* store;

private:
    // Needs `fields` to be set already, because it is the parent of the new edit. Binding to a
    // name field is why the edit shows a name after a code is typed: "0001" in the supplier edit
    // turns into "Tea Farm".
    QLineEdit* lookupEdit(QVBoxLayout* layout, const char* name, int tag, const QString& field)
    {
        auto* edit = new QLineEdit(fields);
        edit->setObjectName(QLatin1String(name));
        edit->setProperty("Tag", tag);
        dsMain->bind(edit, field);
        layout->addWidget(edit);
        return edit;
    }
};

// Builds the data and a new window for every test, so one test may change rights, options or lines
// without affecting the next.
class TfrmRootOrderBillTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be checked here before the connection is used. TearDown still runs after this early
        // return, and resetting the empty pointer then does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The joins supply the name fields that the header edits and the grid columns show. They
        // are left joins so that a row with an empty reference still loads: order R1 in
        // ReopenedDocument has neither supplier nor warehouse.
        conn().execute(
            QStringLiteral("INSERT INTO XTSqlData (DataNo, Name, DataType, DataSql) VALUES (?, 'bill', 'doc', ?), (?, 'lines', 'doc', ?)"),
            {QStringLiteral("frmTestBill"),
             QStringLiteral("Select a.*, b.SupplierName, c.StoreCode, c.StoreName, r.AccSubjectName AS RePayName From JHOrder a "
                            "Left Join JBSupplier b On a.SupplierNo=b.SupplierNo Left Join JBStore c On a.StoreNo=c.StoreNo "
                            "Left Join JBAccountDetail r On a.RePayType=r.AccSubjectNo"),
             QStringLiteral("frmTestBillDetail"),
             QStringLiteral("Select d.*, g.GoodsCode, g.GoodsName, g.Model, g.BaseUnit, g.SmallUnit, g.SmallUnitQty, g.BigUnit, "
                            "g.BigUnitQty, g.ProduceArea, g.ProduceName, s.StoreCode, s.StoreName From JHOrderDetail d "
                            "Left Join JBGoods g On d.GoodsNo=g.GoodsNo Left Join JBStore s On d.StoreNo=s.StoreNo")});
        // The counter runs on across both field lists: the header fields get 1 and 2, the line
        // fields 3 to 15. The order of the calls below therefore sets the serial numbers.
        int serial = 0;
        const auto column = [&](const char* dataNo, const char* field, int key) {
            conn().execute(QStringLiteral("INSERT INTO XTSqlField (DataNo, SerialNo, SqFieldName, SqCFieldName, FieldWidth, VisibleFlag, "
                                          "KeyFlag, CClientName, ClientWidth, ClientVisibleFlag) VALUES (?, ?, ?, ?, 80, 1, ?, ?, 80, 1)"),
                           {QLatin1String(dataNo), ++serial, QLatin1String(field), QLatin1String(field), key, QLatin1String(field)});
        };
        column("frmTestBill", "OrderNo", 1);
        column("frmTestBill", "SupplierName", 0);
        for (const char* field : {"OrderNo", "SerialNo", "GoodsCode", "GoodsName", "Unit", "Quantity", "UnitQuantity", "Price",
                                  "UnitPrice", "DisCount", "BuyAmount", "Amount", "StoreName"})
            column("frmTestBillDetail", field, QLatin1String(field) == QLatin1String("OrderNo") ? 1 : 0);

        // One bottle holds 12 cups, which is the ratio behind the unit conversions in the tests.
        // The purchase price 6 and the cost price 4 differ on purpose-sized values, so an expected
        // price of 6 shows which of them was taken.
        goods(QStringLiteral("G1"), QStringLiteral("10001"), QStringLiteral("Tea"),
              {{QStringLiteral("BarCode"), QStringLiteral("690001")}, {QStringLiteral("BaseUnit"), QStringLiteral("bottle")},
               {QStringLiteral("SmallUnit"), QStringLiteral("cup")}, {QStringLiteral("SmallUnitQty"), 12},
               {QStringLiteral("BRefPrice"), 6.0}, {QStringLiteral("CostPrice"), 4.0}});
        // The codes 10001, 10002 and 10003 share the prefix "100", which GoodsPickerBatch types to
        // be offered all three goods.
        goods(QStringLiteral("G2"), QStringLiteral("10002"), QStringLiteral("Cup"),
              {{QStringLiteral("BaseUnit"), QStringLiteral("piece")}, {QStringLiteral("BRefPrice"), 2.5}});
        goods(QStringLiteral("G3"), QStringLiteral("10003"), QStringLiteral("Pot"),
              {{QStringLiteral("BaseUnit"), QStringLiteral("piece")}, {QStringLiteral("BRefPrice"), 30.0}});
        // A second barcode for G1 that stands for its small unit: scanning it with quantity 24
        // means 24 cups, not 24 bottles.
        conn().execute(QStringLiteral("INSERT INTO JBGoodsBarCode (GoodsNo, BarCode, UnitType) VALUES ('G1', 'A-SMALL', 1)"));
        insert(QStringLiteral("JBSupplier"), QStringLiteral("SupplierNo"), QStringLiteral("P1"),
               {{QStringLiteral("SupplierCode"), QStringLiteral("0001")}, {QStringLiteral("SupplierName"), QStringLiteral("Tea Farm")}});
        insertStore(QStringLiteral("S1"), QStringLiteral("001"));
        // Set before the window is built from this context; a new document is expected to show
        // this name as its operator.
        form.SessionUser.UserName = QStringLiteral("clerk");
        window = std::make_unique<TfrmTestBill>(form);
        window->show();
    }
    void TearDown() override
    {
        // The window was built from the context the base fixture holds, so it must be gone before
        // the base class tears that down.
        window.reset();
        MasterDataTest::TearDown();
    }

    // Enter typed into a control of the window, as the operator presses it there.
    void pressEnter(QWidget* control)
    {
        // Focus can only be given to a widget in the active window, and activation arrives
        // asynchronously from the window system, hence the wait.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        control->setFocus();
        // A control that is disabled or hidden does not take focus and stops here. The assertion
        // leaves only this helper, so the calling test carries on with its next statement.
        ASSERT_EQ(QApplication::focusWidget(), control);
        // sendEvent delivers the key at once and does not take ownership, so the event can live on
        // the stack and its effects are visible when the call returns.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(control, &enter);
    }

    data::DataSet& lines() { return window->dtsDetail; }
    // Rows count from 0, so row 0 holds the line whose SerialNo is 1. An unknown field name is not
    // caught here.
    QVariant line(int row, const char* field) { return lines().valueAt(row, lines().fieldIndex(QLatin1String(field))); }
    void typeGoods(int row, const QString& text)
    {
        // setValue writes to the current line, so the cursor has to move first. The cursor stays
        // on this row, and later setValue calls in a test rely on that.
        lines().setRecNo(row);
        lines().setValue(QStringLiteral("GoodsCode"), text);
    }

    std::unique_ptr<TfrmTestBill> window;
};

// A new document shows its number preview, the server time and the operator; its 30 blank lines
// are numbered from 1. A goods code typed into a line fills it with the default purchase price and
// the header's warehouse, and the line arithmetic computes its amount.
TEST_P(TfrmRootOrderBillTest, NewDocumentAndGoodsEntry)
{
    window->bAdd->trigger();
    EXPECT_TRUE(window->dtsMain.value(QStringLiteral("OrderNo")).toString().startsWith(QStringLiteral("CG")));
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("Operator")).toString(), QStringLiteral("clerk"));
    EXPECT_FALSE(window->dtsMain.value(QStringLiteral("OrderDate")).isNull());
    ASSERT_EQ(lines().recordCount(), 30);
    EXPECT_EQ(line(0, "SerialNo").toInt(), 1);
    EXPECT_EQ(line(29, "SerialNo").toInt(), 30);
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("grbSelectType"))->isEnabled());

    // The warehouse has to be entered before the goods, because the line takes its StoreNo from
    // the header when the goods are filled in.
    typeInto(window->store, QStringLiteral("001"));
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("StoreNo")).toString(), QStringLiteral("S1")) << "found by its code";
    // The text is G1's barcode, not its goods code 10001, so this also checks that the goods code
    // field accepts a barcode.
    typeGoods(0, QStringLiteral("690001"));
    EXPECT_EQ(line(0, "GoodsNo").toString(), QStringLiteral("G1"));
    EXPECT_EQ(line(0, "GoodsName").toString(), QStringLiteral("Tea"));
    EXPECT_DOUBLE_EQ(line(0, "Price").toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(line(0, "OrigPrice").toDouble(), 6.0);
    EXPECT_DOUBLE_EQ(line(0, "Quantity").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(line(0, "Amount").toDouble(), 6.0);
    EXPECT_EQ(line(0, "StoreNo").toString(), QStringLiteral("S1"));
    lines().setValue(QStringLiteral("Quantity"), 3.0);
    EXPECT_DOUBLE_EQ(line(0, "Amount").toDouble(), 18.0) << "the lines calculate after the goods entry";

    // Numbering mode 2: no preview.
    window->bCancel->trigger();
    // context() hands out a const reference, hence the cast. The change is made between cancelling
    // and adding because the number preview is made when a new document starts.
    const_cast<forms::FormContext&>(window->context()).AccountOptions.GetBillType = 2;
    window->bAdd->trigger();
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), QString());
}

// Text that names no goods opens the goods picker preset with it; three goods chosen fill three
// lines from the current one and leave the cursor on the third.
TEST_P(TfrmRootOrderBillTest, GoodsPickerBatch)
{
    window->bAdd->trigger();
    // The second argument triggers the dialog: setting the goods code opens the picker from inside
    // setValue, and that call returns only after the handler has closed it.
    test::onModal<masterdata::TfrmSelectGoods>(
        [](masterdata::TfrmSelectGoods& picker) {
            EXPECT_EQ(picker.strCodeFieldValue, QStringLiteral("100"));
            picker.dbgSelect->selectAll();
            picker.suibtSelectClick();
        },
        [&] { typeGoods(2, QStringLiteral("100")); });
    // The text was typed on row 2, so the first goods overwrite that row and the others follow on
    // rows 3 and 4.
    EXPECT_EQ(line(2, "GoodsNo").toString(), QStringLiteral("G1"));
    EXPECT_EQ(line(3, "GoodsNo").toString(), QStringLiteral("G2"));
    EXPECT_EQ(line(4, "GoodsNo").toString(), QStringLiteral("G3"));
    EXPECT_DOUBLE_EQ(line(4, "Price").toDouble(), 30.0);
    EXPECT_EQ(lines().recNo(), 4);
    EXPECT_EQ(lines().recordCount(), 31);
}

// The barcode panel enters package scans in base units and refuses what it cannot enter.
TEST_P(TfrmRootOrderBillTest, BarcodePanel)
{
    // Both boxes are filled before Enter is pressed in the barcode box, since that key press
    // enters the scan with whatever quantity is there.
    const auto scan = [&](const QString& code, const QString& quantity) {
        window->suiEdtBarcode->setText(code);
        window->suiEdtBarcodeQty->setText(quantity);
        pressEnter(window->suiEdtBarcode);
    };
    scan(QStringLiteral("690001"), QStringLiteral("1"));
    EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("单据不在编辑状态"));

    window->bAdd->trigger();
    // 24 cups at 12 to the bottle make a Quantity of 2, and 2 at the base price 6 give an Amount
    // of 12. The line still keeps what was scanned, in Unit and UnitQuantity.
    scan(QStringLiteral("A-SMALL"), QStringLiteral("24"));
    EXPECT_EQ(line(0, "GoodsNo").toString(), QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(line(0, "Quantity").toDouble(), 2.0);
    EXPECT_EQ(line(0, "Unit").toString(), QStringLiteral("cup"));
    EXPECT_DOUBLE_EQ(line(0, "UnitQuantity").toDouble(), 24.0);
    EXPECT_DOUBLE_EQ(line(0, "Amount").toDouble(), 12.0);
    EXPECT_EQ(window->suiEdtBarcode->text(), QString());
    // The base barcode adds one bottle to the line entered by cups: 2 + 1 = 3, and 3 × 6 = 18.
    scan(QStringLiteral("690001"), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(line(0, "Quantity").toDouble(), 3.0) << "the same goods add up on one line";
    EXPECT_DOUBLE_EQ(line(0, "Amount").toDouble(), 18.0);
    // A quantity that is not a number changes no line, and the code stays in its box, whereas an
    // accepted scan empties it.
    scan(QStringLiteral("690001"), QStringLiteral("x"));
    EXPECT_EQ(messages.titles().last(), QString::fromUtf8("【数量】不是数字"));
    EXPECT_DOUBLE_EQ(line(0, "Quantity").toDouble(), 3.0);
    EXPECT_EQ(window->suiEdtBarcode->text(), QStringLiteral("690001"));
}

// A lookup edit finds the supplier by the typed code; while browsing its button does nothing. A
// settle-type box needs its right: without it the box goes back.
TEST_P(TfrmRootOrderBillTest, HeaderLookupAndSettleRights)
{
    window->supplierButton->click();
    EXPECT_TRUE(window->dtsMain.isEmpty()) << "browsing: no lookup";

    window->bAdd->trigger();
    typeInto(window->supplier, QStringLiteral("0001"));
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("SupplierNo")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(window->supplier->text(), QStringLiteral("Tea Farm"));

    // The boxes exclude one another and write SettleTypeFlag: chkSelectStore gives 1, chkSelectPay
    // 2 and chkSelectPayNStore 3.
    window->box("chkSelectPay")->click();
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("SettleTypeFlag")).toInt(), 2);
    window->box("chkSelectStore")->click();
    EXPECT_FALSE(window->box("chkSelectPay")->isChecked());
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("SettleTypeFlag")).toInt(), 1);
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("suidbRePayType"))->isEnabled());

    QCheckBox* collate = window->box("chkCollateMoney");
    ASSERT_TRUE(collate->isEnabled());
    collate->click();
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("suidbRePayType"))->isEnabled()) << "settle now: an account";
    collate->click();
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("suidbRePayType"))->isEnabled());

    // The clicks above ran as the fixture's first user, who has the rights. Replacing the session
    // user in the window's own context makes the clicks below fail the right check without opening
    // a new window.
    auto& user = const_cast<forms::FormContext&>(window->context()).SessionUser;
    test::OperatorBuilder(conn()).insert();
    user = {QStringLiteral("002"), QStringLiteral("user2"), QStringLiteral("Operator 2"), false};
    window->box("chkSelectPayNStore")->click();
    EXPECT_EQ(messages.titles().last(), QString::fromUtf8("对不起，您没有权限使用该功能，请与后台管理员联系"));
    EXPECT_FALSE(window->box("chkSelectPayNStore")->isChecked());
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("SettleTypeFlag")).toInt(), 1);
    collate->click();
    EXPECT_FALSE(collate->isChecked()) << "settle now needs its right";
    // Exactly one message for each of the two refused clicks, which also shows that the first
    // user's clicks raised none.
    EXPECT_EQ(messages.titles().count(QString::fromUtf8("对不起，您没有权限使用该功能，请与后台管理员联系")), 2);

    // The boxes follow a flag written by the document.
    window->dtsMain.setValue(QStringLiteral("SettleTypeFlag"), 3);
    // The value 3 was written straight into the data set, so no right is asked for: the box
    // refused to this user a moment ago is now ticked. The flag decides what the boxes show.
    window->SyncSettleTypeBoxes();
    EXPECT_TRUE(window->box("chkSelectPayNStore")->isChecked());
    EXPECT_FALSE(window->box("chkSelectStore")->isChecked());
}

// A stored document's new lines continue after its highest line number; "查找商品" finds a line by
// its goods code or name.
TEST_P(TfrmRootOrderBillTest, ReopenedDocument)
{
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo) VALUES ('R1')"));
    // The gap between 1 and 5 is deliberate test data: with two stored lines, numbering by count
    // would give 3, while continuing after the highest gives 6.
    conn().execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity) VALUES "
                                  "('R1', 1, 'G1', 1), ('R1', 5, 'G2', 2)"));
    // RefreshOrder loads the document named by this value, so it must be set first.
    window->strMTableIDValue = QStringLiteral("R1");
    window->RefreshOrder();
    ASSERT_EQ(lines().recordCount(), 30);
    EXPECT_EQ(line(2, "SerialNo").toInt(), 6);
    EXPECT_TRUE(window->NQGoods->isVisible());
    EXPECT_TRUE(window->pnlBarcodeInput->isVisible());
    // The answer is queued before the action runs, because the action asks for the text while it
    // is being triggered. "Cup" is the name of G2, which sits on row 1.
    dialogs.answerText(QStringLiteral("Cup"));
    window->NQGoods->trigger();
    EXPECT_EQ(lines().recNo(), 1);
}

// Enter in an empty lookup edit opens the picker of its kind.
TEST_P(TfrmRootOrderBillTest, EnterInAnEmptyLookupEditPicks)
{
    QStringList asked;
    // Takes the place of the supplier dialog: it records the text it was called with and returns
    // P1 at once, so no modal window opens.
    pickers.registerPicker(windows::PickerKind::Supplier,
                           [&](QWidget*, const QString& typed, const QString&) -> std::optional<windows::PickedValue> {
                               asked << typed;
                               return windows::PickedValue{QStringLiteral("P1"), {}, {}};
                           });
    window->bAdd->trigger();
    pressEnter(window->supplier);
    EXPECT_EQ(asked, QStringList{QString()});
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("SupplierNo")).toString(), QStringLiteral("P1"));
    // SupplierNo is now filled, so Enter must not call the picker again; the record of calls stays
    // at one entry.
    pressEnter(window->supplier);
    EXPECT_EQ(asked.size(), 1) << "a supplier is set: Enter only moves on";
}

// A double click on a line's goods code or unit in a writable grid opens its picker; while
// browsing it does nothing.
TEST_P(TfrmRootOrderBillTest, DoubleClickOpensTheColumnsPicker)
{
    const auto selectCell = [&](int row, const char* field) {
        // dbgDetailDblClick is called directly, without a mouse position, so the current cell is
        // what tells it which column and line are meant.
        window->dbgDetail->setCurrentIndex(window->dsDetail->index(row, window->dsDetail->columnOfField(QLatin1String(field))));
    };
    ASSERT_EQ(lines().recordCount(), 30);
    selectCell(0, "GoodsCode");
    window->dbgDetailDblClick();
    EXPECT_TRUE(line(0, "GoodsNo").isNull()) << "browsing";

    window->bAdd->trigger();
    selectCell(1, "GoodsCode");
    test::onModal<masterdata::TfrmSelectGoods>(
        [](masterdata::TfrmSelectGoods& picker) {
            EXPECT_EQ(picker.strCodeFieldValue, QString());
            picker.dtsSelect.first();
            picker.dbgSelectDblClick();
        },
        [&] { window->dbgDetailDblClick(); });
    EXPECT_EQ(line(1, "GoodsNo").toString(), QStringLiteral("G1"));

    selectCell(1, "Unit");
    test::onModal<masterdata::TfrmSelectUnit>(
        [](masterdata::TfrmSelectUnit& picker) {
            // G1 has a base unit and a small unit but no big unit, so only bottle and cup are
            // offered.
            EXPECT_EQ(picker.dtsSelectUnit.recordCount(), 2);
            ASSERT_TRUE(picker.dtsSelectUnit.locate(QStringLiteral("UnitName"), QStringLiteral("cup")));
            picker.dbgSelectUnitDblClick();
        },
        [&] { window->dbgDetailDblClick(); });
    EXPECT_EQ(line(1, "Unit").toString(), QStringLiteral("cup"));
    EXPECT_DOUBLE_EQ(line(1, "UnitRate").toDouble(), 12.0);
    // The goods entry set a quantity of 1 bottle; shown in cups at a rate of 12 that is 12.
    EXPECT_DOUBLE_EQ(line(1, "UnitQuantity").toDouble(), 12.0);

    // Leaving the grid for another control of the window posts the line being edited.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The grid must hold the focus before the line is changed, otherwise moving to the supplier
    // edit would not count as leaving it.
    window->dbgDetail->setFocus();
    lines().setValue(QStringLiteral("Memo"), QStringLiteral("typed"));
    // Proves that an edit is really pending; without it the Browse check below could pass with
    // nothing posted.
    ASSERT_EQ(lines().state(), data::DataSetState::Edit);
    window->supplier->setFocus();
    EXPECT_EQ(lines().state(), data::DataSetState::Browse);
}

// "导入" replaces the lines of a document being entered by the sheet's; the line arithmetic
// completes them. A browsing window refuses.
TEST_P(TfrmRootOrderBillTest, LineImport)
{
    using workbook::CellValue;
    QTemporaryDir folder;
    workbook::Workbook book;
    workbook::Worksheet& sheet = book.addWorksheet(QStringLiteral("Sheet1"));
    // The import finds its columns by these captions in row 1: goods code, quantity and unit
    // price. Worksheet rows and columns count from 1.
    const char* captions[] = {"商品编号", "数量", "单价"};
    for (int c = 0; c < 3; ++c)
        sheet.setValue(1, c + 1, CellValue::text(QString::fromUtf8(captions[c])));
    // This row has no price, so the import has to fall back on the goods' purchase price: 4 × 2.5
    // = 10.
    sheet.setValue(2, 1, CellValue::text(QStringLiteral("10002")));
    sheet.setValue(2, 2, CellValue::number(4));
    sheet.setValue(3, 1, CellValue::text(QStringLiteral("10003")));
    sheet.setValue(3, 2, CellValue::number(2));
    // A price in the sheet wins over the purchase price of 30. The discount is derived from the
    // two, 24 / 30 = 80 percent, and the amount is 2 × 24 = 48.
    sheet.setValue(3, 3, CellValue::number(24));
    const QString path = folder.filePath(QStringLiteral("lines.xlsx"));
    ASSERT_TRUE(workbook::saveXlsx(book, path).ok());

    EXPECT_TRUE(window->btAA->isVisible());
    window->btAA->click();
    EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("单据不是新增单据，不能导入单据"));

    window->bAdd->trigger();
    // Puts G1 on the first line so that finding G2 there after the import shows a replacement, not
    // an append.
    typeGoods(0, QStringLiteral("10001"));
    dialogs.answerFile(path);
    window->btAA->click();
    ASSERT_EQ(lines().recordCount(), 30);
    EXPECT_EQ(line(0, "GoodsNo").toString(), QStringLiteral("G2")) << "the lines were replaced";
    EXPECT_DOUBLE_EQ(line(0, "Amount").toDouble(), 10.0);
    EXPECT_EQ(line(1, "GoodsNo").toString(), QStringLiteral("G3"));
    EXPECT_DOUBLE_EQ(line(1, "Price").toDouble(), 24.0);
    EXPECT_DOUBLE_EQ(line(1, "DisCount").toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(line(1, "Amount").toDouble(), 48.0);
    EXPECT_EQ(dialogs.asked.last(), QString::fromUtf8("open:导入"));
    EXPECT_EQ(dialogs.filters.last(), gridexport::kImportWorkbookFilter);

    // A first sheet without goods codes is refused with the file's name; the lines stay.
    workbook::Workbook noCodes;
    // The caption is close to the required one but not equal to it, so the goods code column
    // counts as missing.
    noCodes.addWorksheet(QStringLiteral("Sheet1")).setValue(1, 1, CellValue::text(QString::fromUtf8("编号")));
    const QString noCodesPath = folder.filePath(QStringLiteral("codes.xlsx"));
    ASSERT_TRUE(workbook::saveXlsx(noCodes, noCodesPath).ok());
    // Drops the earlier refusal, because the check below compares the whole list of titles.
    messages.clear();
    dialogs.answerFile(noCodesPath);
    window->btAA->click();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("导入失败")});
    EXPECT_EQ(messages.last().detail, QString::fromUtf8("【codes.xlsx】缺少列：商品编号"));
    EXPECT_EQ(line(0, "GoodsNo").toString(), QStringLiteral("G2"));
}

// The query action opens the document's pick list with its condition (stopped orders are not
// offered); Enter on a header shows that document in the window, closing without a choice leaves
// the window as it was.
TEST_P(TfrmRootOrderBillTest, QueryActionShowsThePickedDocument)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:30:00");
    for (const auto& [number, goods, stop] : {std::tuple{"CG-0001", "G1", 0}, std::tuple{"CG-0002", "G2", 0},
                                              std::tuple{"CG-0003", "G3", 1}}) {
        // Only StopFlag tells the three headers apart apart from their numbers: CG-0003 is stored
        // as stopped.
        conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, OrderDate, SupplierNo, StoreNo, CheckFlag, StopFlag) "
                                      "VALUES (?, ?, 'P1', 'S1', 0, ?)"),
                       {QLatin1String(number), today, stop});
        conn().execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, StoreNo, Quantity, Price, Amount) "
                                      "VALUES (?, 1, ?, 'S1', 2, 5, 10)"),
                       {QLatin1String(number), QLatin1String(goods)});
    }
    test::onModal<TfrmRootSelectOrder>(
        [](TfrmRootSelectOrder& dialog) {
            QStringList offered;
            for (int row = 0; row < dialog.dtsMain.recordCount(); ++row)
                offered << dialog.dtsMain.valueAt(row, dialog.dtsMain.fieldIndex(QStringLiteral("OrderNo"))).toString();
            // The sequence in which the list shows the orders is not under test, so it is sorted
            // before comparing.
            offered.sort();
            EXPECT_EQ(offered, (QStringList{QStringLiteral("CG-0001"), QStringLiteral("CG-0002")}));
            dialog.dtsMain.locate(QStringLiteral("OrderNo"), QStringLiteral("CG-0002"));
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            dialog.dbgMain->setFocus();
            QTest::keyClick(dialog.dbgMain, Qt::Key_Return);
            // If Enter did not close the dialog, its modal loop would keep running and the test
            // would hang; rejecting it turns that into a plain failure.
            if (dialog.isVisible()) {
                ADD_FAILURE() << "Enter on the list did not choose";
                dialog.reject();
            }
        },
        [&] { window->bQuery->trigger(); });
    // Both the window's key value and the loaded header must name the chosen order; the checks
    // after them confirm that the joined names and the lines came with it.
    EXPECT_EQ(window->strMTableIDValue, QStringLiteral("CG-0002"));
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("CG-0002"));
    EXPECT_EQ(window->supplier->text(), QStringLiteral("Tea Farm"));
    EXPECT_EQ(line(0, "GoodsNo").toString(), QStringLiteral("G2"));
    EXPECT_EQ(line(0, "GoodsName").toString(), QStringLiteral("Cup"));

    // Leaves the dialog without a choice, so the document picked before must still be shown.
    test::onModal<TfrmRootSelectOrder>([](TfrmRootSelectOrder& dialog) { dialog.suiButton6->click(); },
                                 [&] { window->bQuery->trigger(); });
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), QStringLiteral("CG-0002"));
}

// TEST_P bodies run only through an instantiation of their suite, so the tests above depend on
// this line.
LUMORA_INSTANTIATE_BACKENDS(TfrmRootOrderBillTest);

} // namespace
