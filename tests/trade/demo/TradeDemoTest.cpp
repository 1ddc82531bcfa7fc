#include <gtest/gtest.h>


#include <stdexcept>

#include "platform/db/Connection.h"
#include "tests/support/RestoredDatabase.h"
#include "tests/support/ScratchDatabase.h"
#include "trade/checks/CheckSide.h"
#include "trade/demo/TradeDemo.h"
#include "trade/expenses/ExpenseKind.h"
#include "trade/orders/OrderKind.h"
#include "trade/payments/PaymentKind.h"
#include "trade/returns/ReturnOrderKind.h"

using namespace lumora;
using namespace lumora::trade;

namespace {

// The demonstration account set as the build ships it, holding master data only, restored under a
// scratch name.
class TradeDemoTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        restored = std::make_unique<test::RestoredDatabase>(conn(), QStringLiteral(LUMORA_DEMO_MASTERDATA), QStringLiteral("Trade"));
        ASSERT_FALSE(HasFailure());
        demo = &restored->connection();
        options.GetBillType = 1;
        options.OrderNoLength = 6;
        options.OrgDptNo = demo->scalar(QStringLiteral("SELECT OrganCode FROM JBOrgan")).toString();
    }
    void TearDown() override
    {
        restored.reset();
        test::BackendTest::TearDown();
    }

    int count(const QString& sql) { return demo->scalar(sql).toInt(); }

    std::unique_ptr<test::RestoredDatabase> restored;
    db::Connection* demo = nullptr;
    TAccountOptions options;

};

// Every document kind of both sides is there approved and pending, with what the set is meant to
// show, and the approvals left no warehouse short.
TEST_P(TradeDemoTest, StoresEveryKindApprovedAndPending)
{
    ASSERT_NO_THROW(AddDemoTradeDocuments(*demo, options, QStringLiteral("system")));

    struct Kinds {
        const char* name;
        QString order, returns, check, expense, payment;
    };
    const Kinds sides[] = {
        {"purchase", PurchaseOrderKind().headerTable, PurchaseReturnKind().headerTable, ReceiptSide().headerTable,
         PurchaseExpense().headerTable, SupplierPayment().headerTable},
        {"sales", SalesOrderKind().headerTable, SalesReturnKind().headerTable, DeliverySide().headerTable, SalesExpense().headerTable,
         CustomerReceipt().headerTable},
    };
    for (const Kinds& side : sides) {
        SCOPED_TRACE(side.name);
        for (const QString& table : {side.order, side.returns, side.check, side.expense, side.payment}) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1").arg(table)), 1);
            EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=0").arg(table)), 1);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag IS NULL OR RedFlag IS NULL OR HasRed IS NULL").arg(table)),
                      0)
                << "a new document is stored with its state";
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderDate < '2026-11-01' OR OrderDate >= '2026-12-01'")
                                .arg(table)),
                      0);
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT SettleTypeFlag) FROM %1 WHERE CheckFlag=1").arg(side.order)), 4);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT PayType) FROM %1 WHERE CheckFlag=1 AND PayType BETWEEN 1 AND 5")
                            .arg(side.payment)),
                  5);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT ExpenseType) FROM %1 WHERE CheckFlag=1").arg(side.expense)), 3);
        // The receipt (delivery) taken from an order, approved on account and paid in part.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1 AND BillOrderNo<>'' AND CollateType=0 "
                                       "AND PayAmount>0 AND PayAmount<Amount")
                            .arg(side.check)),
                  1);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore WHERE Quantity<0")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore WHERE Quantity>0")), 0);
}

// A document a service refuses stops the run with that service's message: here a sales price
// under cost in a set that does not sell below cost, after the purchases were stored.
TEST_P(TradeDemoTest, RefusedDocumentThrowsItsMessage)
{
    demo->execute(QStringLiteral("UPDATE JBGoods SET SRefPrice=0.1 WHERE GoodsNo='1111000001'"));
    options.UnderCostSale = false;
    try {
        AddDemoTradeDocuments(*demo, options, QStringLiteral("system"));
        ADD_FAILURE() << "a sale below cost was approved";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QString::fromUtf8("不允许单价低于成本销售")), -1) << error.what();
    }
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1").arg(PurchaseOrderKind().headerTable)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1").arg(SalesOrderKind().headerTable)), 0);
}

LUMORA_INSTANTIATE_BACKENDS(TradeDemoTest);

} // namespace
