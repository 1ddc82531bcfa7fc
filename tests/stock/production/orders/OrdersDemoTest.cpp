#include <gtest/gtest.h>

#include <memory>

#include "documents/service/DocumentService.h"
#include "platform/db/Connection.h"
#include "stock/demo/StockDemo.h"
#include "stock/production/orders/OrdersDemo.h"
#include "stock/production/orders/ProductionOrders.h"
#include "stock/production/planning/PlanningDemo.h"
#include "tests/stock/production/planning/PlanningFixture.h"
#include "tests/support/DemoMasterDataTest.h"
#include "trade/demo/TradeDemo.h"

using namespace lumora;
using lumora::test::planning::rowsOf;

namespace {

// The demonstration account set as the build ships it, holding master data only, restored under a
// scratch name, with its stock, trade and planning documents stored as the build stores them.
class OrdersDemoTest : public test::DemoMasterDataTest {
protected:
    OrdersDemoTest()
        : DemoMasterDataTest("Orders",
                             {stock::AddDemoStockDocuments,
                              trade::AddDemoTradeDocuments,
                              stock::production::planning::AddDemoPlanning})
    {
    }
};

// 200 office sets of the consolidation's plan go into production: the order is approved with the
// set's bill for 200 at the components' cost, its amount their sum, and its 200 are booked against
// the plan, which can then no longer be un-approved.
TEST_P(OrdersDemoTest, TheConsolidationPlanGoesIntoProduction)
{
    ASSERT_NO_THROW(stock::production::AddDemoManufactureOrder(*demo, options, QStringLiteral("system")));

    const QString planNo = demo->scalar(QStringLiteral("SELECT OrderNo FROM SCMPlan")).toString();
    EXPECT_EQ(rowsOf(*demo, QStringLiteral("SELECT GoodsNo, Quantity, MPlanOrderNo, SUBSTR(BeginDate,1,10), SUBSTR(EndDate,1,10), "
                                           "SUBSTR(OrderDate,1,10), DepartmentNo, CheckFlag, COALESCE(InAllFlag,0) FROM SCManuOrder")),
              QStringList(QStringLiteral("1111000040|200|%1|2026-11-30|2026-12-09|2026-11-29|11110004|1|0").arg(planNo)));
    EXPECT_EQ(rowsOf(*demo, QStringLiteral("SELECT d.GoodsNo, d.Quantity FROM SCManuOrderDetail d ORDER BY d.GoodsNo")),
              QStringList({QStringLiteral("1111000032|400"), QStringLiteral("1111000033|200"), QStringLiteral("1111000036|200"),
                           QStringLiteral("1111000038|200"), QStringLiteral("1111000039|200")}));
    EXPECT_EQ(demo->scalar(QStringLiteral("SELECT COUNT(*) FROM SCManuOrderDetail d JOIN JBGoods g ON g.GoodsNo=d.GoodsNo "
                                          "WHERE d.CKPrice<>g.CostPrice OR d.CKPrice=0"))
                  .toInt(),
              0)
        << "every material at its cost";
    EXPECT_EQ(test::moneyText(*demo, QStringLiteral("SELECT CKAmount FROM SCManuOrder")),
              test::moneyText(*demo, QStringLiteral("SELECT SUM(Quantity*CKPrice) FROM SCManuOrderDetail")));

    EXPECT_EQ(demo->scalar(QStringLiteral("SELECT ManuQuantity FROM SCMPlan WHERE OrderNo=?"), {planNo}).toDouble(), 200);
    documents::DocumentService plans(*demo, options, QStringLiteral("system"), stock::production::SCMPlanType());
    EXPECT_EQ(plans.UnApprove(planNo).refusal, QStringLiteral("该单已加工，不能反审核！"));
}

LUMORA_INSTANTIATE_BACKENDS(OrdersDemoTest);

} // namespace
