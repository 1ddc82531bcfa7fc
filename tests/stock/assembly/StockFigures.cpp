/*
 * Reads stock rows and goods' costs into plain values for comparison, and plants the rows a stock
 * test starts from. The figures are a copy taken at the moment of reading, so a test reads them
 * again after a step it wants to judge.
 */
#include "tests/stock/assembly/StockFigures.h"

#include <QSqlQuery>

#include "platform/core/Currency.h"
#include "platform/db/Posting.h"

namespace lumora::test {

StockFigures ReadStockFigures(db::Connection& connection)
{
    StockFigures figures;
    QSqlQuery stock(connection.database());
    // Has to precede exec: the driver then hands numbers over as text, so Amount reaches its
    // four-decimal form without a detour through double.
    stock.setNumericalPrecisionPolicy(QSql::HighPrecision);
    stock.exec(QStringLiteral("SELECT StoreNo, GoodsNo, Quantity, CostPrice, Amount FROM CKCurrStore ORDER BY StoreNo, GoodsNo"));
    while (stock.next())
        figures.stock.append({stock.value(0).toString(), stock.value(1).toString(), stock.value(2).toDouble(), stock.value(3).toDouble(),
                              db::moneyFromDatabase(stock.value(4)).toString(4)});
    QSqlQuery goods = connection.exec(QStringLiteral("SELECT GoodsNo, CostPrice FROM JBGoods ORDER BY GoodsNo"));
    while (goods.next())
        figures.goodsCost.insert(goods.value(0).toString(), goods.value(1).toDouble());
    return figures;
}

StockRow StockOf(const StockFigures& figures, const QString& storeNo, const QString& goodsNo)
{
    for (const StockRow& row : figures.stock)
        if (row.storeNo == storeNo && row.goodsNo == goodsNo)
            return row;
    // A missing row equals a stored zero row, down to the amount's text, so callers cannot tell
    // the two apart.
    return {storeNo, goodsNo, 0, 0, QStringLiteral("0.0000")};
}

void PutStock(db::Connection& connection, const QString& storeNo, const QString& goodsNo, double quantity, double cost)
{
    connection.execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES (?, ?, ?, ?, ?)"),
                       {storeNo, goodsNo, quantity, cost, Currency::fromDouble(quantity * cost).toDouble()});
    // The cost belongs to the goods, not the warehouse: the last call decides it.
    connection.execute(QStringLiteral("UPDATE JBGoods SET CostPrice=? WHERE GoodsNo=?"), {cost, goodsNo});
}

void AddManufactureOrderMO1(db::Connection& connection)
{
    connection.execute(QStringLiteral("INSERT INTO SCManuOrder (OrderNo, OrderDate, DepartmentNo, GoodsNo, Quantity, BeginDate, EndDate, "
                                      "CheckFlag, InStoreQty, InAllFlag) VALUES ('MO1', '2026-11-02', 'D1', 'P', 100, '2026-11-02', "
                                      "'2026-11-20', 1, 0, 0)"));
    // Per P that is 2 M1 at 2 and 1 M2 at 3, so 7 of material.
    connection.execute(QStringLiteral("INSERT INTO SCManuOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity, CKPrice) VALUES "
                                      "('MO1', 1, 'M1', 200, 2), ('MO1', 2, 'M2', 100, 3)"));
    PutStock(connection, QStringLiteral("S1"), QStringLiteral("M1"), 500, 2);
    PutStock(connection, QStringLiteral("S1"), QStringLiteral("M2"), 300, 3);
}

} // namespace lumora::test
