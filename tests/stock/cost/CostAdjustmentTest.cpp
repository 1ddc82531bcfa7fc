/*
 * Checks cost adjustments from the saved document through to the stock figures in an account
 * database, and the arithmetic of a single line without one. The fixture seeds two warehouses and
 * two goods, save() enters the standard adjustment, and steps() approves, un-approves or tries to
 * reverse it. The database tests compare ledger snapshots taken around the steps, so the moment of
 * a snapshot decides which figures must come back. The concurrent test runs two approvals side by
 * side and then undoes them in reverse order.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <chrono>
#include <functional>

#include "platform/dataset/DataSet.h"
#include "documents/postings/procedures/Procedures.h"
#include "documents/service/DocumentService.h"
#include "stock/cost/CostAdjustment.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/stock/assembly/StockFigures.h"
#include "tests/stock/cost/HeldApproval.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Workstations.h"
#include "tests/trade/checks/CheckFixture.h"

using namespace lumora;
using namespace lumora::stock;

namespace {

// G1 in two warehouses (120 and 30 at 5), G2 in one (10 at 2).
class CostAdjustmentTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // The base SetUp can skip or fail, and its return does not stop this override. Without the
        // check the seeding below would still run after a skip or a fatal failure.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::addStore(conn(), QStringLiteral("S1"));
        test::addStore(conn(), QStringLiteral("S2"));
        test::addGoods(conn(), QStringLiteral("G1"));
        test::addGoods(conn(), QStringLiteral("G2"));
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("G1"), 120, 5);
        test::PutStock(conn(), QStringLiteral("S2"), QStringLiteral("G1"), 30, 5);
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("G2"), 10, 2);
    }

    QString save()
    {
        // The header is empty and each line is given only a goods and its new cost; the old cost
        // and the stock quantity are not passed in. G1 comes first, which is why the tests read
        // its line with SerialNo=1.
        const documents::SaveResult saved =
            documents::DocumentService(conn(), TAccountOptions(), QStringLiteral("clerk"), CostAdjustmentType())
                .Save({}, {CostAdjustmentLine(conn(), QStringLiteral("G1"), 6), CostAdjustmentLine(conn(), QStringLiteral("G2"), 1.5)});
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns a QString.
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        return saved.orderNo;
    }
    // The document steps as the approver runs them.
    documents::DocumentService steps() { return documents::DocumentService(conn(), TAccountOptions(), QStringLiteral("boss"), CostAdjustmentType()); }

    // Amounts are compared as text, which pins all four decimals; costs and quantities go through
    // number() and are compared with a tolerance. Both bind orderNo to the single placeholder of
    // the query.
    QString money(const QString& sql, const QString& orderNo) { return test::moneyText(conn(), sql, {orderNo}); }
    double number(const QString& sql, const QString& orderNo) { return conn().scalar(sql, {orderNo}).toDouble(); }
};

// Approval writes the new cost into the goods and every warehouse's stock row; un-approval brings
// every figure back.
TEST_P(CostAdjustmentTest, ApprovalSetsTheNewCostAndUnApprovalRestoresEveryFigure)
{
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const QString orderNo = save();
    // One line covers the goods in all its warehouses: 120 in S1 and 30 in S2 make 150. The change
    // of 6 - 5 = 1 per unit then gives the amount 150.
    EXPECT_NEAR(number(QStringLiteral("SELECT Quantity FROM CKAdjustPcDetail WHERE OrderNo=? AND SerialNo=1"), orderNo), 150, 1e-9);
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM CKAdjustPcDetail WHERE OrderNo=? AND SerialNo=1"), orderNo), QStringLiteral("150.0000"));
    // The document total nets rises against falls: G1 adds 150 and G2 takes off 10 * (2 - 1.5) =
    // 5, which leaves 145.
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM CKAdjustPc WHERE OrderNo=?"), orderNo), QStringLiteral("145.0000"));

    const documents::StepResult approved = steps().Approve(orderNo);
    ASSERT_TRUE(approved.done) << approved.errorText.toStdString();
    const test::StockFigures after = test::ReadStockFigures(conn());
    EXPECT_NEAR(after.goodsCost.value(QStringLiteral("G1")), 6, 1e-9);
    EXPECT_NEAR(after.goodsCost.value(QStringLiteral("G2")), 1.5, 1e-9);
    // Each warehouse row is revalued from its own quantity: 120 * 6 = 720 and 30 * 6 = 180 for G1,
    // 10 * 1.5 = 15 for G2.
    EXPECT_EQ(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("G1")).amount, QStringLiteral("720.0000"));
    EXPECT_EQ(test::StockOf(after, QStringLiteral("S2"), QStringLiteral("G1")).amount, QStringLiteral("180.0000"));
    EXPECT_NEAR(test::StockOf(after, QStringLiteral("S2"), QStringLiteral("G1")).costPrice, 6, 1e-9);
    EXPECT_EQ(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("G2")).amount, QStringLiteral("15.0000"));

    const documents::StepResult back = steps().UnApprove(orderNo);
    ASSERT_TRUE(back.done) << back.errorText.toStdString();
    // The snapshot was taken before save(), so entering the document must leave no trace in the
    // compared figures either.
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// A cost changed between entry and approval is the one the approval replaces and the un-approval
// writes back; the line's change and the total follow it.
TEST_P(CostAdjustmentTest, ApprovalReplacesTheCostOfItsOwnMoment)
{
    const QString orderNo = save();
    // The line was saved while G1 still cost 5. Goods and stock rows are both moved to 5.5, with
    // the amounts recomputed, so that the two tables agree when the approval reads them.
    conn().execute(QStringLiteral("UPDATE JBGoods SET CostPrice=5.5 WHERE GoodsNo='G1'"));
    conn().execute(QStringLiteral("UPDATE CKCurrStore SET CostPrice=5.5, Amount=Quantity*5.5 WHERE GoodsNo='G1'"));
    // Taken after the change and not before the save: un-approval has to return to 5.5, and a
    // snapshot from the start of the test would demand 5.
    const test::LedgerSnapshot changed = test::TakeLedgerSnapshot(conn());

    ASSERT_TRUE(steps().Approve(orderNo).done);
    EXPECT_NEAR(number(QStringLiteral("SELECT CKOPrice FROM CKAdjustPcDetail WHERE OrderNo=? AND SerialNo=1"), orderNo), 5.5, 1e-9);
    // The change per unit shrinks from 1 to 6 - 5.5 = 0.5, so the line amount becomes 150 * 0.5 =
    // 75 and the total 75 - 5 = 70. The new cost of 6 stays as entered.
    EXPECT_NEAR(number(QStringLiteral("SELECT Price FROM CKAdjustPcDetail WHERE OrderNo=? AND SerialNo=1"), orderNo), 0.5, 1e-9);
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM CKAdjustPcDetail WHERE OrderNo=? AND SerialNo=1"), orderNo), QStringLiteral("75.0000"));
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM CKAdjustPc WHERE OrderNo=?"), orderNo), QStringLiteral("70.0000"));

    ASSERT_TRUE(steps().UnApprove(orderNo).done);
    EXPECT_TRUE(test::SameFigures(changed, test::TakeLedgerSnapshot(conn())));
}

// Steps the document's state does not allow change nothing: a red reversal (an adjustment has no
// red copy) and an un-approval of a document not approved.
TEST_P(CostAdjustmentTest, RefusedStepsChangeNothing)
{
    const QString orderNo = save();
    const documents::StepResult notApproved = steps().UnApprove(orderNo);
    EXPECT_FALSE(notApproved.done);
    EXPECT_EQ(notApproved.refusal, QStringLiteral("该单未审核，不能反审核。"));

    ASSERT_TRUE(steps().Approve(orderNo).done);
    // Taken after the approval, so that the refused reversal is measured against the approved
    // state.
    const test::LedgerSnapshot approved = test::TakeLedgerSnapshot(conn());
    const documents::StepResult red = steps().Red(orderNo);
    EXPECT_FALSE(red.done);
    EXPECT_EQ(red.refusal, QStringLiteral("成本调价单不能冲红"));
    // A red copy would be a second row here, and a mark on the original would show in HasRed; the
    // refusal must leave neither.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKAdjustPc")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKAdjustPc WHERE HasRed=1")), 0);
    EXPECT_TRUE(test::SameFigures(approved, test::TakeLedgerSnapshot(conn())));
}

// Another approval that sets G1's cost (a second adjustment, a purchase receipt of 500 at 100 into
// 150 at 5) holds its posting uncommitted while the adjustment's approval starts: the adjustment
// waits for it and records the cost it left as the one it replaces, so that its un-approval gives
// that cost back; un-approving the other then restores every figure.
TEST_P(CostAdjustmentTest, ApprovalBesideAnotherCostApprovalReplacesTheCostItLeft)
{
    test::addSupplier(conn(), QStringLiteral("SUP"));
    const QDateTime date(QDate(2026, 12, 10), QTime(9, 0));
    // Unlike save(), this sets the order date, which puts the adjustment on the same day as the
    // receipt below, and enters G1 alone.
    const auto adjustment = [&](double newPrice) {
        const documents::SaveResult saved =
            steps().Save({{QStringLiteral("OrderDate"), date}}, {CostAdjustmentLine(conn(), QStringLiteral("G1"), newPrice)});
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        return saved.orderNo;
    };
    const auto receipt = [&] {
        test::CheckInput input;
        input.orderDate = date.date();
        input.partnerNo = QStringLiteral("SUP");
        input.storeNo = QStringLiteral("S1");
        input.lines = {test::GoodsLine(QStringLiteral("G1"), 500, 100)};
        const documents::SaveResult saved =
            test::SaveCheck(conn(), TAccountOptions(), QStringLiteral("clerk"), trade::ReceiptKind(), input);
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        return saved.orderNo;
    };
    // firstType accompanies first because approval and un-approval need a service built for that
    // document type, and the two cases differ in it. costAfterFirst is the cost the adjustment
    // must find and later give back.
    struct Case {
        const char* name;
        const documents::DocumentType& firstType;
        std::function<QString()> first;
        double costAfterFirst;
        double newPrice;
    };
    // In the receipt case the stock of 150 at 5 is worth 750 and the receipt 50000, so 50750 / 650
    // gives about 78.08 before RoundCost. The new costs 50 and 60 differ from the cost before
    // them, so a missed update shows.
    const Case cases[] = {
        {"adjustment", CostAdjustmentType(), [&] { return adjustment(40); }, 40, 50},
        {"receipt", trade::ReceiptKind(), receipt, documents::RoundCost((150 * 5 + 500 * 100) / 650.0), 60},
    };
    // Each case ends by restoring its own starting figures. The second relies on that, since its
    // expected cost is worked out from 150 at 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const QString firstNo = c.first();
        // Saved before the first document is approved, while G1 still costs 5. If the approval
        // kept the cost known at entry, CKOPrice would not match costAfterFirst.
        const QString adjustmentNo = adjustment(c.newPrice);
        test::Meeting posted(2, std::chrono::seconds(20));
        documents::StepResult firstDone;
        documents::StepResult adjusted;
        // Each workstation writes only its own result variable, and both are asserted after the
        // run, in the test body, where a fatal assertion can end the test.
        test::RunWorkstations(scratch().params(), 2, [&](int w, db::Connection& other) {
            if (w == 0) {
                firstDone = test::ApproveHolding(other, TAccountOptions(), c.firstType, firstNo, posted);
                return;
            }
            // Meeting the other workstation first keeps this approval from starting before the
            // first one has its posting in place; otherwise the two could run in the opposite
            // order.
            posted.meet();
            adjusted =
                documents::DocumentService(other, TAccountOptions(), QStringLiteral("boss"), CostAdjustmentType()).Approve(adjustmentNo);
        });
        ASSERT_TRUE(firstDone.done) << firstDone.errorText.toStdString();
        ASSERT_TRUE(adjusted.done) << adjusted.errorText.toStdString();
        EXPECT_NEAR(number(QStringLiteral("SELECT CKOPrice FROM CKAdjustPcDetail WHERE OrderNo=?"), adjustmentNo), c.costAfterFirst, 1e-9);
        EXPECT_NEAR(test::ReadStockFigures(conn()).goodsCost.value(QStringLiteral("G1")), c.newPrice, 1e-9);

        // The adjustment was approved last and is undone first. Its un-approval writes back the
        // cost it replaced, for example 40 and not 5, which is the state the first document's
        // un-approval starts from.
        ASSERT_TRUE(steps().UnApprove(adjustmentNo).done);
        const test::StockFigures back = test::ReadStockFigures(conn());
        EXPECT_NEAR(back.goodsCost.value(QStringLiteral("G1")), c.costAfterFirst, 1e-9);
        for (const QString& store : {QStringLiteral("S1"), QStringLiteral("S2")})
            EXPECT_NEAR(test::StockOf(back, store, QStringLiteral("G1")).costPrice, c.costAfterFirst, 1e-9) << store.toStdString();
        // steps() is bound to the adjustment type, so a service is built here that fits either
        // kind of first document.
        const documents::StepResult firstUndone =
            documents::DocumentService(conn(), TAccountOptions(), QStringLiteral("boss"), c.firstType).UnApprove(firstNo);
        ASSERT_TRUE(firstUndone.done) << firstUndone.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, so the tests above depend on this
// line; the plain TEST below does not.
LUMORA_INSTANTIATE_BACKENDS(CostAdjustmentTest);

// The line arithmetic: a goods with stock 120 at cost 5.
TEST(CalcAdjustmentLine, FollowsTheChangedField)
{
    struct Case {
        const char* field;
        double value;
        double newPrice, price;
        const char* amount;
    };
    // From 120 at 5: a new cost of 6 gives a change of 1 and an amount of 120; a change of -2
    // gives a new cost of 3 and -240. A new quantity with no change in cost stays at amount 0. The
    // last row keeps five decimals: 0.12345 * 120 = 14.814.
    const Case cases[] = {
        {"CkNPrice", 6, 6, 1, "120"},
        {"Price", -2, 3, -2, "-240"},
        {"Quantity", 130, 5, 0, "0"},
        {"CkNPrice", 5.12345, 5.12345, 0.12345, "14.814"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        data::DataSet lines;
        // A local data set with just the five fields the calculation is checked on, so no account
        // database is involved.
        lines.openLocal({{QStringLiteral("Quantity"), data::FieldType::Double},
                         {QStringLiteral("CKOPrice"), data::FieldType::Double},
                         {QStringLiteral("CkNPrice"), data::FieldType::Double},
                         {QStringLiteral("Price"), data::FieldType::Double},
                         {QStringLiteral("Amount"), data::FieldType::Double}});
        lines.append();
        lines.setValue(QStringLiteral("Quantity"), 120);
        lines.setValue(QStringLiteral("CKOPrice"), 5);
        lines.setValue(QStringLiteral("CkNPrice"), 5);
        lines.setValue(QStringLiteral("Price"), 0);
        lines.setValue(QStringLiteral("Amount"), 0);
        // The edited value goes in before the call, because CalcAdjustmentLine receives only the
        // field's name and has to find the value in the current row.
        lines.setValue(QString::fromLatin1(c.field), c.value);
        CalcAdjustmentLine(lines, QString::fromLatin1(c.field));
        EXPECT_NEAR(lines.value(QStringLiteral("CkNPrice")).toDouble(), c.newPrice, 1e-9);
        EXPECT_NEAR(lines.value(QStringLiteral("Price")).toDouble(), c.price, 1e-9);
        EXPECT_NEAR(lines.value(QStringLiteral("Amount")).toDouble(), QString::fromLatin1(c.amount).toDouble(), 1e-9);
    }
}

} // namespace
