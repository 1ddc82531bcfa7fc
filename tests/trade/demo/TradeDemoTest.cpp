#include <gtest/gtest.h>


#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

#include "documents/service/DocumentService.h"
#include "platform/db/Connection.h"
#include "stock/assembly/AssemblyDocumentKind.h"
#include "stock/demo/StockDemo.h"
#include "stock/loss/CKLose.h"
#include "stock/move/CKMove.h"
#include "stock/opening/InitStore.h"
#include "stock/otherinout/CKOtherInOut.h"
#include "tests/support/DemoMasterDataTest.h"
#include "tests/support/RestoredDatabase.h"
#include "tests/support/ScratchDatabase.h"
#include "trade/checks/CheckKind.h"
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
class TradeDemoTest : public test::DemoMasterDataTest {
protected:
    TradeDemoTest() : DemoMasterDataTest("Trade") {}

    int count(const QString& sql) { return demo->scalar(sql).toInt(); }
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
        {"purchase", PurchaseOrderKind().headerTable, PurchaseReturnKind().headerTable, ReceiptKind().headerTable,
         PurchaseExpense().headerTable, SupplierPayment().headerTable},
        {"sales", SalesOrderKind().headerTable, SalesReturnKind().headerTable, DeliveryKind().headerTable, SalesExpense().headerTable,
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

// The mobile client's receipts and deliveries carry its operator name, one approved and one not per
// side, in November, each with its lines; the desktop's keep the operator who stored them.
TEST_P(TradeDemoTest, MobileDocumentsCarryTheMobileOperator)
{
    ASSERT_NO_THROW(AddDemoTradeDocuments(*demo, options, QStringLiteral("system")));
    ASSERT_NO_THROW(AddDemoMobileDocuments(*demo, options));
    EXPECT_EQ(MobileClientOperator(), QString::fromUtf8("手机端用户"));
    for (const CheckKind* side : {&ReceiptKind(), &DeliveryKind()}) {
        const QString table = side->headerTable;
        SCOPED_TRACE(table.toStdString());
        const auto mobile = [&](const QString& condition) {
            return demo->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 a WHERE Operator=? AND %2").arg(table, condition), {MobileClientOperator()}).toInt();
        };
        EXPECT_EQ(mobile(QStringLiteral("CheckFlag=1")), 1);
        EXPECT_EQ(mobile(QStringLiteral("CheckFlag=0")), 1);
        EXPECT_EQ(mobile(QStringLiteral("SUBSTR(OrderDate,1,7)='2026-11'")), 2);
        EXPECT_EQ(mobile(QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 b WHERE b.OrderNo=a.OrderNo)").arg(side->lineTable)), 0);
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Operator='system'").arg(table)), 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore WHERE Quantity<0")), 0);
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

// A red copy negates every quantity of a line: on every red line of every kind that has red
// reversal, the unit quantity times the unit rate is the quantity, as on the line it reverses.
TEST_P(TradeDemoTest, EveryRedLineKeepsUnitQuantityTimesRateEqualToQuantity)
{
    ASSERT_NO_THROW(stock::AddDemoStockDocuments(*demo, options, QStringLiteral("system")));
    ASSERT_NO_THROW(AddDemoTradeDocuments(*demo, options, QStringLiteral("system")));
    // Later documents used the stock some reversals would take back; the red lines are the point.
    options.MinusStorage = true;
    const QList<const documents::DocumentType*> kinds{
        &stock::InitStoreType(), &stock::CKMoveType(), &stock::CKOtherInOutType(), &stock::CKLoseType(),
        &stock::AssemblyDocumentKindOf(stock::AssemblyKind::Assembly), &stock::AssemblyDocumentKindOf(stock::AssemblyKind::Dismantling),
        &PurchaseOrderKind(), &SalesOrderKind(), &PurchaseReturnKind(), &SalesReturnKind(), &ReceiptKind(), &DeliveryKind()};
    int kindsWithUnits = 0;
    for (const documents::DocumentType* kind : kinds) {
        SCOPED_TRACE(kind->className.toStdString());
        ASSERT_TRUE(kind->redOffered);
        QStringList candidates;
        QSqlQuery rows = demo->exec(QStringLiteral("SELECT OrderNo FROM %1 WHERE CheckFlag=1 AND COALESCE(RedFlag,0)=0 AND "
                                                   "COALESCE(HasRed,0)=0 ORDER BY OrderNo")
                                        .arg(kind->headerTable));
        while (rows.next())
            candidates << rows.value(0).toString();
        documents::DocumentService service(*demo, options, QStringLiteral("system"), *kind);
        QString copy;
        QStringList refusals;
        for (const QString& orderNo : candidates) {
            const documents::StepResult red = service.Red(orderNo);
            if (red) {
                copy = red.orderNo;
                break;
            }
            refusals << orderNo + QStringLiteral(": ") + red.errorText;
        }
        ASSERT_FALSE(copy.isEmpty()) << "no approved document of the kind could be reversed: " << refusals.join(u'|').toStdString();
        QSqlQuery lines = demo->exec(QStringLiteral("SELECT * FROM %1 WHERE OrderNo=?").arg(kind->lineTable), {copy});
        const int quantity = lines.record().indexOf(QStringLiteral("Quantity"));
        const int unitQuantity = lines.record().indexOf(QStringLiteral("UnitQuantity"));
        const int unitRate = lines.record().indexOf(QStringLiteral("UnitRate"));
        if (unitQuantity < 0)
            continue; // the kind counts its lines in base units only
        ++kindsWithUnits;
        int checked = 0;
        while (lines.next()) {
            const double rate = lines.value(unitRate).isNull() ? 1.0 : lines.value(unitRate).toDouble();
            EXPECT_LE(lines.value(quantity).toDouble(), 0.0) << "a red line takes back";
            EXPECT_NEAR(lines.value(unitQuantity).toDouble() * rate, lines.value(quantity).toDouble(), 1e-9);
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    EXPECT_GE(kindsWithUnits, 6);
}

// The documents the set stores without a window carry their lines as the goods entry gives them:
// the goods' base unit, the quantity in it beside the base quantity, and the price per unit.
TEST_P(TradeDemoTest, EveryLineCarriesItsUnitAsEnteredInTheWindow)
{
    ASSERT_NO_THROW(stock::AddDemoStockDocuments(*demo, options, QStringLiteral("system")));
    ASSERT_NO_THROW(AddDemoTradeDocuments(*demo, options, QStringLiteral("system")));
    ASSERT_NO_THROW(AddDemoMobileDocuments(*demo, options));
    const struct {
        const char* table;
        bool unitPrice;
    } tables[] = {{"JHOrderDetail", true},   {"JHReOrderDetail", true}, {"CKJHCheckDetail", true}, {"XSOrderDetail", true},
                  {"XSReOrderDetail", true}, {"CKXSCheckDetail", true}, {"CKMoveDetail", false}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        const QString lines = QStringLiteral("FROM %1 d JOIN JBGoods g ON g.GoodsNo=d.GoodsNo").arg(QLatin1String(t.table));
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) ") + lines), 0);
        QString wrong = QStringLiteral("COALESCE(d.Unit,'')<>COALESCE(g.BaseUnit,'') OR COALESCE(d.MixUnit,'')='' OR d.UnitRate<>1 "
                                       "OR ABS(COALESCE(d.UnitQuantity,0)-d.Quantity)>0.000001");
        if (t.unitPrice)
            wrong += QStringLiteral(" OR ABS(COALESCE(d.UnitPrice,0)-d.Price)>0.000001");
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) ") + lines + QStringLiteral(" WHERE ") + wrong), 0);
    }
    // The receipt generated by the order of the goods received at once shows what it received.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM CKJHCheckDetail WHERE OrderNo='1111PK000001' AND UnitQuantity=60 AND UnitPrice=Price "
                  "AND Unit IS NOT NULL")),
              2);
}

// The sales orders carry their goods' cost as the window enters it: every line its goods' cost
// price and cost amount, every order the sum of its lines' cost amounts.
TEST_P(TradeDemoTest, SalesOrdersCarryTheGoodsCost)
{
    ASSERT_NO_THROW(stock::AddDemoStockDocuments(*demo, options, QStringLiteral("system")));
    ASSERT_NO_THROW(AddDemoTradeDocuments(*demo, options, QStringLiteral("system")));
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM XSOrderDetail")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSOrderDetail WHERE NOT (CKPrice>0) OR ABS(CKAmount-Quantity*CKPrice)>0.00005")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSOrder h WHERE NOT (h.CKAmount>0) OR ABS(h.CKAmount-"
                                   "(SELECT SUM(d.CKAmount) FROM XSOrderDetail d WHERE d.OrderNo=h.OrderNo))>0.00005")),
              0);
}

LUMORA_INSTANTIATE_BACKENDS(TradeDemoTest);

} // namespace
