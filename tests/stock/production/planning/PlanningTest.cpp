/*
 * Runs the planning functions against a seeded account database and compares what they store, row
 * by row, with expectations written out by hand. A test seeds orders, stock, plans and bills
 * through the fixture helpers, calls the function under test and reads the tables back as rows
 * joined with "|". Three paths are covered: sales lines turned directly into plans, sales lines
 * balanced against stock and then confirmed, and plans exploded into component requirements. On
 * the second path RunConsolidation comes first, and its suggestions go to ConfirmConsolidation
 * together with the same run object and the same chosen lines.
 */
#include <gtest/gtest.h>

#include <QSqlRecord>

#include <atomic>
#include <functional>
#include <mutex>

#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "masterdata/goods/BillOfMaterials.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/ScriptedMessageService.h"
#include "stock/production/planning/Planning.h"
#include "stock/production/planning/PlanningProcedures.h"
#include "tests/stock/production/planning/PlanningFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::stock::production::planning;
using namespace lumora::test::planning;

namespace {

// The moment handed to the functions as the present, so that no result depends on the clock. It
// comes back in the expected rows: as OrderDate 2026-11-01 09:00:00 on new plans and as the day of
// the opening balance row.
const QDateTime kNow(QDate(2026, 11, 1), QTime(9, 0));

// Parameterised fixture with seven goods and a set of account options. GoogleTest builds a new
// fixture object for each test, so a test may change the options without affecting the next one.
class PlanningTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base class ends only the base SetUp, and control still
        // returns here. Without this check the seeding below would go on after a setup that did
        // not succeed.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* goods : {"G1", "G2", "P", "A", "B", "C"})
            test::addGoods(conn(), QString::fromLatin1(goods));
        // The numbering mode is only a starting value: the conversion test runs with 0 and 2 and
        // the missing-counter test with 0 and 1, each writing its own value before it calls the
        // planning functions.
        options.GetBillType = 1;
        options.OrderNoLength = 4;
        options.OrgDptNo = QStringLiteral("01");
    }

    // Returns the balance of one goods in one run, one joined string per row. The rows come in
    // BalaNo order, not by date, so a proposal dated the 5th can follow a demand dated the 6th.
    // The tests rely on this to see which demand a proposal was made for. WorkDate is cut to its
    // first ten characters, the day.
    QStringList balanceOf(const QString& runKey, const QString& goodsNo)
    {
        return rowsOf(conn(),
                      QStringLiteral("SELECT SUBSTR(WorkDate,1,10), OrderName, OrderNo, InOutFlag, Quantity, IsSafe FROM SCMrpPlanBala "
                                     "WHERE RunKey=? AND GoodsNo=? ORDER BY BalaNo"),
                      {runKey, goodsNo});
    }

    TAccountOptions options;
};

// The lines still to plan: open orders only, not planned, delivered within the range, by number
// and code when given; what is still to deliver never below 0.
TEST_P(PlanningTest, SalesLinesToPlan)
{
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-05 00:00:00"));
    // The two figures are the ordered and the delivered quantity: 10 - 4 leaves 6. The next line
    // has 7 delivered of 5, which would give -2 and must be listed as 0 rather than dropped. The
    // last one differs by its plan flag of 1 and must not be listed.
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 10, 4);
    addSalesLine(conn(), QStringLiteral("SO1"), 2, QStringLiteral("G2"), 5, 7);
    addSalesLine(conn(), QStringLiteral("SO1"), 3, QStringLiteral("G1"), 8, 0, 1);
    // Orders that must stay out of the list. The first three are kept out by their state, although
    // their date lies within the range. The last one leaves its state at the default and is
    // delivered on 1 January 2027, one day after the range ends.
    const struct {
        const char* orderNo;
        const char* delivery;
        OrderState state;
    } hidden[] = {{"SO2", "2026-11-06 00:00:00", {0, 0, 0}},
                  {"SO3", "2026-11-06 00:00:00", {1, 1, 0}},
                  {"SO4", "2026-11-06 00:00:00", {1, 0, 1}},
                  {"SO5", "2027-01-01 00:00:00", {}}};
    for (const auto& order : hidden) {
        addSalesOrder(conn(), QString::fromLatin1(order.orderNo), QString::fromLatin1(order.delivery), order.state);
        addSalesLine(conn(), QString::fromLatin1(order.orderNo), 1, QStringLiteral("G1"), 1);
    }
    // Opens the list for a fixed range of 1 November to 31 December and flattens it to strings. An
    // empty order number or goods code means no filter on that field. The arg call with several
    // strings replaces all places in one pass, so a percent sign inside a value would not be taken
    // for another place.
    const auto lines = [this](const QString& orderNo, const QString& goodsCode) {
        data::DataSet list;
        OpenSalesLinesToPlan(list, conn(), QDate(2026, 11, 1), QDate(2026, 12, 31), orderNo, goodsCode);
        QStringList rows;
        for (list.first(); !list.eof(); list.next())
            rows << QStringLiteral("%1/%2 %3 %4 %5 %6")
                        .arg(list.value(QStringLiteral("OrderNo")).toString(), list.value(QStringLiteral("SerialNo")).toString(),
                             list.value(QStringLiteral("GoodsCode")).toString(), list.value(QStringLiteral("PQuantity")).toString(),
                             list.value(QStringLiteral("FinishDate")).toString(), list.value(QStringLiteral("btSelect")).toString());
        return rows;
    };
    EXPECT_EQ(lines({}, {}), (QStringList{QStringLiteral("SO1/1 CG1 6 2026-11-05 00:00:00 0"), QStringLiteral("SO1/2 CG2 0 2026-11-05 00:00:00 0")}));
    EXPECT_EQ(lines(QStringLiteral("SO1"), QStringLiteral("CG2")), QStringList{QStringLiteral("SO1/2 CG2 0 2026-11-05 00:00:00 0")});
    // Asking for an order by its number does not get round the state check: SO2 stays hidden even
    // when it is named.
    EXPECT_EQ(lines(QStringLiteral("SO2"), {}), QStringList{});
}

