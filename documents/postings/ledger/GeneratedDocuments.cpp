#include "documents/postings/ledger/GeneratedDocuments.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <algorithm>

#include "documents/state/DocumentState.h"
#include "documents/state/PostingContext.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::documents {

namespace {

// The current row's value of a column as it is written, Null when the dataset lacks the column.
QVariant columnValue(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field ? field->bindValue(field->value()) : QVariant();
}

// A master key: an empty text is stored Null, so that the foreign key holds.
QVariant keyValue(const QVariant& value)
{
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

// One INSERT of named columns, each bound in the order given; money columns cast to the engine's
// money type.
class Insert {
public:
    Insert(db::Connection& connection, const QString& table)
        : m_connection(connection)
        , m_table(table)
    {
        db::Dialect::requireSafeIdentifier(table);
    }

    Insert& value(const QString& column, const QVariant& value)
    {
        return add(column, QStringLiteral("?"), value);
    }
    Insert& money(const QString& column, Currency amount)
    {
        return add(column, m_connection.dialect().moneyParameter(), m_connection.dialect().moneyValue(amount));
    }
    // A column whose value is an expression over bound values.
    Insert& expression(const QString& column, const QString& sql, const QVariantList& values)
    {
        db::Dialect::requireSafeIdentifier(column);
        m_columns << column;
        m_placeholders << sql;
        m_values << values;
        return *this;
    }

    QString sql() const
    {
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(m_table, m_columns.join(QLatin1Char(',')), m_placeholders.join(QLatin1Char(',')));
    }
    const QVariantList& values() const { return m_values; }
    // Sent with the posting's next statement that needs an answer.
    void run() const { m_connection.executeLater(sql(), m_values); }

private:
    Insert& add(const QString& column, const QString& placeholder, const QVariant& value)
    {
        return expression(column, placeholder, {value});
    }

    db::Connection& m_connection;
    QString m_table;
    QStringList m_columns;
    QStringList m_placeholders;
    QVariantList m_values;
};

// The approval columns every generated document carries.
void approved(Insert& insert, const PostingContext& context)
{
    insert.value(QStringLiteral("CheckFlag"), 1)
        .value(QStringLiteral("CheckMan"), context.userName)
        .value(QStringLiteral("CheckDate"), context.serverDate());
}

void requireKnown(PaidTable paidTable)
{
    if (paidTable != PaidTable::StockDocument && paidTable != PaidTable::Expense)
        throw DocumentRefused(QStringLiteral("结算单据类型不正确"));
}

} // namespace

void InsertStockDocument(const LedgerSide& side, const PostingContext& context, const data::DataSet& source, const QString& orderNo,
                         const QString& memo)
{
    context.connection.requireTransaction();
    const QVariant settleType = columnValue(source, QStringLiteral("SettleTypeFlag"));
    Insert insert(context.connection, side.stockTable);
    insert.value(QStringLiteral("OrderNo"), orderNo)
        .value(QStringLiteral("OrderDate"), columnValue(source, QStringLiteral("OrderDate")))
        .value(side.partnerColumn, keyColumn(source, side.partnerColumn))
        .value(QStringLiteral("StoreNo"), keyColumn(source, QStringLiteral("StoreNo")))
        .value(QStringLiteral("InOutTypeNo"), context.traits.returnOrder ? 2 : 1)
        .value(QStringLiteral("BillOrderNo"), columnValue(source, QStringLiteral("OrderNo")))
        .value(QStringLiteral("DepartmentNo"), keyColumn(source, QStringLiteral("DepartmentNo")))
        .value(QStringLiteral("EmployeeNo"), keyColumn(source, QStringLiteral("EmployeeNo")))
        .value(QStringLiteral("Operator"), columnValue(source, QStringLiteral("Operator")))
        .money(QStringLiteral("PayAmount"), Currency())
        .money(QStringLiteral("Amount"), moneyColumn(source, QStringLiteral("Amount")))
        .money(QStringLiteral("CKAmount"), moneyColumn(source, side.sourceStockAmount))
        .money(QStringLiteral("PatchAmount"), Currency());
    approved(insert, context);
    insert.value(QStringLiteral("RePayType"), keyColumn(source, QStringLiteral("RePayType")))
        .value(QStringLiteral("RecordCount"), columnValue(source, QStringLiteral("RecordCount")))
        .value(QStringLiteral("Memo"), memo)
        .value(QStringLiteral("RedFlag"), columnValue(source, QStringLiteral("RedFlag")))
        .value(QStringLiteral("RedDate"), columnValue(source, QStringLiteral("RedDate")))
        .value(QStringLiteral("RedMan"), columnValue(source, QStringLiteral("RedMan")))
        .value(QStringLiteral("CollateType"), !settleType.isNull() && settleType.toInt() == 3 ? 1 : 0);
    insert.run();
}

void InsertStockDocumentLines(const LedgerSide& side, const PostingContext& context, const data::DataSet& sourceLines,
                              const QString& orderNo)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    db::Dialect::requireSafeIdentifier(side.stockLineTable);
    db::Dialect::requireSafeIdentifier(side.lineAmountColumn);
    const db::Dialect& dialect = connection.dialect();
    const bool orderPrice = side.orderPricesStock && !context.traits.returnOrder;
    const QString money = dialect.moneyParameter();
    const QString cost = QStringLiteral("COALESCE((SELECT g.CostPrice FROM JBGoods g WHERE g.GoodsNo=?),0)");
    // The stock price is the order's price, or the goods' cost read by the statement itself.
    const QString stockPrice = orderPrice ? QStringLiteral("?") : cost;
    const QString stockAmount = orderPrice ? money : QStringLiteral("ROUND(CAST(%1*? AS NUMERIC),4)").arg(cost);
    const QString insert = QStringLiteral("INSERT INTO %1 (OrderNo,SerialNo,GoodsNo,Quantity,OrigPrice,Price,DisCount,%2,TaxRate,TaxAmount,"
                                          "Amount,CKPrice,CKAmount,PatchPrice,PatchAmount,Unit,MixUnit,UnitRate,UnitQuantity,"
                                          "UnitPrice,RelatedOrderNo,OrderSerialNo,Memo) VALUES ")
                               .arg(side.stockLineTable, side.lineAmountColumn);
    const QString row = QStringLiteral("(?,?,?,?,?,?,?,%1,?,%1,%1,%2,%3,0,0,?,?,?,?,?,?,?,?)").arg(money, stockPrice, stockAmount);
    const auto index = [&](const QString& name) { return sourceLines.field(name).index(); };
    const auto optionalIndex = [&](const QString& name) {
        const data::Field* field = sourceLines.findField(name);
        return field ? field->index() : -1;
    };
    const int goods = index(QStringLiteral("GoodsNo"));
    const int serial = optionalIndex(QStringLiteral("SerialNo"));
    const int sourceNo = optionalIndex(QStringLiteral("OrderNo"));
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
    const auto at = [&](int row, int column) { return column < 0 ? QVariant() : sourceLines.valueAt(row, column); };
    const auto money4 = [&](int row, int column) { return dialect.moneyValue(db::moneyFromDatabase(at(row, column))); };

