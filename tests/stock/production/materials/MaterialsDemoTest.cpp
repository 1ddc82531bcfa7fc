#include <gtest/gtest.h>

#include <memory>

#include "documents/service/DocumentService.h"
#include "platform/db/Connection.h"
#include "stock/demo/StockDemo.h"
#include "stock/production/materials/MaterialSide.h"
#include "stock/production/materials/MaterialsDemo.h"
#include "stock/production/orders/OrdersDemo.h"
#include "stock/production/planning/PlanningDemo.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/RestoredDatabase.h"
#include "tests/support/ScratchDatabase.h"
#include "trade/demo/TradeDemo.h"

using namespace lumora;

namespace {

// The demonstration account set as the build ships it, holding master data only, restored under a
// scratch name, with the documents the build stores before production's materials.
class ProductionMaterialsDemoTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        restored = std::make_unique<test::RestoredDatabase>(conn(), QStringLiteral(LUMORA_DEMO_MASTERDATA), QStringLiteral("Materials"));
        ASSERT_FALSE(HasFailure());
        demo = &restored->connection();
        options.GetBillType = 1;
        options.OrderNoLength = 6;
        options.OrgDptNo = demo->scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString();
        stock::AddDemoStockDocuments(*demo, options, QStringLiteral("system"));
        trade::AddDemoTradeDocuments(*demo, options, QStringLiteral("system"));
        stock::production::planning::AddDemoPlanning(*demo, options, QStringLiteral("system"));
        stock::production::AddDemoManufactureOrder(*demo, options, QStringLiteral("system"));
    }
    void TearDown() override
    {
        restored.reset();
        test::BackendTest::TearDown();
    }

    double number(const QString& sql) { return demo->scalar(sql).toDouble(); }

    std::unique_ptr<test::RestoredDatabase> restored;
    db::Connection* demo = nullptr;
    TAccountOptions options;
};

// The order's materials are issued and partly returned, the order completed and its 200 sets
// received: what the order lines show issued is what the issue less the return took, all of it
// consumed by the receipt, whose cost is theirs.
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
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT InStoreQty FROM SCManuOrder")), 200);
    EXPECT_EQ(demo->scalar(QStringLiteral("SELECT InAllFlag FROM SCManuOrder")).toInt(), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(TakeQuantity) FROM SCManuOrderDetail")),
                     number(QStringLiteral("SELECT SUM(Quantity) FROM SCTakeMaterialDetail"))
                         - number(QStringLiteral("SELECT SUM(Quantity) FROM SCReturnMaterialDetail")));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(UsedQty) FROM SCManuOrderDetail")),
                     number(QStringLiteral("SELECT SUM(TakeQuantity) FROM SCManuOrderDetail")));
    EXPECT_NEAR(number(QStringLiteral("SELECT CKAmount FROM SCInStoreOrder")),
                number(QStringLiteral("SELECT SUM(d.TakeQuantity*d.CKPrice) FROM SCInStoreOrderDetail d")), 0.01);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT COALESCE(SUM(c.Quantity),0) FROM CKCurrStore c JOIN SCManuOrder o ON o.GoodsNo=c.GoodsNo")),
                     productStock + 200);
}

// The demonstration issue fed the received order: taking it back, by un-approval or reversal, is
// refused and leaves every figure as it was; the return, which raises what was issued, goes back.
TEST_P(ProductionMaterialsDemoTest, TheReceivedOrdersIssueStays)
{
    ASSERT_NO_THROW(stock::production::AddDemoProductionMaterials(*demo, options, QStringLiteral("system")));
    using stock::production::MaterialKind;
    using stock::production::MaterialSideOf;
    const auto service = [this](MaterialKind kind) {
        return documents::DocumentService(*demo, options, QStringLiteral("system"), MaterialSideOf(kind).type());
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