// Each chosen line becomes a plan in its own transaction, numbered in either numbering mode; a line
// another workstation planned meanwhile fails alone and is reported with its reason.
TEST_P(PlanningTest, ConversionMakesOnePlanPerLineAndReportsFailures)
{
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-05 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 10);
    addSalesLine(conn(), QStringLiteral("SO1"), 2, QStringLiteral("G2"), 6);
    addSalesLine(conn(), QStringLiteral("SO1"), 3, QStringLiteral("A"), 2);
    conn().execute(QStringLiteral("UPDATE XSOrderDetail SET PlanFlag=1 WHERE SerialNo=2"));
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        conn().execute(QStringLiteral("DELETE FROM SCMPlan"));
        conn().execute(QStringLiteral("UPDATE XSOrderDetail SET PlanFlag=0 WHERE SerialNo<>2"));
        options.GetBillType = mode;
        // In each line the first figure is the quantity of the order line and the second the
        // quantity to plan. G1 has 10 and 8 and is stored with SOQuantity 10 and Quantity 8. The
        // refused line sits in the middle, so a conversion that stopped at the first failure would
        // lose the plan for A and give 1 instead of 2.
        const ConversionOutcome outcome =
            ConvertSalesLines(conn(), options, QStringLiteral("planner"),
                              {{QStringLiteral("SO1"), 1, QStringLiteral("G1"), 10, 8, QStringLiteral("2026-11-04 00:00:00")},
                               {QStringLiteral("SO1"), 2, QStringLiteral("G2"), 6, 6, QStringLiteral("2026-11-05 00:00:00")},
                               {QStringLiteral("SO1"), 3, QStringLiteral("A"), 2, 2, QStringLiteral("2026-11-06 00:00:00")}},
                              kNow);
        EXPECT_EQ(outcome.converted, 2);
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(outcome.firstReason, QString::fromUtf8("该订单明细已经转成主生产计划！"));
        EXPECT_EQ(rowsOf(conn(), QStringLiteral("SELECT GoodsNo, Quantity, SOQuantity, SaleORder, FinishDate, OrderDate, Operator, Memo, CheckFlag "
                                                "FROM SCMPlan ORDER BY GoodsNo")),
                  (QStringList{QString::fromUtf8("A|2|2|SO1|2026-11-06 00:00:00|2026-11-01 09:00:00|planner|由销售订单转主生产计划单生成|0"),
                               QString::fromUtf8("G1|8|10|SO1|2026-11-04 00:00:00|2026-11-01 09:00:00|planner|由销售订单转主生产计划单生成|0")}));
        // Two different numbers that are not empty prove that each plan drew its own, whichever
        // mode is set.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT OrderNo) FROM SCMPlan WHERE OrderNo<>''")), 2);
        // Two flags set by this conversion and the one that was set beforehand.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSOrderDetail WHERE PlanFlag=1")), 3);
    }
}

// The planning stock counts every warehouse but those whose flag is 0; a Null flag counts.
TEST_P(PlanningTest, PlanningStockLeavesOutOnlyFlagZero)
{
    addPlanningStock(conn(), QStringLiteral("W1"), 1, QStringLiteral("G1"), 30);
    addPlanningStock(conn(), QStringLiteral("W2"), 0, QStringLiteral("G1"), 100);
    addPlanningStock(conn(), QStringLiteral("W3"), QVariant(), QStringLiteral("G1"), 20);
    // 30 from W1 and 20 from W3, without the 100 of W2. The Null case matters because a plain SQL
    // comparison with 0 yields neither true nor false for Null, so a condition such as "flag <> 0"
    // would silently drop W3 and give 30.
    EXPECT_EQ(GetMrpStock(conn(), QStringLiteral("G1")), 50);
    // Goods without any stock row give 0.
    EXPECT_EQ(GetMrpStock(conn(), QStringLiteral("G2")), 0);
    conn().execute(QStringLiteral("UPDATE JBGoods SET MinStorage=15 WHERE GoodsNo='G1'"));
    EXPECT_EQ(GetSafetyStock(conn(), QStringLiteral("G1")), 15);
}

