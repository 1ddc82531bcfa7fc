#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QSqlQuery>

#include <atomic>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/service/DocumentService.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataGridView.h"
#include "stock/production/orders/ProductionOrders.h"
#include "stock/production/orders/TfrmSCMPlan.h"
#include "stock/production/orders/TfrmSCManuOrder.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/stock/production/orders/PickPlan.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/OnModal.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::stock::production;

namespace {

// A product "Lamp" (P) made of 2 shades (A) and 1 base (B) per unit, the workshop D1.
class ProductionOrdersTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        goods(QStringLiteral("P"), QStringLiteral("L1"), QStringLiteral("Lamp"), {{QStringLiteral("CombineFlag"), 1}});
        goods(QStringLiteral("A"), QStringLiteral("S1"), QStringLiteral("Shade"), {{QStringLiteral("CostPrice"), 1.5}});
        goods(QStringLiteral("B"), QStringLiteral("B1"), QStringLiteral("Base"), {{QStringLiteral("CostPrice"), 4}});
        conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('P', 'A', 2), ('P', 'B', 1)"));
        insert(QStringLiteral("JBDepartMent"), QStringLiteral("DepartmentNo"), QStringLiteral("D1"),
               {{QStringLiteral("DepartmentCode"), QStringLiteral("01")}, {QStringLiteral("DepartmentName"), QStringLiteral("Workshop")}});
    }
    void TearDown() override
    {
        window.reset();
        MasterDataTest::TearDown();
    }

    documents::DocumentService plans() { return documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), SCMPlanType()); }
    documents::DocumentService orders()
    {
        return documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), SCManuOrderType());
    }
    QString approvedPlan(double quantity)
    {
        const documents::SaveResult plan = plans().CreateAndApprove({{QStringLiteral("GoodsNo"), QStringLiteral("P")},
                                                                     {QStringLiteral("Quantity"), quantity},
                                                                     {QStringLiteral("FinishDate"), QStringLiteral("2026-11-30 00:00:00")}},
                                                                    {});
        EXPECT_TRUE(plan.saved()) << plan.error.toStdString();
        return plan.orderNo;
    }
    QVariantMap orderHeader(double quantity, const QString& planNo = {})
    {
        return {{QStringLiteral("DepartmentNo"), QStringLiteral("D1")},   {QStringLiteral("GoodsNo"), QStringLiteral("P")},
                {QStringLiteral("Quantity"), quantity},                     {QStringLiteral("MPlanOrderNo"), planNo},
                {QStringLiteral("BeginDate"), QStringLiteral("2026-11-10 00:00:00")},
                {QStringLiteral("EndDate"), QStringLiteral("2026-11-20 00:00:00")}};
    }
    QList<QVariantMap> materials(double quantity)
    {
        return {{{QStringLiteral("GoodsNo"), QStringLiteral("A")}, {QStringLiteral("Quantity"), 2 * quantity}, {QStringLiteral("CKPrice"), 1.5}},
                {{QStringLiteral("GoodsNo"), QStringLiteral("B")}, {QStringLiteral("Quantity"), quantity}, {QStringLiteral("CKPrice"), 4}}};
    }
    double manuQuantity(const QString& planNo)
    {
        return conn().scalar(QStringLiteral("SELECT COALESCE(ManuQuantity,0) FROM SCMPlan WHERE OrderNo=?"), {planNo}).toDouble();
    }

    TfrmSCManuOrder& openWindow()
    {
        window = std::make_unique<TfrmSCManuOrder>(form);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return *window;
    }
    // "主生产计划" on a new order, the plan chosen in its pick list.
    void takeFromPlan(const QString& planNo)
    {
        window->bAdd->trigger();
        test::PickPlan(planNo, [this] { window->btBB->click(); });
    }
    double line(const char* goodsNo)
    {
        for (int row = 0; row < window->dtsDetail.recordCount(); ++row) {
            if (window->dtsDetail.valueAt(row, window->dtsDetail.fieldIndex(QStringLiteral("GoodsNo"))).toString() == QLatin1String(goodsNo))
                return window->dtsDetail.valueAt(row, window->dtsDetail.fieldIndex(QStringLiteral("Quantity"))).toDouble();
        }
        return -1.0;
    }

    std::unique_ptr<TfrmSCManuOrder> window;
};

