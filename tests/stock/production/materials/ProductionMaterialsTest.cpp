#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include <atomic>
#include <mutex>

#include "documents/service/DocumentService.h"
#include "framework/translation/SessionLanguage.h"
#include "stock/cost/CostRecalculation.h"
#include "stock/production/materials/ManuOrderLines.h"
#include "stock/production/materials/ManuReceipt.h"
#include "stock/production/materials/MaterialDocumentKind.h"
#include "stock/production/orders/ProductionOrders.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/stock/assembly/StockFigures.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::stock::production;

namespace {

// Department D1 makes P in warehouse S1: its approved manufacture order MO1 of 100 P needs 200 M1
// and 100 M2 (lines 1 and 2). Stock: M1 500 at 2, M2 300 at 3, P 10 at 5.
class ProductionMaterialsTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::addStore(conn(), QStringLiteral("S1"));
        for (const char* goods : {"P", "M1", "M2"})
            test::addGoods(conn(), QString::fromLatin1(goods));
        conn().execute(QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, DepartmentCode, DepartmentName) VALUES "
                                      "('D1', 'D1', 'Workshop 1'), ('D2', 'D2', 'Workshop 2')"));
        test::AddManufactureOrderMO1(conn());
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("P"), 10, 5);
    }

    static TAccountOptions options(bool minusStorage = false)
    {
        TAccountOptions result;
        result.MinusStorage = minusStorage;
        return result;
    }

    documents::DocumentService service(const documents::DocumentType& type, bool minusStorage = false)
    {
        return documents::DocumentService(conn(), options(minusStorage), QStringLiteral("boss"), type);
    }

    static QVariantMap materialHeader(const QString& departmentNo = QStringLiteral("D1"))
    {
        return {{QStringLiteral("StoreNo"), QStringLiteral("S1")},
                {QStringLiteral("DepartmentNo"), departmentNo},
                {QStringLiteral("OrderDate"), QStringLiteral("2026-11-05 09:00:00")}};
    }

    // A document of the side with the order's lines as "选生产单" offers them, quantities changed
    // by order line (a line set to a negative quantity is left out).
    QString saveFromOrder(MaterialKind kind, const QHash<int, double>& quantities = {})
    {
        const MaterialDocumentKind& side = MaterialDocumentKindOf(kind);
        QList<QVariantMap> lines;
        for (QVariantMap line : OfferedDocumentLines(conn(), QStringLiteral("MO1"), side.offer)) {
            const int serial = line.value(QStringLiteral("OrderSerialNo")).toInt();
            if (quantities.contains(serial)) {
                if (quantities.value(serial) < 0)
                    continue;
                line.insert(QStringLiteral("Quantity"), quantities.value(serial));
                line.remove(QStringLiteral("CKAmount"));
            }
            lines << line;
        }
        const documents::SaveResult saved = service(side).Save(materialHeader(), lines);
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        return saved.orderNo;
    }

    QString saveReceipt(double quantity)
    {
        ReceiptDraft draft = DraftReceipt(conn(), QStringLiteral("MO1"), quantity);
        draft.header.insert(QStringLiteral("StoreNo"), QStringLiteral("S1"));
        draft.header.insert(QStringLiteral("OrderDate"), QStringLiteral("2026-11-20 16:00:00"));
        const documents::SaveResult saved = SaveManuReceipt(conn(), options(), QStringLiteral("clerk"), draft.header, draft.lines);
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        return saved.orderNo;
    }

    void approve(const documents::DocumentType& type, const QString& orderNo)
    {
        const documents::StepResult result = service(type).Approve(orderNo);
        ASSERT_TRUE(result.done) << result.errorText.toStdString();
    }

    double number(const QString& sql, const QVariantList& values = {}) { return conn().scalar(sql, values).toDouble(); }
    double taken(int serial) { return number(QStringLiteral("SELECT TakeQuantity FROM SCManuOrderDetail WHERE OrderNo='MO1' AND SerialNo=?"), {serial}); }
    double used(int serial) { return number(QStringLiteral("SELECT UsedQty FROM SCManuOrderDetail WHERE OrderNo='MO1' AND SerialNo=?"), {serial}); }
    double stock(const char* goods)
    {
        return number(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo='S1' AND GoodsNo=?"), {QString::fromLatin1(goods)});
    }
    double orderFigure(const char* column) { return number(QStringLiteral("SELECT %1 FROM SCManuOrder WHERE OrderNo='MO1'").arg(QLatin1String(column))); }
    double productCost() { return number(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo='P'")); }
    void complete() { conn().execute(QStringLiteral("UPDATE SCManuOrder SET InAllFlag=1 WHERE OrderNo='MO1'")); }
};

// The production cycle of one order: everything still to issue is issued, 10 M2 come back, the
// order is completed and its 100 P are received as 60 and then 40, each consuming its share of
// what was issued and not yet consumed, at that material's cost.
TEST_P(ProductionMaterialsTest, IssueReturnAndTwoReceiptsKeepTheOrderStockAndCost)
{
    const MaterialDocumentKind& issue = MaterialDocumentKindOf(MaterialKind::Issue);
    const MaterialDocumentKind& giveBack = MaterialDocumentKindOf(MaterialKind::Return);
    approve(issue, saveFromOrder(MaterialKind::Issue));
    EXPECT_DOUBLE_EQ(taken(1), 200);
    EXPECT_DOUBLE_EQ(taken(2), 100);
    EXPECT_DOUBLE_EQ(stock("M1"), 300);
    EXPECT_DOUBLE_EQ(stock("M2"), 200);

    // Fully issued, the lines are offered to a new issue with 0, and their issue to a return.
    const QList<ManuOrderLine> toIssue = ReadManuOrderLines(conn(), QStringLiteral("MO1"), ManuOffer::ToIssue);
    ASSERT_EQ(toIssue.size(), 2);
    EXPECT_DOUBLE_EQ(toIssue[0].offered, 0);
    EXPECT_DOUBLE_EQ(toIssue[1].offered, 0);
    approve(giveBack, saveFromOrder(MaterialKind::Return, {{1, -1}, {2, 10}}));
    EXPECT_DOUBLE_EQ(taken(1), 200);
    EXPECT_DOUBLE_EQ(taken(2), 90);
    EXPECT_DOUBLE_EQ(stock("M2"), 210);

    // Not complete yet: the order is offered to issues, not to receipts.
    const QString open = ManuOrderPickCondition(QStringLiteral("D1"), false);
    const QString done = ManuOrderPickCondition(QStringLiteral("D1"), true);
    const QString picked = QStringLiteral("SELECT COUNT(*) FROM SCManuOrder a WHERE %1");
    EXPECT_EQ(count(picked.arg(open)), 1);
    EXPECT_EQ(count(picked.arg(done)), 0);
    EXPECT_EQ(count(picked.arg(ManuOrderPickCondition(QStringLiteral("D2"), false))), 0);
    complete();
    EXPECT_EQ(count(picked.arg(open)), 0);
    EXPECT_EQ(count(picked.arg(done)), 1);

    // 60 of the 100 left: 200 M1 and 90 M2 issued and not consumed, consumed in proportion.
    const QString first = saveReceipt(60);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Quantity FROM SCInStoreOrderDetail WHERE OrderNo=? AND GoodsNo='M1'"), {first}), 120);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Quantity FROM SCInStoreOrderDetail WHERE OrderNo=? AND GoodsNo='M2'"), {first}), 54);
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM SCInStoreOrder WHERE OrderNo=?"), {first}), QStringLiteral("402.0000"));
    EXPECT_NEAR(number(QStringLiteral("SELECT CKPrice FROM SCInStoreOrder WHERE OrderNo=?"), {first}), 6.7, 1e-12);
    approve(ManuReceiptType(), first);
    EXPECT_DOUBLE_EQ(orderFigure("InStoreQty"), 60);
    EXPECT_DOUBLE_EQ(orderFigure("InAllFlag"), 1);
    EXPECT_DOUBLE_EQ(used(1), 120);
    EXPECT_DOUBLE_EQ(used(2), 54);
    EXPECT_DOUBLE_EQ(stock("P"), 70);
    EXPECT_NEAR(productCost(), (10 * 5 + 402) / 70.0, 1e-6);
    // The materials left with the issue: the receipt does not move them.
    EXPECT_DOUBLE_EQ(stock("M1"), 300);
    EXPECT_DOUBLE_EQ(stock("M2"), 210);

    // The rest: 40 with what is left of the materials.
    const QString second = saveReceipt(40);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Quantity FROM SCInStoreOrder WHERE OrderNo=?"), {second}), 40);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Quantity FROM SCInStoreOrderDetail WHERE OrderNo=? AND GoodsNo='M1'"), {second}), 80);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT TakeQuantity FROM SCInStoreOrderDetail WHERE OrderNo=? AND GoodsNo='M1'"), {second}), 200);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT UsedQty FROM SCInStoreOrderDetail WHERE OrderNo=? AND GoodsNo='M1'"), {second}), 120);
    approve(ManuReceiptType(), second);
    EXPECT_DOUBLE_EQ(orderFigure("InStoreQty"), 100);
    EXPECT_DOUBLE_EQ(orderFigure("InAllFlag"), 1);
    EXPECT_DOUBLE_EQ(used(1), 200);
    EXPECT_DOUBLE_EQ(used(2), 90);
    EXPECT_DOUBLE_EQ(stock("P"), 110);
    EXPECT_NEAR(productCost(), (10 * 5 + 402 + 268) / 110.0, 1e-6);

    // The cost recalculation counts both receipts at their unit cost beside the opening stock.
    EXPECT_NEAR(stock::RecalculatedCosts(conn(), 0).value(QStringLiteral("P")), 6.7, 1e-6);
}