// The dated movements of a goods: each source's remainder on its date, by day with supply first;
// closed, unapproved and reversed documents and full remainders leave nothing.
TEST_P(PlanningTest, PlannedMovementsOfEverySource)
{
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-10 00:00:00"));
    // Remainders are ordered less delivered: 10 - 3 leaves a demand of 7 here, while 4 - 4 on the
    // next line leaves nothing and must not appear as a row with 0.
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 10, 3);
    addSalesLine(conn(), QStringLiteral("SO1"), 2, QStringLiteral("G1"), 4, 4);
    addSalesOrder(conn(), QStringLiteral("SO2"), QStringLiteral("2026-11-10 00:00:00"), {1, 1, 0});
    addSalesLine(conn(), QStringLiteral("SO2"), 1, QStringLiteral("G1"), 9);
    addPurchaseOrder(conn(), QStringLiteral("PO1"), QStringLiteral("2026-11-10 00:00:00"), QStringLiteral("G1"), 12, 2);
    addPurchaseOrder(conn(), QStringLiteral("PO2"), QStringLiteral("2026-11-03 00:00:00"), QStringLiteral("G1"), 5, 0, {0, 0, 0});
    // A manufacturing order counts in two ways. For the goods it makes it is a supply on its
    // finish date: MO1 makes 20 of G1, 5 are done, so 15 arrive on the 12th. For its components it
    // is a demand on its start date: MO2 needs 8 of G1, 2 are issued, so 6 leave on the 6th. MO3
    // has the same dates and quantities as MO2 but none issued, and its state flag keeps it out.
    addManuOrder(conn(), QStringLiteral("MO1"), QStringLiteral("G1"), 20, 5, QStringLiteral("2026-11-04 00:00:00"),
                 QStringLiteral("2026-11-12 00:00:00"), QStringLiteral("G2"), 9, 1);
    addManuOrder(conn(), QStringLiteral("MO2"), QStringLiteral("G2"), 6, 0, QStringLiteral("2026-11-06 00:00:00"),
                 QStringLiteral("2026-11-07 00:00:00"), QStringLiteral("G1"), 8, 2);
    addManuOrder(conn(), QStringLiteral("MO3"), QStringLiteral("G2"), 6, 0, QStringLiteral("2026-11-06 00:00:00"),
                 QStringLiteral("2026-11-07 00:00:00"), QStringLiteral("G1"), 8, 0, 1);
    // PL1 has 10 of its 30 finished and leaves 20. PL2 and PL3 have nothing finished and the same
    // date, so only their state flags can keep them out.
    addPlan(conn(), QStringLiteral("PL1"), QStringLiteral("G1"), 30, QStringLiteral("2026-11-20 00:00:00"), 10);
    addPlan(conn(), QStringLiteral("PL2"), QStringLiteral("G1"), 30, QStringLiteral("2026-11-20 00:00:00"), 0, 1, 1);
    addPlan(conn(), QStringLiteral("PL3"), QStringLiteral("G1"), 30, QStringLiteral("2026-11-20 00:00:00"), 0, 0);

    QStringList rows;
    // The run key decides which excluded sales orders are left out. No exclusion was recorded
    // under this key, so SO1 shows up.
    for (const PlannedMovement& m : PlannedMovements(conn(), QStringLiteral("G1"), QStringLiteral("run")))
        rows << QStringLiteral("%1 %2 %3 %4 %5").arg(m.workDate.left(10), m.orderName, m.orderNo).arg(m.inOutFlag).arg(m.quantity);
    // The fourth figure is the direction, 0 for supply and 1 for demand. On the 10th the purchase
    // order stands before the sales order: with supply first, a receipt can cover a demand of the
    // same day without a proposal being made for it.
    EXPECT_EQ(rows, (QStringList{QString::fromUtf8("2026-11-06 加工单 MO2 1 6"), QString::fromUtf8("2026-11-10 进货订单 PO1 0 10"),
                                 QString::fromUtf8("2026-11-10 销售订单 SO1 1 7"), QString::fromUtf8("2026-11-12 加工单 MO1 0 15"),
                                 QString::fromUtf8("2026-11-20 主生产计划 PL1 0 20")}));
}

