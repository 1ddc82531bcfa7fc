/*
 * Checks stock counts from entry to approval and un-approval, against a database filled afresh by
 * the fixture. The tests store counts and sheets through the service functions, run the approval,
 * then read the stock and document tables directly and compare ledger snapshots taken before and
 * after. Several cases in one test share the database, so each relies on the one before it having
 * been undone or refused. The last two groups need no database: they check how a repeated goods
 * line is resolved in a local data set and how an entry of the check list is laid out.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include <functional>

#include "documents/service/DocumentService.h"
#include "documents/state/DocumentState.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/db/Connection.h"
#include "stock/counts/CountService.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/LedgerSnapshot.h"

using namespace lumora;
using namespace lumora::stock::counts;

namespace {

const QString kUser = QStringLiteral("Counter");

using test::sequentialNumbers;

// Warehouse W1 holding ten goods G01..G10: G0n has 10·n pieces at cost n + 0.25 (G10 none at all,
// its stock row at 0), warehouse W2 a few pieces of G01 that no count of W1 may touch.
class CountServiceTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::addStore(conn(), QStringLiteral("W1"));
        test::addStore(conn(), QStringLiteral("W2"));
        for (int n = 1; n <= 10; ++n) {
            const double cost = n + 0.25;
            // G10 gets a row at 0 rather than no row, so it still counts as stocked: a whole count
            // of W1 lists ten lines, not nine.
            const double stock = n == 10 ? 0 : 10.0 * n;
            test::addGoods(conn(), goods(n), cost);
            stockRow(QStringLiteral("W1"), goods(n), stock, cost);
        }
        stockRow(QStringLiteral("W2"), goods(1), 4, 1.25);
        // Having a goods row but no stock row makes G11 the extra goods of the whole count tests.
        test::addGoods(conn(), QStringLiteral("G11"), 7.5); // stocked nowhere
    }

    // Pads to two digits, so goods(3) is G03 and goods(10) is G10, and text order equals number
    // order.
    static QString goods(int n) { return QStringLiteral("G%1").arg(n, 2, 10, QLatin1Char('0')); }

    // Writes the row directly, without a document behind it. Amount is kept equal to quantity
    // times cost, for example 40 pieces of G04 at 4.25 give 170.
    void stockRow(const QString& store, const QString& goodsNo, double quantity, double cost)
    {
        conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES (?, ?, ?, ?, ?)"),
                       {store, goodsNo, quantity, cost, quantity * cost});
    }

    double stock(const QString& goodsNo, const QString& store = QStringLiteral("W1"))
    {
        return conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?"), {store, goodsNo}).toDouble();
    }

    // Hides the base class's count, which is why the row counts elsewhere are written as
    // AccountDatabaseTest::count.
    QString count(const QList<CountedGoods>& counted)
    {
        CountRequest request;
        request.storeNo = QStringLiteral("W1");
        request.goods = counted;
        return CreateCheckCount(conn(), options, kUser, request);
    }

    // Names only the whole count the sheet belongs to and leaves the warehouse unset. An empty
    // number is passed on as it is, which the refusal test uses.
    QString sheet(const QString& whole, const QList<CountedGoods>& counted)
    {
        CountRequest request;
        request.wholeOrderNo = whole;
        request.goods = counted;
        return CreateCountSheet(conn(), options, kUser, request);
    }

    // Hands over no goods: the service takes the lines from the warehouse's stock rows, and their
    // counted quantities stay null until sheets are summed.
    QString whole()
    {
        CountRequest request;
        request.storeNo = QStringLiteral("W1");
        return CreateWholeCount(conn(), options, kUser, request);
    }

    // A table name cannot be a bound parameter in SQL, so it is put into the text, while the order
    // number is bound.
    int lineCount(const QString& table, const QString& orderNo)
    {
        return AccountDatabaseTest::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=?").arg(table), {orderNo});
    }

    // Numbers given out under these options have to ascend as text, because the test of changed
    // sheets finds its first whole count with MIN(OrderNo).
    TAccountOptions options = sequentialNumbers();
};

// A shortage enters as a negative difference valued at the cost price; the count posts the
// difference, not the counted quantity.
TEST_P(CountServiceTest, ALineCountedBelowItsBookStockLowersTheStockByTheDifference)
{
    const QString orderNo = count({{goods(1), 5}});
    auto lines = test::openRows(conn(), QStringLiteral("CKCheckDetail"), orderNo);
    ASSERT_EQ(lines->recordCount(), 1);
    // The book stock of 10 is copied into the line at entry. Counted 5 less book 10 gives -5, and
    // -5 at the cost of 1.25 gives -6.25.
    EXPECT_DOUBLE_EQ(lines->value(QStringLiteral("AccountQuantity")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(lines->value(QStringLiteral("Quantity")).toDouble(), -5);
    EXPECT_DOUBLE_EQ(lines->value(QStringLiteral("CKAmount")).toDouble(), -6.25);

    // A receipt between entering the line and approving stays in the stock.
    conn().execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=Quantity+2 WHERE StoreNo='W1' AND GoodsNo='G01'"));
    ASSERT_TRUE(ApproveCheckCount(conn(), options, kUser, orderNo, false).done);
    // 10 in stock, 2 received and a difference of -5 leave 7. Posting the counted quantity would
    // have given 5 and lost the receipt.
    EXPECT_DOUBLE_EQ(stock(goods(1)), 7);
    EXPECT_DOUBLE_EQ(stock(goods(1), QStringLiteral("W2")), 4);
}

// Of ten stocked goods two are counted: the partial count changes those two, the full count also
// counts the eight others at 0 and stores all ten lines.
TEST_P(CountServiceTest, PartialAndFullCountOfTenGoodsWithTwoCounted)
{
    // The second pass expects the same opening stock as the first, so it depends on the
    // un-approval at the end of the loop.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "partial");
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        // G02 is counted 5 above its book stock of 20. G03 is counted exactly at its 30, so its
        // difference is 0, yet its line is stored all the same.
        const QString orderNo = count({{goods(2), 25}, {goods(3), 30}});
        const documents::StepResult approved = ApproveCheckCount(conn(), options, kUser, orderNo, full);
        ASSERT_TRUE(approved.done) << approved.errorText.toStdString();
        EXPECT_DOUBLE_EQ(stock(goods(2)), 25);
        EXPECT_DOUBLE_EQ(stock(goods(3)), 30);
        EXPECT_DOUBLE_EQ(stock(goods(1)), full ? 0 : 10);
        EXPECT_DOUBLE_EQ(stock(goods(9)), full ? 0 : 90);
        EXPECT_DOUBLE_EQ(stock(goods(1), QStringLiteral("W2")), 4);
        // Full means the two counted lines plus eight added ones, G10 among them although it goes
        // from 0 to 0.
        EXPECT_EQ(lineCount(QStringLiteral("CKCheckDetail"), orderNo), full ? 10 : 2);
        // The stored total is the value of the stored differences.
        const double total = conn().scalar(QStringLiteral("SELECT SUM(CKAmount) FROM CKCheckDetail WHERE OrderNo=?"), {orderNo}).toDouble();
        // For the partial count both sides are 11.25: five pieces of G02 at 2.25 and nothing for
        // G03. The tolerance allows for the sums being added up in a different order.
        EXPECT_NEAR(conn().scalar(QStringLiteral("SELECT Amount FROM CKCheck WHERE OrderNo=?"), {orderNo}).toDouble(), total, 1e-9);
        EXPECT_FALSE(conn().scalar(QStringLiteral("SELECT EndTime FROM CKCheck WHERE OrderNo=?"), {orderNo}).isNull());

        ASSERT_TRUE(UnApproveCount(conn(), options, kUser, CKCheckType(), orderNo).done);
        // EndTime is set by the approval and has to be null again afterwards, or the count would
        // look finished while open.
        EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT EndTime FROM CKCheck WHERE OrderNo=?"), {orderNo}).isNull());
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// Approve then un-approve leaves every stock and cost figure as it was, for each kind of count.
TEST_P(CountServiceTest, ApprovalAndUnApprovalLeaveStockAndCostIdentical)
{
    struct Case {
        const char* name;
        // Returns the number of the approved count. Checks inside use EXPECT, because a fatal
        // ASSERT returns void and does not compile in a lambda that returns a string.
        std::function<QString()> approve;
        // Held by reference, so the type functions have to hand out objects that outlive the list.
        const documents::DocumentType& kind;
    };
    const QList<Case> cases = {
        {"partial count", [&] {
             // Two surpluses: G04 rises from 40 by 1.5, and G10 from 0 by 3, the case of a goods
             // that had no stock to average its cost with.
             const QString no = count({{goods(4), 41.5}, {goods(10), 3}});
             EXPECT_TRUE(ApproveCheckCount(conn(), options, kUser, no, false).done);
             return no;
         }, CKCheckType()},
        {"full count", [&] {
             // G05 falls from 50 to 0.125 and the goods not counted fall to 0. An eighth is exact
             // in binary, so undoing it brings no rounding of its own.
             const QString no = count({{goods(5), 0.125}});
             EXPECT_TRUE(ApproveCheckCount(conn(), options, kUser, no, true).done);
             return no;
         }, CKCheckType()},
        {"whole count of two sheets", [&] {
             // G06 stands on both sheets, so its count is 59 + 0.5 = 59.5 against a book stock of
             // 60.
             return CreateAndApproveWholeCount(conn(), options, kUser, QStringLiteral("W1"),
                                               {{{goods(6), 59}, {goods(10), 1}}, {{goods(6), 0.5}}});
         }, CKWholeCheckType()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        const QString orderNo = c.approve();
        // Without this check, an approval that posted nothing would also pass the comparison after
        // un-approval.
        EXPECT_NE(test::TakeLedgerSnapshot(conn()), before);
        const documents::StepResult undone = UnApproveCount(conn(), options, kUser, c.kind, orderNo);
        ASSERT_TRUE(undone.done) << undone.errorText.toStdString();
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    }
}

// A count its window would refuse is refused without a window too, with the window's message, and
// nothing is stored.
TEST_P(CountServiceTest, CountsTheWindowRefusesAreNotStored)
{
    test::addStore(conn(), QStringLiteral("W3")); // holds no goods
    struct Case {
        const char* name;
        std::function<QString()> create;
        const char* message;
    };
    const QList<Case> cases = {
        {"count without a warehouse", [&] {
             // Built by hand because count() fills in W1 by itself.
             CountRequest request;
             request.goods = {{goods(1), 5}};
             return CreateCheckCount(conn(), options, kUser, request);
         }, "【盘点仓库】不能为空！"},
        {"count without a line", [&] { return count({}); }, "单据明细不能为空！"},
        {"sheet of no whole count", [&] { return sheet(QString(), {{goods(1), 5}}); }, "【盘点单号】不能为空！"},
        {"whole count of an empty warehouse", [&] {
             // Built by hand because whole() is fixed to W1. W3 has no stock rows, so the count
             // would have no lines.
             CountRequest request;
             request.storeNo = QStringLiteral("W3");
             return CreateWholeCount(conn(), options, kUser, request);
         }, "单据明细不能为空！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Creating a count reports a refusal by throwing, whereas the approval steps return it in
        // their result.
        try {
            const QString stored = c.create();
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "stored as " << stored.toStdString();
        } catch (const std::runtime_error& refused) {
            EXPECT_EQ(QString::fromUtf8(refused.what()), QString::fromUtf8(c.message));
        }
    }
    // The whole tables are counted, headers and details alike. That works because this test stores
    // no valid count of its own.
    for (const char* table : {"CKCheck", "CKCheckDetail", "CKSaveCheck", "CKSaveCheckDetail", "CKWholeCheck", "CKWholeCheckDetail"})
        EXPECT_EQ(AccountDatabaseTest::count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

// A whole count of W1 summed from two approved sheets: a goods on both sheets takes their sum,
// goods no sheet counted are missed and counted at 0, a goods not stocked in W1 is extra.
TEST_P(CountServiceTest, WholeCountSummedFromTwoSheetsListsMissedAndExtraGoods)
{
    const QString orderNo = whole();
    EXPECT_EQ(lineCount(QStringLiteral("CKWholeCheckDetail"), orderNo), 10);
    // The sheets together give G01 4 + 5 = 9, G02 20 and G11 3.
    const QString first = sheet(orderNo, {{goods(1), 4}, {goods(2), 20}});
    const QString second = sheet(orderNo, {{goods(1), 5}, {QStringLiteral("G11"), 3}});
    for (const QString& s : {first, second})
        ASSERT_TRUE(ApproveCountSheet(conn(), options, kUser, s).done);
    // The extra goods has been stopped meanwhile: it is filled from its goods row all the same.
    conn().execute(QStringLiteral("UPDATE JBGoods SET StopFlag=1 WHERE GoodsNo='G11'"));

    data::DataSet header;
    data::DataSet lines;
    documents::OpenStoredDocument(conn(), CKWholeCheckType(), orderNo, header, lines);
    // Fills the counted quantities into the lines held in memory. The stored lines stay as they
    // are until an approval saves them.
    const SheetSummary summary = SummariseCountSheets(conn(), orderNo, QStringLiteral("W1"), lines);
    ASSERT_TRUE(summary.summed());
    // Ten stocked goods less G01 and G02 leave eight, starting with G03. The entry numbers fit the
    // places of the lines: G03 is third, and G11 was appended after the ten.
    EXPECT_EQ(summary.missed.size(), 8);
    EXPECT_EQ(summary.missed.first(), CheckListEntry(3, QStringLiteral("Goods G03")));
    EXPECT_EQ(summary.extra, QStringList{CheckListEntry(11, QStringLiteral("Goods G11"))});
    // Locating also moves the data set to G11's line, from which the next two values are read. If
    // it failed, they would come from some other goods.
    ASSERT_TRUE(lines.locate(QStringLiteral("GoodsNo"), QStringLiteral("G11")));
    EXPECT_EQ(lines.value(QStringLiteral("GoodsCode")).toString(), QStringLiteral("CG11"));
    EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("CKPrice")).toDouble(), 7.5);

    // Takes only the order number, so it sums the sheets itself and does not use the lines summed
    // above.
    const documents::StepResult approved = ApproveWholeCount(conn(), options, kUser, orderNo);
    ASSERT_TRUE(approved.done) << approved.errorText.toStdString();
    EXPECT_DOUBLE_EQ(stock(goods(1)), 9);
    EXPECT_DOUBLE_EQ(stock(goods(2)), 20);
    EXPECT_DOUBLE_EQ(stock(goods(3)), 0);
    // G11 had no stock row in W1 before, so the approval has to bring one into being.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("G11")), 3);
    EXPECT_EQ(lineCount(QStringLiteral("CKWholeCheckDetail"), orderNo), 11);
    // The stored line keeps the summed count of 9, not the difference of -1 that is posted.
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT RealQuantity FROM CKWholeCheckDetail WHERE OrderNo=? AND GoodsNo='G01'"),
                                   {orderNo}).toDouble(), 9);
}

// A whole count is approved only from sheets, and only once every sheet is approved; a refused
// approval changes nothing and says why in the screen's language.
TEST_P(CountServiceTest, WholeCountRefusedWithoutApprovedSheetsOrWithAnUnapprovedOne)
{
    const QString orderNo = whole();
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const documents::StepResult none = ApproveWholeCount(conn(), options, kUser, orderNo);
    EXPECT_FALSE(none.done);
    EXPECT_EQ(none.refusal, QString::fromUtf8("没有找到该单的盘点数录入单（方法二），请先录入盘点数据！"));
    {
        // The language applies only within these braces. The refusal further down is expected in
        // Chinese again.
        ScopedSessionLanguage english{LanguageEnglish};
        const documents::StepResult refused = ApproveWholeCount(conn(), options, kUser, orderNo);
        EXPECT_EQ(refused.refusal, QStringLiteral("No count entry (method 2) found for this document; please enter the count data first!"));
        EXPECT_EQ(refused.errorText, refused.refusal);
    }

    // With one approved sheet present, the next refusal can come only from the second sheet, which
    // is left unapproved.
    ASSERT_TRUE(ApproveCountSheet(conn(), options, kUser, sheet(orderNo, {{goods(1), 1}})).done);
    sheet(orderNo, {{goods(2), 2}});
    const documents::StepResult pending = ApproveWholeCount(conn(), options, kUser, orderNo);
    EXPECT_FALSE(pending.done);
    EXPECT_EQ(pending.refusal, QString::fromUtf8("该单的盘点数录入单（方法二）有单据未审核，请先审核！"));
    // The snapshot was taken before either sheet was entered, so this also shows that approving a
    // sheet moves no stock by itself.
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKWholeCheck WHERE OrderNo=?"), {orderNo}).toInt(), 0);
}

// A whole count is approved with the summary taken before its step, as its window shows it; the
// step sums the sheets again under its claim. A sheet approved, un-approved or entered by another
// team since the summary refuses the approval, nothing posted; summed anew, the count is approved
// with every approved sheet.
TEST_P(CountServiceTest, WholeCountRefusedWhenItsSheetsChangedSinceTheSummary)
{
    // A second connection to the same database, so the first one can learn of the other team's
    // changes only by reading them again.
    std::unique_ptr<db::Connection> other = scratch().connect();
    const auto otherSheet = [&](const QString& wholeNo, const QList<CountedGoods>& counted) {
        CountRequest request;
        request.wholeOrderNo = wholeNo;
        request.goods = counted;
        return CreateCountSheet(*other, options, QStringLiteral("Team 2"), request);
    };
    const QString changed = QString::fromUtf8("该单的盘点数录入单（方法二）在汇总后有变动，请重新审核！");
    const QString changedEnglish = QStringLiteral(
        "The count entries (method 2) of this document changed after the summary; please approve again!");
    const QString unapproved = QString::fromUtf8("该单的盘点数录入单（方法二）有单据未审核，请先审核！");
    const QString unapprovedEnglish = QStringLiteral(
        "Some count entries (method 2) of this document are not approved; please approve them first!");
    struct Case {
        const char* name;
        // Runs between the summary and the step. A fatal check inside ends only this function, not
        // the test that calls it.
        std::function<void(const QString& wholeNo, const QString& secondSheet)> meanwhile;
        QString refusal;
        QString english;
    };
    const QList<Case> cases = {
        {"a sheet of a missed goods approved",
         [&](const QString& wholeNo, const QString&) {
             // G01 was on no sheet at the summary and so was taken as missed. This sheet would
             // turn its 0 into 60.
             ASSERT_TRUE(ApproveCountSheet(*other, options, QStringLiteral("Team 2"), otherSheet(wholeNo, {{goods(1), 60}})).done);
         },
         changed, changedEnglish},
        {"a sheet of an extra goods approved",
         [&](const QString& wholeNo, const QString&) {
             // Counted at 0, G11 changes no quantity at all. The approval must still be refused,
             // because the goods was not in the summary.
             const QString extra = otherSheet(wholeNo, {{QStringLiteral("G11"), 0}});
             ASSERT_TRUE(ApproveCountSheet(*other, options, QStringLiteral("Team 2"), extra).done);
         },
         changed, changedEnglish},
        {"a sheet un-approved",
         [&](const QString&, const QString& secondSheet) {
             // The summary has changed here as well, but the refusal expected is the one for an
             // unapproved sheet, which tells the user what to do first.
             ASSERT_TRUE(UnApproveCount(*other, options, QStringLiteral("Team 2"), CKSaveCheckType(), secondSheet).done);
         },
         unapproved, unapprovedEnglish},
        {"a sheet entered and not approved",
         [&](const QString& wholeNo, const QString&) {
             otherSheet(wholeNo, {{goods(1), 60}});
         },
         unapproved, unapprovedEnglish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a whole count of its own, so sheets entered in an earlier case do not
        // belong to it.
        const QString wholeNo = whole();
        ASSERT_TRUE(ApproveCountSheet(conn(), options, kUser, sheet(wholeNo, {{goods(2), 20}})).done);
        const QString second = sheet(wholeNo, {{goods(3), 29}});
        ASSERT_TRUE(ApproveCountSheet(conn(), options, kUser, second).done);
        data::DataSet header;
        data::DataSet lines;
        documents::OpenStoredDocument(conn(), CKWholeCheckType(), wholeNo, header, lines);
        ASSERT_TRUE(SummariseCountSheets(conn(), wholeNo, QStringLiteral("W1"), lines).summed());
        // Has to come after the summary and before the step: any earlier, and the change would
        // already be part of the summary.
        c.meanwhile(wholeNo, second);

        // Taken after the other team's change, so that a difference could come only from the
        // refused step.
        const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
        // Runs the step on the data sets summed above, as a window does. ApproveWholeCount would
        // sum the sheets anew and so accept a newly approved one, as the end of this test shows.
        const documents::StepResult refused = documents::RunDocumentStep(conn(), options, kUser, CKWholeCheckType(),
                                                                         documents::StepKind::Approve, header, lines,
                                                                         CKWholeCheckType().postings.approve);
        EXPECT_FALSE(refused.done);
        EXPECT_EQ(refused.refusal, c.refusal);
        EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKWholeCheck WHERE OrderNo=?"), {wholeNo}).toInt(), 0);
        // The counted quantities were filled in memory only. One that is not null here would mean
        // the refused step had saved its lines.
        EXPECT_EQ(AccountDatabaseTest::count(
                      QStringLiteral("SELECT COUNT(*) FROM CKWholeCheckDetail WHERE OrderNo=? AND RealQuantity IS NOT NULL"), {wholeNo}),
                  0)
            << "the stored lines as they were";
        // The same header and lines go through the step a second time, so a refusal must leave
        // them fit for another try.
        ScopedSessionLanguage english{LanguageEnglish};
        EXPECT_EQ(documents::RunDocumentStep(conn(), options, kUser, CKWholeCheckType(), documents::StepKind::Approve, header, lines,
                                             CKWholeCheckType().postings.approve)
                      .refusal,
                  c.english);
    }

    // The first case's count summed anew takes the sheet approved meanwhile.
    const QString firstNo = conn().scalar(QStringLiteral("SELECT MIN(OrderNo) FROM CKWholeCheck")).toString();
    const documents::StepResult approved = ApproveWholeCount(conn(), options, kUser, firstNo);
    ASSERT_TRUE(approved.done) << approved.errorText.toStdString();
    // This count now has three approved sheets: G02 at 20, G03 at 29 and the later one with G01 at
    // 60.
    EXPECT_DOUBLE_EQ(stock(goods(1)), 60);
    EXPECT_DOUBLE_EQ(stock(goods(3)), 29);
}

// Two workstations approve one count: the second is refused and the stock moves once.
TEST_P(CountServiceTest, SecondApprovalFromAnotherConnectionIsRefused)
{
    const QString orderNo = count({{goods(7), 75}});
    std::unique_ptr<db::Connection> other = scratch().connect();
    ASSERT_TRUE(ApproveCheckCount(conn(), options, kUser, orderNo, false).done);
    const documents::StepResult again = ApproveCheckCount(*other, options, QStringLiteral("Other"), orderNo, false);
    EXPECT_FALSE(again.done);
    EXPECT_EQ(again.refusal, QString::fromUtf8("该单已审核，不能再次审核。"));
    // The count adds 5 to the 70 in stock. A second posting would show as 80.
    EXPECT_DOUBLE_EQ(stock(goods(7)), 75);
    // The refused approval must not overwrite who approved the count either.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckMan FROM CKCheck WHERE OrderNo=?"), {orderNo}).toString(), kUser);
}

// The lines a full count adds are stored by the approval itself: an approval refused by its
// postings leaves the count stored as it was, unapproved, and the stock untouched.
TEST_P(CountServiceTest, RefusedFullCountKeepsTheStoredCountAndTheStock)
{
    const QString orderNo = count({{goods(1), 0}});
    // Half of the stock leaves after the count was entered: posting its -10 would go below zero.
    conn().execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=5 WHERE StoreNo='W1' AND GoodsNo='G01'"));
    // Taken after the stock was changed by hand, so that change is not mistaken for an effect of
    // the approval.
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const documents::StepResult refused = ApproveCheckCount(conn(), options, kUser, orderNo, true);
    EXPECT_FALSE(refused.done);
    // The stored difference of -10 on a stock of 5 would give -5, and the refusal has to name the
    // goods concerned.
    EXPECT_TRUE(refused.refusal.contains(QStringLiteral("Goods G01"))) << refused.errorText.toStdString();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
    // The full count would have added nine lines. Finding one shows that they were undone together
    // with the postings.
    EXPECT_EQ(lineCount(QStringLiteral("CKCheckDetail"), orderNo), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKCheck WHERE OrderNo=?"), {orderNo}).toInt(), 0);
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT EndTime FROM CKCheck WHERE OrderNo=?"), {orderNo}).isNull());
}

// Without negative stock a count whose surplus has left the warehouse cannot be un-approved.
TEST_P(CountServiceTest, UnApprovalRefusedWhenTheSurplusHasLeft)
{
    const QString orderNo = count({{goods(1), 15}});
    ASSERT_TRUE(ApproveCheckCount(conn(), options, kUser, orderNo, false).done);
    conn().execute(QStringLiteral("UPDATE CKCurrStore SET Quantity=2 WHERE StoreNo='W1' AND GoodsNo='G01'"));
    // The approval raised the stock from 10 to 15. Taking its 5 back from the 2 that are left
    // would give -3.
    const documents::StepResult undone = UnApproveCount(conn(), options, kUser, CKCheckType(), orderNo);
    EXPECT_FALSE(undone.done);
    EXPECT_DOUBLE_EQ(stock(goods(1)), 2);
    // The count stays approved, since its difference is still contained in the stock.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CheckFlag FROM CKCheck WHERE OrderNo=?"), {orderNo}).toInt(), 1);
}

// The parameterised tests above run once for each backend supplied here; without an instantiation
// their bodies would not run.
LUMORA_INSTANTIATE_BACKENDS(CountServiceTest);

// A goods entered on a second line: the earlier counted quantity added, replaced, or the new line
// dropped.
struct RepeatCase {
    const char* name;
    RepeatChoice choice;
    QList<double> counted; // RealQuantity of the lines left, in order
    // Counted quantity less the book stock of 8, line by line with the list before it.
    QList<double> difference;
};

class RepeatedGoodsTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedGoodsTest, ResolvesTheSecondLine)
{
    data::DataSet lines;
    lines.openLocal({{QStringLiteral("GoodsNo"), data::FieldType::Text},
                     {QStringLiteral("AccountQuantity"), data::FieldType::Double},
                     {QStringLiteral("RealQuantity"), data::FieldType::Double},
                     {QStringLiteral("Quantity"), data::FieldType::Double},
                     {QStringLiteral("CKPrice"), data::FieldType::Double},
                     {QStringLiteral("CKAmount"), data::FieldType::Double},
                     {QStringLiteral("Unit"), data::FieldType::Text},
                     {QStringLiteral("UnitRate"), data::FieldType::Double},
                     {QStringLiteral("UnitQuantity"), data::FieldType::Double}});
    // The derived fields are recalculated after the inputs are set and before the line is posted.
    // The first A, counted at 3, gets the difference 3 - 8 = -5, the amount -10 and the unit
    // quantity 1.5.
    const auto add = [&](const char* goodsNo, double real) {
        lines.append();
        lines.setValue(QStringLiteral("GoodsNo"), QLatin1String(goodsNo));
        lines.setValue(QStringLiteral("AccountQuantity"), 8.0);
        lines.setValue(QStringLiteral("CKPrice"), 2.0);
        lines.setValue(QStringLiteral("Unit"), QStringLiteral("box"));
        lines.setValue(QStringLiteral("UnitRate"), 0.5);
        lines.setValue(QStringLiteral("RealQuantity"), real);
        RecalcCountLine(lines, true);
        lines.post();
    };
    add("A", 3);
    add("B", 1);
    // A and B differ, so the question must not be asked. The returned choice is there only because
    // the function needs a result.
    EXPECT_FALSE(ResolveRepeatedGoods(lines, [] {
        ADD_FAILURE() << "asked without a repeated goods";
        return RepeatChoice::Cancel;
    }));
    // Now A occurs twice, with 3 on the earlier line and 4 on the new one.
    add("A", 4);
    int asked = 0;
    EXPECT_TRUE(ResolveRepeatedGoods(lines, [&] {
        ++asked;
        return GetParam().choice;
    }));
    EXPECT_EQ(asked, 1);

    QList<double> counted;
    QList<double> difference;
    for (lines.first(); !lines.eof(); lines.next()) {
        if (lines.value(QStringLiteral("GoodsNo")).toString() != QLatin1String("A"))
            continue;
        counted << lines.value(QStringLiteral("RealQuantity")).toDouble();
        difference << lines.value(QStringLiteral("Quantity")).toDouble();
        // The amount and unit quantity have to follow the resolved count. For Accumulate, 7 gives
        // a difference of -1, an amount of -2 and 3.5 units.
        EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("CKAmount")).toDouble(), difference.last() * 2);
        EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("UnitQuantity")).toDouble(), counted.last() * 0.5);
    }
    EXPECT_EQ(counted, GetParam().counted);
    EXPECT_EQ(difference, GetParam().difference);
    // One line of A and the line of B are left whatever the choice; Cancel drops the new line and
    // keeps the earlier one.
    EXPECT_EQ(lines.recordCount(), 2);
}

// Against a book stock of 8, Accumulate gives 3 + 4 = 7 and so -1, Overwrite gives 4 and -4, and
// Cancel keeps 3 and -5. The names become part of the test names, so GoogleTest needs them unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Choices, RepeatedGoodsTest,
                         ::testing::Values(RepeatCase{"Accumulate", RepeatChoice::Accumulate, {7}, {-1}},
                                           RepeatCase{"Overwrite", RepeatChoice::Overwrite, {4}, {-4}},
                                           RepeatCase{"Cancel", RepeatChoice::Cancel, {3}, {-5}}),
                         [](const ::testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

TEST(CheckListEntryTest, NumberPaddedToSixCharactersAfterFiveSpaces)
{
    // The number is padded on the right: 3 is followed by five spaces before the name.
    EXPECT_EQ(CheckListEntry(3, QStringLiteral("Nut")), QStringLiteral("     3     Nut\r\n"));
    // Seven digits exceed the width. The number is then kept whole and the name follows without a
    // gap.
    EXPECT_EQ(CheckListEntry(1234567, QStringLiteral("Nut")), QStringLiteral("     1234567Nut\r\n"));
}

} // namespace
