/*
 * Checks how a run's balance rows become a projection of stock by day, week or month. The first
 * test needs no database: it fixes the labels and bounds of the rows for one run date. The second
 * writes balance rows for one goods, reads the opening figures back, then follows the running
 * stock from row to row. Both share the run date, which is also the date of the opening row, so
 * the rows of the two tests line up.
 */
#include <gtest/gtest.h>

#include "stock/production/planning/Projection.h"
#include "tests/stock/production/planning/PlanningFixture.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::stock::production::planning;

namespace {

// The time of day matters: it comes back in the end of the overdue row and in the opening's run
// date, so a midnight value would test less.
const QDateTime kRunDate(QDate(2027, 3, 10), QTime(10, 30));

QStringList labels(const QList<ProjectionRow>& rows)
{
    QStringList texts;
    for (const ProjectionRow& row : rows)
        texts << row.label;
    return texts;
}

// A run on 10 March: the overdue row, the run's day, then days up to 31 May, weeks ending on the
// Sundays up to the first one on or after 1 June, or months ending on 1 April, 1 May and 1 June.
TEST(ProjectionPeriodsTest, DaysWeeksAndMonthsOfARunOnTenthOfMarch)
{
    const QList<ProjectionRow> days = ProjectionPeriods(kRunDate, ProjectionPeriod::Day);
    // Overdue row and run day, then 11 to 31 March (21), April (30) and May (31): 84 rows.
    ASSERT_EQ(days.size(), 2 + 21 + 30 + 31);
    EXPECT_EQ(labels(days).mid(0, 3), (QStringList{QString::fromUtf8("已经超期"), QStringLiteral("2027-03-10"), QStringLiteral("2027-03-11")}));
    EXPECT_EQ(days.last().label, QStringLiteral("2027-05-31"));
    EXPECT_EQ(days[0].from, QDateTime(QDate(1888, 10, 10), QTime(0, 0)));
    // The overdue row ends one day before the run, at the run's own time.
    EXPECT_EQ(days[0].to, QDateTime(QDate(2027, 3, 9), QTime(10, 30)));

    const QList<ProjectionRow> weeks = ProjectionPeriods(kRunDate, ProjectionPeriod::Week);
    // mid(1) leaves out the overdue row, which the day check covers.
    EXPECT_EQ(labels(weeks).mid(1), (QStringList{QStringLiteral("2027-03-10"), QStringLiteral("2027-03-14"), QStringLiteral("2027-03-21"),
                                                 QStringLiteral("2027-03-28"), QStringLiteral("2027-04-04"), QStringLiteral("2027-04-11"),
                                                 QStringLiteral("2027-04-18"), QStringLiteral("2027-04-25"), QStringLiteral("2027-05-02"),
                                                 QStringLiteral("2027-05-09"), QStringLiteral("2027-05-16"), QStringLiteral("2027-05-23"),
                                                 QStringLiteral("2027-05-30"), QStringLiteral("2027-06-06")}));
    // The first week is short, Thursday 11 to Sunday 14 March, because the run's day has its own
    // row; full weeks start on Monday 15 March.
    EXPECT_EQ(weeks[2].from.date(), QDate(2027, 3, 11));
    EXPECT_EQ(weeks[3].from.date(), QDate(2027, 3, 15));

    const QList<ProjectionRow> months = ProjectionPeriods(kRunDate, ProjectionPeriod::Month);
    EXPECT_EQ(labels(months).mid(1),
              (QStringList{QStringLiteral("2027-03-10"), QStringLiteral("2027-04-01"), QStringLiteral("2027-05-01"), QStringLiteral("2027-06-01")}));
    // The row labelled 1 May starts on 2 April, the day after the previous label.
    EXPECT_EQ(months[3].from.date(), QDate(2027, 4, 2));
}

class ProjectionTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it must be
        // tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        test::addGoods(conn(), QStringLiteral("G1"));
        conn().execute(QStringLiteral("UPDATE JBGoods SET Model='M-1', MinStorage=7 WHERE GoodsNo='G1'"));
    }

    void balanceRow(const char* workDate, const char* orderName, int inOutFlag, double quantity, int isZhenghe = 1)
    {
        // The values bind by position, with IsZhenghe before InOutFlag, unlike the parameter
        // order. InOutFlag 0 adds to the stock and 1 takes from it.
        conn().execute(QStringLiteral("INSERT INTO SCMrpPlanBala (RunKey, GoodsNo, WorkDate, OrderName, OrderNo, IsZhenghe, InOutFlag, Quantity, IsSafe) "
                                      "VALUES ('R', 'G1', ?, ?, '', ?, ?, ?, 1)"),
                       {QString::fromLatin1(workDate), QString::fromUtf8(orderName), isZhenghe, inOutFlag, quantity});
    }
};