// The worked examples: stock 50 against demands of 30 and 40 and a later receipt of 10; and
// stock 50 with safety stock 15 against a demand of 40.
TEST_P(PlanningTest, ConsolidationBalancesAgainstStock)
{
    struct Case {
        const char* name;
        bool considerSafety;
        QStringList expected;
    };
    // Both goods start with 50, but only G2 gets a safety stock. G1 serves the first example and
    // G2 the second, so the two do not disturb each other.
    addPlanningStock(conn(), QStringLiteral("W1"), 1, QStringLiteral("G1"), 50);
    addPlanningStock(conn(), QStringLiteral("W1"), 1, QStringLiteral("G2"), 50);
    conn().execute(QStringLiteral("UPDATE JBGoods SET MinStorage=15 WHERE GoodsNo='G2'"));
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-05 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 30);
    addSalesOrder(conn(), QStringLiteral("SO2"), QStringLiteral("2026-11-08 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO2"), 1, QStringLiteral("G1"), 40);
    addPurchaseOrder(conn(), QStringLiteral("PO1"), QStringLiteral("2026-11-12 00:00:00"), QStringLiteral("G1"), 10);
    addSalesOrder(conn(), QStringLiteral("SO3"), QStringLiteral("2026-11-09 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO3"), 1, QStringLiteral("G2"), 40);

    Consolidation first(conn(), QStringLiteral("run-1"));
    const QList<Suggestion> suggestions =
        RunConsolidation(first, {{QStringLiteral("SO1"), QStringLiteral("G1"), true}, {QStringLiteral("SO2"), QStringLiteral("G1"), true}}, false, kNow);
    // Traced: 50 - 30 leaves 20, and 20 - 40 falls short by 20. The proposal covers exactly those
    // 20 and is dated the 7th, one day before the demand it serves. The receipt of 10 on the 12th
    // comes too late to reduce it.
    EXPECT_EQ(balanceOf(QStringLiteral("run-1"), QStringLiteral("G1")),
              (QStringList{QString::fromUtf8("2026-11-01|期初库存||0|50|0"), QString::fromUtf8("2026-11-05|销售订单|SO1|1|30|0"),
                           QString::fromUtf8("2026-11-07|建议生产||0|20|0"), QString::fromUtf8("2026-11-08|销售订单|SO2|1|40|0"),
                           QString::fromUtf8("2026-11-12|进货订单|PO1|0|10|0")}));
    // Fatal on purpose, because the next checks index into the list.
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_EQ(suggestions[0].quantity, 20);
    EXPECT_EQ(suggestions[0].workDate, QStringLiteral("2026-11-07 00:00:00"));

    // The same demand of 40 against 50 gives no proposal without safety stock, since 10 remain.
    // With a safety stock of 15 the remaining 10 are 5 short, so 5 are proposed for the day
    // before. The last column records the run's setting on each row, the opening row included.
    const Case cases[] = {
        {"without safety stock", false, {QString::fromUtf8("2026-11-01|期初库存||0|50|0"), QString::fromUtf8("2026-11-09|销售订单|SO3|1|40|0")}},
        {"with safety stock 15",
         true,
         {QString::fromUtf8("2026-11-01|期初库存||0|50|1"), QString::fromUtf8("2026-11-08|建议生产||0|5|1"),
          QString::fromUtf8("2026-11-09|销售订单|SO3|1|40|1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same run key on purpose. The second expects only its own three rows,
        // so rows left over from the first case would make it fail.
        Consolidation run(conn(), QStringLiteral("run-2"));
        RunConsolidation(run, {{QStringLiteral("SO3"), QStringLiteral("G2"), true}}, c.considerSafety, kNow);
        EXPECT_EQ(balanceOf(QStringLiteral("run-2"), QStringLiteral("G2")), c.expected);
    }
}

// An unchosen line leaves its whole order out of the run; two runs at once keep their exclusions
// apart, and the goods of a run are listed once.
TEST_P(PlanningTest, ExclusionsBelongToTheirRun)
{
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-05 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 30);
    addSalesLine(conn(), QStringLiteral("SO1"), 2, QStringLiteral("G2"), 5);
    addSalesOrder(conn(), QStringLiteral("SO2"), QStringLiteral("2026-11-06 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO2"), 1, QStringLiteral("G1"), 10);
    addSalesLine(conn(), QStringLiteral("SO2"), 2, QStringLiteral("G1"), 1);

    // Run A leaves SO1's second line unchosen and waits before balancing; run B takes every line.
    Consolidation runA(conn(), QStringLiteral("A"));
    // Run A is driven step by step instead of through RunConsolidation, so that run B can run from
    // start to end between A's exclusion and A's balancing. If exclusions were shared, B would
    // lose SO1 or A would get it back.
    runA.PrepareMrpTemp();
    runA.AddMrpGoods(QStringLiteral("G1"));
    runA.ExcludeSalesOrder(QStringLiteral("SO1"));
    runA.AddMrpGoods(QStringLiteral("G1"));
    runA.AddMrpGoods(QStringLiteral("G1"));
    EXPECT_EQ(runA.goods(), QStringList{QStringLiteral("G1")});
    Consolidation runB(conn(), QStringLiteral("B"));
    RunConsolidation(runB,
                     {{QStringLiteral("SO1"), QStringLiteral("G1"), true},
                      {QStringLiteral("SO1"), QStringLiteral("G2"), true},
                      {QStringLiteral("SO2"), QStringLiteral("G1"), true}},
                     false, kNow);
    EXPECT_EQ(runB.goods(), (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
    {
        // The balancing step is called directly here, so the test opens and commits the
        // transaction around it.
        db::Transaction transaction(conn());
        runA.BalanceGoodsRequirement(QStringLiteral("G1"), false, kNow);
        transaction.commit();
    }
    // There is no stock, so each demand gets a proposal of its own quantity. SO1 is missing
    // although its G1 line was added, because the exclusion covers the order as a whole. The
    // second proposal, dated the 5th, follows the demand of the 6th because the rows are in BalaNo
    // order.
    EXPECT_EQ(balanceOf(QStringLiteral("A"), QStringLiteral("G1")),
              (QStringList{QString::fromUtf8("2026-11-01|期初库存||0|0|0"), QString::fromUtf8("2026-11-05|建议生产||0|10|0"),
                           QString::fromUtf8("2026-11-06|销售订单|SO2|1|10|0"), QString::fromUtf8("2026-11-05|建议生产||0|1|0"),
                           QString::fromUtf8("2026-11-06|销售订单|SO2|1|1|0")}));
    EXPECT_EQ(balanceOf(QStringLiteral("B"), QStringLiteral("G1")).size(), 7) << "SO1 and both lines of SO2, each with a proposal";
    // Only run A left something out. B took all lines it was given and so has no row here.
    EXPECT_EQ(rowsOf(conn(), QStringLiteral("SELECT RunKey, OrderNo FROM SCMrpOrder_Temp ORDER BY RunKey")), QStringList{QStringLiteral("A|SO1")});

    runA.Discard();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpOrder_Temp")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpPlanBala WHERE RunKey='A'")), 0);
    // The 7 rows for G1 and 3 for G2: opening row, proposal and demand. Discarding A must leave
    // all of them in place.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpPlanBala WHERE RunKey='B'")), 10);
}

