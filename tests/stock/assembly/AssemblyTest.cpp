/*
 * Drives the storage, approval, un-approval and red reversal of assembly and dismantling documents
 * against a real account database and checks the stock, cost and header figures afterwards. The
 * fixture sets up one kit with known quantities and costs, so that each expected figure can be
 * worked out by hand. A test stores a document with `save`, runs steps on it by order number
 * through `steps`, and reads the result back from the tables. Ledger snapshots taken before and
 * after show whether a step back, or a refused step, left the figures as they were. The database
 * tests run once per backend; the rescaling rule is tested without a database.
 */
#include <gtest/gtest.h>

#include "documents/state/DocumentState.h"
#include "stock/assembly/Assembly.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/stock/assembly/StockFigures.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"

using namespace lumora;
using namespace lumora::stock;

namespace {

// A kit P of two C1 and three C2 in warehouse S1: P 4 at 10, C1 100 at 2.5, C2 50 at 1.2.
class AssemblyTest : public test::AccountDatabaseTest {
protected:
    // The warehouse and the goods are entered before the bill and the stock that refer to them by
    // number.
    void SetUp() override
    {
        // A skip or a fatal failure returns only from the base SetUp itself, so it has to be asked
        // for here before the connection is used.
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::addStore(conn(), QStringLiteral("S1"));
        for (const char* goods : {"P", "C1", "C2"})
            test::addGoods(conn(), QString::fromLatin1(goods));
        // CombineFlag marks P as a kit, and the two rows after it are its bill per single kit: 2
        // C1 and 3 C2. One kit therefore costs 2 x 2.5 + 3 x 1.2 = 8.6 in components, the figure
        // most expectations below are built on.
        conn().execute(QStringLiteral("UPDATE JBGoods SET CombineFlag=1 WHERE GoodsNo='P'"));
        conn().execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity) VALUES ('P', 'C1', 2), ('P', 'C2', 3)"));
        putStartStock();
    }

    // Puts the opening stock back, also in the middle of a test; `componentTwo` lets a test start
    // with too little C2.
    void putStartStock(double componentTwo = 50)
    {
        // The whole table is emptied first, so quantities left by earlier documents do not carry
        // over into the next case.
        conn().execute(QStringLiteral("DELETE FROM CKCurrStore"));
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("P"), 4, 10);
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("C1"), 100, 2.5);
        test::PutStock(conn(), QStringLiteral("S1"), QStringLiteral("C2"), componentTwo, 1.2);
    }

    // Account set options that differ from their defaults only in whether stock may go below zero.
    TAccountOptions options(bool minusStorage = false) const
    {
        TAccountOptions result;
        result.MinusStorage = minusStorage;
        return result;
    }

    // Stores a document for P in S1 as the clerk and returns its order number. No component lines
    // are passed in: they come from the bill, so the default 2 kits give 4 C1 and 6 C2 at 17.20 in
    // all.
    QString save(AssemblyKind kind, double quantity = 2)
    {
        AssemblyDocument document;
        document.storeNo = QStringLiteral("S1");
        document.goodsNo = QStringLiteral("P");
        document.quantity = quantity;
        const documents::SaveResult result = SaveAssembly(conn(), options(), QStringLiteral("clerk"), AssemblyDocumentKindOf(kind), document);
        // An ASSERT cannot be used in a function that returns a value, so a failed save is
        // recorded here and the test runs on with whatever order number the result holds.
        EXPECT_TRUE(result.saved()) << result.error.toStdString();
        return result.orderNo;
    }

    // The steps of the side's stored documents, run by the boss.
    documents::DocumentService steps(const AssemblyDocumentKind& side, bool minusStorage = false)
    {
        return documents::DocumentService(conn(), options(minusStorage), QStringLiteral("boss"), side);
    }

    // Reads one flag of a stored header. Column and table are put into the statement as text
    // because SQL placeholders can stand only for values; the order number is bound.
    int flag(const AssemblyDocumentKind& side, const QString& column, const QString& orderNo)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(column, side.headerTable), {orderNo}).toInt();
    }
};

