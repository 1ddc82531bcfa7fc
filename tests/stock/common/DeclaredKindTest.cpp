#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

#include "documents/kind/DocumentType.h"
#include "documents/postings/stock/Stock.h"
#include "documents/service/DocumentService.h"
#include "platform/grid/DataGridView.h"
#include "stock/common/TfrmStockDocument.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/stock/assembly/StockFigures.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/RowBuilder.h"

using namespace lumora;

namespace {

// A kind that only this test declares, as a new kind is declared: its names as a row of the
// declarations' table, its description, and its tables, counter and statements in the account
// database. The scrap note writes goods off: each line goes out of the header's warehouse.
const QString kScrapRow =
    QStringLiteral("TfrmCKScrap\tfrmCKScrap\t报废单\tCKScrap\tCKScrapDetail\tCKScrap\tSQLCKScrap\tSQLCKScrapDetail\t-\t-\t-");

const documents::DocumentType& ScrapType()
{
    static const documents::DocumentType type = [] {
        documents::DocumentType scrap(documents::ParseDocumentRow(kScrapRow));
        scrap.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
        scrap.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
        scrap.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
        scrap.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓库"), QStringLiteral("StoreName"), documents::LookupTag::Store}};
        scrap.checks = {documents::RequiredField(QStringLiteral("StoreNo"), QStringLiteral("仓库"), QStringLiteral("suidbStoreName"))};
        scrap.redCopy.negatedHeader = {QStringLiteral("CKAmount")};
        scrap.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
        scrap.postings.approve = [](const documents::PostingContext& context, data::DataSet&, data::DataSet& lines) {
            documents::PostStock(context, lines, 1, false);
        };
        scrap.postings.red = scrap.postings.approve;
        scrap.postings.unApprove = [](const documents::PostingContext& context, data::DataSet&, data::DataSet& lines) {
            documents::PostStock(context, lines, 0, false);
        };
        return scrap;
    }();
    return type;
}

const QStringList kScrapTables = {
    QStringLiteral("CREATE TABLE CKScrap (OrderNo VARCHAR(30) NOT NULL PRIMARY KEY, OrderDate {datetime}, Operator VARCHAR(50), "
                   "StoreNo VARCHAR(20) REFERENCES JBStore (StoreNo), CKAmount {money} DEFAULT 0, DepartmentNo VARCHAR(20), "
                   "EmployeeNo VARCHAR(20), Memo VARCHAR(200), CheckFlag INTEGER DEFAULT 0, CheckMan VARCHAR(50), CheckDate {datetime}, "
                   "RedFlag INTEGER DEFAULT 0, RedMan VARCHAR(50), RedDate {datetime}, HasRed INTEGER DEFAULT 0)"),
    QStringLiteral("CREATE TABLE CKScrapDetail (OrderNo VARCHAR(30) NOT NULL REFERENCES CKScrap (OrderNo), SerialNo INTEGER NOT NULL, "
                   "GoodsNo VARCHAR(20) REFERENCES JBGoods (GoodsNo), Quantity DOUBLE PRECISION DEFAULT 0, "
                   "CKPrice DOUBLE PRECISION DEFAULT 0, CKAmount {money} DEFAULT 0, Memo VARCHAR(200), PRIMARY KEY (OrderNo, SerialNo))"),
};

// A column of a statement's grid: its caption, and whether it is the key or shown at all.
struct StatementColumn {
    const char* field;
    const char* caption;
    bool key = false;
    bool shown = true;
};

void declareStatement(db::Connection& connection, const QString& dataNo, const QString& sql, const QList<StatementColumn>& columns)
{
    connection.execute(QStringLiteral("INSERT INTO XTSqlData (DataNo, Name, DataType, DataSql, ClientUseFlag) VALUES (?, ?, ?, ?, 1)"),
                       {dataNo, dataNo, QStringLiteral("单据"), sql});
    test::RowBuilder fields(connection, QStringLiteral("XTSqlField"), QStringLiteral("SqFieldName"));
    fields.with(QStringLiteral("DataNo"), dataNo).numbered(QStringLiteral("SerialNo"), [](int n) { return n; });
    for (const StatementColumn& column : columns) {
        const QString caption = QString::fromUtf8(column.caption);
        fields.insert({{QStringLiteral("SqFieldName"), QString::fromLatin1(column.field)},
                       {QStringLiteral("SqCFieldName"), caption},
                       {QStringLiteral("CClientName"), caption},
                       {QStringLiteral("FieldWidth"), 90},
                       {QStringLiteral("ClientWidth"), 90},
                       {QStringLiteral("ReadFlag"), 1},
                       {QStringLiteral("VisibleFlag"), column.shown ? 1 : 0},
                       {QStringLiteral("ClientVisibleFlag"), column.shown ? 1 : 0},
                       {QStringLiteral("FixFlag"), 0},
                       {QStringLiteral("KeyFlag"), column.key ? 1 : 0}});
    }
}

QVariantMap scrapLine(const QString& goodsNo, double quantity, double price)
{
    return {{QStringLiteral("GoodsNo"), goodsNo}, {QStringLiteral("Quantity"), quantity}, {QStringLiteral("CKPrice"), price}};
}

// The account set with the scrap note's tables, counter "BF" and statements, and warehouse 001
// holding 10 of goods G1 at 2.5 and 4 of G2 at 4.
class DeclaredKindTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const QString& table : kScrapTables)
            conn().execute(conn().dialect().expandTypeTokens(table));
        conn().execute(QStringLiteral("INSERT INTO JBBill (BillName, PreNo, OrderNo) VALUES (?, 'BF', 0)"), {ScrapType().counterKey});
        declareStatement(conn(), ScrapType().headerDataNo,
                         QStringLiteral("SELECT a.*,s.StoreName,dp.DepartmentName,e.EmployeeName FROM CKScrap a "
                                        "LEFT JOIN JBStore s ON a.StoreNo=s.StoreNo LEFT JOIN JBDepartMent dp ON a.DepartmentNo=dp.DepartmentNo "
                                        "LEFT JOIN JBEmployee e ON a.EmployeeNo=e.EmployeeNo"),
                         {{"OrderNo", "单据编号", true}, {"OrderDate", "单据日期"}});
        declareStatement(conn(), ScrapType().lineDataNo,
                         QStringLiteral("SELECT d.*,g.GoodsCode,g.GoodsName FROM CKScrapDetail d LEFT JOIN JBGoods g ON d.GoodsNo=g.GoodsNo"),
                         {{"OrderNo", "单据编号", true, false},
                          {"SerialNo", "行号"},
                          {"GoodsNo", "商品内码", false, false},
                          {"GoodsCode", "商品编号"},
                          {"GoodsName", "商品名称"},
                          {"Quantity", "数量"},
                          {"CKPrice", "成本价"},
                          {"CKAmount", "成本金额"},
                          {"Memo", "备注"}});

        goods(QStringLiteral("G1"), QStringLiteral("10001"), QStringLiteral("Tea"));
        goods(QStringLiteral("G2"), QStringLiteral("10002"), QStringLiteral("Cups"));
        insertStore(QStringLiteral("S1"), QStringLiteral("001"));
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("G1"), 10, 2.5);
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("G2"), 4, 4);
    }
    void TearDown() override
    {
        window.reset();
        MasterDataTest::TearDown();
    }

    documents::DocumentService scraps() { return documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), ScrapType()); }
    double stock(const QString& goodsNo)
    {
        return conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='S1' AND GoodsNo=?"), {goodsNo}).toDouble();
    }
    // The common window of the kind, showing the stored document orderNo.
    stock::TfrmStockDocument& open(const QString& orderNo)
    {
        windows::WindowRequest request;
        request.orderNo = orderNo;
        window = std::make_unique<stock::TfrmStockDocument>(form, ScrapType());
        window->ReceiveRequest(request);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return *window;
    }

    std::unique_ptr<stock::TfrmStockDocument> window;
};