// The confirmation makes a plan of every proposal, marks every line of the chosen goods in the
// chosen orders planned and replaces the confirmed balance of the run's goods; a run without
// proposals still marks and confirms.
TEST_P(PlanningTest, ConfirmationMakesPlansAndConfirmsTheBalance)
{
    // With 5 in stock, the G1 demands of 30 and 5 give proposals of 25 and 5, while 100 of G2
    // cover its demand of 5 without one. That puts goods with and without proposals into the same
    // confirmation.
    addPlanningStock(conn(), QStringLiteral("W1"), 1, QStringLiteral("G1"), 5);
    addPlanningStock(conn(), QStringLiteral("W1"), 1, QStringLiteral("G2"), 100);
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-05 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 30);
    addSalesLine(conn(), QStringLiteral("SO1"), 2, QStringLiteral("G1"), 5);
    addSalesLine(conn(), QStringLiteral("SO1"), 3, QStringLiteral("G2"), 5);
    // A confirmed balance of G1 from an earlier run. The new run includes G1, so its confirmation
    // must remove this row.
    conn().execute(QStringLiteral("INSERT INTO SCMrpPlanBala (RunKey, GoodsNo, WorkDate, OrderName, IsZhenghe, Quantity) "
                                  "VALUES ('old', 'G1', '2026-10-01 08:00:00', ?, 1, 99)"),
                   {QString::fromUtf8("期初库存")});

    Consolidation run(conn(), QStringLiteral("R"));
    // G1 is named once although SO1 has two lines of it. Marking goes by order and goods, so both
    // lines must end up planned.
    const QList<ChosenLine> lines{{QStringLiteral("SO1"), QStringLiteral("G1"), true}, {QStringLiteral("SO1"), QStringLiteral("G2"), true}};
    const QList<Suggestion> suggestions = RunConsolidation(run, lines, false, kNow);
    ASSERT_EQ(suggestions.size(), 2);
    const QStringList plans = ConfirmConsolidation(run, options, QStringLiteral("planner"), suggestions, lines, kNow);
    ASSERT_EQ(plans.size(), 2);
    // Sorting by plan number brings the plans back in the order of the suggestions, 25 before 5.
    // The finish date is the proposal's date, the day before delivery. SaleORder stays Null,
    // unlike in plans made by converting a single sales line.
    EXPECT_EQ(rowsOf(conn(), QStringLiteral("SELECT GoodsNo, Quantity, FinishDate, Memo, SaleORder FROM SCMPlan ORDER BY OrderNo")),
              (QStringList{QString::fromUtf8("G1|25|2026-11-04 00:00:00|由销售订单需求整合生成|null"),
                           QString::fromUtf8("G1|5|2026-11-04 00:00:00|由销售订单需求整合生成|null")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSOrderDetail WHERE PlanFlag=1")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpPlanBala WHERE RunKey='old'")), 0);
    // G1 has its opening row and two pairs of proposal and demand, which makes 5; G2 has its
    // opening row and one demand, which makes 2. The rows keep their run key and only change from
    // unconfirmed to confirmed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpPlanBala WHERE RunKey='R' AND IsZhenghe=1")), 7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpPlanBala WHERE IsZhenghe=0")), 0);
    data::DataSet left;
    // A range of more than a century and no filters, so an empty list means that no line is left
    // to plan, not that the dates missed one.
    OpenSalesLinesToPlan(left, conn(), QDate(1899, 1, 1), QDate(2036, 1, 1));
    EXPECT_EQ(left.recordCount(), 0);
}