// An approved order books its quantity against its plan, which then cannot be un-approved; the
// order's un-approval takes the booking back, after which the plan can. Approve → un-approve
// leaves every figure as it was. The order stores its materials' cost as its amount.
TEST_P(ProductionOrdersTest, OrdersBookTheirQuantityAgainstThePlan)
{
    const QString planNo = approvedPlan(100);
    const documents::SaveResult order = orders().Save(orderHeader(40, planNo), materials(40));
    ASSERT_TRUE(order.saved()) << order.error.toStdString();
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM SCManuOrder WHERE OrderNo=?"), {order.orderNo}),
              QStringLiteral("280.0000"));

    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    ASSERT_TRUE(orders().Approve(order.orderNo));
    EXPECT_DOUBLE_EQ(manuQuantity(planNo), 40);
    EXPECT_EQ(plans().UnApprove(planNo).refusal, QStringLiteral("该单已加工，不能反审核！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan WHERE OrderNo=? AND CheckFlag=1"), {planNo}), 1);

    ASSERT_TRUE(orders().UnApprove(order.orderNo));
    EXPECT_DOUBLE_EQ(manuQuantity(planNo), 0);
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    EXPECT_TRUE(plans().UnApprove(planNo));
}

// The plan an order books its quantity against is approved when the order is: un-approved (or
// un-approved and deleted) by another workstation after the order was saved, it refuses the
// order's approval and nothing is booked. Approved again, it takes the order and then holds: it can
// be neither un-approved nor deleted while the order names it.
TEST_P(ProductionOrdersTest, AnOrderIsApprovedOnlyOnAnApprovedPlan)
{
    std::unique_ptr<db::Connection> other = scratch().connect();
    const auto otherPlans = [&] {
        return documents::DocumentService(*other, form.AccountOptions, QStringLiteral("planner"), SCMPlanType());
    };
    struct Case {
        const char* name;
        bool deleted;
        const char* refusal;
        const char* english;
    };
    const Case cases[] = {
        {"plan un-approved", false, "该单引用的主生产计划单未审核，不能审核！",
         "The master production plan quoted in this document is not approved; it cannot be approved!"},
        {"plan un-approved and deleted", true, "该单引用的主生产计划单不存在，不能审核！",
         "The master production plan quoted in this document does not exist; it cannot be approved!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString planNo = approvedPlan(10);
        const documents::SaveResult order = orders().Save(orderHeader(10, planNo), materials(10));
        ASSERT_TRUE(order.saved()) << order.error.toStdString();
        ASSERT_TRUE(otherPlans().UnApprove(planNo));
        if (c.deleted) {
            ASSERT_EQ(otherPlans().Delete(planNo), QString());
        }

        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const documents::StepResult refused = orders().Approve(order.orderNo);
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.refusal, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCManuOrder WHERE OrderNo=? AND COALESCE(CheckFlag,0)=0"), {order.orderNo}),
                  1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan WHERE COALESCE(ManuQuantity,0)<>0")), 0);
        {
            const ScopedSessionLanguage english(LanguageEnglish);
            EXPECT_EQ(orders().Approve(order.orderNo).refusal, QString::fromUtf8(c.english));
        }
        if (c.deleted)
            continue;

        ASSERT_TRUE(otherPlans().Approve(planNo));
        ASSERT_TRUE(orders().Approve(order.orderNo));
        EXPECT_DOUBLE_EQ(manuQuantity(planNo), 10);
        EXPECT_EQ(otherPlans().UnApprove(planNo).refusal, QStringLiteral("该单已加工，不能反审核！"));
        EXPECT_FALSE(otherPlans().Delete(planNo).isEmpty());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan WHERE OrderNo=? AND CheckFlag=1"), {planNo}), 1);
        ASSERT_TRUE(orders().UnApprove(order.orderNo));
    }
}

// The plan's un-approval and the order's approval pressed together on two workstations: never
// both. Either the order is approved and the plan stays approved holding its quantity, or the plan
// is un-approved and the order is not.
TEST_P(ProductionOrdersTest, PlanUnApprovalAndOrderApprovalAtOnce)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const QString planNo = approvedPlan(10);
        const documents::SaveResult order = orders().Save(orderHeader(10, planNo), materials(10));
        ASSERT_TRUE(order.saved()) << order.error.toStdString();
        std::atomic<bool> planUnApproved{false};
        std::atomic<bool> orderApproved{false};
        test::Meeting meeting(2, std::chrono::seconds(5));
        const TAccountOptions options = form.AccountOptions;
        test::RunWorkstations(scratch().params(), 2, [&](int w, db::Connection& c) {
            meeting.meet();
            if (w == 0)
                planUnApproved = documents::DocumentService(c, options, QStringLiteral("planner"), SCMPlanType()).UnApprove(planNo).done;
            else
                orderApproved =
                    documents::DocumentService(c, options, QStringLiteral("clerk"), SCManuOrderType()).Approve(order.orderNo).done;
        });
        EXPECT_NE(planUnApproved.load(), orderApproved.load());
        const int planApproved = count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan WHERE OrderNo=? AND CheckFlag=1"), {planNo});
        EXPECT_EQ(planApproved, orderApproved ? 1 : 0);
        EXPECT_DOUBLE_EQ(manuQuantity(planNo), orderApproved ? 10 : 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCManuOrder WHERE OrderNo=? AND CheckFlag=1"), {order.orderNo}),
                  orderApproved ? 1 : 0);
    }
}

