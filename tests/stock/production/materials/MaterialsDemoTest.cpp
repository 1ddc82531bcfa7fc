#include <gtest/gtest.h>

#include <QSqlQuery>

#include <cmath>
#include <memory>

#include "documents/service/DocumentService.h"
#include "platform/db/Connection.h"
#include "stock/demo/StockDemo.h"
#include "stock/production/materials/MaterialDocumentKind.h"
#include "stock/production/materials/MaterialsDemo.h"
#include "stock/production/orders/OrdersDemo.h"
#include "stock/production/planning/PlanningDemo.h"
#include "tests/support/DemoMasterDataTest.h"
#include "tests/support/LedgerSnapshot.h"
#include "trade/demo/TradeDemo.h"

using namespace lumora;

namespace {

// The demonstration account set as the build ships it, holding master data only, restored under a
// scratch name, with the documents the build stores before production's materials.
class ProductionMaterialsDemoTest : public test::DemoMasterDataTest {
protected:
    ProductionMaterialsDemoTest()
        : DemoMasterDataTest("Materials",
                             {stock::AddDemoStockDocuments,
                              trade::AddDemoTradeDocuments,
                              stock::production::planning::AddDemoPlanning,
                              stock::production::AddDemoManufactureOrder})
    {
    }

    double number(const QString& sql) { return demo->scalar(sql).toDouble(); }
};

// The order's whole bill is issued (what the warehouse lacked bought the day before), what two sets
// would have taken is returned in whole units, the order completed and its 198 sets received: each
// material consumed at the bill's quantity per set, all that was issued and kept consumed, and the
// receipt's cost theirs.
TEST_P(ProductionMaterialsDemoTest, TheOrderIsIssuedCompletedAndReceived)
{
    const double productStock = number(QStringLiteral("SELECT COALESCE(SUM(c.Quantity),0) FROM CKCurrStore c JOIN SCManuOrder o ON o.GoodsNo=c.GoodsNo"));
    ASSERT_NO_THROW(stock::production::AddDemoProductionMaterials(*demo, options, QStringLiteral("system")));
    for (const char* table : {"SCTakeMaterial", "SCReturnMaterial", "SCInStoreOrder"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(demo->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1 AND SUBSTR(OrderDate,1,10)='2026-11-30'")
                                   .arg(QLatin1String(table)))
                      .toInt(),
                  1);
    }
    EXPECT_EQ(
        demo->scalar(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE CheckFlag=1 AND SUBSTR(OrderDate,1,10)='2026-11-29'")).toInt(),
        1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Quantity FROM SCManuOrder")), 200);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT InStoreQty FROM SCManuOrder")), 198);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT Quantity FROM SCInStoreOrder")), 198);
    EXPECT_EQ(demo->scalar(QStringLiteral("SELECT InAllFlag FROM SCManuOrder")).toInt(), 1);

    // Per material: issued, returned, kept and consumed, against the bill's quantity for 200 sets.
    QSqlQuery lines = demo->exec(QStringLiteral(
        "SELECT d.GoodsNo, d.Quantity, (SELECT SUM(t.Quantity) FROM SCTakeMaterialDetail t WHERE t.GoodsNo=d.GoodsNo), "
        "(SELECT SUM(r.Quantity) FROM SCReturnMaterialDetail r WHERE r.GoodsNo=d.GoodsNo), d.TakeQuantity, d.UsedQty, "
        "(SELECT SUM(i.Quantity) FROM SCInStoreOrderDetail i WHERE i.GoodsNo=d.GoodsNo) FROM SCManuOrderDetail d ORDER BY d.SerialNo"));
    int materials = 0;
    while (lines.next()) {
        ++materials;
        SCOPED_TRACE(lines.value(0).toString().toStdString());
        const double bill = lines.value(1).toDouble();
        const double issued = lines.value(2).toDouble();
        const double returned = lines.value(3).toDouble();
        EXPECT_DOUBLE_EQ(issued, bill);
        EXPECT_GT(returned, 0);
        EXPECT_DOUBLE_EQ(returned, std::round(returned)) << "whole units go back";
        EXPECT_DOUBLE_EQ(lines.value(4).toDouble(), issued - returned);
        EXPECT_DOUBLE_EQ(lines.value(5).toDouble(), issued - returned);
        EXPECT_DOUBLE_EQ(lines.value(6).toDouble(), bill / 200 * 198);
    }
    EXPECT_EQ(materials, 5);
    EXPECT_NEAR(number(QStringLiteral("SELECT CKAmount FROM SCInStoreOrder")),
                number(QStringLiteral("SELECT SUM(d.TakeQuantity*d.CKPrice) FROM SCInStoreOrderDetail d")), 0.01);
    EXPECT_DOUBLE_EQ(number(
                         QStringLiteral("SELECT COALESCE(SUM(c.Quantity),0) FROM CKCurrStore c JOIN SCManuOrder o ON o.GoodsNo=c.GoodsNo")),
                     productStock + 198);
}

// The demonstration issue fed the received order: taking it back, by un-approval or reversal, is
// refused and leaves every figure as it was; the return, which raises what was issued, goes back.
TEST_P(ProductionMaterialsDemoTest, TheReceivedOrdersIssueStays)
{
    ASSERT_NO_THROW(stock::production::AddDemoProductionMaterials(*demo, options, QStringLiteral("system")));
    using stock::production::MaterialKind;
    using stock::production::MaterialDocumentKindOf;
    const auto service = [this](MaterialKind kind) {
        return documents::DocumentService(*demo, options, QStringLiteral("system"), MaterialDocumentKindOf(kind));
    };
    const QString issue = demo->scalar(QStringLiteral("SELECT OrderNo FROM SCTakeMaterial")).toString();
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(*demo);
    for (const documents::StepKind step : {documents::StepKind::UnApprove, documents::StepKind::Red}) {
        const documents::StepResult refused = service(MaterialKind::Issue).Run(step, issue);
        EXPECT_FALSE(refused.done);
        EXPECT_TRUE(refused.refusal.contains(demo->scalar(QStringLiteral("SELECT OrderNo FROM SCInStoreOrder")).toString()))
            << refused.refusal.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(*demo)));
    }
    EXPECT_EQ(demo->scalar(QStringLiteral("SELECT COUNT(*) FROM SCTakeMaterial WHERE CheckFlag=1 AND COALESCE(HasRed,0)=0")).toInt(), 1);
    const QString giveBack = demo->scalar(QStringLiteral("SELECT OrderNo FROM SCReturnMaterial")).toString();
    EXPECT_TRUE(service(MaterialKind::Return).UnApprove(giveBack).done);
    EXPECT_GE(number(QStringLiteral("SELECT MIN(COALESCE(TakeQuantity,0)-COALESCE(UsedQty,0)) FROM SCManuOrderDetail")), 0);
}

LUMORA_INSTANTIATE_BACKENDS(ProductionMaterialsDemoTest);

} // namespace
