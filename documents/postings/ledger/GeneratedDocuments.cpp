/*
 * Builds the rows of the documents an approval generates and queues them for storing: a stock
 * document with its lines, or a payment with its single line. The LedgerSide argument supplies the
 * table, column and class names, so the same code serves purchases and sales. Each insert function
 * declares its columns on a TableRows, adds rows whose values follow that column order, and hands
 * them to store. A header and its lines go through separate calls, and a stock document's header
 * has to come first, because the function for its lines ends by updating that header row.
 */
#include "documents/postings/ledger/GeneratedDocuments.h"

#include <QStringList>
#include <QVariantList>

#include "documents/state/DocumentNames.h"
#include "documents/state/DocumentState.h"
#include "documents/state/PostingContext.h"
#include "documents/store/DocumentRows.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::documents {

namespace {

// The current row's value of a column as it is written, Null when the dataset lacks the column.
QVariant columnValue(const data::DataSet& dataSet, const QString& name)
{
    // A missing column becomes Null in the new document instead of stopping the posting, so one
    // insert function can read sources with different sets of columns.
    const data::Field* field = dataSet.findField(name);
    return field ? field->bindValue(field->value()) : QVariant();
}

// A master key: an empty text is stored Null, so that the foreign key holds.
QVariant keyValue(const QVariant& value)
{
    // An empty text would have to match a master row, whereas a foreign key that is Null is not
    // checked.
    return value.isNull() || value.toString().isEmpty() ? QVariant() : value;
}

QVariant keyColumn(const data::DataSet& dataSet, const QString& name)
{
    return keyValue(columnValue(dataSet, name));
}

Currency moneyColumn(const data::DataSet& dataSet, const QString& name)
{
    return db::moneyFromDatabase(columnValue(dataSet, name));
}

// Stores a generated document's header and lines, sent with the posting's next statement that
// needs an answer.
void store(const PostingContext& context, const QString& className, const TableRows& header, const TableRows& lines = {})
{
    // The rows are only queued here, so a database error may surface at a later statement of the
    // posting and not at this call.
    StoreDocumentRows(context.connection, DeclaredDocument(className), header, lines, StoreSending::WithNextAnswer);
}

// The approval columns every generated document carries, and their values.
QStringList approvedColumns()
{
    return {QStringLiteral("CheckFlag"), QStringLiteral("CheckMan"), QStringLiteral("CheckDate")};
}

QVariantList approvedValues(const PostingContext& context)
{
    // Same order as approvedColumns, with 1 for CheckFlag. Both lists are spliced into the headers
    // at the same position, so a change to one needs the same change in the other.
    return {1, context.userName, context.serverDate()};
}

void requireKnown(PaidTable paidTable)
{
    // An enum variable can hold a number outside its named values after a cast. Refusing it here
    // keeps such a number out of TableType, which ApplyPaymentLines would refuse later.
    if (paidTable != PaidTable::StockDocument && paidTable != PaidTable::Expense)
        throw DocumentRefused(QStringLiteral("结算单据类型不正确"));
}

} // namespace

