/*
 * Posts the steps of an assembly or a dismantling and stores a new document without a window. A
 * posting locks the goods, runs or undoes the product's cost step, moves the product's stock and
 * then moves the components the other way; the kind's flags and the context's step choose
 * direction and cost handling. Saving only prepares the lines and the header's unit cost and
 * leaves checks and storing to DocumentService. The two meet in the kind, whose postings lead back
 * to PostAssembly.
 */
#include "stock/assembly/Assembly.h"

#include <QStringList>

#include "documents/postings/procedures/Procedures.h"
#include "documents/postings/stock/Stock.h"
#include "documents/state/DocumentMessages.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::stock {

namespace {

QString plainQuantity(double value)
{
    QString text = QString::number(documents::RoundQuantity(value), 'f', documents::kQuantityDecimals);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value rounds to minus zero, which is printed with its sign and would be cut
    // down to -0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// What the goods' stock in the warehouse is worth (nothing without a stock row).
Currency stockWorth(db::Connection& connection, const QString& storeNo, const QString& goodsNo)
{
    return Currency::fromVariant(
        connection.scalar(QStringLiteral("SELECT Amount FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?"), {storeNo, goodsNo}));
}

} // namespace

ProductStockRefused::ProductStockRefused(const QString& goodsName, double currentStock)
    : documents::DocumentRefused(Translate("系统在检查库存时发生错误！某些商品可能产生负库存") + QStringLiteral("\n\n【") + goodsName
                                 + QStringLiteral("】 ") + Translate("当前库存") + QStringLiteral(":") + plainQuantity(currentStock)
                                 + QStringLiteral("\n\n") + Translate("如果允许负库存，请在帐套参数中设置。"))
{
}

void PostAssembly(const AssemblyDocumentKind& kind, const documents::PostingContext& context, const data::DataSet& header,
                  const data::DataSet& lines)
{
    db::Connection& connection = context.connection;
    // The cost step is written before the stock check that may throw, so a refusal is undone only
    // by rolling back the transaction around this call.
    connection.requireTransaction();
    const QString product = header.value(QStringLiteral("GoodsNo")).toString();
    const double quantity = documents::RoundQuantity(header.value(QStringLiteral("Quantity")).toDouble());
    const double price = header.value(QStringLiteral("CKPrice")).toDouble();
    if (product.isEmpty())
        throw documents::DocumentRefused(documents::RequiredText(kind.productCaption));

    // Every goods of the document is locked once, in the global order, before anything is posted.
    QStringList goods{product};
    // A negative index means the lines have no GoodsNo column; the loop is then skipped and the
    // product alone is locked.
    const int goodsColumn = lines.fieldIndex(QStringLiteral("GoodsNo"));
    for (int row = 0; goodsColumn >= 0 && row < lines.recordCount(); ++row) {
        const QString component = lines.valueAt(row, goodsColumn).toString();
        if (!component.isEmpty())
            goods << component;
    }
    db::LockRowsInOrder(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), goods);

    const bool takesBack = context.kind == documents::PostingKind::UnApprove;
    // 1 - flag swaps the directions: un-approving an assembly (0, in) takes the product out (1). A
    // red copy keeps the flag because its quantity is already negative, so -5 in amounts to 5 out.
    const int productFlag = takesBack ? 1 - kind.productInOutFlag : kind.productInOutFlag;

    if (kind.updatesCost) {
        if (context.kind == documents::PostingKind::Approve) {
            documents::UpdateCostPrice(context, product, 0, quantity, price);
        } else {
            documents::UndoCostStepsArgs undo;
            undo.tableName = context.documentTable;
            // A red copy undoes the cost steps of the order it reverses, not of its own number; an
            // un-approval undoes those of its own order.
            undo.orderNo = context.kind == documents::PostingKind::RedCopy ? context.reversedOrderNo : context.orderNo;
            undo.storageCountType = context.storageCountType;
            // Holds because the product heads the list of goods locked above.
            undo.goodsLocked = true;
            // What the approval brought in is what this step takes out.
            undo.lines << documents::CostLine{QVariant(), product, productFlag == 1 ? quantity : -quantity, price};
            // Both ways give the undo a positive quantity for an assembly of 5: the un-approval
            // has flag 1 and quantity 5, the red copy flag 0 and quantity -5, negated to 5.
            documents::UndoCostSteps(connection, undo);
        }
    }