// Two planners consolidate one approved sales line of 5,000 (page 1 on both before either
// confirms), or one consolidates while the other converts the line: the line is planned once. The
// confirmation that comes second is refused whole, with nothing of it stored, and keeps its run
// for another try.
TEST_P(PlanningTest, ALineConsolidatedTwiceIsPlannedOnce)
{
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-05 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 5000);
    const QList<ChosenLine> chosen{{QStringLiteral("SO1"), QStringLiteral("G1"), true}};
    // A connection of its own for the other planner, so that its work reaches the second planner
    // through the database and not through a shared session.
    std::unique_ptr<db::Connection> other = scratch().connect();
    struct Case {
        const char* name;
        // Called after the second planner has computed suggestions and before that planner
        // confirms them. The suggestions are therefore out of date by the time they are confirmed.
        std::function<void()> plannedMeanwhile;
    };
    const Case cases[] = {
        {"another consolidation confirmed first",
         [&] {
             Consolidation first(*other, QStringLiteral("first"));
             const QList<Suggestion> suggestions = RunConsolidation(first, chosen, false, kNow);
             EXPECT_EQ(ConfirmConsolidation(first, options, QStringLiteral("planner 1"), suggestions, chosen, kNow).size(), 1);
         }},
        {"the line converted first",
         [&] {
             EXPECT_EQ(ConvertSalesLines(
                           *other, options, QStringLiteral("planner 1"),
                           {{QStringLiteral("SO1"), 1, QStringLiteral("G1"), 5000, 5000, QStringLiteral("2026-11-04 00:00:00")}}, kNow)
                           .converted,
                       1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one database, so the plans, the balances and the flag on the line have
        // to go back to the start before each of them.
        conn().execute(QStringLiteral("DELETE FROM SCMPlan"));
        conn().execute(QStringLiteral("DELETE FROM SCMrpPlanBala"));
        conn().execute(QStringLiteral("UPDATE XSOrderDetail SET PlanFlag=0"));
        Consolidation second(conn(), QStringLiteral("second"));
        const QList<Suggestion> suggestions = RunConsolidation(second, chosen, false, kNow);
        ASSERT_EQ(suggestions.size(), 1);
        EXPECT_DOUBLE_EQ(suggestions.first().quantity, 5000);
        c.plannedMeanwhile();
        try {
            ConfirmConsolidation(second, options, QStringLiteral("planner 2"), suggestions, chosen, kNow);
            // Reached only when the confirmation went through. The failure is not fatal, so the
            // checks below still show what was stored.
            ADD_FAILURE() << "not refused";
        } catch (const documents::DocumentRefused& refused) {
            EXPECT_EQ(refused.text(), QString::fromUtf8("该订单明细已经转成主生产计划！"));
        }
        EXPECT_EQ(rowsOf(conn(), QStringLiteral("SELECT Quantity, Operator FROM SCMPlan")), QStringList{QStringLiteral("5000|planner 1")});
        // The confirmation by the first planner replaces confirmed rows of the goods only, so
        // these unconfirmed rows have to survive it as well as the refusal. With no stock, the
        // demand of 5000 needs one proposal, which gives three rows.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpPlanBala WHERE RunKey='second' AND IsZhenghe=0")), 3)
            << "the opening row, the proposal and the demand";
    }
}

// Two planners confirm consolidations of the same line at the same moment: one plan.
TEST_P(PlanningTest, ConsolidationsConfirmedAtOnceMakeOnePlan)
{
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-05 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 5000);
    const QList<ChosenLine> chosen{{QStringLiteral("SO1"), QStringLiteral("G1"), true}};
    std::atomic<int> confirmed{0};
    // The refusals are appended from two threads and QStringList does not synchronise its writers,
    // hence the lock. The counter is atomic for the same reason.
    std::mutex lock;
    QStringList refusals;
    test::Meeting meeting(2, std::chrono::seconds(5));
    test::RunWorkstations(scratch().params(), 2, [&](int w, db::Connection& c) {
        Consolidation run(c, QStringLiteral("run %1").arg(w));
        const QList<Suggestion> suggestions = RunConsolidation(run, chosen, false, kNow);
        // Holds each thread until both have their suggestions. Without it one workstation could
        // confirm before the other had read the line, and the two confirmations would no longer
        // compete.
        meeting.meet();
        try {
            ConfirmConsolidation(run, options, QStringLiteral("planner %1").arg(w), suggestions, chosen, kNow);
            ++confirmed;
        } catch (const documents::DocumentRefused& refused) {
            const std::lock_guard guard(lock);
            refusals << refused.text();
        }
    });
    // Either workstation may win, so the checks count the outcomes and do not name the planner.
    // The sum next to the number of plans also rules out a single plan with a doubled quantity.
    EXPECT_EQ(confirmed.load(), 1);
    EXPECT_EQ(refusals, QStringList{QString::fromUtf8("该订单明细已经转成主生产计划！")});
    EXPECT_EQ(rowsOf(conn(), QStringLiteral("SELECT SUM(Quantity), COUNT(*) FROM SCMPlan")), QStringList{QStringLiteral("5000|1")});
}

// The wizards store a plan as the plan kind stores one: a plan its checks refuse is refused with
// their reason and nothing of it is stored, neither the plan nor its number nor the sales line's
// flag; a confirmation is refused whole, the plans before the refused one included.
TEST_P(PlanningTest, PlansTheKindRefusesAreNotStored)
{
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-05 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 10);
    // Reads the last number of the plan counter, with Null taken as 0. Comparing it before and
    // after shows whether a refused plan used up a number, which a count of the plans alone would
    // not reveal.
    const auto counter = [this] { return conn().scalar(QStringLiteral("SELECT COALESCE(OrderNo,0) FROM JBBill WHERE BillName='SCMPlan'")).toInt(); };
    const int counterBefore = counter();
    const auto nothingStored = [&] {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSOrderDetail WHERE PlanFlag=1")), 0);
        EXPECT_EQ(counter(), counterBefore);
    };

    // Each entry breaks one rule and is otherwise valid, so the reason reported can only come from
    // that rule. The sales line itself stays at 10 in both.
    const struct {
        const char* name;
        double planQuantity;
        QString finishDate;
        QString reason;
    } lines[] = {
        {"no finish date", 10, QString(), QString::fromUtf8("【计划完工日期】不能为空！")},
        {"a quantity beyond what money holds", 1e12, QStringLiteral("2026-11-04 00:00:00"), QString::fromUtf8("【计划生产数】数值超出范围！")},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.name);
        const ConversionOutcome outcome =
            ConvertSalesLines(conn(), options, QStringLiteral("planner"),
                              {{QStringLiteral("SO1"), 1, QStringLiteral("G1"), 10, line.planQuantity, line.finishDate}}, kNow);
        EXPECT_EQ(outcome.converted, 0);
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(outcome.firstReason, line.reason);
        nothingStored();
    }

    // A sales order without a delivery date: its proposal has no date to finish by.
    addSalesOrder(conn(), QStringLiteral("SO2"), QString());
    addSalesLine(conn(), QStringLiteral("SO2"), 1, QStringLiteral("G2"), 5);
    Consolidation run(conn(), QStringLiteral("R"));
    const QList<ChosenLine> chosen{{QStringLiteral("SO1"), QStringLiteral("G1"), true}, {QStringLiteral("SO2"), QStringLiteral("G2"), true}};
    // A proposal is dated one day before its demand: the 5th gives the 4th for G1. SO2 has no
    // delivery date to count back from, so the proposal for G2 carries an empty one.
    const QList<Suggestion> suggestions = RunConsolidation(run, chosen, false, kNow);
    ASSERT_EQ(suggestions.size(), 2);
    EXPECT_EQ(suggestions[0].workDate, QStringLiteral("2026-11-04 00:00:00"));
    EXPECT_TRUE(suggestions[1].workDate.isEmpty());
    try {
        // The plan for G1 is valid and comes first in the list; the one for G2 is refused for its
        // missing date. If the plans were stored one by one, the plan for G1, its number and the
        // flag on SO1 would remain, which the checks below rule out.
        ConfirmConsolidation(run, options, QStringLiteral("planner"), suggestions, chosen, kNow);
        ADD_FAILURE() << "not refused";
    } catch (const documents::DocumentRefused& refused) {
        EXPECT_EQ(refused.text(), QString::fromUtf8("【计划完工日期】不能为空！"));
    }
    nothingStored();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpPlanBala WHERE IsZhenghe=1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpOrder_Temp")), 0) << "the run is kept for another try";
}

