/*
 * Fills the counters of a demonstration database with one fixed week of tickets, card payments,
 * points and shifts. The helpers first read the shops with their cashiers and four well-stocked
 * goods; AddDemoRetailWeek then walks the days, writes each shop's tickets through PosFrontEnd,
 * adds them up into that shop's shift and runs the day-end once the day's shops are done. Goods,
 * quantities and cashiers follow from the day and the ticket index, not from chance, so equal
 * master data gives equal tickets. The warehouse stock must be in place beforehand.
 */
#include "backoffice/retail/demo/RetailDemo.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>
#include <stdexcept>

#include "backoffice/retail/dayend/RetailDayEnd.h"
#include "backoffice/retail/tickets/PosFrontEnd.h"
#include "platform/db/Connection.h"

namespace lumora::retail {

namespace {

struct DemoGoods {
    QString goodsNo;
    // Price of one unit before any discount, from JBGoods.SRefPrice.
    double price = 0;
};

// Kept in ShopCode order, which matters because the week gives the first and the second shop
// different special cases.
struct DemoShop {
    QString shopNo;
    QString storeNo;
    QStringList cashiers;
    // Exactly four once demoShops returns: the query stops at four and fewer are refused.
    QList<DemoGoods> goods;
};

// The shop's warehouse's best-stocked goods with their retail price, in one order on every build.
QList<DemoGoods> stockedGoods(db::Connection& c, const QString& storeNo)
{
    // Goods without a retail price drop out, since a comparison with NULL is not true, while a
    // missing cost counts as 0. The goods key breaks ties between equal stocks, so the same four
    // come back in the same order.
    QSqlQuery rows = c.exec(QStringLiteral("SELECT s.GoodsNo, COALESCE(g.SRefPrice,0) FROM CKCurrStore s JOIN JBGoods g ON g.GoodsNo=s.GoodsNo "
                                           "WHERE s.StoreNo=? AND s.Quantity>=40 AND g.SRefPrice>COALESCE(g.CostPrice,0) "
                                           "ORDER BY s.Quantity DESC, s.GoodsNo LIMIT 4"),
                            {storeNo});
    QList<DemoGoods> goods;
    while (rows.next())
        goods.append({rows.value(0).toString(), rows.value(1).toDouble()});
    return goods;
}

QList<DemoShop> demoShops(db::Connection& c)
{
    QList<DemoShop> shops;
    QSqlQuery rows = c.exec(QStringLiteral("SELECT ShopNo, StoreNo FROM QTShop ORDER BY ShopCode"));
    while (rows.next())
        shops.append({rows.value(0).toString(), rows.value(1).toString(), {}, {}});
    // A shop without cashiers or with fewer than four goods ends the run before the first ticket
    // is written; the week picks cashiers modulo their count and goods modulo 4, so neither list
    // may fall short.
    for (DemoShop& shop : shops) {
        QSqlQuery cashiers = c.exec(QStringLiteral("SELECT CashierNo FROM QTCashier WHERE ShopNo=? ORDER BY CashierCode"), {shop.shopNo});
        while (cashiers.next())
            shop.cashiers << cashiers.value(0).toString();
        shop.goods = stockedGoods(c, shop.storeNo);
        if (shop.cashiers.isEmpty() || shop.goods.size() < 4)
            throw std::runtime_error("the demonstration shop " + shop.shopNo.toStdString() + " lacks cashiers or stocked goods");
    }
    return shops;
}

// The discount is the percentage still to be paid, and an invalid QVariant means full price. A
// price of 12.50 at 95 gives 11.875, which is rounded to 11.88, so the ticket carries whole cents.
PosTicketLine line(const DemoGoods& goods, double quantity, const QVariant& discount = {})
{
    PosTicketLine result;
    result.goodsNo = goods.goodsNo;
    result.quantity = quantity;
    result.discount = discount;
    result.price = discount.isValid() ? goods.price * discount.toDouble() / 100 : goods.price;
    result.price = qRound(result.price * 100) / 100.0;
    return result;
}

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 11, day), QTime(hour, minute));
}

} // namespace

