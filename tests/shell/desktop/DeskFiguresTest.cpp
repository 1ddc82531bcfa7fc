/*
 * Tests the figures behind the start page, in two halves. The first works on plain values: next
 * birthdays, the scale of the turnover chart and the lines of the summary. The second fills an
 * account database on each backend and reads the same kinds of figures from it: sales and receipts
 * of a range, daily sales, pending documents, memos, notices and birthday cards. The halves meet
 * where figures read from the database go on into the pure functions, as when cards that were read
 * are passed to BirthdaysAhead().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shell/desktop/DeskFigures.h"
#include "tests/shell/desktop/DeskFixture.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// --- Birthdays, by next occurrence ---

struct BirthdayCase {
    // Becomes part of the test's name, so GoogleTest requires it to be unique and made of letters,
    // digits and underscores.
    const char* name;
    // An invalid date stands for a card without a birthday: there is no next one and it is never
    // listed, however many days ahead are asked for.
    QDate birth;
    QDate today;
    int daysAhead;
    QDate next;  // the next birthday from today on
    bool listed; // within daysAhead of today
};

class Birthdays : public ::testing::TestWithParam<BirthdayCase> {};

TEST_P(Birthdays, FallDueByTheirNextOccurrence)
{
    const BirthdayCase& c = GetParam();
    EXPECT_EQ(NextBirthday(c.birth, c.today), c.next);
    // The list holds a single card, so the result has one entry or none.
    const QList<BirthdayCard> due = BirthdaysAhead({{QStringLiteral("C-1"), QStringLiteral("Holder"), c.birth}}, c.today, c.daysAhead);
    EXPECT_EQ(due.size(), c.listed ? 1 : 0);
}

// Both ends of the window count: from 20 November with 7 days ahead, the 27th is listed and the
// 28th is not, and with 0 days only today is. A birthday on 29 February falls on the 28th in a
// common year, so on 1 March 2027 it is already past and the next one is 29 February 2028.
INSTANTIATE_TEST_SUITE_P(
    Cases, Birthdays,
    ::testing::Values(BirthdayCase{"Today", {1990, 11, 20}, {2026, 11, 20}, 7, {2026, 11, 20}, true},
                      BirthdayCase{"Yesterday", {1990, 11, 19}, {2026, 11, 20}, 7, {2027, 11, 19}, false},
                      BirthdayCase{"TodayWithNoDaysAhead", {1990, 11, 20}, {2026, 11, 20}, 0, {2026, 11, 20}, true},
                      BirthdayCase{"TomorrowWithNoDaysAhead", {1990, 11, 21}, {2026, 11, 20}, 0, {2026, 11, 21}, false},
                      BirthdayCase{"LastDayAhead", {1990, 11, 27}, {2026, 11, 20}, 7, {2026, 11, 27}, true},
                      BirthdayCase{"OneDayTooFar", {1990, 11, 28}, {2026, 11, 20}, 7, {2026, 11, 28}, false},
                      BirthdayCase{"LeapDayOn28FebruaryOfACommonYear", {1992, 2, 29}, {2027, 2, 28}, 0, {2027, 2, 28}, true},
                      BirthdayCase{"LeapDayPastOn1March", {1992, 2, 29}, {2027, 3, 1}, 0, {2028, 2, 29}, false},
                      BirthdayCase{"LeapDayOfALeapYear", {1992, 2, 29}, {2028, 2, 28}, 1, {2028, 2, 29}, true},
                      BirthdayCase{"LeapDayAheadFromJanuary", {1992, 2, 29}, {2027, 2, 20}, 8, {2027, 2, 28}, true},
                      BirthdayCase{"AcrossTheYearEnd", {1990, 1, 2}, {2026, 12, 30}, 5, {2027, 1, 2}, true},
                      BirthdayCase{"AcrossTheYearEndTooFar", {1990, 1, 10}, {2026, 12, 30}, 5, {2027, 1, 10}, false},
                      BirthdayCase{"NoBirthday", QDate(), {2026, 11, 20}, 365, QDate(), false}),
    [](const ::testing::TestParamInfo<BirthdayCase>& info) { return std::string(info.param.name); });

TEST(BirthdaysDue, NearestFirst)
{
    // The window runs over the year end, from 30 December to 2 January. The cards are 0, 1 and 2
    // days away, and the one in June is outside.
    const QDate today(2026, 12, 30);
    // The input order, the codes and the birth years all differ from the expected order. Sorting
    // by month and day would be wrong too, as it would put 1 January before 30 December.
    const QList<BirthdayCard> due = BirthdaysAhead({{QStringLiteral("C-3"), QStringLiteral("Jan"), QDate(1980, 1, 1)},
                                                    {QStringLiteral("C-2"), QStringLiteral("Today"), QDate(1985, 12, 30)},
                                                    {QStringLiteral("C-1"), QStringLiteral("Far"), QDate(1985, 6, 1)},
                                                    {QStringLiteral("C-0"), QStringLiteral("Eve"), QDate(1999, 12, 31)}},
                                                   today, 3);
    QStringList codes;
    for (const BirthdayCard& card : due)
        codes << card.CardsCode;
    EXPECT_EQ(codes, QStringList({QStringLiteral("C-2"), QStringLiteral("C-0"), QStringLiteral("C-3")}));
}

// --- The summary's lines ---

// The chart's axis labels are whole and distinct (an empty week read "1, 1, 1, 0, 0") and the
// highest point keeps room for its label.
TEST(TurnoverAxis, WholeDistinctTicksAroundThePoints)
{
    // The top leaves 15 percent of room and is rounded up to a whole step: 273.6 * 1.15 = 314.64
    // gives 400 at a step of 100, and 1220.51 * 1.15 = 1403.59 gives 1500 at a step of 500. A
    // negative lowest point is rounded down the same way, from -10.5 to -100.
    const struct {
        double lowest, highest;
        double min, max;
        int ticks;
    } cases[] = {
        {0, 0, 0, 5, 6},             // no sales
        {0, 0.2, 0, 1, 2},           // a small day
        {0, 3, 0, 4, 5},             // 3.45 rounded up to whole steps
        {0, 273.6, 0, 400, 5},        // step 100
        {-10.5, 273.6, -100, 400, 6}, // a day of returns below zero
        {0, 1220.51, 0, 1500, 4},    // step 500
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        const shell::ChartAxis axis = shell::TurnoverAxis(c.lowest, c.highest);
        EXPECT_EQ(axis.min, c.min);
        EXPECT_EQ(axis.max, c.max);
        EXPECT_EQ(axis.tickCount, c.ticks);
        // The ticks include both ends, so there is one step fewer than ticks: from -100 to 400
        // with 6 ticks is 500 / 5 = 100.
        const double step = (axis.max - axis.min) / (axis.tickCount - 1);
        // A whole step of at least 1 keeps two neighbouring labels from being rounded to the same
        // number.
        EXPECT_GE(step, 1.0);
        EXPECT_EQ(step, std::round(step));
        EXPECT_GE(axis.max, c.highest * 1.15);
    }
}

TEST(SummaryLines, RetailLinesOnlyWhileTheRetailMenuIsShownAndTicketsAreRead)
{
    OperationsFigures figures;
    figures.retail = true;
    figures.HSaleQty = 12.5;
    figures.HSaleAmount = Currency::fromDouble(1234.5);
    const QStringList wholesale = {QStringLiteral("销售总件数"), QStringLiteral("销售退货件数"), QStringLiteral("销售总金额"),
                                   QStringLiteral("销售现金收款金额"), QStringLiteral("销售银行卡收款金额")};
    const auto captions = [](const QList<SummaryLine>& lines) {
        QStringList out;
        for (const SummaryLine& line : lines)
            out << line.caption;
        return out;
    };
    // The figures do hold retail values here, but with the second argument false only the five
    // wholesale lines appear.
    EXPECT_EQ(captions(OperationsLines(figures, false)), wholesale);
    const QList<SummaryLine> all = OperationsLines(figures, true);
    // Eight retail lines come first and the five wholesale lines follow, so the wholesale part
    // starts at index 8.
    ASSERT_EQ(all.size(), 13);
    EXPECT_EQ(all.first().caption, QStringLiteral("一共有零售店"));
    EXPECT_EQ(captions(all.mid(8)), wholesale);
    // Quantities are shown without padding, while amounts have two decimals: 12.5 stays "12.5" and
    // 1234.5 becomes "1234.50".
    EXPECT_EQ(all[8].value, QStringLiteral("12.5"));
    EXPECT_EQ(all[10].value, QStringLiteral("1234.50"));
    // The other condition alone is not enough either: with the menu shown but no tickets read, the
    // retail lines are left out.
    figures.retail = false;
    EXPECT_EQ(captions(OperationsLines(figures, true)), wholesale);
}

// --- Figures read from the account set, on both engines ---

class DeskFigures : public test::AccountDatabaseTest {};

TEST_P(DeskFigures, OperationsOfTheRange)
{
    test::desk::addRangeFigures(conn());
    const OperationsFigures f = Operations(conn(), test::desk::rangeStart, test::desk::rangeEnd);
    ASSERT_TRUE(f.retail);
    EXPECT_EQ(f.ShopQty, 2);
    EXPECT_DOUBLE_EQ(f.QSaleQty, 7);
    EXPECT_DOUBLE_EQ(f.QSaleOutQty, 1);
    // The four kinds of payment below add up to this amount: 30.00 + 10.00 + 5.00 + 12.00 = 57.00.
    EXPECT_EQ(f.QSaleAmount.toString(), QStringLiteral("57.00"));
    EXPECT_EQ(f.QCashAmount.toString(), QStringLiteral("30.00"));
    EXPECT_EQ(f.QCardAmount.toString(), QStringLiteral("10.00"));
    EXPECT_EQ(f.QBankCardAmount.toString(), QStringLiteral("5.00"));
    EXPECT_EQ(f.QOrtherAmount.toString(), QStringLiteral("12.00"));
    // Approved deliveries of C1 in the range: D1, D6 and its reversal D7; the return D4.
    EXPECT_DOUBLE_EQ(f.HSaleQty, 15);
    EXPECT_DOUBLE_EQ(f.HSaleOutQty, 3);
    EXPECT_EQ(f.HSaleAmount.toString(), QStringLiteral("100.00"));
    // Approved receipts of C1: R1 into cash; R2 into the bank, R3 into an account of a bank sub-type.
    EXPECT_EQ(f.HCashAmount.toString(), QStringLiteral("40.00"));
    // Receipts are counted on their own and need not match the deliveries: 40.00 + 65.00 = 105.00
    // stands against 100.00 delivered.
    EXPECT_EQ(f.HBankCardAmount.toString(), QStringLiteral("65.00"));
}

TEST_P(DeskFigures, WithoutTicketTablesTheRetailFiguresAreLeftOut)
{
    test::desk::addRangeFigures(conn());
    test::desk::dropIfThere(conn(), QStringLiteral("QTSaleORderDetail"));
    test::desk::dropIfThere(conn(), QStringLiteral("QTSaleORder"));
    const OperationsFigures f = Operations(conn(), test::desk::rangeStart, test::desk::rangeEnd);
    // Missing ticket tables are not an error: the flag is off, the retail figures stay zero and
    // the wholesale ones are still read.
    EXPECT_FALSE(f.retail);
    EXPECT_EQ(f.ShopQty, 0);
    EXPECT_EQ(f.QSaleAmount.units(), 0);
    EXPECT_EQ(f.HSaleAmount.toString(), QStringLiteral("100.00"));
    // The menu is passed as shown, yet only the five wholesale lines come out, because the figures
    // themselves say that no tickets were read.
    EXPECT_EQ(OperationsLines(f, true).size(), 5);
}

// One point a day that has delivery headers, whatever their state, days ascending; a sales return
// takes its amount off its day.
TEST_P(DeskFigures, DailySalesOfThreeDaysAreThreePoints)
{
    test::desk::addPartners(conn());
    // M1 lies one second before the range and M6 at the midnight after its last day; their amounts
    // of 1000 would stand out if either slipped in. M5, at 23:00 on the last day, must count
    // although the end is given as a date. M3 and M5 have a check flag of 0 and count as well.
    const struct {
        const char* orderNo;
        const char* date;
        int checkFlag;
        double amount;
    } headers[] = {{"M1", "2024-02-29 23:59:59", 1, 1000}, {"M2", "2024-03-01 08:00:00", 1, 10}, {"M3", "2024-03-01 17:00:00", 0, 5},
                   {"M4", "2024-03-07 12:00:00", 1, 20},   {"M5", "2024-03-15 23:00:00", 0, 7}, {"M6", "2024-03-16 00:00:00", 1, 1000}};
    for (const auto& h : headers)
        test::desk::addDelivery(conn(), QString::fromLatin1(h.orderNo), QString::fromLatin1(h.date), QStringLiteral("C1"), 1, h.checkFlag,
                                h.amount, 1);
    // The sales return, marked by a 2 where the deliveries above pass 1. It falls on the day of M4
    // and leaves 20 - 8 = 12 for it.
    test::desk::addDelivery(conn(), QStringLiteral("M7"), QStringLiteral("2024-03-07 15:00:00"), QStringLiteral("C1"), 2, 1, 8, 1);
    const QList<DailySale> days = DailySales(conn(), QDate(2024, 3, 1), QDate(2024, 3, 15));
    // The range covers fifteen days, but days without a header get no point, not one of zero.
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].OrderDate, QStringLiteral("2024-03-01"));
    EXPECT_EQ(days[0].Amount.toString(), QStringLiteral("15.00"));
    EXPECT_EQ(days[1].OrderDate, QStringLiteral("2024-03-07"));
    EXPECT_EQ(days[1].Amount.toString(), QStringLiteral("12.00"));
    EXPECT_EQ(days[2].OrderDate, QStringLiteral("2024-03-15"));
    EXPECT_EQ(days[2].Amount.toString(), QStringLiteral("7.00"));
}

// Pending documents by kind, largest count first; memos of the operator not done; notices of the
// range.
TEST_P(DeskFigures, PendingDocumentsMemosAndNoticesOfTheRange)
{
    test::desk::addRangeFigures(conn());
    QList<PendingCount> pending = PendingDocuments(conn(), test::desk::rangeStart, test::desk::rangeEnd);
    // D2 and R5, one each: kinds of equal count in the order of their names.
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].OrderType, QStringLiteral("销售发货出库单"));
    EXPECT_EQ(pending[0].OrderCount, 1);
    EXPECT_EQ(pending[1].OrderType, QStringLiteral("销售收款单"));
    // A NULL check flag counts as pending just like 0, so O1 and O2 are counted and O3 is not.
    // With 2 documents this kind moves ahead of the two kinds that have 1 each.
    test::desk::run(conn(), QStringLiteral("INSERT INTO XSOrder (OrderNo, OrderDate, ClientNo, CheckFlag) VALUES "
                                           "('O1', '2026-11-06 00:00:00', 'C1', 0), ('O2', '2026-11-07 00:00:00', 'C1', NULL), "
                                           "('O3', '2026-11-08 00:00:00', 'C1', 1)"));
    pending = PendingDocuments(conn(), test::desk::rangeStart, test::desk::rangeEnd);
    ASSERT_EQ(pending.size(), 3);
    EXPECT_EQ(pending[0].OrderType, QStringLiteral("销售订单"));
    EXPECT_EQ(pending[0].OrderCount, 2);

    // M2 is done, M3 belongs to another operator and M4 was written before the range. M5 stays in:
    // NULL in ExcuteFlag means not done, and a memo written late on 20 November is still within
    // the range.
    test::desk::run(conn(), QStringLiteral("INSERT INTO FZMemory (FZMemoryNo, UserNo, MemoryDate, ExcutDate, MemoryContent, ExcuteFlag) VALUES "
                                           "('M1', '001', '2026-11-10 09:00:00', '2026-11-25 00:00:00', 'call back', 0), "
                                           "('M2', '001', '2026-11-11 09:00:00', '2026-11-12 00:00:00', 'done', 1), "
                                           "('M3', '002', '2026-11-11 09:00:00', '2026-11-12 00:00:00', 'not mine', 0), "
                                           "('M4', '001', '2026-11-01 09:00:00', '2026-11-12 00:00:00', 'older', NULL), "
                                           "('M5', '001', '2026-11-20 23:00:00', '2026-11-21 00:00:00', 'late', NULL)"));
    const QList<MemoLine> memos = OpenMemos(conn(), QStringLiteral("001"), test::desk::rangeStart, test::desk::rangeEnd);
    ASSERT_EQ(memos.size(), 2);
    EXPECT_EQ(memos[0].FZMemoryNo, QStringLiteral("M5"));
    // The due date is given as a date alone, without the time stored with it.
    EXPECT_EQ(memos[0].ExcutDate, QStringLiteral("2026-11-21"));
    EXPECT_EQ(memos[1].FZMemoryNo, QStringLiteral("M1"));
    EXPECT_EQ(memos[1].MemoryContent, QStringLiteral("call back"));

    // N3 is older than the range. Of the others the later notice comes first, and the blanks
    // around the name in N1 are trimmed on reading.
    test::desk::run(conn(), QStringLiteral("INSERT INTO FZAffiche (AfficheNo, AfficheDate, AfficheMan, AfficheSubject) VALUES "
                                           "('N1', '2026-11-06 00:00:00', ' Wang ', 'Stock count on Friday'), "
                                           "('N2', '2026-11-19 00:00:00', 'Li', 'Holiday'), "
                                           "('N3', '2026-10-01 00:00:00', 'Li', 'Old')"));
    const QList<NoticeLine> notices = Notices(conn(), test::desk::rangeStart, test::desk::rangeEnd);
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].AfficheNo, QStringLiteral("N2"));
    EXPECT_EQ(notices[1].AfficheMan, QStringLiteral("Wang"));
}

// A card born on 29 February is read like any other; cards without a readable birthday are not.
TEST_P(DeskFigures, BirthdayCardsAreReadWhereTheCardTableExists)
{
    // Two ways of having no birthday: K2 holds NULL and K3 an empty text. Both are left out, so
    // only K1 is read.
    test::desk::run(conn(), QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, HolderNAme, BirhtDate) VALUES "
                                           "('K1', 'C-1', 'Leap', '1992-02-29 00:00:00'), ('K2', 'C-2', 'None', NULL), "
                                           "('K3', 'C-3', 'Blank', '')"));
    const QList<BirthdayCard> cards = ReadBirthdayCards(conn());
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].BirhtDate, QDate(1992, 2, 29));
    // The card that was read goes on into the birthday rule: in 2027, a common year, it is due on
    // 28 February even with no days ahead.
    EXPECT_EQ(BirthdaysAhead(cards, QDate(2027, 2, 28), 0).size(), 1);
    // Without the card table the result is an empty list, so an account set that lacks it can
    // still be asked.
    test::desk::dropIfThere(conn(), QStringLiteral("QTCards"));
    EXPECT_TRUE(ReadBirthdayCards(conn()).isEmpty());
}

// Covers only the tests that need a database; the birthday cases have their own instantiation
// above, and the plain tests need none.
LUMORA_INSTANTIATE_BACKENDS(DeskFigures);

} // namespace