// "完工" changes only an approved order that is not complete, by its stored row; un-approval makes
// it open again, and an order with received goods is not un-approved. Neither kind is red-reversed.
TEST_P(ProductionOrdersTest, CompletionAndItsRefusals)
{
    const documents::SaveResult order = orders().Save(orderHeader(10), materials(10));
    ASSERT_TRUE(order.saved()) << order.error.toStdString();
    EXPECT_EQ(SetManuFinished(conn(), order.orderNo), QStringLiteral("该单未审核"));
    ASSERT_TRUE(orders().Approve(order.orderNo));
    EXPECT_EQ(SetManuFinished(conn(), order.orderNo), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT InAllFlag FROM SCManuOrder WHERE OrderNo=?"), {order.orderNo}), 1);
    EXPECT_EQ(SetManuFinished(conn(), order.orderNo), QStringLiteral("该单已完工，不需再完工"));
    EXPECT_FALSE(orders().Red(order.orderNo));
    EXPECT_FALSE(plans().Red(approvedPlan(5)));

    ASSERT_TRUE(orders().UnApprove(order.orderNo));
    EXPECT_EQ(count(QStringLiteral("SELECT InAllFlag FROM SCManuOrder WHERE OrderNo=?"), {order.orderNo}), 0);
    ASSERT_TRUE(orders().Approve(order.orderNo));
    conn().execute(QStringLiteral("UPDATE SCManuOrder SET InStoreQty=3 WHERE OrderNo=?"), {order.orderNo});
    EXPECT_EQ(orders().UnApprove(order.orderNo).refusal, QStringLiteral("该单已入库，不能反审核！"));
}

// The order's checks in their order, each with its control; a plan's quantity of 0 passes.
TEST_P(ProductionOrdersTest, OrderChecks)
{
    const struct {
        const char* field;
        QVariant value;
        const char* message;
        const char* control;
    } cases[] = {
        {"DepartmentNo", QVariant(), "【部门车间】不能为空！", "suidbDepartment"},
        {"GoodsNo", QVariant(), "【商品】不能为空！", "suidbGoodsName"},
        {"BeginDate", QVariant(), "【开工日期】不能为空！", "dbBeginDate"},
        {"EndDate", QVariant(), "【完工日期】不能为空！", "dbEndDate"},
        {"BeginDate", QStringLiteral("2026-11-21 00:00:00"), "开工日期不能大于完工日期！", "dbEndDate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        QVariantMap header = orderHeader(10);
        header.insert(QLatin1String(c.field), c.value);
        const documents::SaveResult refused = orders().Save(header, {});
        EXPECT_EQ(refused.error, QString::fromUtf8(c.message));
        EXPECT_EQ(refused.control, QLatin1String(c.control));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCManuOrder")), 0);
    EXPECT_TRUE(orders().Save(orderHeader(10), {}).saved());
    EXPECT_TRUE(plans().Save({{QStringLiteral("GoodsNo"), QStringLiteral("P")}, {QStringLiteral("Quantity"), 0},
                              {QStringLiteral("FinishDate"), QStringLiteral("2026-11-30 00:00:00")}},
                             {})
                    .saved());
}

// "主生产计划" takes the plan's 100 left: one line of 200 shades and 100 bases; the quantity then
// rescales them, 0 is pointed out and zeroes them, and a quantity after 0 takes them from the bill.
TEST_P(ProductionOrdersTest, TakenFromAPlanAndRescaled)
{
    const QString planNo = approvedPlan(100);
    openWindow();
    takeFromPlan(planNo);
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("MPlanOrderNo")).toString(), planNo);
    EXPECT_DOUBLE_EQ(window->dtsMain.value(QStringLiteral("Quantity")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(line("A"), 200);
    EXPECT_DOUBLE_EQ(line("B"), 100);
    typeInto(window->suidbQuantity, QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(line("A"), 100);
    typeInto(window->suidbQuantity, QStringLiteral("0"));
    EXPECT_TRUE(messages.titles().contains(QStringLiteral("【成品数量】不能为0！"))) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(line("A"), 0);
    typeInto(window->suidbQuantity, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(line("A"), 6);
    EXPECT_DOUBLE_EQ(line("B"), 3);
}

// The plan's lines take the place of the blank rows: stored after two refused saves, they number
// from 1, not after the blank rows.
TEST_P(ProductionOrdersTest, LinesSavedAfterRefusalsNumberFromOne)
{
    const QString planNo = approvedPlan(100);
    openWindow();
    takeFromPlan(planNo);
    for (int refusal = 0; refusal < 2; ++refusal) {
        window->bSave->trigger();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCManuOrder")), 0);
    }
    EXPECT_TRUE(messages.titles().contains(QStringLiteral("【部门车间】不能为空！"))) << messages.titles().join(QLatin1Char('|')).toStdString();
    window->dtsMain.edit();
    window->dtsMain.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D1"));
    window->dtsMain.setValue(QStringLiteral("BeginDate"), QStringLiteral("2026-11-10 00:00:00"));
    window->dtsMain.post();
    window->bSave->trigger();
    const db::StatementRows stored =
        conn().rows(QStringLiteral("SELECT SerialNo, GoodsNo FROM SCManuOrderDetail ORDER BY SerialNo"));
    QStringList lines;
    for (const QVariantList& row : stored.rows)
        lines << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
    EXPECT_EQ(lines, QStringList({QStringLiteral("1 B"), QStringLiteral("2 A")})) << "the bill's lines by code";

    // Edited, the stored lines keep their numbers and an added line follows them.
    window->bEdit->trigger();
    window->dtsDetail.first();
    while (!window->dtsDetail.value(QStringLiteral("GoodsNo")).toString().isEmpty())
        window->dtsDetail.next();
    window->dtsDetail.edit();
    window->dtsDetail.setValue(QStringLiteral("GoodsCode"), QStringLiteral("L1"));
    window->bSave->trigger();
    lines.clear();
    for (const QVariantList& row : conn().rows(QStringLiteral("SELECT SerialNo, GoodsNo FROM SCManuOrderDetail ORDER BY SerialNo")).rows)
        lines << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
    EXPECT_EQ(lines, QStringList({QStringLiteral("1 B"), QStringLiteral("2 A"), QStringLiteral("3 P")}));
}

// A copy of an approved order that went through production, and of its plan, starts as a new
// document: nothing received or complete, no material issued or consumed, nothing of the plan put
// into production, and no link to the plan. Saved and approved, the order's copy books nothing
// against the plan a second time.
TEST_P(ProductionOrdersTest, CopiesStartWithoutProgress)
{
    const QString planNo = approvedPlan(40);
    const documents::SaveResult order = orders().Save(orderHeader(40, planNo), materials(40));
    ASSERT_TRUE(order.saved()) << order.error.toStdString();
    ASSERT_TRUE(orders().Approve(order.orderNo));
    // Its materials issued, 38 received at their cost, and complete.
    conn().execute(QStringLiteral("UPDATE SCManuOrderDetail SET TakeQuantity=Quantity, UsedQty=Quantity*38/40 WHERE OrderNo=?"),
                   {order.orderNo});
    conn().execute(QStringLiteral("UPDATE SCManuOrder SET InStoreQty=38, InAllFlag=1 WHERE OrderNo=?"), {order.orderNo});

    TfrmSCManuOrder& w = openWindow();
    windows::WindowRequest request;
    request.orderNo = order.orderNo;
    w.ReceiveRequest(request);
    ASSERT_EQ(w.dtsMain.value(QStringLiteral("InStoreQty")).toDouble(), 38);
    w.bCopy->trigger();
    EXPECT_EQ(w.editMode(), 1);
    for (const char* column : {"CheckFlag", "InStoreQty", "InAllFlag"})
        EXPECT_EQ(w.dtsMain.value(QLatin1String(column)).toDouble(), 0) << column;
    EXPECT_TRUE(w.dtsMain.value(QStringLiteral("MPlanOrderNo")).toString().isEmpty());
    EXPECT_DOUBLE_EQ(w.dtsMain.value(QStringLiteral("Quantity")).toDouble(), 40);
    EXPECT_DOUBLE_EQ(line("A"), 80);
    for (int row = 0; row < w.dtsDetail.recordCount(); ++row) {
        for (const char* column : {"TakeQuantity", "UsedQty"})
            EXPECT_EQ(w.dtsDetail.valueAt(row, w.dtsDetail.fieldIndex(QLatin1String(column))).toDouble(), 0) << column << " of line " << row;
    }
    w.bSave->trigger();
    const QString copy = w.dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_NE(copy, order.orderNo) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCManuOrderDetail WHERE OrderNo=? AND COALESCE(TakeQuantity,0)=0 "
                                   "AND COALESCE(UsedQty,0)=0"),
                    {copy}),
              2);
    ASSERT_TRUE(orders().Approve(copy));
    EXPECT_DOUBLE_EQ(manuQuantity(planNo), 40);

    // The plan, 40 of it in production.
    TfrmSCMPlan plan(form);
    plan.setAttribute(Qt::WA_DeleteOnClose, false);
    request.orderNo = planNo;
    plan.ReceiveRequest(request);
    plan.show();
    ASSERT_DOUBLE_EQ(plan.dtsMain.value(QStringLiteral("ManuQuantity")).toDouble(), 40);
    plan.bCopy->trigger();
    EXPECT_EQ(plan.dtsMain.value(QStringLiteral("ManuQuantity")).toDouble(), 0);
    EXPECT_EQ(plan.dtsMain.value(QStringLiteral("CheckFlag")).toInt(), 0);
    EXPECT_DOUBLE_EQ(plan.dtsMain.value(QStringLiteral("Quantity")).toDouble(), 40);
    plan.bSave->trigger();
    const QString planCopy = plan.dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_NE(planCopy, planNo) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(manuQuantity(planCopy), 0);
    EXPECT_TRUE(plans().Approve(planCopy));
    EXPECT_TRUE(plans().UnApprove(planCopy));
}

// An edit keeps the progress of the stored order, whatever its entry holds: an order of 30 lamps
// with 20 shades issued, edited through the service and in its window with every material issued
// (TakeQuantity = Quantity) and all 30 received, is stored with 20 shades issued, no base, nothing
// received and not complete; a line the edit adds has nothing issued. Its lines are its stored
// lines by number, which the window keeps and the service gives in order.
TEST_P(ProductionOrdersTest, EditsKeepTheProgressOfTheStoredOrder)
{
    const documents::SaveResult order = orders().Save(orderHeader(30), materials(30));
    ASSERT_TRUE(order.saved()) << order.error.toStdString();
    conn().execute(QStringLiteral("UPDATE SCManuOrderDetail SET TakeQuantity=20 WHERE OrderNo=? AND SerialNo=1"), {order.orderNo});
    const auto progress = [&] {
        QList<double> figures;
        for (const QString& column : {QStringLiteral("InStoreQty"), QStringLiteral("InAllFlag")})
            figures << conn()
                           .scalar(QStringLiteral("SELECT COALESCE(%1,0) FROM SCManuOrder WHERE OrderNo=?").arg(column), {order.orderNo})
                           .toDouble();
        QSqlQuery lines = conn().exec(
            QStringLiteral("SELECT COALESCE(TakeQuantity,0), COALESCE(UsedQty,0) FROM SCManuOrderDetail WHERE OrderNo=? ORDER BY SerialNo"),
            {order.orderNo});
        while (lines.next())
            figures << lines.value(0).toDouble() << lines.value(1).toDouble();
        return figures;
    };

    QVariantMap header = orderHeader(30);
    header.insert(QStringLiteral("InStoreQty"), 30);
    header.insert(QStringLiteral("InAllFlag"), 1);
    QList<QVariantMap> lines = materials(30);
    lines << QVariantMap{{QStringLiteral("GoodsNo"), QStringLiteral("A")},
                         {QStringLiteral("Quantity"), 4},
                         {QStringLiteral("CKPrice"), 1.5}};
    for (QVariantMap& line : lines) {
        line.insert(QStringLiteral("TakeQuantity"), line.value(QStringLiteral("Quantity")));
        line.insert(QStringLiteral("UsedQty"), line.value(QStringLiteral("Quantity")));
    }
    const documents::SaveResult edited = orders().SaveEdited(order.orderNo, header, lines);
    ASSERT_TRUE(edited.saved()) << edited.error.toStdString();
    EXPECT_EQ(progress(), (QList<double>{0, 0, 20, 0, 0, 0, 0, 0}));

    TfrmSCManuOrder& w = openWindow();
    windows::WindowRequest request;
    request.orderNo = order.orderNo;
    w.ReceiveRequest(request);
    w.bEdit->trigger();
    w.dtsMain.setValue(QStringLiteral("InStoreQty"), 30);
    for (int row = 0; row < w.dtsDetail.recordCount(); ++row) {
        w.dtsDetail.setRecNo(row);
        if (w.dtsDetail.value(QStringLiteral("GoodsNo")).toString().isEmpty())
            continue;
        w.dtsDetail.setValue(QStringLiteral("TakeQuantity"), w.dtsDetail.value(QStringLiteral("Quantity")));
        w.dtsDetail.post();
    }
    w.bSave->trigger();
    ASSERT_FALSE(w.bSave->isEnabled()) << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(progress(), (QList<double>{0, 0, 20, 0, 0, 0, 0, 0}));
}

// A plan has no lines: its window offers no line import ("导入") beside the lines it does not show.
TEST_P(ProductionOrdersTest, PlanOffersNoLineImport)
{
    TfrmSCMPlan plan(form);
    plan.setAttribute(Qt::WA_DeleteOnClose, false);
    plan.show();
    plan.bAdd->trigger();
    EXPECT_FALSE(plan.dbgDetail->isVisible());
    EXPECT_FALSE(plan.btAA->isVisible());
    EXPECT_FALSE(plan.btAA->isEnabled());
    // The order's first button stays its completion.
    TfrmSCManuOrder& order = openWindow();
    EXPECT_TRUE(order.btAA->isVisible());
    EXPECT_EQ(order.btAA->text(), QStringLiteral("完工"));
}

// Pictures of an approved order taken from a plan, in each screen's language (the goods and the
// workshop named as people of that language would have named them). On the English screen "完工"
// asks and then refuses a second time in English.
TEST_P(ProductionOrdersTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    struct Names {
        int language;
        const char* file;
        QString lamp, shade, base, workshop, unit, clerk;
    };
    const Names pictures[] = {
        {LanguageChinese, "production-order-zh.png", QString::fromUtf8("台灯"), QString::fromUtf8("灯罩"), QString::fromUtf8("灯座"),
         QString::fromUtf8("装配车间"), QString::fromUtf8("个"), QString::fromUtf8("系统管理员")},
        {LanguageEnglish, "production-order-en.png", QStringLiteral("Desk lamp"), QStringLiteral("Lamp shade"), QStringLiteral("Lamp base"),
         QStringLiteral("Assembly shop"), QStringLiteral("pc"), QStringLiteral("Administrator")},
    };
    for (const Names& names : pictures) {
        SCOPED_TRACE(names.file);
        for (const auto& [goodsNo, name] : {std::pair{"P", names.lamp}, {"A", names.shade}, {"B", names.base}})
            conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsName=?, BaseUnit=? WHERE GoodsNo=?"), {name, names.unit, QLatin1String(goodsNo)});
        conn().execute(QStringLiteral("UPDATE JBDepartMent SET DepartmentName=? WHERE DepartmentNo='D1'"), {names.workshop});
        const QString planNo = approvedPlan(100);
        form.SessionUser.UserName = names.clerk;
        const ScopedSessionLanguage session(names.language);
        openWindow().resize(1000, 560);
        takeFromPlan(planNo);
        {
            // As the department lookup and the date edit leave the header.
            const data::ChangeEventsDetached held(window->dtsMain, {QStringLiteral("DepartmentName")});
            window->dtsMain.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D1"));
            window->dtsMain.setValue(QStringLiteral("DepartmentName"), names.workshop);
            window->dtsMain.setValue(QStringLiteral("BeginDate"), QStringLiteral("2026-11-10 00:00:00"));
            window->dtsMain.setValue(QStringLiteral("OrderDate"), QStringLiteral("2026-11-09 09:00:00"));
        }
        window->bSave->trigger();
        window->bCheck->trigger();
        // Approved on the demonstration set's days, not the machine's.
        conn().execute(QStringLiteral("UPDATE SCManuOrder SET CheckDate='2026-11-09 10:00:00' WHERE MPlanOrderNo=?"), {planNo});
        window->RefreshOrder();
        ASSERT_EQ(count(QStringLiteral("SELECT CheckFlag FROM SCManuOrder WHERE MPlanOrderNo=?"), {planNo}), 1)
            << messages.titles().join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (names.language == LanguageEnglish) {
            EXPECT_EQ(test::VisibleChineseTexts(*window), QStringList());
            messages.clear();
            messages.answerYes();
            window->btAA->click();
            window->btAA->click();
            EXPECT_EQ(messages.titles().size(), 2) << messages.titles().join(QLatin1Char('|')).toStdString();
            for (const QString& title : messages.titles())
                EXPECT_FALSE(test::HasChinese(title)) << title.toStdString();
        }
        test::TakePicture(*window, QString::fromLatin1(names.file));
    }
}

} // namespace

LUMORA_INSTANTIATE_BACKENDS(ProductionOrdersTest);
