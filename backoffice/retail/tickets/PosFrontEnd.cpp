#include "backoffice/retail/tickets/PosFrontEnd.h"

#include "platform/db/Connection.h"

namespace lumora::retail {

namespace {

QVariant keyOrNull(const QString& key)
{
    return key.isEmpty() ? QVariant() : QVariant(key);
}

QString timeText(const QDateTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

} // namespace

PosFrontEnd::PosFrontEnd(db::Connection& connection)
    : m_connection(connection)
{
}

Currency PosFrontEnd::WriteTicket(const PosTicket& ticket)
{
    db::Connection& c = m_connection;
    const db::Dialect& dialect = c.dialect();
    Currency amount;
    QList<Currency> lineAmounts;
    for (const PosTicketLine& line : ticket.lines) {
        lineAmounts << (line.amount ? *line.amount : Currency::fromDouble(line.quantity * line.price));
        amount += lineAmounts.last();
    }
    const Currency real = amount - ticket.adjustAmount;
    const Currency cash = ticket.cashAmount ? *ticket.cashAmount : real - ticket.cardAmount - ticket.bankCardAmount - ticket.card1Amount;
    const QString money = dialect.moneyParameter();
    db::Transaction transaction(c);
    c.execute(QStringLiteral("INSERT INTO QTSaleORder (OrderNo, OrderDate, StoreNo, ShopNo, EmployeeNo, CashierNo, Operator, Amount, "
                             "RealAmount, AdjustAmount, CashAmount, CardAmount, BankCardAmount, Card1Amount, CardCode, TotalFlag, Memo) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, %1, %1, %1, %1, %1, %1, %1, ?, NULL, ?)")
                  .arg(money),
              {ticket.orderNo, timeText(ticket.orderDate), keyOrNull(ticket.storeNo), keyOrNull(ticket.shopNo),
               keyOrNull(ticket.employeeNo), keyOrNull(ticket.cashierNo), ticket.operatorName, dialect.moneyValue(amount),
               dialect.moneyValue(real), dialect.moneyValue(ticket.adjustAmount), dialect.moneyValue(cash),
               dialect.moneyValue(ticket.cardAmount), dialect.moneyValue(ticket.bankCardAmount), dialect.moneyValue(ticket.card1Amount),
               keyOrNull(ticket.cardCode), ticket.memo});
    db::CachedQuery insertLine = c.cached(QStringLiteral("INSERT INTO QTSaleORderDetail (OrderNo, SerialNo, GoodsNo, Quantity, Price, "
                                                         "Discount, Amount, CKPrice, CKAmount, Memo) VALUES (?, ?, ?, ?, ?, ?, %1, ?, %1, ?)")
                                              .arg(money));
    for (int i = 0; i < ticket.lines.size(); ++i) {
        const PosTicketLine& line = ticket.lines[i];
        insertLine.run({ticket.orderNo, i + 1, line.goodsNo, line.quantity, line.price, line.discount, dialect.moneyValue(lineAmounts[i]),
                        line.ckPrice, dialect.moneyValue(Currency::fromDouble(line.ckPrice * line.quantity)), line.memo});
    }
    transaction.commit();
    return amount;
}

void PosFrontEnd::WriteShift(const PosShift& shift)
{
    const db::Dialect& dialect = m_connection.dialect();
    const QString money = dialect.moneyParameter();
    m_connection.execute(QStringLiteral("INSERT INTO QTOnOverORder (OrderNo, ShopNo, CashierNo, OnTime, OnBoxAmount, SaleAmount, GetAmount, "
                                        "OverTime, OverAmount, CashAmount, CardAmount, BankCardAmount, Card1Amount) "
                                        "VALUES (?, ?, ?, ?, %1, %1, %1, ?, %1, %1, %1, %1, %1)")
                             .arg(money),
                         {shift.orderNo, keyOrNull(shift.shopNo), keyOrNull(shift.cashierNo), timeText(shift.onTime),
                          dialect.moneyValue(shift.onBoxAmount), dialect.moneyValue(shift.saleAmount), dialect.moneyValue(shift.getAmount),
                          timeText(shift.overTime), dialect.moneyValue(shift.overAmount), dialect.moneyValue(shift.cashAmount),
                          dialect.moneyValue(shift.cardAmount), dialect.moneyValue(shift.bankCardAmount),
                          dialect.moneyValue(shift.card1Amount)});
}

void PosFrontEnd::WriteCardPoint(const PosCardPoint& change)
{
    m_connection.execute(QStringLiteral("INSERT INTO QTAddCardPoint (AddCardNo, CardsCode, Point, AddDate, CashierNo, Memo) VALUES (?, ?, ?, ?, ?, ?)"),
                         {change.addCardNo, change.cardsCode, change.point, timeText(change.addDate), keyOrNull(change.cashierNo), change.memo});
}

void PosFrontEnd::PayByCard(const QString& cardCode, Currency amount)
{
    const db::Dialect& dialect = m_connection.dialect();
    m_connection.executeOne(QStringLiteral("UPDATE QTCards SET %1, TotalSaleCount=COALESCE(TotalSaleCount,0)+1, %2 WHERE CardsCode=?")
                                .arg(dialect.addMoney(QStringLiteral("Amount")), dialect.addMoney(QStringLiteral("TotalSaleAmount"))),
                            {dialect.moneyValue(-amount), dialect.moneyValue(amount), cardCode});
}

} // namespace lumora::retail