// The refusals: a receipt of no quantity (before its unit cost is computed), documents without
// warehouse or department, an issue beyond the stock, a second reversal.
TEST_P(ProductionMaterialsTest, RefusalsLeaveNothingBehind)
{
    complete();
    struct Case {
        const char* name;
        const documents::DocumentType* type;
        QVariantMap header;
        double quantity;
        QString refusal;
        QString control;
    };
    const QVariantMap receipt{{QStringLiteral("StoreNo"), QStringLiteral("S1")}, {QStringLiteral("GoodsNo"), QStringLiteral("P")},
                              {QStringLiteral("ManuOrderNo"), QStringLiteral("MO1")}};
    QVariantMap noStore = materialHeader();
    noStore.remove(QStringLiteral("StoreNo"));
    const documents::DocumentType& issue = MaterialDocumentKindOf(MaterialKind::Issue);
    const Case cases[] = {
        {"receipt of 0", &ManuReceiptType(), receipt, 0, QStringLiteral("【入库数量】必须大于0！"), QStringLiteral("suidbQuantity")},
        {"receipt of less than 0", &ManuReceiptType(), receipt, -5, QStringLiteral("【入库数量】必须大于0！"), QStringLiteral("suidbQuantity")},
        {"receipt without warehouse and of 0", &ManuReceiptType(), {{QStringLiteral("GoodsNo"), QStringLiteral("P")}}, 0,
         QStringLiteral("【入库数量】必须大于0！"), QStringLiteral("suidbQuantity")},
        {"receipt without product", &ManuReceiptType(), {{QStringLiteral("StoreNo"), QStringLiteral("S1")}}, 5,
         QStringLiteral("【商品】不能为空！"), QStringLiteral("suidbGoodsName")},
        {"issue without warehouse", &issue, noStore, 5, QStringLiteral("【仓库】不能为空！"), QStringLiteral("suidbStoreName")},
        {"issue without department", &issue, materialHeader(QString()), 5, QStringLiteral("【部门车间】不能为空！"),
         QStringLiteral("suidbDepartment")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap header = c.header;
        if (c.type == &ManuReceiptType())
            header.insert(QStringLiteral("Quantity"), c.quantity);
        const QList<QVariantMap> lines{{{QStringLiteral("GoodsNo"), QStringLiteral("M1")}, {QStringLiteral("Quantity"), c.quantity},
                                        {QStringLiteral("CKPrice"), 2}}};
        const documents::SaveResult result = c.type == &ManuReceiptType()
                                                 ? SaveManuReceipt(conn(), options(), QStringLiteral("clerk"), header, lines)
                                                 : service(*c.type).Save(header, lines);
        EXPECT_EQ(result.error, c.refusal);
        EXPECT_EQ(result.control, c.control);
    }
    {
        // An English screen reads the same refusals as English sentences.
        ScopedSessionLanguage english(LanguageEnglish);
        const QList<QVariantMap> lines{{{QStringLiteral("GoodsNo"), QStringLiteral("M1")}, {QStringLiteral("Quantity"), 5}}};
        QVariantMap zero = receipt;
        zero.insert(QStringLiteral("Quantity"), 0);
        EXPECT_EQ(SaveManuReceipt(conn(), options(), QStringLiteral("clerk"), zero, lines).error,
                  QStringLiteral("[Receipt Quantity] must be greater than 0!"));
        EXPECT_EQ(service(issue).Save(materialHeader(QString()), lines).error, QStringLiteral("[Department/Workshop] cannot be empty!"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCInStoreOrder")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCTakeMaterial")), 0);

    // 600 M1 from a warehouse of 500: nothing of the issue survives, the order line neither.
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const QString tooMuch = saveFromOrder(MaterialKind::Issue, {{1, 600}});
    const documents::StepResult refused = service(issue).Approve(tooMuch);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.refusal, QStringLiteral("商品\"Goods M1\" 的出库数量可能使库存变为负数！该商品当前库存为500\n\n"
                                              "如果允许负库存，请在帐套参数中设置。"));
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    const QString reversed = saveFromOrder(MaterialKind::Issue);
    approve(issue, reversed);
    ASSERT_TRUE(service(issue).Red(reversed).done);
    EXPECT_EQ(service(issue).Red(reversed).refusal, QStringLiteral("该单已冲红，不能再次冲红。"));
}

