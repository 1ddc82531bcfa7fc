/*
 * Writes what the shop front end produces into the retail tables: sales tickets, cashier shifts,
 * card point changes and card payments. WriteTicket works out totals and stores header and lines
 * in its own transaction; the other methods run one statement each with the values they are given.
 * The methods don't call each other, so a ticket with a card amount only records it, and charging
 * the card is a separate call to PayByCard.
 */
#include "backoffice/retail/tickets/PosFrontEnd.h"

#include "documents/state/DocumentNames.h"
#include "documents/store/DocumentRows.h"
#include "platform/db/Connection.h"

namespace lumora::retail {

namespace {

// An unset key becomes Null instead of an empty text, which would look like a reference to a row
// with an empty key.
QVariant keyOrNull(const QString& key)
{
    return key.isEmpty() ? QVariant() : QVariant(key);
}

// A text left unset is stored Null.
QVariant textOrNull(const QString& text)
{
    // Tests isNull and not isEmpty: a text deliberately set to empty is stored as empty, unlike a
    // key.
    return text.isNull() ? QVariant() : QVariant(text);
}

// An invalid time becomes Null, as for a shift without an end. Milliseconds and time zone are
// dropped by the format.
QVariant timeText(const QDateTime& time)
{
    return time.isValid() ? QVariant(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
}

} // namespace

PosFrontEnd::PosFrontEnd(db::Connection& connection)
    : m_connection(connection)
{
}

// Returns the sum of the lines before the adjustment, not the amount to pay. Lines of 30.00 and
// 10.00 with an adjustment of 1.00 and a card amount of 9.00 give amount 40.00, real 39.00 and
// cash 30.00; the result is 40.00.
Currency PosFrontEnd::WriteTicket(const PosTicket& ticket)
{
    db::Connection& c = m_connection;
    Currency amount;
    QList<Currency> lineAmounts;
    for (const PosTicketLine& line : ticket.lines) {
        // A line's own amount wins over quantity times price. The value is kept so that the stored
        // line and the header total use the same figure.
        lineAmounts << (line.amount ? *line.amount : Currency::fromDouble(line.quantity * line.price));
        amount += lineAmounts.last();
    }
    const Currency real = amount - ticket.adjustAmount;
    // Unless the ticket states its cash, cash is whatever the three card amounts leave of the real
    // amount.
    const Currency cash = ticket.cashAmount ? *ticket.cashAmount : real - ticket.cardAmount - ticket.bankCardAmount - ticket.card1Amount;
    const auto m = [](Currency value) { return documents::MoneyValue(value); };
    // TotalFlag left out: Null, pending for the day-end.
    documents::TableRows header;
    header.columns({QStringLiteral("OrderNo"), QStringLiteral("OrderDate"), QStringLiteral("StoreNo"), QStringLiteral("ShopNo"),
                    QStringLiteral("EmployeeNo"), QStringLiteral("CashierNo"), QStringLiteral("Operator"), QStringLiteral("CardCode"),
                    QStringLiteral("Memo")});
    for (const char* column : {"Amount", "RealAmount", "AdjustAmount", "CashAmount", "CardAmount", "BankCardAmount", "Card1Amount"})
        header.money(QLatin1String(column));
    // Values follow the declared order: the nine plain columns, then the seven money columns of
    // the loop. A new column must be added at the same position in both.
    header.row({ticket.orderNo, timeText(ticket.orderDate), keyOrNull(ticket.storeNo), keyOrNull(ticket.shopNo),
                keyOrNull(ticket.employeeNo), keyOrNull(ticket.cashierNo), textOrNull(ticket.operatorName), keyOrNull(ticket.cardCode),
                textOrNull(ticket.memo), m(amount), m(real), m(ticket.adjustAmount), m(cash), m(ticket.cardAmount),
                m(ticket.bankCardAmount), m(ticket.card1Amount)});
    documents::TableRows lines;
    // Plain and money columns alternate here, so the chain fixes the order in which each row below
    // lists its ten values.
    lines
        .columns({QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), QStringLiteral("GoodsNo"), QStringLiteral("Quantity"),
                  QStringLiteral("Price"), QStringLiteral("Discount")})
        .money(QStringLiteral("Amount"))
        .column(QStringLiteral("CKPrice"))
        .money(QStringLiteral("CKAmount"))
        .column(QStringLiteral("Memo"));
    for (int i = 0; i < ticket.lines.size(); ++i) {
        const PosTicketLine& line = ticket.lines[i];
        // SerialNo counts from 1 in the order of the ticket's lines.
        lines.row({ticket.orderNo, i + 1, line.goodsNo, line.quantity, line.price, line.discount, m(lineAmounts[i]), line.ckPrice,
                   m(Currency::fromDouble(line.ckPrice * line.quantity)), textOrNull(line.memo)});
    }
    // Opened once all amounts are ready. Header and lines are committed together, and an exception
    // while storing skips the commit.
    db::Transaction transaction(c);
    documents::StoreDocumentRows(c, documents::DeclaredDocument(QStringLiteral("TfrmQTSaleOrder")), header, lines);
    transaction.commit();
    return amount;
}

void PosFrontEnd::WriteShift(const PosShift& shift)
{
    // The dialect supplies the placeholder for money, and one arg() call replaces every %1 with
    // it. The thirteen values must keep the order of the columns, with OverTime between the money
    // values.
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

// Adds a record of the change only; QTCards isn't updated here.
void PosFrontEnd::WriteCardPoint(const PosCardPoint& change)
{
    m_connection.execute(QStringLiteral("INSERT INTO QTAddCardPoint (AddCardNo, CardsCode, Point, AddDate, CashierNo, Memo) VALUES (?, ?, ?, ?, ?, ?)"),
                         {change.addCardNo, change.cardsCode, change.point, timeText(change.addDate), keyOrNull(change.cashierNo), change.memo});
}

// The database does the arithmetic, so no balance is read first. With 30.00 paid from a card
// holding 100.00, Amount falls to 70.00, TotalSaleAmount grows by 30.00 and a Null TotalSaleCount
// becomes 1.
void PosFrontEnd::PayByCard(const QString& cardCode, Currency amount)
{
    const db::Dialect& dialect = m_connection.dialect();
    // The parameters follow the text of the statement: the negative amount for Amount, the
    // positive one for TotalSaleAmount, then the card code.
    m_connection.executeOne(QStringLiteral("UPDATE QTCards SET %1, TotalSaleCount=COALESCE(TotalSaleCount,0)+1, %2 WHERE CardsCode=?")
                                .arg(dialect.addMoney(QStringLiteral("Amount")), dialect.addMoney(QStringLiteral("TotalSaleAmount"))),
                            {dialect.moneyValue(-amount), dialect.moneyValue(amount), cardCode});
}

} // namespace lumora::retail
