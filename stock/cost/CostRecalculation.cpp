/*
 * Derives a cost per goods from the approved receipts and carries it into stock rows, goods
 * records and sales documents. One generated query unites the receipt tables; the costing method
 * decides whether it is summed into an average or walked in date order for the last price. The
 * results are written in a single transaction and a fixed sequence, because later statements read
 * what earlier ones wrote: stock amounts use stock costs, line prices use goods costs, line
 * amounts use line prices, and delivery headers sum their line amounts.
 */
#include "stock/cost/CostRecalculation.h"

#include <QSqlQuery>
#include <QStringList>

#include "documents/postings/procedures/PreparedStatement.h"
#include "documents/postings/procedures/Procedures.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/rights/Rights.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::stock {

namespace {

bool hasOpeningStock(db::Connection& connection)
{
    // Both tables are required because the query joins them.
    return TableExists(connection, QStringLiteral("CKInitStore")) && TableExists(connection, QStringLiteral("CKInitStoreDetail"));
}

// The receipt lines that set costs, as (GoodsNo, signed quantity, price, date, number, line,
// reversed or red): purchase receipts and returns, opening stock, assembled products, finished
// goods received from production.
QString receiptLinesSql(db::Connection& connection)
{
    const bool openingStock = hasOpeningStock(connection);
    // The first SELECT names the columns for the whole union and the others match by position, so
    // a column added to one must be added to all at the same place. An InOutTypeNo other than 1
    // turns the quantity negative: 4 pieces count as -4. Documents whose header is the receipt
    // give 0 as their line number.
    QStringList parts{
        QStringLiteral("SELECT d.GoodsNo AS GoodsNo, CASE WHEN h.InOutTypeNo=1 THEN d.Quantity ELSE -d.Quantity END AS Qty, "
                       "d.Price AS Price, h.InOutTypeNo AS Kind, h.OrderDate AS OrderDate, h.OrderNo AS OrderNo, d.SerialNo AS SerialNo, "
                       "COALESCE(h.HasRed,0)+COALESCE(h.RedFlag,0) AS Reversed "
                       "FROM CKJHCheckDetail d JOIN CKJHCheck h ON h.OrderNo=d.OrderNo WHERE h.CheckFlag=1 AND d.Quantity<>0"),
        QStringLiteral("SELECT h.GoodsNo, h.Quantity, h.CKPrice, 1, h.OrderDate, h.OrderNo, 0, "
                       "COALESCE(h.HasRed,0)+COALESCE(h.RedFlag,0) FROM CKCombine h WHERE h.CheckFlag=1 AND h.Quantity<>0")};
    if (openingStock)
        parts << QStringLiteral("SELECT d.GoodsNo, d.Quantity, d.CKPrice, 1, h.OrderDate, h.OrderNo, d.SerialNo, "
                                "COALESCE(h.HasRed,0)+COALESCE(h.RedFlag,0) FROM CKInitStoreDetail d JOIN CKInitStore h "
                                "ON h.OrderNo=d.OrderNo WHERE h.CheckFlag=1 AND d.Quantity<>0");
    // A query naming a missing table fails as a whole, so this part joins only where the table
    // exists.
    if (TableExists(connection, QStringLiteral("SCInStoreOrder")))
        parts << QStringLiteral("SELECT h.GoodsNo, h.Quantity, h.CKPrice, 1, h.OrderDate, h.OrderNo, 0, "
                                "COALESCE(h.HasRed,0)+COALESCE(h.RedFlag,0) FROM SCInStoreOrder h WHERE h.CheckFlag=1 AND h.Quantity<>0");
    return parts.join(QStringLiteral(" UNION ALL "));
}

} // namespace

QHash<QString, ReceiptTotals> ReadReceiptTotals(db::Connection& connection)
{
    QHash<QString, ReceiptTotals> totals;
    // Unlike the last-price query, this one does not filter on Reversed: a reversed document and
    // its red copy are both summed and cancel out.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT m.GoodsNo, SUM(m.Qty), SUM(m.Qty*m.Price) FROM (%1) m "
                                                     "WHERE m.GoodsNo IS NOT NULL GROUP BY m.GoodsNo")
                                          .arg(receiptLinesSql(connection)));
    while (query.next())
        totals.insert(query.value(0).toString(), {query.value(1).toDouble(), query.value(2).toDouble()});
    return totals;
}

QHash<QString, double> ReadLatestReceiptPrices(db::Connection& connection)
{
    QHash<QString, double> prices;
    // Ordered oldest first, so that the latest line of each goods is the one kept.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT m.GoodsNo, m.Price FROM (%1) m WHERE m.GoodsNo IS NOT NULL AND m.Kind=1 "
                                                     "AND m.Reversed=0 AND m.Qty>0 ORDER BY m.OrderDate, m.OrderNo, m.SerialNo")
                                          .arg(receiptLinesSql(connection)));
    // insert replaces the value already stored under a key, so receipts at 5 and then 6 leave 6.
    while (query.next())
        prices.insert(query.value(0).toString(), query.value(1).toDouble());
    return prices;
}

