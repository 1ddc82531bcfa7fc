/*
 * Adds the demonstration stock and finance documents to a restored master data set and checks the
 * result with plain SQL. One call creates all the documents; the test then counts approved and
 * unapproved rows per document kind, and compares stock quantities, stock values and one account
 * balance with what the approvals should have left. Nothing is written after that call, so the
 * later checks all read the same state.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include <memory>

#include "stock/assembly/Assembly.h"
#include "stock/cash/CashDocuments.h"
#include "stock/cost/CostAdjustment.h"
#include "stock/counts/CountService.h"
#include "stock/demo/StockDemo.h"
#include "stock/loss/CKLose.h"
#include "stock/move/CKMove.h"
#include "stock/opening/InitStore.h"
#include "stock/otherinout/CKOtherInOut.h"
#include "tests/support/DemoMasterDataTest.h"

using namespace lumora;
using namespace lumora::stock;

namespace {

// The shipped demonstration set (master data only) restored onto the engine, with the stock and
// finance documents added.
class StockDemoTest : public test::DemoMasterDataTest {
protected:
    StockDemoTest() : DemoMasterDataTest("Demo", {}, false) {}

    // Takes a count through the demo connection; the values are bound to the question marks in the
    // SQL.
    int count(const QString& sql, const QVariantList& values = {}) { return demo->scalar(sql, values).toInt(); }
};

TEST_P(StockDemoTest, StoresEveryKindWithConsistentStock)
{
    // Fatal on an exception, because every later check needs the complete set of documents.
    ASSERT_NO_THROW(AddDemoStockDocuments(*demo, options, QStringLiteral("system")));

    struct Expected {
        QString table;
        QString condition; // narrows the rows to one direction where a table holds two
        int approved;
        int unapproved;
    };
    // Other stock in and out share a table, so it is listed twice and split by InOutFlag. The one
    // whole count comes with two approved sheets, and neither kind leaves an unapproved document.
    const QList<Expected> expected{
        {InitStoreType().headerTable, QString(), 3, 0},
        {CKMoveType().headerTable, QString(), 1, 1},
        {CKOtherInOutType().headerTable, QStringLiteral("InOutFlag=0"), 1, 0},
        {CKOtherInOutType().headerTable, QStringLiteral("InOutFlag=1"), 1, 1},
        {CKLoseType().headerTable, QString(), 1, 1},
        {AssemblyDocumentKindOf(AssemblyKind::Assembly).headerTable, QString(), 1, 1},
        {AssemblyDocumentKindOf(AssemblyKind::Dismantling).headerTable, QString(), 1, 1},
        {CostAdjustmentType().headerTable, QString(), 1, 1},
        {counts::CKCheckType().headerTable, QString(), 1, 1},
        {counts::CKWholeCheckType().headerTable, QString(), 1, 0},
        {counts::CKSaveCheckType().headerTable, QString(), 2, 0},
        {cash::CWExpenseKind().headerTable, QString(), 1, 1},
        {cash::CWIncomeKind().headerTable, QString(), 1, 1},
        {cash::CWBankKind().headerTable, QString(), 1, 1},
    };
    for (const Expected& kind : expected) {
        // The expectations in the loop are not fatal, so one run reports all failing kinds; the
        // trace tells which table and direction each failure belongs to.
        SCOPED_TRACE(kind.table.toStdString() + " " + kind.condition.toStdString());
        // Appended straight after the CheckFlag test, giving for example "CheckFlag=1 AND
        // InOutFlag=0"; without a condition nothing is added.
        const QString where = kind.condition.isEmpty() ? QString() : QStringLiteral(" AND ") + kind.condition;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=1%2").arg(kind.table, where)), kind.approved);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag=0%2").arg(kind.table, where)), kind.unapproved);
        // A row with a null CheckFlag would match neither count above, so it is looked for
        // separately. The direction is left out here, so the whole table is checked.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckFlag IS NULL OR RedFlag IS NULL OR HasRed IS NULL").arg(kind.table)),
                  0)
            << "a new document is stored with its state";
    }

    // Every goods, components included, has stock in the main warehouse; none is negative and every
    // row is valued at its cost.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE GoodsNo NOT IN "
                                   "(SELECT GoodsNo FROM CKCurrStore WHERE StoreNo=? AND Quantity>0)"),
                    {QStringLiteral("1111000001")}),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore WHERE Quantity<0")), 0);
    QSqlQuery rows = demo->exec(QStringLiteral("SELECT StoreNo, GoodsNo, Quantity, CostPrice, Amount FROM CKCurrStore"));
    // Counts the rows compared, since a query that returned nothing would skip the loop and pass
    // unnoticed.
    int checked = 0;
    while (rows.next()) {
        ++checked;
        // Amount against Quantity times CostPrice. An amount rounded to four decimals can differ
        // from the exact product by up to 0.00005, which the tolerance just admits.
        EXPECT_NEAR(rows.value(4).toDouble(), rows.value(2).toDouble() * rows.value(3).toDouble(), 0.0000501)
            << rows.value(0).toString().toStdString() << " " << rows.value(1).toString().toStdString();
    }
    EXPECT_GT(checked, 40);

    // The approved money documents moved the accounts: petty cash 2000 + 1000 - 205.5 + 94.
    EXPECT_NEAR(demo->scalar(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?"), {QStringLiteral("1111000003")})
                    .toDouble(),
                2888.5, 0.00005);
}

// Runs the test once for each database backend.
LUMORA_INSTANTIATE_BACKENDS(StockDemoTest);

} // namespace