// A receipt that names no stored manufacture order (a copy, whose order links are cleared, or one
// naming an order that is not there), or one whose order another workstation un-approved after the
// receipt was saved, is refused on approval before anything is posted: no product enters stock at
// the materials' cost with nothing consumed. The order approved again, the receipt is approved.
TEST_P(ProductionMaterialsTest, AReceiptWithoutItsManufactureOrderIsNotApproved)
{
    approve(MaterialDocumentKindOf(MaterialKind::Issue), saveFromOrder(MaterialKind::Issue));
    complete();
    const ReceiptDraft draft = DraftReceipt(conn(), QStringLiteral("MO1"), 50);
    ASSERT_FALSE(draft.lines.isEmpty());
    std::unique_ptr<db::Connection> other = scratch().connect();
    const auto otherOrders = [&] { return documents::DocumentService(*other, options(), QStringLiteral("planner"), SCManuOrderType()); };
    struct Case {
        const char* name;
        QVariant manuOrderNo;
        bool orderUnApproved;
        const char* refusal;
        const char* english;
    };
    const Case cases[] = {
        {"copied, its order cleared", QVariant(), false, "该单没有生产单，不能审核。",
         "This receipt names no production order; it cannot be approved."},
        {"naming no stored order", QStringLiteral("MO9"), false, "该单没有生产单，不能审核。",
         "This receipt names no production order; it cannot be approved."},
        {"its order un-approved since", QStringLiteral("MO1"), true, "该单的生产单未审核，不能审核。",
         "The production order of this receipt is not approved; it cannot be approved."},
    };
    QString last;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap header = draft.header;
        header.insert(QStringLiteral("ManuOrderNo"), c.manuOrderNo);
        header.insert(QStringLiteral("StoreNo"), QStringLiteral("S1"));
        QList<QVariantMap> lines = draft.lines;
        for (QVariantMap& line : lines) {
            line.insert(QStringLiteral("RelateOrderNo"), c.manuOrderNo);
            if (c.manuOrderNo.isNull())
                line.remove(QStringLiteral("OrderSerialNo"));
        }
        const documents::SaveResult saved = SaveManuReceipt(conn(), options(), QStringLiteral("clerk"), header, lines);
        ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
        last = saved.orderNo;
        if (c.orderUnApproved) {
            ASSERT_TRUE(otherOrders().UnApprove(QStringLiteral("MO1")));
        }
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult refused = service(ManuReceiptType()).Approve(saved.orderNo);
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.refusal, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCInStoreOrder WHERE OrderNo=? AND CheckFlag=0"), {saved.orderNo}), 1);
        EXPECT_DOUBLE_EQ(stock("P"), 10);
        EXPECT_DOUBLE_EQ(used(1), 0);
        EXPECT_DOUBLE_EQ(orderFigure("InStoreQty"), 0);
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(service(ManuReceiptType()).Approve(saved.orderNo).refusal, QString::fromUtf8(c.english));
    }
    ASSERT_TRUE(otherOrders().Approve(QStringLiteral("MO1")));
    approve(ManuReceiptType(), last);
    EXPECT_DOUBLE_EQ(stock("P"), 60);
    EXPECT_DOUBLE_EQ(orderFigure("InStoreQty"), 50);
    EXPECT_EQ(otherOrders().UnApprove(QStringLiteral("MO1")).refusal, QStringLiteral("该单已入库，不能反审核！"));
}

