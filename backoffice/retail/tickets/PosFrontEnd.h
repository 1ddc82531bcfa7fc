#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

#include "platform/core/Currency.h"

namespace lumora::db {
class Connection;
}

// The point-of-sale front end is an outside program sharing the account database. This class
// writes what it writes, as it writes it: the demonstration builder, the tests and the benchmarks
// use it to fill the ticket and shift tables and to pay with stored-value cards.
namespace lumora::retail {

// One line of a ticket. Quantity in base units, negative for goods taken back; Price is the unit
// price after discount; Discount a percent, 0 or Null where none was given. Amount is Quantity ×
// Price unless given.
struct PosTicketLine {
    QString goodsNo;
    double quantity = 0;
    double price = 0;
    QVariant discount;
    QString memo;
    double ckPrice = 0;
    std::optional<Currency> amount;
};

// One ticket. Amount is the sum of its lines; AdjustAmount the rounding-off dropped at the counter
// (Amount − RealAmount, so negative for a ticket that pays money back); the payment split defaults
// to all in cash. An empty assistant is stored Null.
struct PosTicket {
    QString orderNo;
    QDateTime orderDate;
    QString storeNo;
    QString shopNo;
    QString employeeNo;
    QString cashierNo;
    QString operatorName;
    Currency adjustAmount;
    QString cardCode;
    std::optional<Currency> cashAmount;
    Currency cardAmount;
    Currency bankCardAmount;
    Currency card1Amount;
    QString memo;
    QList<PosTicketLine> lines;
};

// One cashier shift.
struct PosShift {
    QString orderNo;
    QString shopNo;
    QString cashierNo;
    QDateTime onTime;
    Currency onBoxAmount;
    Currency saleAmount;
    Currency getAmount;
    QDateTime overTime;
    Currency overAmount;
    Currency cashAmount;
    Currency cardAmount;
    Currency bankCardAmount;
    Currency card1Amount;
};

// Points added to (positive) or taken off (negative) a member card at the counter.
struct PosCardPoint {
    QString addCardNo;
    QString cardsCode;
    double point = 0;
    QDateTime addDate;
    QString cashierNo;
    QString memo;
};

class PosFrontEnd {
public:
    explicit PosFrontEnd(db::Connection& connection);

    // The ticket's header and lines in one transaction, pending (TotalFlag Null); returns its Amount.
    Currency WriteTicket(const PosTicket& ticket);
    void WriteShift(const PosShift& shift);
    void WriteCardPoint(const PosCardPoint& change);
    // A payment of `amount` by the stored-value card `cardCode`: its balance goes down, its sales
    // count and total up, all by adding in one statement. Throws when no card has that code.
    void PayByCard(const QString& cardCode, Currency amount);

private:
    db::Connection& m_connection;
};

} // namespace lumora::retail
