/*
 * Changes the unit cost of goods by document and puts the former cost back on un-approval.
 * Approval first stores the present costs in the lines, then reads the lines again and writes
 * their new prices to the stock rows and the goods records; un-approval sends the stored old
 * prices through the same routine. The order matters, since un-approval can restore only what
 * approval stored. The other functions calculate or fill a single line for editing.
 */
#include "stock/cost/CostAdjustment.h"

#include <QHash>

#include <memory>
#include <stdexcept>

#include "documents/postings/procedures/PreparedStatement.h"
#include "framework/rights/Rights.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::stock {

namespace {

double money(double value)
{
    // The round trip through Currency holds the product to the decimals of money before it goes
    // into a line.
    return Currency::fromDouble(value).toDouble();
}

double costOf(db::Connection& connection, const QString& goodsNo)
{
    // Approval and the filling of a new line both ask for the cost here, so they follow one rule
    // for what the current cost is.
    return GetSuggestedPrice(connection, QString(), goodsNo, 1);
}

std::unique_ptr<data::DataSet> storedLines(db::Connection& connection, const QString& orderNo)
{
    auto lines = std::make_unique<data::DataSet>();
    // The order by SerialNo decides which line counts when a goods stands on several:
    // ApplyCostPrice keeps the last one it meets, which is the one with the highest SerialNo.
    lines->open(connection, QStringLiteral("SELECT * FROM CKAdjustPcDetail WHERE OrderNo=? ORDER BY SerialNo"), {orderNo});
    return lines;
}

// Takes the goods' current costs as the lines' old prices, with the change and the total that
// follow from them. The goods' rows are locked before their costs are read, in the order every
// cost posting locks them: another approval that sets their costs (a receipt, another adjustment)
// goes wholly before this one, its cost being the one replaced, or wholly after.
void takeCurrentCosts(db::Connection& connection, const QString& orderNo)
{
    const auto lines = storedLines(connection, orderNo);
    QStringList goods;
    for (lines->first(); !lines->eof(); lines->next())
        if (const QString goodsNo = lines->value(QStringLiteral("GoodsNo")).toString(); !goodsNo.isEmpty())
            goods << goodsNo;
    db::LockRowsInOrder(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), goods);
    documents::PreparedStatement update(
        connection, QStringLiteral("UPDATE CKAdjustPcDetail SET CKOPrice=?, Price=?, Amount=? WHERE OrderNo=? AND SerialNo=?"));
    Currency total;
    for (lines->first(); !lines->eof(); lines->next()) {
        const QString goodsNo = lines->value(QStringLiteral("GoodsNo")).toString();
        if (goodsNo.isEmpty())
            continue;
        // With a current cost of 10, a CkNPrice of 12 and a Quantity of 5, Price becomes 2 and
        // Amount 10; a lowered cost gives negative values. No cost is written in this loop, so two
        // lines of one goods get the same old price, and un-approval restores the same cost
        // whichever of them wins.
        const double oldPrice = costOf(connection, goodsNo);
        const double price = lines->value(QStringLiteral("CkNPrice")).toDouble() - oldPrice;
        const Currency amount = Currency::fromDouble(price * lines->value(QStringLiteral("Quantity")).toDouble());
        // The total adds the amounts already held as Currency, so the header agrees with the sum
        // of the amounts written to the lines here.
        total += amount;
        update.run({oldPrice, price, amount.toDouble(), orderNo, lines->value(QStringLiteral("SerialNo")).toInt()});
    }
    connection.execute(QStringLiteral("UPDATE CKAdjustPc SET Amount=? WHERE OrderNo=?"), {total.toDouble(), orderNo});
}

documents::DocumentType makeType()
{
    documents::DocumentType type(QStringLiteral("TfrmCKAdjPrice"));
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("Amount")};
    type.totals = {{QStringLiteral("Amount"), QStringLiteral("Amount")}};
    type.lineProducts = {{QStringLiteral("Amount"), QStringLiteral("Price")}};
    type.postings.approve = [](const documents::PostingContext& context, data::DataSet&, data::DataSet&) {
        // The locks, the reading of the old costs and the writing of the new ones must share one
        // transaction: row locks end with it, and a failure between the steps must undo the stored
        // old prices as well.
        context.connection.requireTransaction();
        takeCurrentCosts(context.connection, context.orderNo);
        // Lines are read from the table again by order number rather than taken from the data sets
        // passed in. The temporary data set lives until the end of the statement, so the reference
        // stays valid throughout the call.
        ApplyCostPrice(context.connection, *storedLines(context.connection, context.orderNo), true);
    };
    type.postings.unApprove = [](const documents::PostingContext& context, data::DataSet&, data::DataSet&) {
        ApplyCostPrice(context.connection, *storedLines(context.connection, context.orderNo), false);
    };
    type.redOffered = false;
    type.redRefusal = QStringLiteral("成本调价单不能冲红");
    return type;
}

} // namespace