// The order's un-approval and its receipt's approval pressed together on two workstations: never
// both. Either the receipt is approved on the approved order, which then holds, or the order is
// un-approved and nothing is received.
TEST_P(ProductionMaterialsTest, OrderUnApprovalAndReceiptApprovalAtOnce)
{
    approve(MaterialDocumentKindOf(MaterialKind::Issue), saveFromOrder(MaterialKind::Issue));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        complete();
        const QString receipt = saveReceipt(10);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        std::atomic<bool> orderUnApproved{false};
        std::atomic<bool> received{false};
        test::Meeting meeting(2, std::chrono::seconds(5));
        test::RunWorkstations(scratch().params(), 2, [&](int w, db::Connection& c) {
            meeting.meet();
            if (w == 0)
                orderUnApproved = documents::DocumentService(c, options(), QStringLiteral("planner"), SCManuOrderType())
                                      .UnApprove(QStringLiteral("MO1"))
                                      .done;
            else
                received = documents::DocumentService(c, options(), QStringLiteral("clerk"), ManuReceiptType()).Approve(receipt).done;
        });
        EXPECT_NE(orderUnApproved.load(), received.load());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCManuOrder WHERE OrderNo='MO1' AND CheckFlag=1")), received ? 1 : 0);
        EXPECT_DOUBLE_EQ(orderFigure("InStoreQty"), received ? 10 : 0);
        // Back to an approved order with nothing received for the next round.
        if (received) {
            ASSERT_TRUE(service(ManuReceiptType()).UnApprove(receipt).done);
        } else {
            ASSERT_TRUE(service(SCManuOrderType()).Approve(QStringLiteral("MO1")).done);
        }
        ASSERT_EQ(service(ManuReceiptType()).Delete(receipt), QString());
        // The order's completion is the one figure the round leaves changed: the un-approval clears it.
        complete();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// Approval followed by un-approval or red reversal leaves every figure as it was: stock, costs,
// the cost log and the order's issued, consumed and received quantities.
TEST_P(ProductionMaterialsTest, RoundTripsLeaveEveryFigureAsItWas)
{
    approve(MaterialDocumentKindOf(MaterialKind::Issue), saveFromOrder(MaterialKind::Issue, {{1, 150}, {2, 80}}));
    complete();
    enum class Document { Issue, Return, Receipt };
    struct Case {
        const char* name;
        Document document;
        bool red;
    };
    const Case cases[] = {
        {"issue, un-approved", Document::Issue, false},   {"issue, reversed", Document::Issue, true},
        {"return, un-approved", Document::Return, false}, {"return, reversed", Document::Return, true},
        {"receipt, un-approved", Document::Receipt, false}, {"receipt, reversed", Document::Receipt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::DocumentType& type = c.document == Document::Receipt ? ManuReceiptType()
                                              : c.document == Document::Issue  ? MaterialDocumentKindOf(MaterialKind::Issue)
                                                                               : MaterialDocumentKindOf(MaterialKind::Return);
        const QString orderNo = c.document == Document::Receipt ? saveReceipt(30)
                                : c.document == Document::Issue ? saveFromOrder(MaterialKind::Issue)
                                                                : saveFromOrder(MaterialKind::Return, {{1, 20}, {2, 5}});
        approve(type, orderNo);
        EXPECT_FALSE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        const documents::StepResult back = c.red ? service(type).Red(orderNo) : service(type).UnApprove(orderNo);
        ASSERT_TRUE(back.done) << back.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        if (c.red) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND HasRed=1").arg(type.headerTable), {orderNo}), 1);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND RedFlag=1 AND CheckFlag=1").arg(type.headerTable),
                            {back.orderNo}),
                      1);
        }
    }
}

