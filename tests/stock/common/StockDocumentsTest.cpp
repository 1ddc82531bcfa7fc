/*
 * Runs opening stock, transfers, other receipts and issues, and losses through DocumentService
 * against a real account database, checking what reaches the tables. One shared fixture builds the
 * goods, the warehouses and S1's starting stock; two suites derive from it, one for postings that
 * must be taken back exactly, one for input and steps that must be refused. Most tests save a
 * document, carry its returned number into Approve, UnApprove or Red, and compare ledger snapshots
 * or row counts taken before and after. Tables of cases hold the kind, header and lines, so a new
 * kind is mostly covered by adding rows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "documents/service/DocumentService.h"
#include "stock/cash/CashDocuments.h"
#include "stock/loss/CKLose.h"
#include "stock/move/CKMove.h"
#include "stock/opening/InitStore.h"
#include "stock/otherinout/CKOtherInOut.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"

using namespace lumora;
using namespace lumora::stock;

namespace {

// Gives no CKAmount: the service works it out from quantity and price, which is why the tests
// below can expect totals that no input contains.
QVariantMap line(const QString& goodsNo, double quantity, double price)
{
    return {{QStringLiteral("GoodsNo"), goodsNo}, {QStringLiteral("Quantity"), quantity}, {QStringLiteral("CKPrice"), price}};
}

// Every test starts with S1 stocked and S2 without stock. The figures expected below are counted
// from that start, so changing the opening quantities breaks them.
class StockDocumentsTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in the base SetUp returns from that function alone, so it has
        // to be asked for here before the database is used.
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Goods and warehouses come before the opening document because a save refuses keys that
        // name no master record.
        test::addGoods(conn(), QStringLiteral("G1"), 2.5);
        test::addGoods(conn(), QStringLiteral("G2"), 4);
        test::addStore(conn(), QStringLiteral("S1"));
        test::addStore(conn(), QStringLiteral("S2"));
        // Stock to move, issue and lose: S1 holds 10 G1 at 3.1 and 5.5 G2 at 4.4.
        const documents::SaveResult opened = service(InitStoreType()).Save(
            {{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
            {line(QStringLiteral("G1"), 10, 3.1), line(QStringLiteral("G2"), 5.5, 4.4)});
        ASSERT_TRUE(opened.saved()) << opened.error.toStdString();
        // Saving stores the document but moves no stock; the approval is what puts the 10 and 5.5
        // into S1. The number is enough to pass the document from one service object to another.
        ASSERT_TRUE(service(InitStoreType()).Approve(opened.orderNo));
    }

    // Without a connection the service works on the fixture's own; a connection passed in stays
    // owned by the caller and must outlive the returned service. Change options before calling
    // this, since they are handed over here.
    documents::DocumentService service(const documents::DocumentType& type, db::Connection* connection = nullptr)
    {
        return documents::DocumentService(connection ? *connection : conn(), options, QStringLiteral("Tester"), type);
    }

    // Reads through the fixture's connection, so it also shows what another connection has
    // committed.
    double stock(const QString& store, const QString& goods)
    {
        return conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?"), {store, goods}).toDouble();
    }

    // Belongs to the fixture object, which GoogleTest creates anew for each test, so a numbering
    // mode set in one test does not reach the next.
    TAccountOptions options;
};

// One document of a kind, as the round trips post it.
struct RoundTripCase {
    const char* name;
    // A function rather than the description itself, so a case asks for its kind when it runs, not
    // when the table is built.
    std::function<const documents::DocumentType&()> type;
    QVariantMap header;
    QList<QVariantMap> lines;
};

// Quantities are fitted to S1's start of 10 G1 and 5.5 G2. The transfer takes 9.5 and all 5.5, the
// issue takes all 10 at price 0, so stock running down to exactly zero is covered as well. Prices
// such as 7.3 against the opening 3.1 make a cost that is not restored show up. InOutFlag 0
// receives goods and 1 issues them.
const QList<RoundTripCase>& roundTripCases()
{
    static const QList<RoundTripCase> cases{
        {"OpeningStockIntoStockedWarehouse", InitStoreType, {{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
         {line(QStringLiteral("G1"), 4.25, 7.3), line(QStringLiteral("G2"), 1, 0.35)}},
        {"OpeningStockIntoEmptyWarehouse", InitStoreType, {{QStringLiteral("StoreNo"), QStringLiteral("S2")}},
         {line(QStringLiteral("G1"), 3, 1.7)}},
        {"Transfer", CKMoveType,
         {{QStringLiteral("OutStoreNo"), QStringLiteral("S1")}, {QStringLiteral("InStoreNo"), QStringLiteral("S2")}},
         {line(QStringLiteral("G1"), 9.5, 3.1), line(QStringLiteral("G2"), 5.5, 4.4)}},
        {"OtherReceipt", CKOtherInOutType,
         {{QStringLiteral("StoreNo"), QStringLiteral("S2")}, {QStringLiteral("InOutFlag"), 0}, {QStringLiteral("InOutTypeNo"), 1}},
         {line(QStringLiteral("G2"), 2.75, 1)}},
        {"OtherIssue", CKOtherInOutType,
         {{QStringLiteral("StoreNo"), QStringLiteral("S1")}, {QStringLiteral("InOutFlag"), 1}, {QStringLiteral("InOutTypeNo"), 2}},
         {line(QStringLiteral("G1"), 10, 0)}},
        {"Loss", CKLoseType, {{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
         {line(QStringLiteral("G1"), 0.5, 3.1), line(QStringLiteral("G2"), 2, 4.4)}},
    };
    return cases;
}

// Adds nothing to the fixture; the separate type gives these tests a suite of their own, which has
// to be instantiated under its own name.
class StockRoundTripTest : public StockDocumentsTest {};

// Approve then un-approve, and approve then red reversal, leave stock, values, losses and costs
// as they were; a second reversal is refused and changes nothing.
TEST_P(StockRoundTripTest, ApprovalIsTakenBackExactly)
{
    // The cases share one database and run in order, each on the documents the earlier ones left
    // behind. That works because a case must end with the figures it began with. A failing ASSERT
    // ends the whole test, so later cases are then not run.
    for (const RoundTripCase& c : roundTripCases()) {
        // The assertions sit on the same lines for all cases; the trace adds the case's name to a
        // failure.
        SCOPED_TRACE(c.name);
        documents::DocumentService documents = service(c.type());
        // Taken before the save, so the comparisons below also catch a save that changes a figure.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());

        const documents::SaveResult first = documents.Save(c.header, c.lines);
        ASSERT_TRUE(first.saved()) << first.error.toStdString();
        const documents::StepResult approved = documents.Approve(first.orderNo);
        ASSERT_TRUE(approved) << approved.errorText.toStdString();
        const test::LedgerSnapshot posted = test::TakeLedgerSnapshot(conn());
        // Without this, an approval that posted nothing would pass the comparison after UnApprove.
        EXPECT_NE(posted, before);
        const documents::StepResult undone = documents.UnApprove(first.orderNo);
        ASSERT_TRUE(undone) << undone.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

        // A second document with the same content takes the other way back, so the reversal is
        // tested on a document that has not been un-approved before.
        const documents::SaveResult second = documents.Save(c.header, c.lines);
        ASSERT_TRUE(second.saved()) << second.error.toStdString();
        ASSERT_TRUE(documents.Approve(second.orderNo));
        const documents::StepResult red = documents.Red(second.orderNo);
        ASSERT_TRUE(red) << red.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        // The table name goes in by arg() because a bound parameter can stand for a value but not
        // for a table. The red copy is a document with a number of its own, stored as already
        // approved.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND RedFlag=1 AND CheckFlag=1").arg(c.type().headerTable),
                        {red.orderNo}),
                  1);

        const documents::StepResult again = documents.Red(second.orderNo);
        EXPECT_FALSE(again);
        EXPECT_EQ(again.refusal, QStringLiteral("该单已冲红，不能再次冲红。"));
        // Compared with the figures before either document: posting the reversal twice would leave
        // the goods counted once too often in the opposite direction.
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// Lines without goods are left out of a stored document; the others are numbered without gaps and
// alone make the total.
TEST_P(StockRoundTripTest, BlankLinesAreLeftOutAndTheRestNumberedInOrder)
{
    // Of four lines, the first has a quantity but no goods and the third a goods key of one blank;
    // both count as empty. The two G1 lines stay separate although they name the same goods.
    const documents::SaveResult saved = service(CKLoseType()).Save(
        {{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
        {{{QStringLiteral("Quantity"), 7}}, line(QStringLiteral("G1"), 1, 2), {{QStringLiteral("GoodsNo"), QStringLiteral(" ")}},
         line(QStringLiteral("G1"), 2, 2)});
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
    std::unique_ptr<data::DataSet> lines = test::openRows(conn(), QStringLiteral("CKLoseDetail"), saved.orderNo);
    QList<int> serials;
    for (lines->first(); !lines->eof(); lines->next())
        serials << lines->value(QStringLiteral("SerialNo")).toInt();
    // The kept lines stood second and fourth in the input, so numbering by input position would
    // give 2 and 4.
    EXPECT_EQ(serials, (QList<int>{1, 2}));
    // 1 × 2 + 2 × 2 = 6; the dropped quantity of 7 adds nothing.
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT CKAmount FROM CKLose WHERE OrderNo=?"), {saved.orderNo}).toDouble(), 6);
}

// A loss approved, un-approved and approved again raises the loss quantity once.
TEST_P(StockRoundTripTest, LossIsCountedOnceAfterReapproval)
{
    documents::DocumentService losses = service(CKLoseType());
    const documents::SaveResult saved = losses.Save({{QStringLiteral("StoreNo"), QStringLiteral("S1")}}, {line(QStringLiteral("G1"), 1.5, 3)});
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
    ASSERT_TRUE(losses.Approve(saved.orderNo));
    ASSERT_TRUE(losses.UnApprove(saved.orderNo));
    ASSERT_TRUE(losses.Approve(saved.orderNo));
    // The quantity goes 1.5, 0, 1.5. If un-approval left the loss standing, the second approval
    // would bring it to 3.
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT LoseQty FROM CKCurrStore WHERE StoreNo='S1' AND GoodsNo='G1'")).toDouble(), 1.5);
    // The opening 10 less one loss of 1.5.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("S1"), QStringLiteral("G1")), 8.5);
}

// The loss quantity of goods without a stock row in the warehouse creates the row with the loss
// alone; a second addition and a subtraction change that row.
TEST_P(StockRoundTripTest, LoseQtyCreatesMissingStockRow)
{
    // The document is saved but not approved: it just supplies stored lines for calling
    // UpdateLoseQty directly, while S2 still has no row for G2.
    const documents::SaveResult saved = service(CKLoseType()).Save({{QStringLiteral("StoreNo"), QStringLiteral("S2")}},
                                                             {line(QStringLiteral("G2"), 2, 4)});
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
    std::unique_ptr<data::DataSet> lines = test::openRows(conn(), QStringLiteral("CKLoseDetail"), saved.orderNo);
    // Asks for the quantity and the loss together, so a count of 1 shows that the row exists, that
    // no stock was invented for it and that there is no second row like it.
    const QString row = QStringLiteral("SELECT COUNT(*) FROM CKCurrStore WHERE StoreNo='S2' AND GoodsNo='G2' AND Quantity=0 AND LoseQty=?");
    {
        // The inner block ends this transaction object before the next one is created on the same
        // connection.
        db::Transaction transaction(conn());
        UpdateLoseQty(conn(), QStringLiteral("S2"), *lines, true);
        transaction.commit();
    }
    EXPECT_EQ(count(row, {2.0}), 1);
    {
        db::Transaction transaction(conn());
        // The last argument is the direction, true to add and false to subtract. Starting from 2
        // the loss goes to 4, back to 2 and again to 4.
        UpdateLoseQty(conn(), QStringLiteral("S2"), *lines, true);
        UpdateLoseQty(conn(), QStringLiteral("S2"), *lines, false);
        UpdateLoseQty(conn(), QStringLiteral("S2"), *lines, true);
        transaction.commit();
    }
    EXPECT_EQ(count(row, {4.0}), 1);
}

// TEST_P bodies are patterns that run once their suite is instantiated, so a further suite derived
// from the fixture needs a line like this too.
LUMORA_INSTANTIATE_BACKENDS(StockRoundTripTest);

class StockRefusalTest : public StockDocumentsTest {};

// A transfer the issuing warehouse cannot cover posts nothing, not even the receipt.
TEST_P(StockRefusalTest, ShortTransferPostsNothing)
{
    documents::DocumentService transfers = service(CKMoveType());
    // The first line, 1 of G2, is covered by the 5.5 in S1; the second wants 10.5 of G1 where 10
    // are held. One line that could be posted therefore stands before the one that cannot, which
    // would reveal a partial posting.
    const documents::SaveResult saved = transfers.Save(
        {{QStringLiteral("OutStoreNo"), QStringLiteral("S1")}, {QStringLiteral("InStoreNo"), QStringLiteral("S2")}},
        {line(QStringLiteral("G2"), 1, 4), line(QStringLiteral("G1"), 10.5, 3)});
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
    // Taken after the save, so the comparison concerns the approval alone.
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const documents::StepResult approved = transfers.Approve(saved.orderNo);
    EXPECT_FALSE(approved);
    EXPECT_TRUE(approved.refusal.contains(QStringLiteral("系统在检查库存时发生错误！某些商品可能产生负库存"))) << approved.refusal.toStdString();
    EXPECT_TRUE(approved.refusal.contains(QStringLiteral(":10"))) << approved.refusal.toStdString();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    // The refused transfer stays stored and unapproved; COALESCE lets a null flag count as
    // unapproved too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKMove WHERE OrderNo=? AND COALESCE(CheckFlag,0)=0"), {saved.orderNo}), 1);
}

// Two workstations approve one document: the second is refused and posts nothing.
TEST_P(StockRefusalTest, SecondApprovalFromAnotherWorkstation)
{
    const documents::SaveResult saved = service(CKOtherInOutType()).Save(
        {{QStringLiteral("StoreNo"), QStringLiteral("S2")}, {QStringLiteral("InOutFlag"), 0}, {QStringLiteral("InOutTypeNo"), 1}},
        {line(QStringLiteral("G1"), 2, 1)});
    ASSERT_TRUE(saved.saved()) << saved.error.toStdString();
    // A second connection to the same database plays the other workstation. It is held here
    // because the service made from it does not own it.
    std::unique_ptr<db::Connection> other = scratch().connect();
    ASSERT_TRUE(service(CKOtherInOutType(), other.get()).Approve(saved.orderNo));
    // Taken after the first approval, so it already contains the 2 received; the refused attempt
    // must leave exactly that.
    const test::LedgerSnapshot approvedOnce = test::TakeLedgerSnapshot(conn());
    // This service works on the connection that saved the document, yet it has to judge by the
    // flag the other connection has written since.
    const documents::StepResult again = service(CKOtherInOutType()).Approve(saved.orderNo);
    EXPECT_FALSE(again);
    EXPECT_EQ(again.refusal, QStringLiteral("该单已审核，不能再次审核。"));
    EXPECT_TRUE(test::SameFigures(approvedOnce, test::TakeLedgerSnapshot(conn())));
    // S2 began without G1, so posting the receipt twice would show 4.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("S2"), QStringLiteral("G1")), 2);
}

// What a save refuses: the first failed check in the kind's order, and nothing stored.
struct SaveRefusal {
    // Names the case in the trace of a failure.
    const char* name;
    std::function<const documents::DocumentType&()> type;
    QVariantMap header;
    QList<QVariantMap> lines;
    // The numbering mode put into options.GetBillType for this case.
    int billType;
    const char* message;
    // The object name of the control the window should focus; it is compared as Latin-1, while the
    // message is UTF-8.
    const char* control;
};

TEST_P(StockRefusalTest, SaveChecksInOrder)
{
    // The date is present but null. The other cases leave the key out altogether and are not
    // refused for it, so a missing date and an emptied one are different input.
    const QVariantMap noDate{{QStringLiteral("OrderDate"), QVariant()}};
    const QList<QVariantMap> oneLine{line(QStringLiteral("G1"), 1, 1)};
    // A quantity without goods and a line with nothing in it: both are blank, so the document
    // counts as having no lines.
    const QList<QVariantMap> blankLines{{{QStringLiteral("Quantity"), 3}}, {}};
    // The order shows where a case breaks several rules at once. DateFirst also lacks the
    // warehouse and lines, yet the date is reported. Direction lacks the warehouse too, and so
    // does InOutType, so for that kind direction comes first, then type, then warehouse. A
    // direction of 7 is not empty but outside the two known values, and gets its own message.
    const QList<SaveRefusal> cases{
        {"DateFirst", InitStoreType, noDate, {}, 0, "开单日期不能为空！", "dbOrderDate"},
        {"OpeningWarehouse", InitStoreType, {}, oneLine, 0, "【仓库】不能为空！", "suidbStoreName"},
        {"OnlyBlankLines", InitStoreType, {{QStringLiteral("StoreNo"), QStringLiteral("S1")}}, blankLines, 0, "单据明细不能为空！", "dbgDetail"},
        {"IssuingWarehouse", CKMoveType, {{QStringLiteral("InStoreNo"), QStringLiteral("S2")}}, oneLine, 0, "【调出仓库】不能为空！",
         "suidbOutStoreName"},
        {"ReceivingWarehouse", CKMoveType, {{QStringLiteral("OutStoreNo"), QStringLiteral("S1")}}, oneLine, 0, "【调入仓库】不能为空！",
         "suidbInStoreName"},
        {"SameWarehouses", CKMoveType,
         {{QStringLiteral("OutStoreNo"), QStringLiteral("S1")}, {QStringLiteral("InStoreNo"), QStringLiteral("S1")}}, oneLine, 0,
         "调出仓库与调入仓库不能相同！", "suidbInStoreName"},
        {"Direction", CKOtherInOutType, {{QStringLiteral("InOutTypeNo"), 1}}, oneLine, 0, "【出入库类型】不能为空！", "suiCmbStoreType"},
        {"DirectionOutsideItsDomain", CKOtherInOutType,
         {{QStringLiteral("InOutFlag"), 7}, {QStringLiteral("InOutTypeNo"), 1}, {QStringLiteral("StoreNo"), QStringLiteral("S1")}}, oneLine, 0,
         "请选择【出入库类型】", "suiCmbStoreType"},
        {"InOutType", CKOtherInOutType, {{QStringLiteral("InOutFlag"), 1}}, oneLine, 0, "【收发货类型】不能为空！", "suidblkbInOutType"},
        {"OtherWarehouse", CKOtherInOutType, {{QStringLiteral("InOutFlag"), 1}, {QStringLiteral("InOutTypeNo"), 2}}, oneLine, 0,
         "【仓库】不能为空！", "suidbStoreName"},
        {"LossWarehouse", CKLoseType, {}, oneLine, 0, "【仓库】不能为空！", "suidbStoreName"},
        {"TypedNumberEmpty", CKLoseType, {{QStringLiteral("StoreNo"), QStringLiteral("S1")}, {QStringLiteral("OrderNo"), QStringLiteral(" ")}},
         oneLine, 2, "【单据编号】不能为空！", "dbOrderNo"},
    };
    for (const SaveRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for every case and before service() is called, so the mode 2 of one case cannot
        // carry over to another.
        options.GetBillType = c.billType;
        // A baseline rather than zero, because the fixture has already stored an opening document
        // in one of these tables.
        const int stored = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.type().headerTable));
        const documents::SaveResult result = service(c.type()).Save(c.header, c.lines);
        EXPECT_EQ(result.error, QString::fromUtf8(c.message));
        EXPECT_EQ(result.control, QLatin1String(c.control));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.type().headerTable)), stored);
    }
}

// A key naming no master record is refused in the document's words before anything is stored or
// numbered, rather than by the database's foreign key in the driver's: the header's keys first,
// focusing nothing, then a line's, focusing the lines. Keys are looked up as stored: one differing
// only in case or by a trailing blank is unknown.
TEST_P(StockRefusalTest, UnknownKeysRefusedBeforeAnyWrite)
{
    // A known expense item, so in the settlement account case the account is the only unknown key,
    // and in the expense item case E9 is.
    conn().execute(QStringLiteral("INSERT INTO JBExpense (ExpenseNo, ExpenseCode, ExpenseName, TypeNo) VALUES ('E1', 'E1', 'Freight', '00000005')"));
    // Not inserted here: the test relies on the prepared account database holding this account
    // already.
    const QString knownAccount = QStringLiteral("00000001");
    // Builds a line with one key column, or with two for a transfer between accounts; the amount
    // is the same 5 throughout, as just the keys matter here.
    const auto moneyLine = [](const QString& column, const QString& key, const QString& column2 = {}, const QString& key2 = {}) {
        QVariantMap values{{column, key}, {QStringLiteral("Amount"), 5}};
        // An omitted second column must not end up in the line as a value under an empty name.
        if (!column2.isEmpty())
            values.insert(column2, key2);
        return values;
    };
    const QVariantMap lossHeader{{QStringLiteral("StoreNo"), QStringLiteral("S1")}};
    // The Warehouse row has an unknown warehouse S9 and unknown goods G9 together and expects the
    // warehouse message, which fixes that the header is looked at before the lines. The Goods row
    // puts known G1 before unknown G9, so looking at the first line alone would not do.
    const struct {
        const char* name;
        // The lambdas in the rows spell out their reference return type. Without it they would
        // return a copy, and the reference handed on by std::function would refer to a temporary
        // already destroyed.
        std::function<const documents::DocumentType&()> type;
        QVariantMap header;
        QList<QVariantMap> lines;
        const char* message;
        // Empty for the header's keys, and the lines' grid for a key within a line.
        const char* control;
    } cases[] = {
        {"Goods", CKLoseType, lossHeader, {line(QStringLiteral("G1"), 1, 1), line(QStringLiteral("G9"), 1, 1)}, "【商品】不存在！", "dbgDetail"},
        {"GoodsInAnotherCase", CKLoseType, lossHeader, {line(QStringLiteral("g1"), 1, 1)}, "【商品】不存在！", "dbgDetail"},
        {"GoodsWithATrailingBlank", CKLoseType, lossHeader, {line(QStringLiteral("G1 "), 1, 1)}, "【商品】不存在！", "dbgDetail"},
        {"Warehouse", CKLoseType, {{QStringLiteral("StoreNo"), QStringLiteral("S9")}}, {line(QStringLiteral("G9"), 1, 1)}, "【仓库】不存在！", ""},
        {"IssuingWarehouse", CKMoveType, {{QStringLiteral("OutStoreNo"), QStringLiteral("S9")}, {QStringLiteral("InStoreNo"), QStringLiteral("S2")}},
         {line(QStringLiteral("G1"), 1, 1)}, "【调出仓库】不存在！", ""},
        {"ReceivingWarehouse", CKMoveType, {{QStringLiteral("OutStoreNo"), QStringLiteral("S1")}, {QStringLiteral("InStoreNo"), QStringLiteral("S9")}},
         {line(QStringLiteral("G1"), 1, 1)}, "【调入仓库】不存在！", ""},
        {"Department", CKLoseType, {{QStringLiteral("StoreNo"), QStringLiteral("S1")}, {QStringLiteral("DepartmentNo"), QStringLiteral("D9")}},
         {line(QStringLiteral("G1"), 1, 1)}, "【部门】不存在！", ""},
        {"InOutType", CKOtherInOutType,
         {{QStringLiteral("StoreNo"), QStringLiteral("S1")}, {QStringLiteral("InOutFlag"), 1}, {QStringLiteral("InOutTypeNo"), 99}},
         {line(QStringLiteral("G1"), 1, 1)}, "【出入库类型】不存在！", ""},
        {"SettlementAccount", []() -> const documents::DocumentType& { return cash::CWExpenseKind(); },
         {{QStringLiteral("RePayType"), QStringLiteral("A9")}}, {moneyLine(QStringLiteral("ExpenseNo"), QStringLiteral("E1"))},
         "【结算帐户】不存在！", ""},
        {"ExpenseItem", []() -> const documents::DocumentType& { return cash::CWExpenseKind(); },
         {{QStringLiteral("RePayType"), knownAccount}}, {moneyLine(QStringLiteral("ExpenseNo"), QStringLiteral("E9"))}, "【费用项目】不存在！",
         "dbgDetail"},
        {"ReceivingAccount", []() -> const documents::DocumentType& { return cash::CWBankKind(); }, {},
         {moneyLine(QStringLiteral("OutRePayType"), knownAccount, QStringLiteral("InRePayType"), QStringLiteral("A9"))}, "【转入账户】不存在！",
         "dbgDetail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const documents::DocumentType& type = c.type();
        // Header and line tables are counted separately, so a header written before its lines were
        // refused would be noticed.
        const int headers = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(type.headerTable));
        const int lines = count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(type.lineTable));
        const documents::SaveResult result = service(type).Save(c.header, c.lines);
        EXPECT_EQ(result.error, QString::fromUtf8(c.message));
        EXPECT_EQ(result.control, QLatin1String(c.control));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(type.headerTable)), headers);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(type.lineTable)), lines);
    }
}

// The keys of many lines are looked up a bounded number at a time; an unknown one among the last
// of them is still found, and as many known ones are stored.
TEST_P(StockRefusalTest, UnknownKeyAmongManyLines)
{
    QList<QVariantMap> lines;
    {
        // One transaction holds all the inserts, committed before the save looks the keys up.
        db::Transaction transaction(conn());
        // Runs from M0 to M1000. The size of one lookup is not visible here; should it ever reach
        // 1001, this test would no longer cross from one lookup to the next and the count would
        // have to grow.
        for (int i = 0; i < 1001; ++i)
            lines << line(test::addGoods(conn(), QStringLiteral("M%1").arg(i)), 1, 1);
        transaction.commit();
    }
    const QVariantMap header{{QStringLiteral("StoreNo"), QStringLiteral("S1")}};
    const documents::SaveResult known = service(CKLoseType()).Save(header, lines);
    ASSERT_TRUE(known.saved()) << known.error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKLoseDetail WHERE OrderNo=?"), {known.orderNo}), 1001);

    // Replaces M1000 and leaves the 1000 keys before it known, so the unknown one can be found
    // only by looking up the final group as well.
    lines.last() = line(QStringLiteral("M-unknown"), 1, 1);
    const int stored = count(QStringLiteral("SELECT COUNT(*) FROM CKLose"));
    const documents::SaveResult unknown = service(CKLoseType()).Save(header, lines);
    EXPECT_EQ(unknown.error, QStringLiteral("【商品】不存在！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKLose")), stored);
}

// A quantity, price or amount that is not a finite number within what a money column holds exactly
// is refused before anything is stored, naming its column as the grid captions it; a quantity of
// 1e12 whose amounts would lose their cents among them.
TEST_P(StockRefusalTest, FiguresOutOfRangeRefused)
{
    // NaN compares false with every number, so a plain "greater than the limit" test would let it
    // through; it needs a row of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A bad quantity or price also spoils the amount, yet the message names the entered figure, so
    // those are judged before the product. In the last row 1e10 and 20 pass by themselves and
    // their product of 2e11 is refused, while 1e12 is too much already as a quantity.
    const struct {
        const char* name;
        double quantity;
        double price;
        const char* message;
    } cases[] = {
        {"NaNQuantity", nan, 1, "【数量】数值超出范围！"},
        {"InfinitePrice", 1, inf, "【成本价】数值超出范围！"},
        {"NegativeInfiniteQuantity", -inf, 1, "【数量】数值超出范围！"},
        {"HugeQuantity", 1e300, 1, "【数量】数值超出范围！"},
        {"QuantityLosingCents", 1e12, 2.5, "【数量】数值超出范围！"},
        {"AmountLosingCents", 1e10, 20, "【成本金额】数值超出范围！"},
    };
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int stored = count(QStringLiteral("SELECT COUNT(*) FROM CKLose"));
        const documents::SaveResult result =
            service(CKLoseType()).Save({{QStringLiteral("StoreNo"), QStringLiteral("S1")}}, {line(QStringLiteral("G1"), c.quantity, c.price)});
        EXPECT_EQ(result.error, QString::fromUtf8(c.message));
        EXPECT_EQ(result.control, QStringLiteral("dbgDetail"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKLose")), stored);
    }
    // The NaN in the header's Amount does no harm because the total summed from the lines replaces
    // it before it is stored.
    const documents::SaveResult header =
        service(CKMoveType()).Save({{QStringLiteral("OutStoreNo"), QStringLiteral("S1")}, {QStringLiteral("InStoreNo"), QStringLiteral("S2")},
                                    {QStringLiteral("Amount"), nan}},
                                   {line(QStringLiteral("G1"), 1, 1)});
    EXPECT_TRUE(header.saved()) << "the header's totals are written from the lines: " << header.error.toStdString();
    // A large quantity is accepted when its amount stays small: 1e9 × 0.0001 = 100000.
    const documents::SaveResult within = service(CKLoseType()).Save({{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
                                                                     {line(QStringLiteral("G1"), 1e9, 0.0001)});
    EXPECT_TRUE(within.saved()) << within.error.toStdString();
    // The two accepted saves are included: without an approval they leave the figures alone.
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn()))) << "nothing was posted";
}

// Numbers: typed in numbering mode 2 (a duplicate refused by the database), else from the counter,
// whose red copies take the next numbers too.
TEST_P(StockRefusalTest, TypedNumbersAndCounters)
{
    // In this mode the service takes the number from the header's OrderNo, so the caller has to
    // supply it.
    options.GetBillType = 2;
    const QVariantMap header{{QStringLiteral("StoreNo"), QStringLiteral("S1")}, {QStringLiteral("OrderNo"), QStringLiteral("BS-7")}};
    const documents::SaveResult typed = service(CKLoseType()).Save(header, {line(QStringLiteral("G1"), 1, 1)});
    ASSERT_TRUE(typed.saved()) << typed.error.toStdString();
    EXPECT_EQ(typed.orderNo, QStringLiteral("BS-7"));
    const documents::SaveResult duplicate = service(CKLoseType()).Save(header, {line(QStringLiteral("G1"), 1, 1)});
    EXPECT_FALSE(duplicate.saved());
    // Exactly the first document's line: the failed save must not leave its own line behind under
    // the same number.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKLoseDetail WHERE OrderNo='BS-7'")), 1);

    // Back to the counter; the header below therefore carries no number.
    options.GetBillType = 0;
    const documents::SaveResult counted = service(CKLoseType()).Save({{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
                                                               {line(QStringLiteral("G1"), 1, 1)});
    ASSERT_TRUE(counted.saved()) << counted.error.toStdString();
    EXPECT_TRUE(counted.orderNo.startsWith(QStringLiteral("BS"))) << counted.orderNo.toStdString();
    // The amount of 1 is 1 × 1, found under the number the service returned, so the number
    // reported is the one stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKLose WHERE OrderNo=? AND CKAmount=1"), {counted.orderNo}), 1);
}

LUMORA_INSTANTIATE_BACKENDS(StockRefusalTest);

} // namespace
