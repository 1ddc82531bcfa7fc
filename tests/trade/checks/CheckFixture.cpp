/*
 * Fills a test database with masters, stock and approved source documents for both trade sides,
 * and stores receipts and deliveries from a short description of them. The same code serves either
 * side, because the table and column names come from the CheckKind. SaveCheck builds a header map
 * and line maps, from an import or from the input's own fields, and hands them to DocumentService.
 * CreateCheckMasters has to run first, as the source numbers and the goods' costs are looked up in
 * what it inserts.
 */
#include "tests/trade/checks/CheckFixture.h"

#include "documents/state/DocumentMessages.h"

namespace lumora::test {

namespace {

// Writes the order and its return order straight into the tables with CheckFlag 1, so they count
// as approved without an approval having run. The partner number has to be one that
// CreateCheckMasters inserts for that side.
void addSource(db::Connection& c, const trade::CheckKind& side, const QString& orderNo, const QString& returnNo)
{
    const QString partner = side.side->partnerColumn;
    const QString partnerNo = side.purchase() ? QStringLiteral("S1") : QStringLiteral("C1");
    c.execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, %2, StoreNo, CheckFlag) VALUES (?, '2026-12-01 00:00:00', ?, 'W1', 1)")
                  .arg(side.orderTable, partner),
              {orderNo, partnerNo});
    const QString amount = side.side->amountColumn;
    c.execute(QStringLiteral("INSERT INTO %1 (OrderNo, SerialNo, GoodsNo, Quantity, UnitRate, OrigPrice, Price, DisCount, TaxRate, %2, "
                             "TaxAmount, Amount) VALUES (?, 1, 'G1', 10, 1, 8, 8, 100, 10, 80, 8, 88), (?, 2, 'G2', 4, 1, 6, 6, 100, 0, 24, "
                             "0, 24)")
                  .arg(side.orderLineTable, amount),
              {orderNo, orderNo});
    c.execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, %2, StoreNo, CheckFlag) VALUES (?, '2026-12-02 00:00:00', ?, 'W1', 1)")
                  .arg(side.returnTable, partner),
              {returnNo, partnerNo});
    c.execute(QStringLiteral("INSERT INTO %1 (OrderNo, SerialNo, GoodsNo, Quantity, UnitRate, OrigPrice, Price, DisCount, TaxRate, %2, "
                             "Amount, RelateOrderNo, OrderSerialNo) VALUES (?, 1, 'G1', 2, 1, 8, 8, 100, 0, 16, 16, ?, 1)")
                  .arg(side.returnLineTable, amount),
              {returnNo, orderNo});
}

} // namespace

void CreateCheckMasters(db::Connection& c)
{
    c.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('W1', '001', 'Main store')"));
    c.execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName) VALUES ('S1', '0001', 'Tea Farm')"));
    c.execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, SDayMax, SAmountMax) VALUES ('C1', '0001', "
                             "'Tea House', 30, 5000)"));
    for (const char* goods : {"G1", "G2"}) {
        // The code is "1000" followed by the digit of the number, so "G1" gets code "10001" and
        // name "Goods G1", the name that refusal messages quote.
        c.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, CostPrice) VALUES (?, ?, ?, 'pcs', 5)"),
                  {QLatin1String(goods), QStringLiteral("1000") + QLatin1String(goods).mid(1), QStringLiteral("Goods ") + QLatin1String(goods)});
        // 100 in stock at cost 5 gives the amount 500; the cost agrees with the one on the goods'
        // own row.
        c.execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('W1', ?, 100, 5, 500)"),
                  {QLatin1String(goods)});
    }
    addSource(c, trade::ReceiptKind(), QStringLiteral("O1"), QStringLiteral("R1"));
    addSource(c, trade::DeliveryKind(), QStringLiteral("SO1"), QStringLiteral("SR1"));
}

QString OrderOf(const trade::CheckKind& side)
{
    // Must stay the number that CreateCheckMasters passes to addSource for this side.
    return side.purchase() ? QStringLiteral("O1") : QStringLiteral("SO1");
}

QString ReturnOrderOf(const trade::CheckKind& side)
{
    return side.purchase() ? QStringLiteral("R1") : QStringLiteral("SR1");
}

TAccountOptions CheckOptions()
{
    TAccountOptions options;
    // Numbers are drawn from the counter; with 2 the service refuses a document that has no typed
    // number.
    options.GetBillType = 1;
    options.OrderNoLength = 6;
    // With this and the next option off, approval refuses a delivery that would take stock below
    // zero or sell under cost. A test that wants either allowed changes its own copy.
    options.MinusStorage = false;
    options.UnderCostSale = false;
    return options;
}

CheckLineInput GoodsLine(const QString& goodsNo, double quantity, double price)
{
    // Discount stays 100, tax 0 and the stock price unset, which lets SaveCheck fill in the goods'
    // cost on a delivery.
    CheckLineInput line;
    line.goodsNo = goodsNo;
    line.quantity = quantity;
    line.origPrice = price;
    return line;
}

// With a sourceNo, only the date, type and settlement fields of the input are used besides it; its
// partner, store, memo and lines are ignored.
documents::SaveResult SaveCheck(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                const trade::CheckKind& side, const CheckInput& input, const QString& editedNo)
{
    // Empty text is passed on as a null value rather than an empty string, just as an invalid date
    // is.
    const auto key = [](const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    QVariantMap header{{QStringLiteral("OrderDate"), input.orderDate.isValid() ? QVariant(input.orderDate.startOfDay()) : QVariant()},
                       {QStringLiteral("InOutTypeNo"), input.type},
                       {QStringLiteral("CollateType"), input.settleNow ? 1 : 0},
                       {QStringLiteral("RePayType"), key(input.rePayType)}};
    QList<QVariantMap> lines;
    if (!input.sourceNo.isEmpty()) {
        // A source that cannot be imported ends here with the missing-lines text, before the
        // service is called.
        if (!trade::ImportCheckSource(connection, side, input.type, input.sourceNo, header, lines))
            return {QString(), documents::LinesRequiredText(), QString()};
    } else {
        header.insert({{side.side->partnerColumn, key(input.partnerNo)},
                       {QStringLiteral("StoreNo"), key(input.storeNo)},
                       {QStringLiteral("DepartmentNo"), key(input.departmentNo)},
                       {QStringLiteral("EmployeeNo"), key(input.employeeNo)},
                       {QStringLiteral("Memo"), input.memo}});
        for (const CheckLineInput& line : input.lines) {
            QVariantMap values{{QStringLiteral("GoodsNo"), line.goodsNo},       {QStringLiteral("Quantity"), line.quantity},
                               {QStringLiteral("OrigPrice"), line.origPrice},   {QStringLiteral("DisCount"), line.disCount},
                               {QStringLiteral("TaxRate"), line.taxRate},       {QStringLiteral("Memo"), line.memo}};
            // A given stock price wins, even 0. Otherwise a delivery takes the goods' cost, 5 for
            // G1, and a receipt passes no price at all.
            if (line.ckPrice)
                values.insert(QStringLiteral("CKPrice"), *line.ckPrice);
            else if (!side.purchase())
                values.insert(QStringLiteral("CKPrice"),
                              connection.scalar(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo=?"), {line.goodsNo}).toDouble());
            // Completed last, so that the kind works from a line that already holds its stock
            // price.
            lines << side.completeLine(values);
        }
    }
    documents::DocumentService service(connection, options, userName, side);
    return editedNo.isEmpty() ? service.Save(header, lines) : service.SaveEdited(editedNo, header, lines);
}

} // namespace lumora::test