void InsertStockDocument(const LedgerSide& side, const PostingContext& context, const data::DataSet& source, const QString& orderNo,
                         const QString& memo)
{
    context.connection.requireTransaction();
    const QVariant settleType = columnValue(source, QStringLiteral("SettleTypeFlag"));
    // Values are matched to these columns by position, so a column added here needs its value at
    // the same place in the row below.
    TableRows header;
    header
        .columns({QStringLiteral("OrderNo"), QStringLiteral("OrderDate"), side.partnerColumn, QStringLiteral("StoreNo"),
                  QStringLiteral("InOutTypeNo"), QStringLiteral("BillOrderNo"), QStringLiteral("DepartmentNo"),
                  QStringLiteral("EmployeeNo"), QStringLiteral("Operator")})
        .money(QStringLiteral("PayAmount"))
        .money(QStringLiteral("Amount"))
        .money(QStringLiteral("CKAmount"))
        .money(QStringLiteral("PatchAmount"))
        .columns(approvedColumns())
        .columns({QStringLiteral("RePayType"), QStringLiteral("RecordCount"), QStringLiteral("Memo"), QStringLiteral("RedFlag"),
                  QStringLiteral("RedDate"), QStringLiteral("RedMan"), QStringLiteral("CollateType")});
    // PayAmount and PatchAmount start at zero. Amount and CKAmount come from the source header for
    // now; InsertStockDocumentLines replaces both with the sums of the stored lines. BillOrderNo
    // receives the source's own OrderNo, which links the new document back to the one that
    // generated it.
    header.row(QVariantList{orderNo, columnValue(source, QStringLiteral("OrderDate")), keyColumn(source, side.partnerColumn),
                            keyColumn(source, QStringLiteral("StoreNo")), context.traits.returnOrder ? 2 : 1,
                            columnValue(source, QStringLiteral("OrderNo")), keyColumn(source, QStringLiteral("DepartmentNo")),
                            keyColumn(source, QStringLiteral("EmployeeNo")), columnValue(source, QStringLiteral("Operator")),
                            MoneyValue(Currency()), MoneyValue(moneyColumn(source, QStringLiteral("Amount"))),
                            MoneyValue(moneyColumn(source, side.sourceStockAmount)), MoneyValue(Currency())}
               + approvedValues(context)
               + QVariantList{keyColumn(source, QStringLiteral("RePayType")), columnValue(source, QStringLiteral("RecordCount")), memo,
                              columnValue(source, QStringLiteral("RedFlag")), columnValue(source, QStringLiteral("RedDate")),
                              columnValue(source, QStringLiteral("RedMan")), !settleType.isNull() && settleType.toInt() == 3 ? 1 : 0});
    store(context, side.stockClass, header);
}

