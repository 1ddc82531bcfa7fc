/*
 * Reads a product's components from the database and works out how a component line's quantity
 * follows the product's quantity.
 */
#include "stock/common/Components.h"

#include <QSqlQuery>

#include "platform/db/Connection.h"

namespace lumora::stock {

QList<ComponentRow> ReadComponents(db::Connection& connection, const QString& productNo)
{
    QList<ComponentRow> rows;
    // The inner join leaves out a combine row whose goods row does not exist, and a Null cost is
    // read as 0.
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT c.CGoodsNo, g.GoodsCode, g.GoodsName, g.BarCode, g.Model, g.BaseUnit, c.Quantity, "
                       "COALESCE(g.CostPrice,0) FROM JBGoodsCombine c JOIN JBGoods g ON g.GoodsNo=c.CGoodsNo "
                       "WHERE c.GoodsNo=? ORDER BY g.GoodsCode, c.CGoodsNo"),
        {productNo});
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                     query.value(4).toString(), query.value(5).toString(), query.value(6).toDouble(), query.value(7).toDouble()});
    return rows;
}

double RescaledQuantity(double lineQuantity, double perUnit, double oldQuantity, double newQuantity)
{
    if (oldQuantity == 0)
        return perUnit * newQuantity;
    // Keeps the line's present proportion, even one edited by hand: 6 at an old quantity of 3
    // becomes 5 × (6 / 3) = 10 at 5.
    return newQuantity * (lineQuantity / oldQuantity);
}

} // namespace lumora::stock
