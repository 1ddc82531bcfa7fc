/*
 * Checks the retail data layer without windows: the query behind the shift log, and the rows the
 * front end writes for tickets and card payments. The fixture writes three shifts through
 * PosFrontEnd, whose shops, cashiers and times are chosen so that each filter case picks a
 * recognisable set of numbers. Expected amounts are compared as stored rows, after reading them
 * back from the database.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "backoffice/retail/tickets/PosFrontEnd.h"
#include "backoffice/retail/tickets/Tickets.h"
#include "platform/db/Posting.h"
#include "tests/backoffice/retail/RetailFixture.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;
using namespace lumora::retail;

namespace {

class TicketsTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::CreateRetailMasters(conn());
        // The stored name is O'Hara 50%_off; the doubled quote is SQL escaping. It holds a quote
        // and both LIKE wildcards, which the filter cases then search for.
        conn().execute(QStringLiteral("INSERT INTO QTShop (ShopNo, ShopCode, ShopNAme) VALUES ('P2', 'P2', 'O''Hara 50%_off')"));
        conn().execute(QStringLiteral("INSERT INTO QTCashier (CashierNo, CashierCode, CashierName) VALUES ('K1', '01', 'Chen Jing'), "
                                      "('K2', '02', 'Wu Lei')"));
        PosFrontEnd front(conn());
        const struct {
            const char* no;
            const char* shop;
            const char* on;
            const char* over;
            double sale;
            // S2 starts on 3 November and is handed over on the 4th, after midnight. Only this
            // shift has different days at its two ends, which is what tells the two date ranges
            // apart.
            const char* cashier;
        } shifts[] = {{"S1", "P1", "2026-11-02 08:00:00", "2026-11-02 20:00:00", 100, "K1"},
                      {"S2", "P2", "2026-11-03 08:00:00", "2026-11-04 02:00:00", 200, "K2"},
                      {"S3", "P1", "2026-11-04 08:00:00", "2026-11-04 20:00:00", 300, "K1"}};
        for (const auto& s : shifts) {
            PosShift shift;
            shift.orderNo = QLatin1String(s.no);
            shift.shopNo = QLatin1String(s.shop);
            shift.cashierNo = QLatin1String(s.cashier);
            shift.onTime = QDateTime::fromString(QLatin1String(s.on), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            shift.overTime = QDateTime::fromString(QLatin1String(s.over), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            shift.saleAmount = Currency::fromDouble(s.sale);
            shift.cashAmount = Currency::fromDouble(s.sale);
            front.WriteShift(shift);
        }
    }

    // Returns the order numbers the filter lets through. ShiftLogSql puts the values to bind into
    // the list while it builds the text, so it must run before exec(). The added ORDER BY makes
    // the result comparable with a fixed list.
    QStringList shifts(const ShiftLogFilter& filter)
    {
        QVariantList values;
        const QString sql = ShiftLogSql(conn(), filter, values) + QStringLiteral(" ORDER BY a.OrderNo");
        QStringList numbers;
        QSqlQuery rows = conn().exec(sql, values);
        while (rows.next())
            numbers << rows.value(QStringLiteral("OrderNo")).toString();
        return numbers;
    }
};

// The two date ranges apply independently and only with both days; shop texts match literally,
// quotes and wildcards included; cashier texts match the cashier's name.
TEST_P(TicketsTest, ShiftLogFilters)
{
    const QDate d2(2026, 11, 2), d3(2026, 11, 3), d4(2026, 11, 4);
    struct Case {
        const char* name;
        ShiftLogFilter filter;
        QStringList expected;
    };
    // In "both ranges" the starts on 2 and 3 November give S1 and S2, the hand-overs on the 4th
    // give S2 and S3, and only S2 meets both. A lone "%" would match all three shops' shifts if it
    // worked as a wildcard. In the last case "hara" gives S2 and "jing" gives S1 and S3, so
    // nothing is left. The mixed case of JING and hara shows that case is ignored.
    const Case cases[] = {
        {"nothing", {}, {"S1", "S2", "S3"}},
        {"on-shift range", {d3, d4, {}, {}, {}, {}}, {"S2", "S3"}},
        {"begin day alone", {d3, {}, {}, {}, {}, {}}, {"S1", "S2", "S3"}},
        {"hand-over range alone", {{}, {}, d4, d4, {}, {}}, {"S2", "S3"}},
        {"both ranges", {d2, d3, d4, d4, {}, {}}, {"S2"}},
        {"shop part", {{}, {}, {}, {}, QStringLiteral("corner"), {}}, {"S1", "S3"}},
        {"quote", {{}, {}, {}, {}, QStringLiteral("O'Hara"), {}}, {"S2"}},
        {"percent literally", {{}, {}, {}, {}, QStringLiteral("50%_"), {}}, {"S2"}},
        {"percent alone", {{}, {}, {}, {}, QStringLiteral("%"), {}}, {"S2"}},
        {"cashier part", {{}, {}, {}, {}, {}, QStringLiteral("JING")}, {"S1", "S3"}},
        {"shop and cashier", {{}, {}, {}, {}, QStringLiteral("hara"), QStringLiteral("jing")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shifts(c.filter), c.expected);
    }
}

// The front end's ticket: amounts from its lines, the money taken after the rounding-off, cash
// by default; a card payment moves the card's figures by adding.
TEST_P(TicketsTest, FrontEndWritesTicketsAndCardPayments)
{
    PosFrontEnd front(conn());
    // The lines give 3 x 10.35 - 1 x 4 = 27.05. Less the rounding-off of 0.05, 27 is to be paid;
    // 10 of it goes on the card and the remaining 17 is booked as cash.
    PosTicket ticket = test::Ticket(QStringLiteral("T1"), QStringLiteral("2026-11-02 10:00:00"), QStringLiteral("W1"), QString(),
                                    {test::TicketLine(QStringLiteral("G1"), 3, 10.35), test::TicketLine(QStringLiteral("G2"), -1, 4)}, 0.05);
    ticket.cardAmount = Currency::fromDouble(10);
    // The returned amount is the sum of the lines before the rounding-off, not the 27 actually
    // taken.
    EXPECT_EQ(front.WriteTicket(ticket).toString(2), QStringLiteral("27.05"));
    EXPECT_EQ(test::TableRows(conn(), QStringLiteral("SELECT EmployeeNo, Amount, RealAmount, AdjustAmount, CashAmount, CardAmount, TotalFlag FROM QTSaleORder")),
              QStringList{"employeeno=Null amount=27.05 realamount=27 adjustamount=0.05 cashamount=17 cardamount=10 totalflag=Null"});
    conn().execute(QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, Amount) VALUES ('C1', '8001', 100)"));
    // Two payments in a row show that the figures add up instead of being replaced: the balance
    // goes 100, 90, 87.5, the count reaches 2 and the total 12.5.
    front.PayByCard(QStringLiteral("8001"), Currency::fromDouble(10));
    front.PayByCard(QStringLiteral("8001"), Currency::fromDouble(2.5));
    EXPECT_EQ(test::TableRows(conn(), QStringLiteral("SELECT Amount, TotalSaleCount, TotalSaleAmount FROM QTCards")),
              QStringList{"amount=87.5 totalsalecount=2 totalsaleamount=12.5"});
    // No card has this code, and the payment must fail with an exception instead of passing
    // without a booking.
    EXPECT_THROW(front.PayByCard(QStringLiteral("9999"), Currency::fromDouble(1)), db::ConcurrentChange);
}

} // namespace

LUMORA_INSTANTIATE_BACKENDS(TicketsTest);