QHash<QString, double> RecalculatedCosts(db::Connection& connection, int storageCountType)
{
    QHash<QString, double> costs;
    // Any other costing method falls through to the average below.
    if (storageCountType == documents::kLastPurchasePrice) {
        const QHash<QString, double> prices = ReadLatestReceiptPrices(connection);
        for (auto it = prices.cbegin(); it != prices.cend(); ++it)
            costs.insert(it.key(), documents::RoundCost(it.value()));
        return costs;
    }
    const QHash<QString, ReceiptTotals> totals = ReadReceiptTotals(connection);
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        // Rounding comes before the test because sums of doubles can leave a tiny remainder where
        // the true total is 0, and dividing by it would give an absurd cost. Receipts of 10 at 5
        // and 30 at 7 sum to 260 over 40, a cost of 6.5.
        const double quantity = documents::RoundQuantity(it->quantity);
        if (quantity > 0)
            costs.insert(it.key(), documents::RoundCost(it->amount / quantity));
    }
    return costs;
}

void RecalculateCostPrices(db::Connection& connection, const QString& userCode, int storageCountType,
                           const std::function<void(int step)>& progress)
{
    if (!IsSystemAdmin(connection, userCode))
        throw documents::DocumentRefused(QStringLiteral("对不起，只有系统管理员有该权限！"));
    const bool pointOfSale = TableExists(connection, QStringLiteral("QTSaleOrderDetail"));
    db::RunTransactionStep(connection, [&](db::Connection& conn) {
        int step = 0;
        // Reports the share of the step just finished and moves on. The body calls this exactly as
        // often as kRecalculationSteps has entries; a further call would read past the array, so a
        // new step needs a new entry.
        const auto done = [&] {
            if (progress)
                progress(kRecalculationSteps[step]);
            ++step;
        };
        // Every goods' row is locked, in the order of the postings, before the receipts are read: an
        // approval that posts costs of the same goods goes wholly before the recalculation, which
        // then counts it, or wholly after, starting from the recalculated cost.
        db::LockRowsLater(
            conn, QStringLiteral("SELECT GoodsNo FROM JBGoods ORDER BY ") + conn.dialect().codePointOrder(QStringLiteral("GoodsNo")), {});
        const QHash<QString, double> costs = RecalculatedCosts(conn, storageCountType);
        QStringList goods = costs.keys();
        // Hash keys come in no fixed order; sorting makes the updates run in the same sequence
        // each time.
        goods.sort();

        // Only goods with a recalculated cost are written; the rest keep the cost they have.
        documents::PreparedStatement stores(conn, QStringLiteral("UPDATE CKCurrStore SET CostPrice=? WHERE GoodsNo=?"));
        for (const QString& goodsNo : goods)
            stores.run({costs.value(goodsNo), goodsNo});
        done();
        // Covers all stock rows, including those whose cost was not changed above, and counts a
        // missing quantity or cost as 0.
        conn.execute(QStringLiteral("UPDATE CKCurrStore SET Amount=ROUND(CAST(COALESCE(Quantity,0)*COALESCE(CostPrice,0) AS NUMERIC),4)"));
        done();
        documents::PreparedStatement goodsRows(conn, QStringLiteral("UPDATE JBGoods SET CostPrice=? WHERE GoodsNo=?"));
        for (const QString& goodsNo : goods)
            goodsRows.run({costs.value(goodsNo), goodsNo});
        done();
        // arg fills both places of %1 with the table name. The price comes from the goods record,
        // so this must run after the goods' costs are written. A line whose goods has no record
        // gets a null CKPrice, which the amount statement below counts as 0; a CKPrice of 6.5 with
        // Quantity 3 gives 19.5.
        const QString linePrice = QStringLiteral("UPDATE %1 SET CKPrice=(SELECT g.CostPrice FROM JBGoods g WHERE g.GoodsNo=%1.GoodsNo)");
        const QString lineAmount = QStringLiteral("UPDATE %1 SET CKAmount=ROUND(CAST(COALESCE(CKPrice,0)*COALESCE(Quantity,0) AS NUMERIC),4)");
        if (pointOfSale)
            conn.execute(linePrice.arg(QStringLiteral("QTSaleOrderDetail")));
        // Called even when the account set has no such table, so that the progress still adds up
        // to 100.
        done();
        conn.execute(linePrice.arg(QStringLiteral("CKXSCheckDetail")));
        done();
        if (pointOfSale)
            conn.execute(lineAmount.arg(QStringLiteral("QTSaleOrderDetail")));
        done();
        conn.execute(lineAmount.arg(QStringLiteral("CKXSCheckDetail")));
        done();
        // A header without lines has a null sum, which the outer COALESCE turns into 0.
        conn.execute(QStringLiteral("UPDATE CKXSCheck SET CKAmount=COALESCE((SELECT SUM(COALESCE(d.CKAmount,0)) FROM CKXSCheckDetail d "
                                    "WHERE d.OrderNo=CKXSCheck.OrderNo),0)"));
        done();
    });
}

} // namespace lumora::stock