// Saved through the service the note keeps its counting lines, numbered and totalled; approval
// takes them out of the warehouse, and un-approval and the red reversal each leave every stock
// and cost figure exactly as before. A reversed note can be neither un-approved nor reversed again.
TEST_P(DeclaredKindTest, SavedPostedAndTakenBackExactly)
{
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    documents::DocumentService service = scraps();
    const QList<QVariantMap> lines{scrapLine(QStringLiteral("G1"), 4, 2.5), {{QStringLiteral("Quantity"), 3}},
                                   scrapLine(QStringLiteral("G2"), 1.5, 4)};
    const documents::SaveResult saved = service.Save({{QStringLiteral("StoreNo"), QStringLiteral("S1")}}, lines);
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
    EXPECT_TRUE(saved.orderNo.startsWith(QStringLiteral("BF"))) << saved.orderNo.toStdString();
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM CKScrap WHERE OrderNo=?"), {saved.orderNo}), QStringLiteral("16.0000"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKScrapDetail WHERE OrderNo=? AND SerialNo IN (1, 2)"), {saved.orderNo}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKScrapDetail")), 2);

    ASSERT_TRUE(service.Approve(saved.orderNo));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 6);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2")), 2.5);
    const documents::StepResult undone = service.UnApprove(saved.orderNo);
    ASSERT_TRUE(undone) << undone.errorText.toStdString();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    ASSERT_TRUE(service.Approve(saved.orderNo));
    const documents::StepResult red = service.Red(saved.orderNo);
    ASSERT_TRUE(red) << red.errorText.toStdString();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKScrap WHERE OrderNo=? AND RedFlag=1 AND CheckFlag=1"), {red.orderNo}), 1);
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM CKScrap WHERE OrderNo=?"), {red.orderNo}), QStringLiteral("-16.0000"));

    EXPECT_EQ(service.UnApprove(saved.orderNo).refusal, QStringLiteral("该单已冲红，不能反审核。"));
    EXPECT_EQ(service.Red(saved.orderNo).refusal, QStringLiteral("该单已冲红，不能再次冲红。"));
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// What the description refuses is refused before anything is stored or posted: a note without a
// warehouse is not saved and takes no number; a note that would take more than the stock is not
// approved and changes no figure.
TEST_P(DeclaredKindTest, RefusalsStoreAndPostNothing)
{
    const documents::SaveResult unplaced = scraps().Save({}, {scrapLine(QStringLiteral("G1"), 1, 2.5)});
    EXPECT_EQ(unplaced.error, QStringLiteral("【仓库】不能为空！"));
    EXPECT_EQ(unplaced.control, QStringLiteral("suidbStoreName"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKScrap")), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT OrderNo FROM JBBill WHERE BillName='CKScrap'")).toInt(), 0);

    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const documents::SaveResult tooMuch = scraps().Save({{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
                                                        {scrapLine(QStringLiteral("G2"), 1, 4), scrapLine(QStringLiteral("G1"), 12, 2.5)});
    ASSERT_TRUE(tooMuch.saved()) << tooMuch.error.toStdString();
    const documents::StepResult refused = scraps().Approve(tooMuch.orderNo);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.refusal.startsWith(QStringLiteral("商品\"Tea\" 的出库数量可能使库存变为负数！该商品当前库存为10")))
        << refused.refusal.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COALESCE(CheckFlag,0) FROM CKScrap WHERE OrderNo=?"), {tooMuch.orderNo}), 0);
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// The common window opens the stored note by the kind's statements: its number, warehouse, lines
// and approval stamp; its un-approval runs the kind's postings and brings the stock back.
TEST_P(DeclaredKindTest, ShownAndUnapprovedInTheCommonWindow)
{
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const documents::SaveResult approved = scraps().CreateAndApprove(
        {{QStringLiteral("StoreNo"), QStringLiteral("S1")}, {QStringLiteral("Memo"), QStringLiteral("broken in transport")}},
        {scrapLine(QStringLiteral("G1"), 2, 2.5), scrapLine(QStringLiteral("G2"), 1, 4)});
    ASSERT_TRUE(approved.saved()) << approved.error.toStdString();

    stock::TfrmStockDocument& w = open(approved.orderNo);
    EXPECT_EQ(w.objectName(), QStringLiteral("frmCKScrap"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("报废单"));
    EXPECT_EQ(w.dbOrderNo->text(), approved.orderNo);
    EXPECT_EQ(w.headerEdit(QStringLiteral("suidbStoreName"))->text(), QStringLiteral("Store 001"));
    EXPECT_EQ(w.suidbMemo->text(), QStringLiteral("broken in transport"));
    QStringList shownGoods;
    for (int row = 0; row < w.dtsDetail.recordCount(); ++row)
        shownGoods << w.dtsDetail.valueAt(row, w.dtsDetail.fieldIndex(QStringLiteral("GoodsCode"))).toString();
    shownGoods.removeAll(QString());
    EXPECT_EQ(shownGoods, (QStringList{QStringLiteral("10001"), QStringLiteral("10002")}));
    EXPECT_TRUE(w.imgCheck->isVisible());
    EXPECT_TRUE(w.bUnCheck->isEnabled());

    w.bUnCheck->trigger();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    EXPECT_FALSE(w.imgCheck->isVisible());
    EXPECT_EQ(w.dtsMain.value(QStringLiteral("CheckFlag")).toInt(), 0);
}

// A new document is stored as new whatever its entry held: not approved by anybody, no red copy,
// not reversed — given so to the service, or left under the window's entry by the approved note
// shown again there. Each is a note of its own, which approval then posts.
TEST_P(DeclaredKindTest, NewDocumentsAreStoredAsNew)
{
    const QList<QVariantMap> lines{scrapLine(QStringLiteral("G1"), 1, 2.5)};
    const documents::SaveResult approved = scraps().CreateAndApprove({{QStringLiteral("StoreNo"), QStringLiteral("S1")}}, lines);
    ASSERT_TRUE(approved.saved()) << approved.error.toStdString();
    const QString asNew = QStringLiteral("SELECT COUNT(*) FROM CKScrap WHERE OrderNo=? AND CheckFlag=0 AND RedFlag=0 AND HasRed=0 "
                                         "AND CheckMan IS NULL AND CheckDate IS NULL AND RedMan IS NULL AND RedDate IS NULL");

    const documents::SaveResult given = scraps().Save({{QStringLiteral("StoreNo"), QStringLiteral("S1")},
                                                       {QStringLiteral("CheckFlag"), 1},
                                                       {QStringLiteral("CheckMan"), QStringLiteral("boss")},
                                                       {QStringLiteral("CheckDate"), QStringLiteral("2026-11-30 10:00:00")},
                                                       {QStringLiteral("RedFlag"), 1},
                                                       {QStringLiteral("RedMan"), QStringLiteral("boss")},
                                                       {QStringLiteral("HasRed"), 1}},
                                                      lines);
    ASSERT_TRUE(given.saved()) << given.error.toStdString();
    EXPECT_EQ(count(asNew, {given.orderNo}), 1);

    stock::TfrmStockDocument& w = open(approved.orderNo);
    w.bAdd->trigger();
    w.RefreshOrder();
    ASSERT_EQ(w.dtsMain.value(QStringLiteral("CheckFlag")).toInt(), 1);
    ASSERT_TRUE(w.bSave->isEnabled());
    w.bSave->trigger();
    const QString entered = w.dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_NE(entered, approved.orderNo);
    EXPECT_EQ(count(asNew, {entered}), 1);
    EXPECT_EQ(w.dtsMain.value(QStringLiteral("CheckFlag")).toInt(), 0);

    for (const QString& orderNo : {given.orderNo, entered})
        EXPECT_TRUE(scraps().Approve(orderNo)) << orderNo.toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 7);
}

// An edit changes what was entered, never the state the steps wrote: a note edited with the marks
// of an approved, reversed one is stored as its stored row stands, not approved. Its un-approval is
// refused and changes no figure; its approval posts the edited lines, and their un-approval takes
// exactly that back. Edited again after that un-approval, it keeps the stamp the un-approval left.
TEST_P(DeclaredKindTest, EditedDocumentsKeepTheStateOfTheirStoredRow)
{
    const QVariantMap marks{{QStringLiteral("StoreNo"), QStringLiteral("S1")},
                            {QStringLiteral("CheckFlag"), 1},
                            {QStringLiteral("CheckMan"), QStringLiteral("boss")},
                            {QStringLiteral("CheckDate"), QStringLiteral("2026-11-30 10:00:00")},
                            {QStringLiteral("RedFlag"), 1},
                            {QStringLiteral("RedMan"), QStringLiteral("boss")},
                            {QStringLiteral("RedDate"), QStringLiteral("2026-11-30 11:00:00")},
                            {QStringLiteral("HasRed"), 1}};
    const QString state = QStringLiteral("SELECT COUNT(*) FROM CKScrap WHERE OrderNo=? AND CheckFlag=0 AND RedFlag=0 AND HasRed=0 "
                                         "AND %1 AND CheckDate IS NULL AND RedMan IS NULL AND RedDate IS NULL");
    const documents::SaveResult saved = scraps().Save({{QStringLiteral("StoreNo"), QStringLiteral("S1")}}, {scrapLine(QStringLiteral("G1"), 1, 2.5)});
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());

    const documents::SaveResult edited = scraps().SaveEdited(saved.orderNo, marks, {scrapLine(QStringLiteral("G1"), 3, 2.5)});
    ASSERT_TRUE(edited.saved()) << edited.error.toStdString();
    EXPECT_EQ(count(state.arg(QStringLiteral("CheckMan IS NULL")), {saved.orderNo}), 1);
    EXPECT_EQ(scraps().UnApprove(saved.orderNo).refusal, QStringLiteral("该单未审核，不能反审核。"));
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    ASSERT_TRUE(scraps().Approve(saved.orderNo));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 7);
    ASSERT_TRUE(scraps().UnApprove(saved.orderNo));
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    ASSERT_TRUE(scraps().SaveEdited(saved.orderNo, marks, {scrapLine(QStringLiteral("G2"), 1, 4)}).saved());
    EXPECT_EQ(count(state.arg(QStringLiteral("CheckMan=''")), {saved.orderNo}), 1);
    ASSERT_TRUE(scraps().Approve(saved.orderNo));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G2")), 3);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G1")), 10);
}

