/*
 * Reads a manufacture order for the documents that draw on it and changes nothing in the database.
 * The kind of offer selects an SQL expression that ReadManuOrderLines puts into its query, and
 * OfferedDocumentLines turns the resulting rows into field maps for document lines. The order's
 * head and the pick-list condition are independent of that path. The queries take no locks, so the
 * figures are those at the time of reading.
 */
#include "stock/production/materials/ManuOrderLines.h"

#include <QSqlQuery>

#include "framework/metadata/ConditionBuilder.h"
#include "platform/core/Currency.h"
#include "platform/db/Connection.h"

namespace lumora::stock::production {

namespace {

// For a line with Quantity 10, TakeQuantity 6 and UsedQty 4, an issue is offered 4, a return 6 and
// a receipt 2. The expressions rely on the alias d for the order's detail table.
QString offeredSql(ManuOffer offer)
{
    switch (offer) {
    case ManuOffer::ToIssue:
        return QStringLiteral("COALESCE(d.Quantity,0)-COALESCE(d.TakeQuantity,0)");
    case ManuOffer::ToReturn:
        return QStringLiteral("COALESCE(d.TakeQuantity,0)");
    case ManuOffer::ToReceive:
        break;
    }
    return QStringLiteral("COALESCE(d.TakeQuantity,0)-COALESCE(d.UsedQty,0)");
}

} // namespace

// The inner join leaves out lines whose goods record does not exist. An unknown order gives an
// empty list.
QList<ManuOrderLine> ReadManuOrderLines(db::Connection& connection, const QString& orderNo, ManuOffer offer)
{
    QList<ManuOrderLine> lines;
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT d.SerialNo, d.GoodsNo, g.GoodsCode, g.GoodsName, g.BarCode, g.Model, g.BaseUnit, %1, "
                       "COALESCE(d.TakeQuantity,0), COALESCE(d.UsedQty,0), COALESCE(g.CostPrice,0) "
                       "FROM SCManuOrderDetail d JOIN JBGoods g ON g.GoodsNo=d.GoodsNo WHERE d.OrderNo=? ORDER BY d.SerialNo")
            .arg(offeredSql(offer)),
        {orderNo});
    // The values fill ManuOrderLine by position, so the selected columns and the struct's fields
    // must keep the same order.
    while (query.next())
        lines.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                      query.value(4).toString(), query.value(5).toString(), query.value(6).toString(), query.value(7).toDouble(),
                      query.value(8).toDouble(), query.value(9).toDouble(), query.value(10).toDouble()});
    return lines;
}

// An offered quantity of 0 or less is passed on unchanged, and its amount follows: -2 at a cost of
// 3.5 gives -7. DraftReceipt later rescales Quantity and CKAmount when only part of an order is
// received.
QList<QVariantMap> OfferedDocumentLines(db::Connection& connection, const QString& orderNo, ManuOffer offer)
{
    // Decides both the name of the field holding the order number and whether the two progress
    // quantities are added.
    const bool receipt = offer == ManuOffer::ToReceive;
    QList<QVariantMap> lines;
    for (const ManuOrderLine& line : ReadManuOrderLines(connection, orderNo, offer)) {
        QVariantMap values{{QStringLiteral("GoodsNo"), line.goodsNo},
                           {QStringLiteral("BarCode"), line.barCode},
                           {QStringLiteral("Quantity"), line.offered},
                           {QStringLiteral("CKPrice"), line.costPrice},
                           {QStringLiteral("CKAmount"), Currency::fromDouble(line.offered * line.costPrice).toDouble()},
                           {receipt ? QStringLiteral("RelateOrderNo") : QStringLiteral("RelatedOrderNo"), orderNo},
                           {QStringLiteral("OrderSerialNo"), line.serialNo}};
        if (receipt) {
            values.insert(QStringLiteral("TakeQuantity"), line.takeQuantity);
            values.insert(QStringLiteral("UsedQty"), line.usedQty);
        }
        lines << values;
    }
    return lines;
}

// Empty only when the order does not exist; an order whose goods record is missing still comes
// back, with empty goods texts. With 100 ordered and 30 in store, toReceive is 70; with 110 in
// store it is -10.
std::optional<ManuOrderHead> ReadManuOrderHead(db::Connection& connection, const QString& orderNo)
{
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT a.OrderNo, a.GoodsNo, g.GoodsCode, g.GoodsName, g.Model, g.BaseUnit, a.DepartmentNo, COALESCE(a.Quantity,0), "
                       "COALESCE(a.Quantity,0)-COALESCE(a.InStoreQty,0) FROM SCManuOrder a LEFT JOIN JBGoods g ON g.GoodsNo=a.GoodsNo "
                       "WHERE a.OrderNo=?"),
        {orderNo});
    if (!query.next())
        return std::nullopt;
    return ManuOrderHead{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                         query.value(4).toString(), query.value(5).toString(), query.value(6).toString(), query.value(7).toDouble(),
                         query.value(8).toDouble()};
}

QString ManuOrderPickCondition(const QString& departmentNo, bool complete)
{
    // A Null InAllFlag counts as not complete, but a Null CheckFlag fails the test. The
    // department's comparison is filled in last, so a percent sign followed by a digit in it is
    // not taken for a placeholder.
    return QStringLiteral(" COALESCE(a.InAllFlag,0)=%1 And a.CheckFlag=1 And %2 ")
        .arg(complete ? 1 : 0)
        .arg(metadata::cond::textCompare(QStringLiteral("a.DepartmentNo"), metadata::Compare::Equal, departmentNo));
}

} // namespace lumora::stock::production