// Approval moves the product and its components the side's ways (an assembly's product absorbing
// the components' cost); un-approval and red reversal bring every stock and cost figure back.
TEST_P(AssemblyTest, RoundTripsLeaveEveryFigureAsItWas)
{
    // One round trip: the `...After` figures are those expected between the approval and the step
    // back, and `red` chooses reversal instead of un-approval.
    struct Case {
        const char* name;
        AssemblyKind kind;
        bool red;
        double productAfter;
        double componentOneAfter;
        double componentTwoAfter;
        double productCostAfter;
    };
    // Two kits assembled: P 4 + 2 = 6, C1 100 - 4 = 96, C2 50 - 6 = 44, and P's cost is (4 x 10 +
    // 17.2) / 6 = 9.533333. The tolerance of 1e-9 means the cost is expected rounded to six
    // decimals. Dismantling two mirrors the quantities, and P stays at 10 because goods leaving at
    // their own cost do not change the average.
    const Case cases[] = {
        {"assembly, un-approved", AssemblyKind::Assembly, false, 6, 96, 44, 9.533333},
        {"assembly, reversed", AssemblyKind::Assembly, true, 6, 96, 44, 9.533333},
        {"dismantling, un-approved", AssemblyKind::Dismantling, false, 2, 104, 56, 10},
        {"dismantling, reversed", AssemblyKind::Dismantling, true, 2, 104, 56, 10},
    };
    // Taken once for all cases: they share one database, so each has to return to this state for
    // the next one's expected figures to hold.
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssemblyDocumentKind& side = AssemblyDocumentKindOf(c.kind);
        const QString orderNo = save(c.kind);
        const documents::StepResult approved = steps(side).Approve(orderNo);
        ASSERT_TRUE(approved.done) << approved.errorText.toStdString();

        const test::StockFigures after = test::ReadStockFigures(conn());
        EXPECT_NEAR(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("P")).quantity, c.productAfter, 1e-9);
        EXPECT_NEAR(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("C1")).quantity, c.componentOneAfter, 1e-9);
        EXPECT_NEAR(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("C2")).quantity, c.componentTwoAfter, 1e-9);
        EXPECT_NEAR(after.goodsCost.value(QStringLiteral("P")), c.productCostAfter, 1e-9);
        // The cost is kept both for the goods and for the warehouse's stock row, and the two must
        // agree after the approval.
        EXPECT_NEAR(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("P")).costPrice, c.productCostAfter, 1e-9);

        // Un-approval works on the document itself, while a reversal answers with the order number
        // of a new red document in `back.orderNo`.
        const documents::StepResult back = c.red ? steps(side).Red(orderNo) : steps(side).UnApprove(orderNo);
        ASSERT_TRUE(back.done) << back.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        // A reversal leaves the original in place marked HasRed; the copy carries RedFlag and is
        // already approved, since it is the copy that moves the stock back.
        if (c.red) {
            EXPECT_EQ(flag(side, QStringLiteral("HasRed"), orderNo), 1);
            EXPECT_EQ(flag(side, QStringLiteral("RedFlag"), back.orderNo), 1);
            EXPECT_EQ(flag(side, QStringLiteral("CheckFlag"), back.orderNo), 1);
            // The red copy carries the negated component total, 17.20 for either side because both
            // use the same bill and component costs. The amount is compared as text with four
            // decimals, so no tolerance applies.
            EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM %1 WHERE OrderNo=?").arg(side.headerTable),
                                      {back.orderNo}),
                      QStringLiteral("-17.2000"));
        } else {
            EXPECT_EQ(flag(side, QStringLiteral("CheckFlag"), orderNo), 0);
        }
        // Neither way back may leave a cost log row behind.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog")), 0);
    }
}

