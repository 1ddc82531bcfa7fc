/*
 * Checks what clearing the account tables does to opening stock. Opening documents are saved and,
 * where asked, approved through DocumentService, then ClearAccountTables runs, and plain SQL reads
 * back documents, stock and cost prices. The tests rely on the goods and stores inserted
 * beforehand, and on an order number returned before the reset still naming its document after it.
 */
#include <gtest/gtest.h>

#include "backoffice/admin/AccountAdmin.h"
#include "documents/service/DocumentService.h"
#include "stock/move/CKMove.h"
#include "stock/opening/InitStore.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::stock;
using namespace lumora::admin;

namespace {

class OpeningStockResetTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base set-up leaves only that function, so it has to be
        // asked for here before rows are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::addGoods(conn(), QStringLiteral("G1"), 0);
        test::addGoods(conn(), QStringLiteral("G2"), 0);
        test::addStore(conn(), QStringLiteral("S1"));
        test::addStore(conn(), QStringLiteral("S2"));
    }

    // With approve false the document stays a draft, which gives the tests an opening document
    // that must not count as stock. EXPECT is used because the ASSERT macros cannot stand in a
    // function that returns a value.
    QString opening(const QString& store, const QList<QVariantMap>& lines, bool approve)
    {
        documents::DocumentService service(conn(), options, QStringLiteral("Tester"), InitStoreType());
        const documents::SaveResult saved = service.Save({{QStringLiteral("StoreNo"), store}}, lines);
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        if (approve) {
            EXPECT_TRUE(service.Approve(saved.orderNo));
        }
        return saved.orderNo;
    }
    static QVariantMap line(const QString& goods, double quantity, double price)
    {
        return {{QStringLiteral("GoodsNo"), goods}, {QStringLiteral("Quantity"), quantity}, {QStringLiteral("CKPrice"), price}};
    }
    double value(const QString& sql, const QVariantList& values = {}) { return conn().scalar(sql, values).toDouble(); }

    TAccountOptions options;
};

// A reset that keeps master data and the opening information leaves exactly the approved opening
// stock, at the weighted cost of the opening lines; what later documents did is gone, and an
// opening document can still be taken back afterwards.
TEST_P(OpeningStockResetTest, KeepsApprovedOpeningStockAtItsCost)
{
    const QString first = opening(QStringLiteral("S1"), {line(QStringLiteral("G1"), 10, 3), line(QStringLiteral("G2"), 4, 2.5)}, true);
    opening(QStringLiteral("S2"), {line(QStringLiteral("G1"), 6, 5)}, true);
    // If the reset counted this draft, its 100 at 9 would shift both the quantity in S1 and the
    // cost of G1.
    opening(QStringLiteral("S1"), {line(QStringLiteral("G1"), 100, 9)}, false);
    // Moving 7 takes S1 from 10 to 3 and S2 from 6 to 13, so finding 10 and 6 after the reset
    // shows the move's effect is gone.
    const documents::SaveResult moved = documents::DocumentService(conn(), options, QStringLiteral("Tester"), CKMoveType()).CreateAndApprove({{QStringLiteral("OutStoreNo"), QStringLiteral("S1")}, {QStringLiteral("InStoreNo"), QStringLiteral("S2")}},
        {line(QStringLiteral("G1"), 7, 0)});
    ASSERT_TRUE(moved.saved()) << moved.error.toStdString();

    ResetOptions reset;
    reset.keepBase = true;
    reset.keepFirst = true;
    ClearAccountTables(conn(), reset, ResetTargets{});

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKMove")), 0);
    // Two approved documents and the draft, which survives as a document but adds nothing to the
    // stock.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKInitStore")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore WHERE Quantity<>0")), 3);
    const QString stockSql = QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?");
    EXPECT_DOUBLE_EQ(value(stockSql, {QStringLiteral("S1"), QStringLiteral("G1")}), 10);
    EXPECT_DOUBLE_EQ(value(stockSql, {QStringLiteral("S2"), QStringLiteral("G1")}), 6);
    EXPECT_DOUBLE_EQ(value(stockSql, {QStringLiteral("S1"), QStringLiteral("G2")}), 4);
    // 60 / 16 = 3.75 over both stores, since the cost is held per goods and not per store.
    const double g1Cost = (10 * 3.0 + 6 * 5.0) / 16;
    EXPECT_NEAR(value(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo='G1'")), g1Cost, 1e-6);
    EXPECT_NEAR(value(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo='G2'")), 2.5, 1e-9);
    // 6 × 3.75 = 22.5, not the document's own 6 × 5 = 30: the stock row is valued at the goods'
    // common cost.
    EXPECT_NEAR(value(QStringLiteral("SELECT Amount FROM CKCurrStore WHERE StoreNo='S2' AND GoodsNo='G1'")), 6 * g1Cost, 1e-4);

    // Taken back after the reset: the goods' cost is that of the other opening document again.
    documents::DocumentService service(conn(), options, QStringLiteral("Tester"), InitStoreType());
    const documents::StepResult undone = service.UnApprove(first);
    ASSERT_TRUE(undone) << undone.errorText.toStdString();
    EXPECT_NEAR(value(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo='G1'")), 5.0, 1e-6);
    EXPECT_DOUBLE_EQ(value(stockSql, {QStringLiteral("S1"), QStringLiteral("G1")}), 0);
}

// Without the opening information the opening documents go and no stock is left.
TEST_P(OpeningStockResetTest, DropsOpeningStockWhenNotKept)
{
    opening(QStringLiteral("S1"), {line(QStringLiteral("G1"), 10, 3)}, true);
    ResetOptions reset;
    reset.keepBase = true;
    ClearAccountTables(conn(), reset, ResetTargets{});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKInitStore")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCurrStore")), 0);
    // keepBase keeps the goods row, but the cost of 3 that came from the opening document is
    // cleared with it.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo='G1'")), 0);
}

LUMORA_INSTANTIATE_BACKENDS(OpeningStockResetTest);

} // namespace