// A counter that gives no number refuses a plan and a requirements run with the numbering's
// sentence; nothing is asked while their transaction is open, nothing is stored.
TEST_P(PlanningTest, MissingCountersRefuseWithoutAMessage)
{
    ui::ScriptedMessageService messages;
    // Declared after the message service it is given, so it is destroyed before that service is.
    ScopedMessageService shown(messages);
    addSalesOrder(conn(), QStringLiteral("SO1"), QStringLiteral("2026-11-05 00:00:00"));
    addSalesLine(conn(), QStringLiteral("SO1"), 1, QStringLiteral("G1"), 10);
    // A plan for the requirements run to work on. It is also why the count of plans below is 1 and
    // not 0 after the refused conversion.
    addPlan(conn(), QStringLiteral("PL1"), QStringLiteral("G1"), 5, QStringLiteral("2026-11-20 00:00:00"));
    // Removes the counter of the plans and that of the requirements runs, so both calls in the
    // loop fail when they ask for a number.
    conn().execute(QStringLiteral("DELETE FROM JBBill WHERE BillName IN ('SCMPlan', 'MrpCal')"));
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        options.GetBillType = mode;
        const ConversionOutcome outcome =
            ConvertSalesLines(conn(), options, QStringLiteral("planner"),
                              {{QStringLiteral("SO1"), 1, QStringLiteral("G1"), 10, 10, QStringLiteral("2026-11-04 00:00:00")}}, kNow);
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(outcome.firstReason, QString::fromUtf8("取单号失败！"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMPlan")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSOrderDetail WHERE PlanFlag=1")), 0);
        try {
            RunMrp(conn(), options, QStringLiteral("planner"), kNow,
                   {{QStringLiteral("PL1"), QStringLiteral("G1"), 5, QStringLiteral("2026-11-20 00:00:00")}}, {});
            ADD_FAILURE() << "not refused";
        } catch (const documents::DocumentRefused& refused) {
            EXPECT_EQ(refused.text(), QString::fromUtf8("取单号失败！"));
        }
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrp")), 0);
        // The reason must arrive through the outcome or the exception only. A message box at this
        // point would keep the transaction, and with it its locks, open until somebody answered.
        EXPECT_EQ(messages.count(), 0);
    }
}