// A kind of its header alone, declared by this test: a repair job is due on a date, may be urgent
// (stored "Y" or "N") and names its workshop and repairman, who is looked up among all staff.
const QString kRepairRow = QStringLiteral("TfrmCKRepair\tfrmCKRepair\t维修任务单\tCKRepair\t-\tCKRepair\tSQLCKRepair\t-\t-\t-\t-");

const documents::DocumentType& RepairType()
{
    static const documents::DocumentType type = [] {
        documents::DocumentType repair(documents::ParseDocumentRow(kRepairRow));
        repair.headerEdits = {{QStringLiteral("dtDueDate"), QStringLiteral("完成日期"), QStringLiteral("DueDate"), documents::LookupTag::None,
                               false, documents::HeaderControl::Date},
                              {QStringLiteral("chkUrgent"), QStringLiteral("加急"), QStringLiteral("UrgentFlag"), documents::LookupTag::None,
                               false, documents::HeaderControl::Check, QStringLiteral("Y"), QStringLiteral("N")}};
        repair.commonEdits = {QStringLiteral("部门车间"), QStringLiteral("维修工"), documents::LookupTag::Employee};
        repair.checks = {documents::RequiredField(QStringLiteral("DueDate"), QStringLiteral("完成日期"), QStringLiteral("dtDueDate"))};
        return repair;
    }();
    return type;
}

