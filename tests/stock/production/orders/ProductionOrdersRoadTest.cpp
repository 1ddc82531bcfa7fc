#include <gtest/gtest.h>

#include <QAction>
#include <QToolButton>

#include <functional>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/service/DocumentService.h"
#include "platform/dataset/DataSetHelpers.h"
#include "stock/production/orders/ProductionOrders.h"
#include "stock/production/orders/TfrmSCManuOrder.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/stock/production/orders/PickPlan.h"
#include "tests/stock/production/planning/PlanningFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::shell;
using lumora::stock::production::TfrmSCManuOrder;
using lumora::test::planning::rowsOf;

namespace {

// The administrator on the default account set, through the real wizard, with the main window.
class ProductionOrdersRoad : public test::RoadHarness {
protected:
    // A lamp of 2 shades (1.50 each) and 1 base (4.00), the workshop D1, and an approved plan of 100
    // lamps by 30 November 2026.
    QString lampPlan()
    {
        db::Connection& c = account();
        for (const auto& [goodsNo, cost] : {std::pair{"LAMP", 0.0}, {"SHADE", 1.5}, {"BASE", 4.0}})
            test::addGoods(c, QLatin1String(goodsNo), cost);
        c.execute(QStringLiteral("UPDATE JBGoods SET CombineFlag=1 WHERE GoodsNo='LAMP'"));
        c.execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('LAMP', 'SHADE', 2), ('LAMP', 'BASE', 1)"));
        c.execute(QStringLiteral("INSERT INTO JBDepartMent (DepartmentNo, DepartmentCode, DepartmentName) VALUES ('D1', 'D1', ?)"),
                  {QString::fromUtf8("装配车间")});
        const documents::SaveResult plan =
            documents::DocumentService(c, startup->context().AccountOptions, QStringLiteral("system"), stock::production::SCMPlanType())
                .CreateAndApprove({{QStringLiteral("GoodsNo"), QStringLiteral("LAMP")},
                                   {QStringLiteral("Quantity"), 100},
                                   {QStringLiteral("FinishDate"), QStringLiteral("2026-11-30 00:00:00")}},
                                  {});
        EXPECT_TRUE(plan.saved()) << plan.error.toStdString();
        return plan.orderNo;
    }
};

// From the menu item to an approved order taken from a plan: "主生产计划" offers the plan, its 100
// lamps left bring the bill's materials for 100; with the workshop and start entered the order is
// saved at the materials' cost and approved, which books the 100 against the plan.
TEST_P(ProductionOrdersRoad, OrderFromAPlanThroughTheMenu)
{
    run([&](TfrmMain& main) {
        const QString planNo = lampPlan();
        ASSERT_FALSE(planNo.isEmpty());
        main.clickMenuItem(QStringLiteral("NSCMacOrder"));
        auto* order = workAreaWindow<TfrmSCManuOrder>(main);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->objectName(), QStringLiteral("frmSCManuOrder"));

        order->bAdd->trigger();
        test::PickPlan(planNo, [&] { order->btBB->click(); });
        data::DataSet& header = order->dtsMain;
        EXPECT_EQ(header.value(QStringLiteral("MPlanOrderNo")).toString(), planNo);
        EXPECT_EQ(header.value(QStringLiteral("Quantity")).toDouble(), 100);
        {
            // As the department lookup and the date edit leave the header.
            const data::ChangeEventsDetached held(header, {QStringLiteral("DepartmentName")});
            header.setValue(QStringLiteral("DepartmentNo"), QStringLiteral("D1"));
            header.setValue(QStringLiteral("DepartmentName"), QString::fromUtf8("装配车间"));
            header.setValue(QStringLiteral("BeginDate"), QStringLiteral("2026-11-10 00:00:00"));
        }

        order->bSave->trigger();
        const QString orderNo = header.value(QStringLiteral("OrderNo")).toString();
        ASSERT_FALSE(orderNo.isEmpty()) << messages.titles().join(u'|').toStdString();
        EXPECT_EQ(rowsOf(account(), QStringLiteral("SELECT GoodsNo, Quantity FROM SCManuOrderDetail WHERE OrderNo=? ORDER BY GoodsNo"), {orderNo}), QStringList({QStringLiteral("BASE|100"), QStringLiteral("SHADE|200")}));
        EXPECT_EQ(test::moneyText(account(), QStringLiteral("SELECT CKAmount FROM SCManuOrder WHERE OrderNo=?"), {orderNo}),
                  QStringLiteral("700.0000"));
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT SUBSTR(EndDate,1,10) FROM SCManuOrder WHERE OrderNo=?"), {orderNo}).toString(),
                  QStringLiteral("2026-11-30"));

        order->bCheck->trigger();
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT CheckFlag FROM SCManuOrder WHERE OrderNo=?"), {orderNo}).toInt(), 1);
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT ManuQuantity FROM SCMPlan WHERE OrderNo=?"), {planNo}).toDouble(), 100);
        EXPECT_FALSE(order->bRed->isVisible());
        EXPECT_TRUE(messages.titles().isEmpty()) << messages.titles().join(u'|').toStdString();
    });
}

LUMORA_INSTANTIATE_BACKENDS(ProductionOrdersRoad);

} // namespace