// Opening stock 50, sales demand 30 and later a proposal of 20: the projected stock reads 20 after
// the first and 40 after the second; other demand and receipts fall into their days, an overdue
// row into the first row, and rows of the other flag nowhere.
TEST_P(ProjectionTest, ProjectedStockCarriesOnFromTheOpeningRow)
{
    // Must run before the first insert, while the goods has no rows.
    EXPECT_TRUE(OpenProjectedStock(conn(), QStringLiteral("G1"), 1, ProjectionPeriod::Day).isEmpty()) << "no opening row";
    balanceRow("2027-03-10 10:30:00", "期初库存", 0, 50);
    balanceRow("2027-03-01 00:00:00", "加工单", 1, 4);
    balanceRow("2027-03-12 00:00:00", "销售订单", 1, 30);
    balanceRow("2027-03-19 00:00:00", "建议生产", 0, 20);
    balanceRow("2027-03-20 00:00:00", "进货订单", 0, 6);
    // Differs from the other sales row in its flag; if it were counted, 12 March would show a need
    // of 1030.
    balanceRow("2027-03-12 00:00:00", "销售订单", 1, 1000, 0);

    const ProjectionOpening opening = ReadProjectionOpening(conn(), QStringLiteral("G1"), 1);
    ASSERT_TRUE(opening.found);
    EXPECT_EQ(opening.runDate, kRunDate);
    EXPECT_EQ(opening.stock, 50);
    EXPECT_TRUE(opening.isSafe);
    EXPECT_EQ(opening.minStorage, 7);
    EXPECT_EQ(opening.model, QStringLiteral("M-1"));

    const QList<ProjectionRow> days = OpenProjectedStock(conn(), QStringLiteral("G1"), 1, ProjectionPeriod::Day);
    // Joins sales need, other need, receipts, production and projected stock. An unknown label
    // gives an empty text, so a missing row fails the comparison.
    const auto row = [&days](const QString& label) {
        for (const ProjectionRow& r : days) {
            if (r.label == label)
                return QStringLiteral("%1 %2 %3 %4 %5").arg(r.orderNeedQty).arg(r.otherNeedQty).arg(r.planReciveQty).arg(r.scQty).arg(r.projectedQty);
        }
        return QString();
    };
    // 50 - 4 = 46, then 46 - 30 = 16, 16 + 20 = 36 and 36 + 6 = 42; days without movements repeat
    // the previous stock.
    EXPECT_EQ(row(QString::fromUtf8("已经超期")), QStringLiteral("0 4 0 0 46"));
    EXPECT_EQ(row(QStringLiteral("2027-03-10")), QStringLiteral("0 0 0 0 46"));
    EXPECT_EQ(row(QStringLiteral("2027-03-12")), QStringLiteral("30 0 0 0 16"));
    EXPECT_EQ(row(QStringLiteral("2027-03-19")), QStringLiteral("0 0 0 20 36"));
    EXPECT_EQ(row(QStringLiteral("2027-03-20")), QStringLiteral("0 0 6 0 42"));
    EXPECT_EQ(days.last().projectedQty, 42);

    const QList<ProjectionRow> months = OpenProjectedStock(conn(), QStringLiteral("G1"), 1, ProjectionPeriod::Month);
    ASSERT_EQ(months.size(), 5);
    // Row 2 runs from 11 March to 1 April and gathers all three later movements: 46 - 30 + 20 + 6
    // = 42.
    EXPECT_EQ(months[2].orderNeedQty, 30);
    EXPECT_EQ(months[2].scQty, 20);
    EXPECT_EQ(months[2].projectedQty, 42);

    // The flag 0 row is a sales order, not an opening, so nothing can be projected.
    EXPECT_EQ(OpenProjectedStock(conn(), QStringLiteral("G1"), 0, ProjectionPeriod::Day).size(), 0) << "no opening row of the run";
    EXPECT_EQ(FindGoodsNo(conn(), QStringLiteral("CG1"), {}), QStringLiteral("G1"));
    EXPECT_EQ(FindGoodsNo(conn(), {}, QStringLiteral("Goods G1")), QStringLiteral("G1"));
    // When code and name are both given, both must match; above, an empty one sets no condition.
    EXPECT_EQ(FindGoodsNo(conn(), QStringLiteral("CG1"), QStringLiteral("other")), QString());
}

LUMORA_INSTANTIATE_BACKENDS(ProjectionTest);

} // namespace
