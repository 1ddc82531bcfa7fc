/*
 * Inserts a fixed set of master rows, builds point-of-sale tickets in memory and writes a known
 * series of them, then turns query results into text that tests can compare. WriteGoldenDay refers
 * to the warehouses, shop, assistant and goods that CreateRetailMasters inserts, so the masters go
 * in first on the same connection. Its tickets are put together by Ticket and TicketLine and
 * stored through PosFrontEnd. TableRows is independent of them and reads whatever query it is
 * given.
 */
#include "tests/backoffice/retail/RetailFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/Posting.h"

namespace lumora::test {

void CreateRetailMasters(db::Connection& c)
{
    for (const char* store : {"W1", "W2"})
        c.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES (?, ?, ?)"),
                  {QLatin1String(store), QLatin1String(store), QStringLiteral("Store ") + QLatin1String(store)});
    // The shop belongs to W1. Cashier K1, whom Ticket puts on every ticket, gets no row here; a
    // test that needs the cashier's name inserts it itself.
    c.execute(QStringLiteral("INSERT INTO QTShop (ShopNo, ShopCode, ShopNAme, StoreNo) VALUES ('P1', 'P1', 'Corner shop', 'W1')"));
    c.execute(QStringLiteral("INSERT INTO JBEmployee (EmployeeNo, EmployeeCode, EmployeeName) VALUES ('E1', 'E1', 'Lin')"));
    const struct {
        const char* goods;
        double cost;
    } goods[] = {{"G1", 5}, {"G2", 8}, {"G3", 6}};
    for (const auto& g : goods) {
        c.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, CostPrice) VALUES (?, ?, ?, 'pcs', ?)"),
                  {QLatin1String(g.goods), QLatin1String(g.goods), QStringLiteral("Goods ") + QLatin1String(g.goods), g.cost});
        // Amount must stay quantity times cost: G2 at 8 gets 100 and 800 in each warehouse. The
        // 100 stands both in the SQL and in the product, so change both together.
        for (const char* store : {"W1", "W2"})
            c.execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES (?, ?, 100, ?, ?)"),
                      {QLatin1String(store), QLatin1String(g.goods), g.cost, g.cost * 100});
    }
}

TAccountOptions RetailOptions()
{
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 6;
    options.MinusStorage = false;
    options.UnderCostSale = false;
    return options;
}

retail::PosTicketLine TicketLine(const QString& goodsNo, double quantity, double price, const QVariant& discount, const QString& memo)
{
    retail::PosTicketLine line;
    line.goodsNo = goodsNo;
    line.quantity = quantity;
    line.price = price;
    // An omitted discount is an invalid QVariant, which is not the same as 0; the golden day uses
    // both forms for G1 at 10.
    line.discount = discount;
    line.memo = memo;
    return line;
}

retail::PosTicket Ticket(const QString& orderNo, const QString& time, const QString& storeNo, const QString& employeeNo,
                         QList<retail::PosTicketLine> lines, double adjust, const QString& memo)
{
    retail::PosTicket ticket;
    ticket.orderNo = orderNo;
    // A text that does not match this format gives an invalid QDateTime without any error here.
    ticket.orderDate = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ticket.storeNo = storeNo;
    ticket.shopNo = QStringLiteral("P1");
    ticket.employeeNo = employeeNo;
    ticket.cashierNo = QStringLiteral("K1");
    ticket.operatorName = QStringLiteral("Cashier 1");
    ticket.adjustAmount = Currency::fromDouble(adjust);
    ticket.memo = memo;
    ticket.lines = std::move(lines);
    return ticket;
}

void WriteGoldenDay(db::Connection& c)
{
    retail::PosFrontEnd front(c);
    // Sale and return lines on one ticket; G1 at 10 with Discount 0 merges with T2's G1 at 10
    // without a discount.
    front.WriteTicket(Ticket(QStringLiteral("T1"), QStringLiteral("2026-11-02 10:00:00"), QStringLiteral("W1"), QStringLiteral("E1"),
                             {TicketLine(QStringLiteral("G1"), 2, 10, 0), TicketLine(QStringLiteral("G2"), 1, 20, 90, QStringLiteral("gift wrap")),
                              TicketLine(QStringLiteral("G1"), -1, 10)},
                             0.5, QStringLiteral("keep receipt")));
    // The second line differs from the first only in quantity and price, 9.5 against 10.
    front.WriteTicket(Ticket(QStringLiteral("T2"), QStringLiteral("2026-11-02 11:30:00"), QStringLiteral("W1"), QStringLiteral("E1"),
                             {TicketLine(QStringLiteral("G1"), 3, 10), TicketLine(QStringLiteral("G1"), 1, 9.5)}, 0.2));
    // Repeats T1's G2 line, same day, warehouse, price and discount, but without an assistant.
    front.WriteTicket(Ticket(QStringLiteral("T3"), QStringLiteral("2026-11-02 12:00:00"), QStringLiteral("W1"), QString(),
                             {TicketLine(QStringLiteral("G2"), 1, 20, 90)}, 0, QStringLiteral("VIP customer")));
    // A return alone: the money paid back was rounded, so the return group carries it.
    front.WriteTicket(Ticket(QStringLiteral("T4"), QStringLiteral("2026-11-03 09:15:00"), QStringLiteral("W2"), QStringLiteral("E1"),
                             {TicketLine(QStringLiteral("G3"), -2, 15)}, -0.4));
    // Sells the goods T4 took back, on the same day and in the same warehouse, without assistant
    // or adjustment.
    front.WriteTicket(Ticket(QStringLiteral("T5"), QStringLiteral("2026-11-03 16:45:00"), QStringLiteral("W2"), QString(),
                             {TicketLine(QStringLiteral("G3"), 4, 15)}));
}

QStringList TableRows(db::Connection& c, const QString& sql)
{
    QStringList rows;
    QSqlQuery query = c.exec(sql);
    while (query.next()) {
        QStringList cells;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            QString text;
            if (value.isNull())
                text = QStringLiteral("Null");
            else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
                text = QString::number(value.toDouble(), 'g', 15);
            else
                text = value.toString();
            // Lower case makes the text independent of how a column name is spelled, so ShopNAme
            // reads shopname.
            cells << record.fieldName(i).toLower() + QLatin1Char('=') + text;
        }
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

} // namespace lumora::test