void InsertStockDocumentLines(const LedgerSide& side, const PostingContext& context, const data::DataSet& sourceLines,
                              const QString& orderNo)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    // Only a side that prices stock by its orders, and only for a normal order, takes the line's
    // price. A purchase return and every sales line fall through to the goods' cost.
    const bool orderPrice = side.orderPricesStock && !context.traits.returnOrder;
    // The subquery holds one placeholder for the goods number. COALESCE turns both a missing goods
    // row and a Null cost into 0, so the stock price is not left Null.
    const QString cost = QStringLiteral("COALESCE((SELECT g.CostPrice FROM JBGoods g WHERE g.GoodsNo=?),0)");
    TableRows lines;
    lines
        .columns({QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), QStringLiteral("GoodsNo"), QStringLiteral("Quantity"),
                  QStringLiteral("OrigPrice"), QStringLiteral("Price"), QStringLiteral("DisCount")})
        .money(side.lineAmountColumn)
        .column(QStringLiteral("TaxRate"))
        .money(QStringLiteral("TaxAmount"))
        .money(QStringLiteral("Amount"));
    // The stock price is the order's price, or the goods' cost read by the statement itself.
    if (orderPrice)
        lines.column(QStringLiteral("CKPrice")).money(QStringLiteral("CKAmount"));
    else
        lines.expression(QStringLiteral("CKPrice"), cost)
            .expression(QStringLiteral("CKAmount"), QStringLiteral("ROUND(CAST(%1*? AS NUMERIC),4)").arg(cost));
    // These two expressions contain no placeholder and therefore take no value. The rows below go
    // straight from CKAmount to Unit.
    lines.expression(QStringLiteral("PatchPrice"), QStringLiteral("0"))
        .expression(QStringLiteral("PatchAmount"), QStringLiteral("0"))
        .columns({QStringLiteral("Unit"), QStringLiteral("MixUnit"), QStringLiteral("UnitRate"), QStringLiteral("UnitQuantity"),
                  QStringLiteral("UnitPrice"), QStringLiteral("RelatedOrderNo"), QStringLiteral("OrderSerialNo"), QStringLiteral("Memo")});
    // Column positions are looked up by name. This form serves the columns the source is expected
    // to have; optionalIndex gives -1 for a column that is absent.
    const auto index = [&](const QString& name) { return sourceLines.field(name).index(); };
    const auto optionalIndex = [&](const QString& name) {
        const data::Field* field = sourceLines.findField(name);
        return field ? field->index() : -1;
    };
    const int goods = index(QStringLiteral("GoodsNo"));
    const int serial = optionalIndex(QStringLiteral("SerialNo"));
    const int sourceNo = optionalIndex(QStringLiteral("OrderNo"));
    // These four go into the row unchanged, in the order in which they were declared after
    // GoodsNo.
    const QStringList copied{QStringLiteral("Quantity"), QStringLiteral("OrigPrice"), QStringLiteral("Price"), QStringLiteral("DisCount")};
    const int amountBeforeTax = index(side.lineAmountColumn);
    const int taxRate = index(QStringLiteral("TaxRate"));
    const int taxAmount = index(QStringLiteral("TaxAmount"));
    const int amount = index(QStringLiteral("Amount"));
    const int price = index(QStringLiteral("Price"));
    const int quantity = index(QStringLiteral("Quantity"));
    const int unit = optionalIndex(QStringLiteral("Unit"));
    const int mixUnit = optionalIndex(QStringLiteral("MixUnit"));
    const int unitRate = optionalIndex(QStringLiteral("UnitRate"));
    const int unitQuantity = optionalIndex(QStringLiteral("UnitQuantity"));
    const int unitPrice = optionalIndex(QStringLiteral("UnitPrice"));
    const int memo = optionalIndex(QStringLiteral("Memo"));
    // Turns the -1 of an absent optional column into Null, so the row code below needs no separate
    // test for each column.
    const auto at = [&](int row, int column) { return column < 0 ? QVariant() : sourceLines.valueAt(row, column); };
    const auto money4 = [&](int row, int column) { return MoneyValue(db::moneyFromDatabase(at(row, column))); };

    // Builds one row per source line that names a goods. The order of the appends must follow the
    // column declarations above, including the two shapes of the stock price.
    for (int row = 0; row < sourceLines.recordCount(); ++row) {
        const QVariant goodsNo = keyValue(at(row, goods));
        if (goodsNo.isNull())
            continue;
        QVariantList values;
        values << orderNo;
        values << (serial < 0 ? QVariant(1) : at(row, serial));
        values << goodsNo;
        for (const QString& name : copied)
            values << at(row, index(name));
        values << money4(row, amountBeforeTax);
        values << at(row, taxRate);
        values << money4(row, taxAmount);
        values << money4(row, amount);
        // The two branches append different numbers of values, since they must fill different
        // placeholders. With the order's price there are two: a line of 4 at 12.50 with 50 before
        // tax stores CKPrice 12.50 and CKAmount 50.
        if (orderPrice) {
            values << at(row, price);
            values << money4(row, amountBeforeTax);
        } else {
            // The cost subquery occurs twice in the statement, once for CKPrice and once inside
            // CKAmount, so the goods number is bound twice and the quantity follows as the
            // multiplier. A cost of 2.5 and a quantity of 4 give a CKAmount of 10.
            values << goodsNo;
            values << goodsNo;
            values << at(row, quantity).toDouble();
        }
        values << at(row, unit);
        values << at(row, mixUnit);
        values << at(row, unitRate);
        // The line in its unit as the source shows it; a source without one is in base units.
        const double rate = at(row, unitRate).isNull() ? 1.0 : at(row, unitRate).toDouble();
        // A quantity or price the source already holds in the line's unit is kept as it is; only a
        // Null one is derived from the base values.
        const QVariant sourceUnitQuantity = at(row, unitQuantity);
        const QVariant sourceUnitPrice = at(row, unitPrice);
        // The rate multiplies the quantity and divides the price, so their product stays the same.
        // With quantity 24, price 3 and rate 0.5 the line shows 12 at 6, which is 72 either way.
        values << (sourceUnitQuantity.isNull() ? QVariant(at(row, quantity).toDouble() * rate) : sourceUnitQuantity);
        // A rate of 0 would divide by zero, so in that case a missing unit price stays Null.
        values << (sourceUnitPrice.isNull() && rate != 0 ? QVariant(at(row, price).toDouble() / rate) : sourceUnitPrice);
        // The source's number and serial go into RelatedOrderNo and OrderSerialNo, the link from
        // this line back to the line it was made from.
        values << at(row, sourceNo);
        values << at(row, serial);
        values << at(row, memo);
        lines.row(values);
    }
    // The empty header means that only lines are stored by this call.
    store(context, side.stockClass, TableRows(), lines);
    // The header's totals are those of its lines, kept at 4 decimals.
    db::Dialect::requireSafeIdentifier(side.stockTable);
    // Has to come after the lines are stored, because the subqueries sum them. Without any lines
    // COALESCE makes both totals 0. The header must already exist too, or the update matches no
    // row and the totals are lost.
    connection.executeLater(QStringLiteral("UPDATE %1 SET CKAmount=(SELECT ROUND(COALESCE(SUM(b.CKAmount),0),4) FROM %2 b WHERE "
                                           "b.OrderNo=%1.OrderNo), Amount=(SELECT ROUND(COALESCE(SUM(c.Amount),0),4) FROM %2 c WHERE "
                                           "c.OrderNo=%1.OrderNo) WHERE OrderNo=?")
                                .arg(side.stockTable, side.stockLineTable),
                            {orderNo});
}

