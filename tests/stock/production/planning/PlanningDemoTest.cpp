#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/db/Connection.h"
#include "stock/demo/StockDemo.h"
#include "stock/production/planning/PlanningDemo.h"
#include "tests/stock/production/planning/PlanningFixture.h"
#include "tests/support/DemoMasterDataTest.h"
#include "trade/demo/TradeDemo.h"

using namespace lumora;
using lumora::test::planning::rowsOf;

namespace {

// The demonstration account set as the build ships it, holding master data only, restored under a
// scratch name, with its stock and trade documents stored as the build stores them.
class PlanningDemoTest : public test::DemoMasterDataTest {
protected:
    PlanningDemoTest() : DemoMasterDataTest("Planning", {stock::AddDemoStockDocuments, trade::AddDemoTradeDocuments}) {}
};

// The office sets ordered for 10 December are netted against the stock of the warehouses that count
// for planning (the returns warehouse does not) and the safety stock of 40: the plan covers the
// rest and is approved, the order's line is planned, the balance confirmed; the run of that plan needs each
// component of the set's bill for the whole plan.
TEST_P(PlanningDemoTest, ConsolidatesTheOfficeSetOrderAndRunsItsPlan)
{
    const QString officeSet = QStringLiteral("1111000040");
    const double planningStock =
        demo->scalar(QStringLiteral("SELECT SUM(c.Quantity) FROM CKCurrStore c JOIN JBStore s ON s.StoreNo=c.StoreNo "
                                    "WHERE c.GoodsNo=? AND s.MrpFlag=1"),
                     {officeSet})
            .toDouble();
    // Opening 200 in the main warehouse, 10 assembled, 2 dismantled.
    ASSERT_EQ(planningStock, 208);
    EXPECT_EQ(rowsOf(*demo, QStringLiteral("SELECT StoreCode, MrpFlag FROM JBStore ORDER BY StoreCode")),
              QStringList({QStringLiteral("001|1"), QStringLiteral("002|1"), QStringLiteral("003|0")}));

    ASSERT_NO_THROW(stock::production::planning::AddDemoPlanning(*demo, options, QStringLiteral("system")));

    const double planned = 600 - planningStock + 40;
    EXPECT_EQ(rowsOf(*demo, QStringLiteral("SELECT GoodsNo, Quantity, SUBSTR(FinishDate,1,10), Memo, CheckFlag FROM SCMPlan")),
              QStringList(QStringLiteral("%1|%2|2026-12-09|由销售订单需求整合生成|1").arg(officeSet).arg(planned)));
    EXPECT_EQ(rowsOf(*demo, QStringLiteral("SELECT b.PlanFlag FROM XSOrderDetail b JOIN XSOrder a ON a.OrderNo=b.OrderNo "
                                           "WHERE b.GoodsNo=? AND SUBSTR(a.DeliveryDate,1,10)='2026-12-10'"),
                     {officeSet}),
              QStringList(QStringLiteral("1")));
    EXPECT_EQ(rowsOf(*demo, QStringLiteral("SELECT OrderName, InOutFlag, Quantity FROM SCMrpPlanBala WHERE IsZhenghe=1 ORDER BY BalaNo")),
              QStringList({QStringLiteral("期初库存|0|%1").arg(planningStock), QStringLiteral("建议生产|0|%1").arg(planned),
                           QStringLiteral("销售订单|1|600")}));
    EXPECT_EQ(demo->scalar(QStringLiteral("SELECT COUNT(*) FROM SCMrpPlanBala WHERE COALESCE(IsZhenghe,0)=0")).toInt(), 0);
    EXPECT_EQ(demo->scalar(QStringLiteral("SELECT COUNT(*) FROM SCMrpOrder_Temp")).toInt(), 0);

    EXPECT_EQ(rowsOf(*demo, QStringLiteral("SELECT SUBSTR(OrderDate,1,10), IsSafe, IsLoss FROM SCMrp")),
              QStringList(QStringLiteral("2026-11-28|1|1")));
    EXPECT_EQ(rowsOf(*demo, QStringLiteral("SELECT GoodsNo, Quantity FROM SCMrpDetail WHERE OrderName=?"), {QStringLiteral("计划生产需求")}),
              QStringList(QStringLiteral("%1|%2").arg(officeSet).arg(planned)));
    // The set's bill: two notebooks and one of each other component (no loss).
    QStringList needed;
    for (const auto& [component, perSet] : {std::pair{"1111000032", 2}, {"1111000033", 1}, {"1111000036", 1}, {"1111000038", 1}, {"1111000039", 1}})
        needed << QStringLiteral("%1|%2").arg(QLatin1String(component)).arg(planned * perSet);
    EXPECT_EQ(rowsOf(*demo, QStringLiteral("SELECT GoodsNo, Quantity FROM SCMrpDetail WHERE OrderName=? ORDER BY GoodsNo"),
                     {QStringLiteral("物料需求")}),
              needed);
}

LUMORA_INSTANTIATE_BACKENDS(PlanningDemoTest);

} // namespace