    // The values of each line in the order of `row`.
    QList<QVariantList> lineValues;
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
        if (orderPrice) {
            values << at(row, price);
            values << money4(row, amountBeforeTax);
        } else {
            values << goodsNo;
            values << goodsNo;
            values << at(row, quantity).toDouble();
        }
        values << at(row, unit);
        values << at(row, mixUnit);
        values << at(row, unitRate);
        // The line in its unit as the source shows it; a source without one is in base units.
        const double rate = at(row, unitRate).isNull() ? 1.0 : at(row, unitRate).toDouble();
        const QVariant sourceUnitQuantity = at(row, unitQuantity);
        const QVariant sourceUnitPrice = at(row, unitPrice);
        values << (sourceUnitQuantity.isNull() ? QVariant(at(row, quantity).toDouble() * rate) : sourceUnitQuantity);
        values << (sourceUnitPrice.isNull() && rate != 0 ? QVariant(at(row, price).toDouble() / rate) : sourceUnitPrice);
        values << at(row, sourceNo);
        values << at(row, serial);
        values << at(row, memo);
        lineValues << values;
    }
    // As many lines to a statement as their values allow, sent with the posting's next statement
    // that needs an answer.
    if (!lineValues.isEmpty()) {
        const qsizetype perStatement = std::max<qsizetype>(1, db::kValuesPerStatement / lineValues.first().size());
        for (qsizetype from = 0; from < lineValues.size(); from += perStatement) {
            const qsizetype count = std::min(perStatement, lineValues.size() - from);
            QVariantList values;
            for (qsizetype i = from; i < from + count; ++i)
                values << lineValues[i];
            connection.executeLater(insert + QStringList(count, row).join(QLatin1Char(',')), values);
        }
    }
    // The header's totals are those of its lines, kept at 4 decimals.
    db::Dialect::requireSafeIdentifier(side.stockTable);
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
    const Currency amount = moneyColumn(source, payType == 2 ? QStringLiteral("PreAmount") : QStringLiteral("Amount"));
    Insert insert(context.connection, side.payTable);
    insert.value(QStringLiteral("OrderNo"), orderNo)
        .value(QStringLiteral("OrderDate"), columnValue(source, QStringLiteral("OrderDate")))
        .value(side.partnerColumn, keyColumn(source, side.partnerColumn))
        .value(QStringLiteral("DepartmentNo"), keyColumn(source, QStringLiteral("DepartmentNo")))
        .value(QStringLiteral("EmployeeNo"), keyColumn(source, QStringLiteral("EmployeeNo")))
        .value(QStringLiteral("Operator"), columnValue(source, QStringLiteral("Operator")))
        .value(QStringLiteral("PayType"), payType)
        .value(QStringLiteral("RePayType"), keyColumn(source, QStringLiteral("RePayType")));
    approved(insert, context);
    insert.money(QStringLiteral("LastAmount"), Currency())
        .money(QStringLiteral("Amount"), positive ? amount : -amount)
        .value(QStringLiteral("RecordCount"), 1)
        .value(QStringLiteral("Memo"), memo)
        .value(QStringLiteral("RedFlag"), columnValue(source, QStringLiteral("RedFlag")))
        .value(QStringLiteral("RedDate"), columnValue(source, QStringLiteral("RedDate")))
        .value(QStringLiteral("RedMan"), columnValue(source, QStringLiteral("RedMan")))
        .value(QStringLiteral("BillOrderNo"), columnValue(source, QStringLiteral("OrderNo")));
    insert.run();
}

void InsertPaymentLine(const LedgerSide& side, const PostingContext& context, const data::DataSet& source, const QString& payOrderNo,
                       bool positive, const QString& memo, const QString& paidOrderNo, PaidTable paidTable)
{
    context.connection.requireTransaction();
    requireKnown(paidTable);
    const Currency amount = moneyColumn(source, QStringLiteral("Amount"));
    const Currency collated = positive ? amount : -amount;
    Insert(context.connection, side.payLineTable)
        .value(QStringLiteral("OrderNo"), payOrderNo)
        .value(QStringLiteral("SerialNo"), 1)
        .value(QStringLiteral("PayOrderNo"), paidOrderNo)
        .value(QStringLiteral("TableType"), static_cast<int>(paidTable))
        .money(QStringLiteral("NowCollated"), collated)
        .money(QStringLiteral("Adjust"), Currency())
        .money(QStringLiteral("Amount"), collated)
        .value(QStringLiteral("Memo"), memo)
        .run();
}

} // namespace lumora::documents