void InsertPayment(const LedgerSide& side, const PostingContext& context, const data::DataSet& source, const QString& orderNo,
                   bool positive, int payType, const QString& memo)
{
    context.connection.requireTransaction();
    // The pay type selects the source column: with pay type 2, a source with PreAmount 200 and
    // Amount 1000 gives a payment of 200; any other type gives 1000.
    const Currency amount = moneyColumn(source, payType == 2 ? QStringLiteral("PreAmount") : QStringLiteral("Amount"));
    TableRows header;
    header
        .columns({QStringLiteral("OrderNo"), QStringLiteral("OrderDate"), side.partnerColumn, QStringLiteral("DepartmentNo"),
                  QStringLiteral("EmployeeNo"), QStringLiteral("Operator"), QStringLiteral("PayType"), QStringLiteral("RePayType")})
        .columns(approvedColumns())
        .money(QStringLiteral("LastAmount"))
        .money(QStringLiteral("Amount"))
        .columns({QStringLiteral("RecordCount"), QStringLiteral("Memo"), QStringLiteral("RedFlag"), QStringLiteral("RedDate"),
                  QStringLiteral("RedMan"), QStringLiteral("BillOrderNo")});
    // LastAmount starts at zero and RecordCount is 1, matching the single line InsertPaymentLine
    // writes. The sign is applied to the stored amount itself, so an amount of 150 with positive
    // false is stored as -150.
    header.row(QVariantList{orderNo, columnValue(source, QStringLiteral("OrderDate")), keyColumn(source, side.partnerColumn),
                            keyColumn(source, QStringLiteral("DepartmentNo")), keyColumn(source, QStringLiteral("EmployeeNo")),
                            columnValue(source, QStringLiteral("Operator")), payType, keyColumn(source, QStringLiteral("RePayType"))}
               + approvedValues(context)
               + QVariantList{MoneyValue(Currency()), MoneyValue(positive ? amount : -amount), 1, memo,
                              columnValue(source, QStringLiteral("RedFlag")), columnValue(source, QStringLiteral("RedDate")),
                              columnValue(source, QStringLiteral("RedMan")), columnValue(source, QStringLiteral("OrderNo"))});
    store(context, side.payClass, header);
}

void InsertPaymentLine(const LedgerSide& side, const PostingContext& context, const data::DataSet& source, const QString& payOrderNo,
                       bool positive, const QString& memo, const QString& paidOrderNo, PaidTable paidTable)
{
    context.connection.requireTransaction();
    requireKnown(paidTable);
    // Reads Amount whatever the pay type, unlike InsertPayment, which switches to PreAmount for
    // type 2.
    const Currency amount = moneyColumn(source, QStringLiteral("Amount"));
    const Currency collated = positive ? amount : -amount;
    TableRows line;
    // The money columns are appended after these five, so the row gives its three amounts last, in
    // the order of the loop below.
    line.columns({QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), QStringLiteral("PayOrderNo"), QStringLiteral("TableType"),
                  QStringLiteral("Memo")});
    for (const char* column : {"NowCollated", "Adjust", "Amount"})
        line.money(QLatin1String(column));
    // SerialNo is fixed at 1, as a generated payment has one line. TableType is stored as the
    // enum's number, the form ApplyPaymentLines compares against when it picks the table to
    // update.
    line.row({payOrderNo, 1, paidOrderNo, static_cast<int>(paidTable), memo, MoneyValue(collated), MoneyValue(Currency()),
              MoneyValue(collated)});
    store(context, side.payClass, TableRows(), line);
}

} // namespace lumora::documents