// Receipts taken back in the order they were approved (not the reverse) still give the product's
// cost and every other figure back; taking the product out again is checked against its stock.
TEST_P(ProductionMaterialsTest, ReceiptsTakenBackInAnyOrderAndOnlyFromStock)
{
    approve(MaterialDocumentKindOf(MaterialKind::Issue), saveFromOrder(MaterialKind::Issue));
    complete();
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const QString first = saveReceipt(60);
    approve(ManuReceiptType(), first);
    const QString second = saveReceipt(40);
    approve(ManuReceiptType(), second);
    ASSERT_TRUE(service(ManuReceiptType()).UnApprove(first).done);
    // What stays: 10 at 5 and the second's 40 at 7.
    EXPECT_NEAR(productCost(), (10 * 5 + 40 * 7) / 50.0, 1e-6);
    EXPECT_DOUBLE_EQ(orderFigure("InStoreQty"), 40);
    EXPECT_DOUBLE_EQ(orderFigure("InAllFlag"), 1);
    ASSERT_TRUE(service(ManuReceiptType()).UnApprove(second).done);
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    // The product sold down to 5: taking 40 out is refused, unless negative stock is allowed.
    const QString third = saveReceipt(40);
    approve(ManuReceiptType(), third);
    conn().execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=5 WHERE GoodsNo='P'"));
    for (const bool red : {false, true}) {
        const documents::StepResult refused = red ? service(ManuReceiptType()).Red(third) : service(ManuReceiptType()).UnApprove(third);
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.refusal, QStringLiteral("商品\"Goods P\" 的出库数量可能使库存变为负数！该商品当前库存为5\n\n"
                                                  "如果允许负库存，请在帐套参数中设置。"));
        EXPECT_DOUBLE_EQ(orderFigure("InStoreQty"), 40);
    }
    ASSERT_TRUE(service(ManuReceiptType(), true).UnApprove(third).done);
    EXPECT_DOUBLE_EQ(stock("P"), -35);
    EXPECT_DOUBLE_EQ(orderFigure("InStoreQty"), 0);
}