    // A product that moves without a cost step moves at the cost it has, which the header's
    // CKAmount (the components' total) does not tell: the approval and the red copy record what the
    // product's stock lost by them, for the stock movements; the un-approval clears the record.
    const bool recordsOutCost = !kind.updatesCost;
    // Has to be read before InOutCurrStock changes the stock, since the cost is taken as the
    // difference of the two readings.
    const Currency worthBefore = recordsOutCost && !takesBack ? stockWorth(connection, context.storeNo, product) : Currency();

    double currentStock = 0;
    const int negInFlag = context.minusStorage ? 0 : 1;
    // A return of 1 is the refusal; currentStock is filled by the call and goes into the message.
    // The check is switched off when the account set allows negative stock (negInFlag 0).
    if (documents::InOutCurrStock(context, product, context.storeNo, productFlag, negInFlag, quantity, currentStock) == 1)
        throw ProductStockRefused(LookupFieldValue(connection, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"),
                                                   QStringLiteral("GoodsName"), product),
                                  currentStock);
    if (recordsOutCost && takesBack) {
        connection.executeLater(QStringLiteral("UPDATE %1 SET OutCostAmount=NULL WHERE OrderNo=?").arg(context.documentTable),
                                {context.orderNo});
    } else if (recordsOutCost) {
        const db::Dialect& dialect = connection.dialect();
        // With a worth of 100 before and 80 after, 20 is recorded. A red copy puts stock back, so
        // the worth rises and the recorded cost is negative.
        const Currency outCost = worthBefore - stockWorth(connection, context.storeNo, product);
        connection.executeLater(
            QStringLiteral("UPDATE %1 SET OutCostAmount=%2 WHERE OrderNo=?").arg(context.documentTable, dialect.moneyParameter()),
            {dialect.moneyValue(outCost), context.orderNo});
    }
    // The components take the opposite of the flag in force, not of the kind's own, so un-approval
    // reverses them too: the product leaves (1) and the components return (0).
    documents::PostStock(context, lines, 1 - productFlag, false);
}

documents::SaveResult SaveAssembly(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                             const AssemblyDocumentKind& kind, const AssemblyDocument& document)
{
    QList<AssemblyLine> lines = document.lines;
    // Only an empty list is filled from the product: 2 of a component per product and a quantity
    // of 3 give a line of 6. Lines handed in are kept as they are and not multiplied. Without a
    // product there is nothing to read, and the list stays empty for the save to refuse.
    if (lines.isEmpty() && !document.goodsNo.isEmpty())
        for (const ComponentRow& component : ReadComponents(connection, document.goodsNo))
            lines.append({component.goodsNo, component.quantity * document.quantity, component.costPrice});

    QList<QVariantMap> lineValues;
    Currency total;
    for (const AssemblyLine& line : lines) {
        lineValues << QVariantMap{{QStringLiteral("GoodsNo"), line.goodsNo},
                                  {QStringLiteral("Quantity"), line.quantity},
                                  {QStringLiteral("CKPrice"), line.ckPrice}};
        // The amount the save gives the line (CKAmount = Quantity × CKPrice, rounded to money).
        total = total + Currency::fromDouble(line.quantity * line.ckPrice);
    }
    // The unit cost added below is the total over the quantity: components worth 90 for 3 products
    // give a CKPrice of 30.
    QVariantMap header{{QStringLiteral("StoreNo"), document.storeNo},
                       {QStringLiteral("GoodsNo"), document.goodsNo},
                       {QStringLiteral("Quantity"), document.quantity},
                       {QStringLiteral("Memo"), document.memo}};
    // A quantity that is not above zero is refused by the save; it makes no unit cost.
    if (document.quantity > 0)
        header.insert(QStringLiteral("CKPrice"), total.toDouble() / document.quantity);
    // Optional values are left out of the map when empty, so the save sees no value instead of an
    // empty one.
    if (!document.orderDate.isEmpty())
        header.insert(QStringLiteral("OrderDate"), document.orderDate);
    if (!document.departmentNo.isEmpty())
        header.insert(QStringLiteral("DepartmentNo"), document.departmentNo);
    if (!document.employeeNo.isEmpty())
        header.insert(QStringLiteral("EmployeeNo"), document.employeeNo);
    return documents::DocumentService(connection, options, operatorName, kind).Save(header, lineValues);
}

} // namespace lumora::stock