const documents::DocumentType& CostAdjustmentType()
{
    // Built on the first call and kept until the program ends, which lets windows hold a reference
    // to it.
    static const documents::DocumentType type = makeType();
    return type;
}

void CalcAdjustmentLine(data::DataSet& lines, const QString& changedField)
{
    const bool newPrice = changedField.compare(QStringLiteral("CkNPrice"), Qt::CaseInsensitive) == 0;
    const bool price = changedField.compare(QStringLiteral("Price"), Qt::CaseInsensitive) == 0;
    if (!newPrice && !price)
        return;
    // A row that is only being browsed is put into edit state before its fields are set; one
    // already being edited or inserted is left as it is.
    if (lines.state() == data::DataSetState::Browse)
        lines.edit();
    // CKOPrice is the fixed point of both directions. From a CKOPrice of 10, a CkNPrice of 12
    // gives Price 2, and a Price of -1 gives CkNPrice 9.
    const double oldPrice = lines.value(QStringLiteral("CKOPrice")).toDouble();
    if (newPrice)
        lines.setValue(QStringLiteral("Price"), lines.value(QStringLiteral("CkNPrice")).toDouble() - oldPrice);
    else
        lines.setValue(QStringLiteral("CkNPrice"), oldPrice + lines.value(QStringLiteral("Price")).toDouble());
    lines.setValue(QStringLiteral("Amount"),
                   money(lines.value(QStringLiteral("Price")).toDouble() * lines.value(QStringLiteral("Quantity")).toDouble()));
}

void ApplyCostPrice(db::Connection& connection, const data::DataSet& lines, bool newPrice)
{
    connection.requireTransaction();
    const int goods = lines.fieldIndex(QStringLiteral("GoodsNo"));
    const int priceColumn = lines.fieldIndex(newPrice ? QStringLiteral("CkNPrice") : QStringLiteral("CKOPrice"));
    // Checked before the first write, so lines lacking a needed column change nothing.
    if (goods < 0 || priceColumn < 0)
        throw std::invalid_argument("the lines of a cost adjustment need GoodsNo, CKOPrice and CkNPrice");
    // The last line of a goods wins, as if every line were written in turn.
    QHash<QString, double> prices;
    // The list holds each goods once, at its first appearance, while the hash holds its latest
    // price. Lines A 10, B 5, A 12 give the order A, B with A at 12, so each goods is written
    // once.
    QStringList order;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QString goodsNo = lines.valueAt(row, goods).toString();
        if (goodsNo.isEmpty())
            continue;
        if (!prices.contains(goodsNo))
            order << goodsNo;
        prices[goodsNo] = lines.valueAt(row, priceColumn).toDouble();
    }
    if (order.isEmpty())
        return;
    db::LockRowsInOrder(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), order);
    // The price is bound twice, as the cost and as the factor of Amount. The cast is there because
    // some databases offer ROUND with a digit count for exact numbers only.
    documents::PreparedStatement stores(connection,
                                        QStringLiteral("UPDATE CKCurrStore SET CostPrice=?, Amount=ROUND(CAST(Quantity*? AS NUMERIC),4) "
                                                       "WHERE GoodsNo=?"));
    documents::PreparedStatement goodsRow(connection, QStringLiteral("UPDATE JBGoods SET CostPrice=? WHERE GoodsNo=?"));
    for (const QString& goodsNo : order) {
        const double price = prices.value(goodsNo);
        stores.run({price, price, goodsNo});
        goodsRow.run({price, goodsNo});
    }
}

QVariantMap CostAdjustmentLine(db::Connection& connection, const QString& goodsNo, double newPrice)
{
    // This cost is read without a lock and is provisional: approval reads it again under the lock
    // and overwrites CKOPrice and Price.
    const double cost = costOf(connection, goodsNo);
    return {{QStringLiteral("GoodsNo"), goodsNo},
            {QStringLiteral("Quantity"), GetStockQuantity(connection, QString(), goodsNo)},
            {QStringLiteral("CKOPrice"), cost},
            {QStringLiteral("CkNPrice"), newPrice},
            {QStringLiteral("Price"), newPrice - cost}};
}

} // namespace lumora::stock