void AddDemoRetailWeek(db::Connection& c, const TAccountOptions& options, const QString& userName)
{
    const QList<DemoShop> shops = demoShops(c);
    const QString assistant = c.scalar(QStringLiteral("SELECT EmployeeNo FROM JBEmployee WHERE Duty=? AND COALESCE(StopFlag,0)=0 "
                                                      "ORDER BY EmployeeCode LIMIT 1"),
                                       {QString::fromUtf8("门市店员")})
                                  .toString();
    // Both cards are optional: with no stored-value card the card payment is left out, and with no
    // member card the points are.
    const QString card = c.scalar(QStringLiteral("SELECT CardsCode FROM QTCards WHERE CardType=? AND COALESCE(StopFlag,0)=0 ORDER BY CardsCode LIMIT 1"),
                                  {QString::fromUtf8("储值卡")})
                             .toString();
    const QString member = c.scalar(QStringLiteral("SELECT CardsCode FROM QTCards WHERE CardType=? AND COALESCE(StopFlag,0)=0 ORDER BY CardsCode LIMIT 1"),
                                    {QString::fromUtf8("普通会员卡")})
                               .toString();
    const QString layBy = c.scalar(QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE GoodsCode='LayBy001'")).toString();
    if (layBy.isEmpty())
        throw std::runtime_error("the demonstration set lacks the LayBy goods");
    PosFrontEnd front(c);
    // The three counters run through the whole week and all shops, so no number comes twice; the
    // first ticket is P000001.
    int ticketNo = 0;
    int shiftNo = 0;
    int pointNo = 0;
    for (int day = 23; day <= 29; ++day) {
        for (int s = 0; s < shops.size(); ++s) {
            const DemoShop& shop = shops[s];
            // Cashiers take turns by date: with two of them, day 23 picks index 1 and day 24 index
            // 0.
            const QString cashier = shop.cashiers[day % shop.cashiers.size()];
            // What this shop takes on this day, lay-by deposit included, and the part of it paid
            // by card; the shift is built from the two.
            Currency taken;
            Currency byCard;
            // The next ticket of the shop's counter, taken at the hour given.
            const auto newTicket = [&](int hour, int minute) {
                PosTicket ticket;
                ticket.orderNo = QStringLiteral("P%1").arg(++ticketNo, 6, 10, QLatin1Char('0'));
                ticket.orderDate = at(day, hour, minute);
                ticket.storeNo = shop.storeNo;
                ticket.shopNo = shop.shopNo;
                ticket.cashierNo = cashier;
                ticket.operatorName = cashier;
                return ticket;
            };
            for (int t = 0; t < 3; ++t) {
                // Tickets fall at 10, 13 and 16 o'clock, five minutes later for each further shop.
                PosTicket ticket = newTicket(10 + 3 * t, 5 * s);
                // The first shop's counter has an assistant in the mornings.
                if (s == 0 && t == 0)
                    ticket.employeeNo = assistant;
                // Two neighbouring goods that move on by one each day and ticket: day 23 starts
                // with indexes 3 and 0, the next ticket has 0 and 1.
                const DemoGoods& a = shop.goods[(day + t) % 4];
                const DemoGoods& b = shop.goods[(day + t + 1) % 4];
                // The first line sells one to three pieces. On the return days, 24 and 27, the
                // third ticket sells three of the very goods that come back, so its total stays
                // positive. Those goods were also the second line of the third ticket the day
                // before.
                ticket.lines = {line(a, 1 + (day + t) % 3), line(b, 2, t == 1 ? QVariant(95) : QVariant())};
                // A customer brings back what he bought the day before.
                if (t == 2 && day % 3 == 0)
                    ticket.lines.append(line(shop.goods[(day + 2) % 4], -1));
                // Quantity times price over all lines, a return counting negative. The total is
                // cut to tenths: 57.86 leaves an adjustAmount of 0.06 and 57.80 due.
                Currency amount;
                for (const PosTicketLine& l : ticket.lines)
                    amount += Currency::fromDouble(l.quantity * l.price);
                // Cents are dropped at the counter.
                ticket.adjustAmount = Currency::fromDouble(amount.toDouble() - std::floor(amount.toDouble() * 10) / 10);
                // The card pays the whole amount due, and byCard keeps it out of the shift's cash.
                if (t == 1 && s == 0 && !card.isEmpty()) {
                    ticket.cardCode = card;
                    ticket.cardAmount = amount - ticket.adjustAmount;
                    byCard += ticket.cardAmount;
                }
                // The second shop's last customer of the day shows a member card: points, no payment.
                const bool earnsPoints = t == 2 && s == 1 && !member.isEmpty();
                // Only the card's code goes on the ticket; cardAmount stays zero, so PayByCard is
                // not called. The points are the whole units of the amount due: 57.80 earns 57.
                if (earnsPoints)
                    ticket.cardCode = member;
                front.WriteTicket(ticket);
                if (!ticket.cardAmount.isZero())
                    front.PayByCard(ticket.cardCode, ticket.cardAmount);
                if (earnsPoints)
                    front.WriteCardPoint({QStringLiteral("J%1").arg(++pointNo, 6, 10, QLatin1Char('0')), member,
                                          std::floor((amount - ticket.adjustAmount).toDouble()), ticket.orderDate, cashier,
                                          QString::fromUtf8("消费积分")});
                taken += amount - ticket.adjustAmount;
            }
            // On the last day a customer puts goods on lay-by at the first shop: a deposit now, the
            // rest when he collects them.
            if (day == 29 && s == 0) {
                PosTicket ticket = newTicket(17, 30);
                // The line with the LayBy goods is what makes the day-end take this ticket as a
                // lay-by, allowed to be paid short.
                ticket.lines = {line(shop.goods[0], 6), PosTicketLine{layBy, 0, 0, {}, {}, 0, {}}};
                // Thirty percent of the six pieces, cut to whole units: at a price of 19.90 that
                // is 35 out of 119.40.
                const Currency deposit = Currency::fromDouble(std::floor(6 * ticket.lines.first().price * 0.3));
                ticket.cashAmount = deposit;
                ticket.memo = QString::fromUtf8("定金");
                front.WriteTicket(ticket);
                taken += deposit;
            }
            PosShift shift;
            shift.orderNo = QStringLiteral("B%1").arg(++shiftNo, 6, 10, QLatin1Char('0'));
            shift.shopNo = shop.shopNo;
            shift.cashierNo = cashier;
            shift.onTime = at(day, 9);
            shift.onBoxAmount = Currency::fromDouble(200);
            shift.saleAmount = taken;
            shift.overTime = at(day, 21);
            // Only cash changes the box: with 500 taken and 120 of it by card, cash is 380 and the
            // box closes at 580, the opening 200 included.
            shift.cashAmount = taken - byCard;
            shift.cardAmount = byCard;
            shift.overAmount = shift.onBoxAmount + shift.cashAmount;
            front.WriteShift(shift);
        }
        if (day == 29)
            break;
        // Runs after the shop loop, so one settlement covers the day's tickets of all shops. A
        // refusal stops the week, as later days would build on unsettled tickets.
        const DayEndResult settled = RetailDayEnd(c, options, userName).Settle();
        if (!settled.settled)
            throw std::runtime_error(settled.message.toStdString());
    }
}

} // namespace lumora::retail