// Materials a receipt consumed cannot go back to the warehouse: taking back the issue (or
// returning more) would leave an order line with less issued than consumed. Refused by the step
// itself, nothing changed; once the receipt is taken back the issue can be too.
TEST_P(ProductionMaterialsTest, MaterialsConsumedByAReceiptCannotBeTakenBack)
{
    const documents::DocumentType& issue = MaterialDocumentKindOf(MaterialKind::Issue);
    const documents::DocumentType& giveBack = MaterialDocumentKindOf(MaterialKind::Return);
    const QString issued = saveFromOrder(MaterialKind::Issue);
    approve(issue, issued);
    const QString returned = saveFromOrder(MaterialKind::Return, {{1, -1}, {2, 10}});
    approve(giveBack, returned);
    complete();
    const QString receipt = saveReceipt(100);
    approve(ManuReceiptType(), receipt);
    ASSERT_DOUBLE_EQ(used(1), 200);
    ASSERT_DOUBLE_EQ(used(2), 90);
    const QString moreBack = saveFromOrder(MaterialKind::Return, {{1, -1}, {2, 5}});

    const QString refusal = QStringLiteral("【Goods M1】已被生产验收入库单【") + receipt + QStringLiteral("】耗用，领料数不能少于耗用数！");
    struct Case {
        const char* name;
        const documents::DocumentType* type;
        QString orderNo;
        documents::StepKind step;
        QString refusal;
    };
    const Case cases[] = {
        {"issue un-approved", &issue, issued, documents::StepKind::UnApprove, refusal},
        {"issue reversed", &issue, issued, documents::StepKind::Red, refusal},
        {"more returned than left unconsumed", &giveBack, moreBack, documents::StepKind::Approve,
         QStringLiteral("【Goods M2】已被生产验收入库单【") + receipt + QStringLiteral("】耗用，领料数不能少于耗用数！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const int checked = count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1").arg(c.type->headerTable));
        const int stored = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.type->headerTable));
        const documents::StepResult refused = service(*c.type).Run(c.step, c.orderNo);
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.refusal, c.refusal);
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1").arg(c.type->headerTable)), checked);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.type->headerTable)), stored);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COALESCE(HasRed,0)=1").arg(c.type->headerTable)), 0);
    }
    EXPECT_DOUBLE_EQ(taken(1), 200);
    EXPECT_DOUBLE_EQ(taken(2), 90);
    {
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(service(issue).UnApprove(issued).refusal, QStringLiteral("[Goods M1] has been consumed by finished goods receipt [") + receipt
                                                                 + QStringLiteral("]; the issued quantity cannot fall below the consumed quantity!"));
    }

    // Taking the return back raises what was issued: allowed. Without the receipt the issue goes.
    ASSERT_TRUE(service(giveBack).UnApprove(returned).done);
    ASSERT_TRUE(service(ManuReceiptType()).UnApprove(receipt).done);
    const documents::StepResult back = service(issue).UnApprove(issued);
    ASSERT_TRUE(back.done) << back.errorText.toStdString() << back.refusal.toStdString();
    EXPECT_DOUBLE_EQ(taken(1), 0);
    EXPECT_DOUBLE_EQ(taken(2), 0);
    EXPECT_DOUBLE_EQ(stock("M1"), 500);
    EXPECT_DOUBLE_EQ(stock("M2"), 300);
}