// The account set with the repair job's table, counter "WX" and statement.
class HeaderOnlyKindTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(conn().dialect().expandTypeTokens(QStringLiteral(
            "CREATE TABLE CKRepair (OrderNo VARCHAR(30) NOT NULL PRIMARY KEY, OrderDate {datetime}, Operator VARCHAR(50), "
            "DueDate {datetime}, UrgentFlag VARCHAR(1), DepartmentNo VARCHAR(20), EmployeeNo VARCHAR(20), Memo VARCHAR(200), "
            "CheckFlag INTEGER DEFAULT 0, CheckMan VARCHAR(50), CheckDate {datetime}, RedFlag INTEGER DEFAULT 0, RedMan VARCHAR(50), "
            "RedDate {datetime}, HasRed INTEGER DEFAULT 0)")));
        conn().execute(QStringLiteral("INSERT INTO JBBill (BillName, PreNo, OrderNo) VALUES (?, 'WX', 0)"), {RepairType().counterKey});
        declareStatement(conn(), RepairType().headerDataNo,
                         QStringLiteral("SELECT a.*,dp.DepartmentName,e.EmployeeName FROM CKRepair a "
                                        "LEFT JOIN JBDepartMent dp ON a.DepartmentNo=dp.DepartmentNo "
                                        "LEFT JOIN JBEmployee e ON a.EmployeeNo=e.EmployeeNo"),
                         {{"OrderNo", "单据编号", true}, {"DueDate", "完成日期"}});
    }
    void TearDown() override
    {
        window.reset();
        MasterDataTest::TearDown();
    }

    documents::DocumentService repairs() { return documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), RepairType()); }
    stock::TfrmStockDocument& open(const QString& orderNo)
    {
        windows::WindowRequest request;
        request.orderNo = orderNo;
        window = std::make_unique<stock::TfrmStockDocument>(form, RepairType());
        window->ReceiveRequest(request);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return *window;
    }

    std::unique_ptr<stock::TfrmStockDocument> window;
};