// A dismantling's product leaves at its cost (2 at 10), not at the components' total of the header
// (17.20): its approval records that value and the stock movements show it; the un-approval clears
// the record and the red copy records the value brought back, every stock figure as it was.
TEST_P(AssemblyTest, DismantlingRecordsTheValueItsProductLeftAt)
{
    const AssemblyDocumentKind& side = AssemblyDocumentKindOf(AssemblyKind::Dismantling);
    // Taken before the document is saved, so the later comparisons also require that storing a
    // document leaves the ledger figures alone.
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const QString orderNo = save(AssemblyKind::Dismantling);
    const QString outCost = QStringLiteral("SELECT OutCostAmount FROM CKDepart WHERE OrderNo=?");
    // The movement type is matched by its Chinese text; that text is bound as a value in
    // `productOut`.
    const QString moved = QStringLiteral("SELECT SUM(Amount) FROM V_CKStockMove WHERE GoodsNo='P' AND Type=?");
    const QVariantList productOut{QString::fromUtf8("拆分出库")};
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM CKDepart WHERE OrderNo=?"), {orderNo}), QStringLiteral("17.2000"));

    ASSERT_TRUE(steps(side).Approve(orderNo).done);
    // Two P leave at 10 each, so 20.00 is recorded, and the 4 x 10 = 40 in stock drops to 20.
    EXPECT_EQ(test::moneyText(conn(), outCost, {orderNo}), QStringLiteral("20.0000"));
    EXPECT_EQ(test::moneyText(conn(), moved, productOut), QStringLiteral("20.0000"));
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT SUM(Amount) FROM CKCurrStore WHERE GoodsNo='P'")), QStringLiteral("20.0000"));

    const documents::StepResult unApproved = steps(side).UnApprove(orderNo);
    ASSERT_TRUE(unApproved.done) << unApproved.errorText.toStdString();
    // The record goes back to null, not to 0, and the sum is null as well because no movement row
    // is left to add up.
    EXPECT_TRUE(conn().scalar(outCost, {orderNo}).isNull());
    EXPECT_TRUE(conn().scalar(moved, productOut).isNull());
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    // The same document is approved a second time, which also shows that an un-approved document
    // can go through its steps again.
    ASSERT_TRUE(steps(side).Approve(orderNo).done);
    const documents::StepResult red = steps(side).Red(orderNo);
    ASSERT_TRUE(red.done) << red.errorText.toStdString();
    EXPECT_EQ(test::moneyText(conn(), outCost, {orderNo}), QStringLiteral("20.0000"));
    EXPECT_EQ(test::moneyText(conn(), outCost, {red.orderNo}), QStringLiteral("-20.0000"));
    // After a reversal both movements stay, 20 and -20, so the sum is 0.0000 here where it was
    // null after the un-approval.
    EXPECT_EQ(test::moneyText(conn(), moved, productOut), QStringLiteral("0.0000"));
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// Two documents approved one after the other and taken back in the same order (not the reverse):
// the first one's cost step is undone by the inverse rule like a receipt's, so that every figure,
// the product's cost included, comes back exactly.
TEST_P(AssemblyTest, TakenBackOutOfOrderEveryFigureComesBack)
{
    for (const AssemblyKind kind : {AssemblyKind::Assembly, AssemblyKind::Dismantling}) {
        const AssemblyDocumentKind& side = AssemblyDocumentKindOf(kind);
        SCOPED_TRACE(side.className.toStdString());
        // Taken anew for each side, so the second round is measured against its own starting
        // point.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const QString first = save(kind, 2);
        // The quantities differ so that mixing up the two documents would show in the figures. The
        // second dismantling takes only 1, which with the first one's 2 stays within the 4 P in
        // stock.
        const QString second = save(kind, kind == AssemblyKind::Assembly ? 3 : 1);
        ASSERT_TRUE(steps(side).Approve(first).done);
        ASSERT_TRUE(steps(side).Approve(second).done);
        // The first document goes back while the second still stands, so simply restoring the cost
        // from before the first approval would lose the second one's share. With both approved P
        // holds 40 + 17.2 + 25.8 = 83 for 9 pieces; less the first's 17.2 that is 65.8 / 7 = 9.4.
        const documents::StepResult firstBack = steps(side).UnApprove(first);
        ASSERT_TRUE(firstBack.done) << firstBack.errorText.toStdString();
        if (kind == AssemblyKind::Assembly) {
            // What stays: 4 at 10 and the second's 3 at 8.6.
            EXPECT_NEAR(conn().scalar(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo='P'")).toDouble(), 9.4, 1e-9);
        }
        // Taking out the second's 3 at 8.6 leaves 65.8 - 25.8 = 40 for 4 pieces, which is the
        // opening cost of 10 again.
        const documents::StepResult secondBack = steps(side).UnApprove(second);
        ASSERT_TRUE(secondBack.done) << secondBack.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// A component short of stock refuses the assembly and nothing of it survives: neither the product's
// receipt nor its cost step.
TEST_P(AssemblyTest, ComponentShortOfStockPostsNothing)
{
    // Two kits need 6 C2, one more than the 5 put in here; C1 is still plentiful, so C2 alone
    // causes the refusal.
    putStartStock(5);
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const AssemblyDocumentKind& side = AssemblyDocumentKindOf(AssemblyKind::Assembly);
    const QString orderNo = save(AssemblyKind::Assembly);
    const documents::StepResult result = steps(side).Approve(orderNo);
    EXPECT_FALSE(result.done);
    // The whole text is compared, including the goods name, the current stock of 5 and the blank
    // line before the hint.
    EXPECT_EQ(result.refusal, QStringLiteral("商品\"Goods C2\" 的出库数量可能使库存变为负数！该商品当前库存为5\n\n"
                                             "如果允许负库存，请在帐套参数中设置。"));
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    EXPECT_EQ(flag(side, QStringLiteral("CheckFlag"), orderNo), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCostLog")), 0);
}

// Taking the product out of stock is checked against negative stock in every step that does it:
// an assembly's un-approval and reversal after the product was sold meanwhile, a dismantling of
// more than the warehouse holds. With negative stock allowed the step goes through.
TEST_P(AssemblyTest, ProductLeavesStockOnlyWhereTheAccountSetAllows)
{
    // The step under test, not the steps that lead up to it; an un-approval or a reversal needs an
    // approved document first.
    enum class Step { Approve, UnApprove, Red };
    struct Case {
        const char* name;
        AssemblyKind kind;
        Step step;
        bool minusStorage;
        bool done;
        double productAfter;
    };
    // P is at 1 when the step runs and each document is for 2, so a refused step leaves 1 and a
    // permitted one ends at 1 - 2 = -1.
    const Case cases[] = {
        {"assembly un-approved after a sale", AssemblyKind::Assembly, Step::UnApprove, false, false, 1},
        {"assembly reversed after a sale", AssemblyKind::Assembly, Step::Red, false, false, 1},
        {"assembly un-approved, negative stock allowed", AssemblyKind::Assembly, Step::UnApprove, true, true, -1},
        {"dismantling more than in stock", AssemblyKind::Dismantling, Step::Approve, false, false, 1},
        {"dismantling, negative stock allowed", AssemblyKind::Dismantling, Step::Approve, true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putStartStock();
        const AssemblyDocumentKind& side = AssemblyDocumentKindOf(c.kind);
        const QString orderNo = save(c.kind);
        // The approval runs on the full opening stock, before P is cut to 1, so it cannot be what
        // fails in these cases.
        if (c.step != Step::Approve) {
            ASSERT_TRUE(steps(side, c.minusStorage).Approve(orderNo).done);
        }
        // The product's stock is down to 1: sold meanwhile, or never more.
        conn().execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=1 WHERE GoodsNo='P'"));
        // Taken after the stock was cut, because a refused step must leave this state and not the
        // opening one.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        documents::DocumentService service = steps(side, c.minusStorage);
        const documents::StepResult result = c.step == Step::Approve     ? service.Approve(orderNo)
                                             : c.step == Step::UnApprove ? service.UnApprove(orderNo)
                                                                         : service.Red(orderNo);
        EXPECT_EQ(result.done, c.done) << result.errorText.toStdString();
        const test::StockFigures after = test::ReadStockFigures(conn());
        EXPECT_NEAR(test::StockOf(after, QStringLiteral("S1"), QStringLiteral("P")).quantity, c.productAfter, 1e-9);
        if (!c.done) {
            EXPECT_EQ(result.refusal, QStringLiteral("系统在检查库存时发生错误！某些商品可能产生负库存\n\n【Goods P】 当前库存:1\n\n"
                                                     "如果允许负库存，请在帐套参数中设置。"));
            EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        }
        // A refused un-approval or reversal leaves its assembly approved. The cost log is emptied
        // so that nothing of it reaches the next case; the stock is reset at the top of the loop.
        conn().execute(QStringLiteral("DELETE FROM CKCostLog"));
    }
}

// A document is stored with its components taken from the bill for the quantity and its costs
// rolled up; a document that could not be approved sensibly is refused and nothing is stored.
TEST_P(AssemblyTest, SaveRollsUpTheComponentsAndRefusesIncompleteDocuments)
{
    // Three kits take 6 C1 and 9 C2: 6 x 2.5 = 15 and 9 x 1.2 = 10.8 make 25.80, or 8.6 per kit.
    const QString orderNo = save(AssemblyKind::Assembly, 3);
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM CKCombine WHERE OrderNo=?"), {orderNo}), QStringLiteral("25.8000"));
    EXPECT_NEAR(conn().scalar(QStringLiteral("SELECT CKPrice FROM CKCombine WHERE OrderNo=?"), {orderNo}).toDouble(), 8.6, 1e-9);
    EXPECT_NEAR(conn().scalar(QStringLiteral("SELECT Quantity FROM CKCombineDetail WHERE OrderNo=? AND GoodsNo='C2'"), {orderNo}).toDouble(),
                9, 1e-9);
    EXPECT_EQ(test::moneyText(conn(), QStringLiteral("SELECT CKAmount FROM CKCombineDetail WHERE OrderNo=? AND GoodsNo='C1'"), {orderNo}),
              QStringLiteral("15.0000"));

    // A document that must be refused, with the message and the name of the control expected in
    // the result.
    struct Case {
        const char* name;
        AssemblyKind kind;
        QString storeNo;
        QString goodsNo;
        double quantity;
        QString refusal;
        QString control;
    };
    // LONE gets no rows in the bill, so a document for it has no component lines to store.
    test::addGoods(conn(), QStringLiteral("LONE"));
    const Case cases[] = {
        {"quantity 0", AssemblyKind::Assembly, QStringLiteral("S1"), QStringLiteral("P"), 0, QStringLiteral("【组装数量】必须大于0！"),
         QStringLiteral("suidbQuantity")},
        {"negative quantity", AssemblyKind::Assembly, QStringLiteral("S1"), QStringLiteral("P"), -1, QStringLiteral("【组装数量】必须大于0！"),
         QStringLiteral("suidbQuantity")},
        {"dismantling quantity 0", AssemblyKind::Dismantling, QStringLiteral("S1"), QStringLiteral("P"), 0,
         QStringLiteral("【拆卸数量】必须大于0！"), QStringLiteral("suidbQuantity")},
        {"no warehouse", AssemblyKind::Assembly, QString(), QStringLiteral("P"), 1, QStringLiteral("【组装仓库】不能为空！"),
         QStringLiteral("suidbStoreName")},
        {"no product", AssemblyKind::Assembly, QStringLiteral("S1"), QString(), 1, QStringLiteral("【组装商品】不能为空！"),
         QStringLiteral("suidbGoodsName")},
        {"product without components", AssemblyKind::Assembly, QStringLiteral("S1"), QStringLiteral("LONE"), 1,
         QStringLiteral("单据明细不能为空！"), QStringLiteral("dbgDetail")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssemblyDocument document;
        document.storeNo = c.storeNo;
        document.goodsNo = c.goodsNo;
        document.quantity = c.quantity;
        const documents::SaveResult result = SaveAssembly(conn(), options(), QStringLiteral("clerk"), AssemblyDocumentKindOf(c.kind), document);
        EXPECT_FALSE(result.saved());
        EXPECT_EQ(result.error, c.refusal);
        EXPECT_EQ(result.control, c.control);
        // The one assembly saved above with its two lines is all that may exist; a refused save
        // must leave neither a header nor stray lines.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCombine")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKCombineDetail")), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKDepart")), 0);
    }
}

// Every TEST_P above runs on both engines, so the SQL in this file has to be valid for SQLite and
// PostgreSQL alike.
INSTANTIATE_TEST_SUITE_P(Backends, AssemblyTest, ::testing::Values(db::Backend::Sqlite, db::Backend::Postgres), test::backendCaseName);

// Lines follow the header quantity in proportion; after a quantity of 0 they come again from the bill.
TEST(RescaledQuantity, FollowsTheHeaderOrTheBill)
{
    struct Case {
        double line, perUnit, oldQuantity, newQuantity, expected;
    };
    // With an old quantity the line is scaled from itself: 2 x 3 / 1 = 6. An old quantity of 0
    // offers no ratio, so the bill is used: 2 x 5 = 10. The last case starts from a line edited to
    // 7, and 7 x 3 / 2 = 10.5 shows that the edit is kept; the bill would give 6.
    const Case cases[] = {{2, 2, 1, 3, 6}, {6, 2, 3, 1, 2}, {4, 2, 2, 0, 0}, {0, 2, 0, 5, 10}, {7, 2, 2, 3, 10.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RescaledQuantity(c.line, c.perUnit, c.oldQuantity, c.newQuantity), c.expected);
}

} // namespace