// A receipt entered while its materials were issued consumes only what is still issued when it is
// approved: once the issue was taken back, or part of it returned, the approval is refused naming
// the goods, and nothing of it stays (order lines, the order, the product's stock and cost).
TEST_P(ProductionMaterialsTest, ReceiptConsumesOnlyWhatIsStillIssued)
{
    const MaterialDocumentKind& issue = MaterialDocumentKindOf(MaterialKind::Issue);
    const MaterialDocumentKind& giveBack = MaterialDocumentKindOf(MaterialKind::Return);
    struct Case {
        const char* name;
        bool issueTakenBack;
        QHash<int, double> returned; // by order line; empty: nothing returned
        QString goods;
    };
    const Case cases[] = {
        {"issue un-approved", true, {}, QStringLiteral("Goods M1")},
        {"part of one material returned", false, {{1, -1}, {2, 30}}, QStringLiteral("Goods M2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString issued = saveFromOrder(MaterialKind::Issue);
        approve(issue, issued);
        complete();
        // 100 P with what was issued: 200 M1 and 100 M2.
        const QString receipt = saveReceipt(100);
        QString returned;
        if (c.issueTakenBack) {
            ASSERT_TRUE(service(issue).UnApprove(issued).done);
        } else {
            returned = saveFromOrder(MaterialKind::Return, c.returned);
            approve(giveBack, returned);
        }

        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult refused = service(ManuReceiptType()).Approve(receipt);
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.refusal, QStringLiteral("【") + c.goods + QStringLiteral("】领料不足，耗用数不能大于领料数！"));
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCInStoreOrder WHERE OrderNo=? AND COALESCE(CheckFlag,0)=0"), {receipt}), 1);
        EXPECT_DOUBLE_EQ(orderFigure("InStoreQty"), 0);
        EXPECT_DOUBLE_EQ(used(1), 0);
        EXPECT_DOUBLE_EQ(used(2), 0);
        {
            ScopedSessionLanguage english(LanguageEnglish);
            EXPECT_EQ(service(ManuReceiptType()).Approve(receipt).refusal,
                      QStringLiteral("[") + c.goods + QStringLiteral("] not enough issued; the consumed quantity cannot exceed the issued quantity!"));
        }
        // Taken back and deleted, they leave the order with nothing issued for the next case.
        ASSERT_EQ(service(ManuReceiptType()).Delete(receipt), QString());
        if (!returned.isEmpty()) {
            ASSERT_TRUE(service(giveBack).UnApprove(returned).done);
            ASSERT_EQ(service(giveBack).Delete(returned), QString());
            ASSERT_TRUE(service(issue).UnApprove(issued).done);
        }
        ASSERT_EQ(service(issue).Delete(issued), QString());
        ASSERT_DOUBLE_EQ(taken(1), 0);
    }

    // What is issued again is consumed: the receipt of what is issued now is approved.
    approve(issue, saveFromOrder(MaterialKind::Issue));
    approve(ManuReceiptType(), saveReceipt(100));
    EXPECT_DOUBLE_EQ(used(1), 200);
    EXPECT_DOUBLE_EQ(used(2), 100);
}

// An issue whose material came back by returns cannot be taken back as well: it would come back
// twice. The refusal names the returns (no receipt consumed anything).
TEST_P(ProductionMaterialsTest, IssueReturnedCannotBeTakenBackToo)
{
    const MaterialDocumentKind& issue = MaterialDocumentKindOf(MaterialKind::Issue);
    const MaterialDocumentKind& giveBack = MaterialDocumentKindOf(MaterialKind::Return);
    const QString issued = saveFromOrder(MaterialKind::Issue);
    approve(issue, issued);
    const QString returned = saveFromOrder(MaterialKind::Return, {{2, -1}});
    approve(giveBack, returned);
    ASSERT_DOUBLE_EQ(taken(1), 0);

    for (const documents::StepKind step : {documents::StepKind::UnApprove, documents::StepKind::Red}) {
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult refused = service(issue).Run(step, issued);
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.refusal, QStringLiteral("【Goods M1】已被退料单【") + returned + QStringLiteral("】退回，领料数不能少于耗用数！"));
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCTakeMaterial WHERE OrderNo=? AND CheckFlag=1 AND COALESCE(HasRed,0)=0"), {issued}), 1);
    {
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(service(issue).UnApprove(issued).refusal, QStringLiteral("[Goods M1] has been returned by material return [") + returned
                                                                 + QStringLiteral("]; the issued quantity cannot fall below the consumed quantity!"));
    }
    // Once the return is taken back, so can the issue be.
    ASSERT_TRUE(service(giveBack).UnApprove(returned).done);
    ASSERT_TRUE(service(issue).UnApprove(issued).done);
    EXPECT_DOUBLE_EQ(taken(1), 0);
    EXPECT_DOUBLE_EQ(stock("M1"), 500);
}

// Two workstations issuing against the same order line at once: both issues count.
TEST_P(ProductionMaterialsTest, IssuesAtOnceAddUpOnTheOrderLine)
{
    const documents::DocumentType& issue = MaterialDocumentKindOf(MaterialKind::Issue);
    const QString orders[] = {saveFromOrder(MaterialKind::Issue, {{1, 30}, {2, -1}}), saveFromOrder(MaterialKind::Issue, {{1, 45}, {2, -1}})};
    std::mutex lock;
    QStringList failures;
    test::RunWorkstations(scratch().params(), 2, [&](int w, db::Connection& c) {
        const documents::StepResult result = documents::DocumentService(c, options(), QStringLiteral("boss"), issue).Approve(orders[w]);
        if (!result.done) {
            std::lock_guard guard(lock);
            failures << result.errorText;
        }
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(taken(1), 75);
    EXPECT_DOUBLE_EQ(stock("M1"), 425);
}

LUMORA_INSTANTIATE_BACKENDS(ProductionMaterialsTest);

} // namespace