// Without a line table a document is its header: saved without lines (its own checks still hold),
// approved, un-approved, reversed by a red copy of the header and deleted through the one service.
TEST_P(HeaderOnlyKindTest, LivesWithoutLines)
{
    const documents::SaveResult undated = repairs().Save({}, {});
    EXPECT_EQ(undated.error, QStringLiteral("【完成日期】不能为空！"));
    EXPECT_EQ(undated.control, QStringLiteral("dtDueDate"));

    documents::DocumentService service = repairs();
    const documents::SaveResult saved = service.Save({{QStringLiteral("DueDate"), QStringLiteral("2026-11-20 00:00:00")}}, {});
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
    EXPECT_TRUE(saved.orderNo.startsWith(QStringLiteral("WX"))) << saved.orderNo.toStdString();
    ASSERT_TRUE(service.Approve(saved.orderNo));
    ASSERT_TRUE(service.UnApprove(saved.orderNo));
    ASSERT_TRUE(service.Approve(saved.orderNo));
    const documents::StepResult red = service.Red(saved.orderNo);
    ASSERT_TRUE(red) << red.errorText.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKRepair WHERE OrderNo=? AND RedFlag=1 AND CheckFlag=1 AND Memo=?"),
                    {red.orderNo, QStringLiteral("冲红单据[") + saved.orderNo + QStringLiteral("]")}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKRepair WHERE OrderNo=? AND HasRed=1"), {saved.orderNo}), 1);

    const documents::SaveResult another = service.Save({{QStringLiteral("DueDate"), QStringLiteral("2026-11-21 00:00:00")}}, {});
    ASSERT_TRUE(another.saved()) << another.error.toStdString();
    EXPECT_EQ(service.Delete(another.orderNo), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKRepair WHERE OrderNo=?"), {another.orderNo}), 0);
}

// The common window shows such a kind's header alone (no lines to enter, import, delete or
// export), with its date edit and its check box bound to the stored values, and the common edits as
// the kind captions them: the repairman is looked up among all staff (Tag 60). What is edited there
// is stored as the kind's values.
TEST_P(HeaderOnlyKindTest, ShownAndEditedInTheCommonWindow)
{
    const documents::SaveResult saved = repairs().Save(
        {{QStringLiteral("DueDate"), QStringLiteral("2026-11-20 00:00:00")}, {QStringLiteral("UrgentFlag"), QStringLiteral("Y")}}, {});
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();

    stock::TfrmStockDocument& w = open(saved.orderNo);
    EXPECT_FALSE(w.dbgDetail->isVisible());
    EXPECT_FALSE(w.suitbExcel->isVisible());
    EXPECT_FALSE(w.suitbDeleteLine->isVisible());
    EXPECT_FALSE(w.btAA->isVisible()) << "no line import";
    EXPECT_FALSE(w.btAA->isEnabled());
    auto* due = qobject_cast<QDateEdit*>(w.headerControl(QStringLiteral("dtDueDate")));
    auto* urgent = qobject_cast<QCheckBox*>(w.headerControl(QStringLiteral("chkUrgent")));
    ASSERT_TRUE(due && urgent);
    EXPECT_EQ(due->date(), QDate(2026, 11, 20));
    EXPECT_TRUE(urgent->isChecked());
    EXPECT_EQ(urgent->text(), QStringLiteral("加急"));
    EXPECT_EQ(w.headerFields.labelOf(w.suidbDepartment)->text(), QStringLiteral("部门车间"));
    EXPECT_EQ(w.headerFields.labelOf(w.suidbCounterMan)->text(), QStringLiteral("维修工"));
    EXPECT_EQ(w.suidbCounterMan->property("Tag").toInt(), 60);
    auto* employeeButton = w.findChild<QToolButton*>(QStringLiteral("suidbCounterManButton"));
    ASSERT_TRUE(employeeButton);
    EXPECT_EQ(employeeButton->property("Tag").toInt(), 60);

    w.bEdit->trigger();
    urgent->click();
    due->setDate(QDate(2026, 11, 25));
    w.bSave->trigger();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UrgentFlag FROM CKRepair WHERE OrderNo=?"), {saved.orderNo}).toString(),
              QStringLiteral("N"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DueDate FROM CKRepair WHERE OrderNo=?"), {saved.orderNo}).toString().left(10),
              QStringLiteral("2026-11-25"));

    w.bAdd->trigger();
    due->setDate(QDate(2026, 11, 30));
    w.bSave->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKRepair WHERE DueDate LIKE '2026-11-30%' AND UrgentFlag IS NULL")), 1);
}

} // namespace

LUMORA_INSTANTIATE_BACKENDS(DeclaredKindTest);
LUMORA_INSTANTIATE_BACKENDS(HeaderOnlyKindTest);