// The requirements of a run per plan and component, written out by hand: P = 2 A (loss 10 %) +
// 1 B, A = 3 C (loss 50 %), B = 1 C; plans of 10 P and 4 A.
TEST_P(PlanningTest, MrpRunComputesRequirementsPerPlanAndComponent)
{
    // The arguments are product, component, quantity per piece and loss in percent; without the
    // last there is no loss. C is used by both A and B, so one plan reaches it on two paths.
    addComponent(conn(), QStringLiteral("P"), QStringLiteral("A"), 2, 10);
    addComponent(conn(), QStringLiteral("P"), QStringLiteral("B"), 1);
    addComponent(conn(), QStringLiteral("A"), QStringLiteral("C"), 3, 50);
    addComponent(conn(), QStringLiteral("B"), QStringLiteral("C"), 1);
    // PL1 has 2 of its 12 finished and is offered with 10. PL3 is finished in full and PL4 is kept
    // out by its state, so only two plans are offered.
    addPlan(conn(), QStringLiteral("PL1"), QStringLiteral("P"), 12, QStringLiteral("2026-11-20 00:00:00"), 2);
    addPlan(conn(), QStringLiteral("PL2"), QStringLiteral("A"), 4, QStringLiteral("2026-11-25 00:00:00"));
    addPlan(conn(), QStringLiteral("PL3"), QStringLiteral("A"), 4, QStringLiteral("2026-11-25 00:00:00"), 4);
    addPlan(conn(), QStringLiteral("PL4"), QStringLiteral("A"), 4, QStringLiteral("2026-11-25 00:00:00"), 0, 1, 1);

    data::DataSet offered;
    OpenPlansForMrp(offered, conn());
    QList<PlanDemand> demands;
    for (offered.first(); !offered.eof(); offered.next())
        demands.append({offered.value(QStringLiteral("OrderNo")).toString(), offered.value(QStringLiteral("GoodsNo")).toString(),
                        offered.value(QStringLiteral("Quantity")).toDouble(), offered.value(QStringLiteral("FinishDate")).toString()});
    ASSERT_EQ(demands.size(), 2);
    EXPECT_EQ(demands[0].planNo, QStringLiteral("PL1"));
    EXPECT_EQ(demands[0].quantity, 10);

    struct Case {
        bool considerLoss;
        QStringList lines;
    };
    // Without loss, 10 P need 20 A and 10 B, and C gets 20 x 3 + 10 x 1 = 70. With loss, A becomes
    // 20 x 1.1 = 22 and C becomes 22 x 3 x 1.5 + 10 = 109, so a loss carries on into the levels
    // below. C has one line per plan, placed where it is first met, under A and before B. PL2
    // keeps its own line: 4 x 3 = 12, or 18 with loss.
    const Case cases[] = {
        {false,
         {QString::fromUtf8("1|P|10|计划生产需求|PL1|0"), QString::fromUtf8("2|A|4|计划生产需求|PL2|0"), QString::fromUtf8("3|A|20|物料需求|PL1|1"),
          QString::fromUtf8("4|C|70|物料需求|PL1|1"), QString::fromUtf8("5|B|10|物料需求|PL1|1"), QString::fromUtf8("6|C|12|物料需求|PL2|1")}},
        {true,
         {QString::fromUtf8("1|P|10|计划生产需求|PL1|0"), QString::fromUtf8("2|A|4|计划生产需求|PL2|0"), QString::fromUtf8("3|A|22|物料需求|PL1|1"),
          QString::fromUtf8("4|C|109|物料需求|PL1|1"), QString::fromUtf8("5|B|10|物料需求|PL1|1"), QString::fromUtf8("6|C|18|物料需求|PL2|1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.considerLoss);
        const QString runNo = RunMrp(conn(), options, QStringLiteral("planner"), kNow, demands, {true, c.considerLoss});
        EXPECT_EQ(rowsOf(conn(), QStringLiteral("SELECT SerialNo, GoodsNo, Quantity, OrderName, BillOrderNo, InOutFlag FROM SCMrpDetail "
                                                "WHERE OrderNo=? ORDER BY SerialNo"),
                         {runNo}),
                  c.lines);
        // The two options of the run are stored in its header. Safety stock is switched on in both
        // cases and only the loss setting changes.
        EXPECT_EQ(rowsOf(conn(), QStringLiteral("SELECT Operator, OrderDate, IsSafe, IsLoss FROM SCMrp WHERE OrderNo=?"), {runNo}),
                  QStringList{QStringLiteral("planner|2026-11-01 09:00:00|1|%1").arg(c.considerLoss ? 1 : 0)});
        // The plan's own line and its one component C. Both carry the finish date of the plan.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpDetail WHERE OrderNo=? AND BillOrderNo='PL2' AND WorkDate='2026-11-25 00:00:00'"),
                        {runNo}),
                  2);
    }
}

// A run without a plan, and a run over a bill that contains its own product, record nothing.
TEST_P(PlanningTest, MrpRunRefusals)
{
    addComponent(conn(), QStringLiteral("P"), QStringLiteral("A"), 2);
    addComponent(conn(), QStringLiteral("A"), QStringLiteral("B"), 1);
    addComponent(conn(), QStringLiteral("B"), QStringLiteral("P"), 1);
    // P needs A, A needs B and B needs P again, so following the bill would not end by itself. The
    // plan need not exist in the database, because the run is given its demands directly.
    const QList<PlanDemand> cycle{{QStringLiteral("PL1"), QStringLiteral("P"), 5, QStringLiteral("2026-11-20 00:00:00")}};
    const struct {
        const char* name;
        QList<PlanDemand> demands;
        QString message;
    } cases[] = {{"no plan", {}, QString::fromUtf8("请选择【主生产计划】")}, {"cycle", cycle, masterdata::BomCycleMessage()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            RunMrp(conn(), options, QStringLiteral("planner"), kNow, c.demands, {});
            ADD_FAILURE() << "not refused";
        } catch (const documents::DocumentRefused& refused) {
            EXPECT_EQ(refused.text(), c.message);
        }
        // Header and lines are checked separately, since a refusal that came after the header was
        // written could leave a run without lines.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrp")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SCMrpDetail")), 0);
    }
}

// A bill wider than one statement of lines: every line written once, in the components' order,
// numbered without a gap across statements, for two plans of the same product; lines added to the
// run afterwards go on from its last number.
TEST_P(PlanningTest, MrpRunWritesWideBillsAcrossStatements)
{
    constexpr int kWidth = 150;
    db::Transaction setup(conn());
    for (int n = 0; n < kWidth; ++n) {
        // Padded to three digits, W000 to W149, so that sorting by goods number gives the same
        // order as the loop.
        const QString component = QStringLiteral("W%1").arg(n, 3, 10, QLatin1Char('0'));
        test::addGoods(conn(), component);
        // Quarters are exact in binary and differ for each component, from 0.25 to 37.5.
        // Quantities can therefore be compared as text, and a line that was swapped or written
        // twice is noticed.
        addComponent(conn(), QStringLiteral("P"), component, (n + 1) / 4.0);
    }
    setup.commit();
    const QList<PlanDemand> demands{{QStringLiteral("PL1"), QStringLiteral("P"), 2, QStringLiteral("2026-11-20 00:00:00")},
                                    {QStringLiteral("PL2"), QStringLiteral("P"), 3, QStringLiteral("2026-11-22 00:00:00")}};
    const QString runNo = RunMrp(conn(), options, QStringLiteral("planner"), kNow, demands, {});
    QStringList expected{QString::fromUtf8("1|P|2|计划生产需求|PL1|0|2026-11-20 00:00:00"),
                         QString::fromUtf8("2|P|3|计划生产需求|PL2|0|2026-11-22 00:00:00")};
    // The serial number is taken from the size of the list before the row is added. The two plan
    // lines hold 1 and 2, so W000 of PL1 gets 3 with 0.25 x 2 = 0.5, and W149 of PL2 gets 302 with
    // 37.5 x 3 = 112.5. All components of the first plan come before those of the second.
    for (const PlanDemand& demand : demands)
        for (int n = 0; n < kWidth; ++n)
            expected << QString::fromUtf8("%1|W%2|%3|物料需求|%4|1|%5")
                            .arg(expected.size() + 1)
                            .arg(n, 3, 10, QLatin1Char('0'))
                            .arg((n + 1) / 4.0 * demand.quantity)
                            .arg(demand.planNo, demand.finishDate);
    const QString lines = QStringLiteral("SELECT SerialNo, GoodsNo, Quantity, OrderName, BillOrderNo, InOutFlag, WorkDate FROM SCMrpDetail "
                                         "WHERE OrderNo=? ORDER BY SerialNo");
    EXPECT_EQ(rowsOf(conn(), lines, {runNo}), expected);

    // The lines are added inside a transaction opened by the caller. The new line must get 303: a
    // count that started again at 1 would collide with the plan line already there.
    db::Transaction more(conn());
    AddMrpLines(conn(), runNo, QStringLiteral("X"), 0, {{QStringLiteral("PL3"), QStringLiteral("2026-11-30 00:00:00"), 1.5, QStringLiteral("A")}});
    more.commit();
    EXPECT_EQ(rowsOf(conn(), lines, {runNo}).constLast(), QStringLiteral("%1|A|1.5|X|PL3|0|2026-11-30 00:00:00").arg(expected.size() + 1));
}

// Tests written with TEST_P run only once they are instantiated with parameters; this line does
// that for the database backends.
LUMORA_INSTANTIATE_BACKENDS(PlanningTest);

} // namespace
